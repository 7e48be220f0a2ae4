#pragma once

#include "bills/print/PrintKind.h"
#include "db/Database.h"
#include "bills/print/ReportData.h"

#include <QString>

class QWidget;

namespace nv {

// Printing for the pages and forms. Each call opens the report window ("报表输出") modally
// and returns true when it was shown; every refusal has told the user why. Nothing here
// writes to the account set.

// A bill list's "打印": the bill of a bill kind with this number, header and lines read
// from the account set. An empty number or a bill no longer there gives "没有数据可打印。";
// a missing template "报表文件不存在，请联系软件开发商。"; a read error "打印出错,读取系统表
// 失败，错误信息：…".
bool PrintRecord(Database& db, TBillType kind, const QString& billCode, QWidget* parent = nullptr);

// An entry form's "打印(&P)": as PrintRecord, but a bill not yet saved gives
// "不能执行打印，系统找不到该单据，请保存本单据再执行打印。".
bool PrintBill(Database& db, TBillType kind, const QString& billCode, QWidget* parent = nullptr);

// A list or report page's "打印": the page's grid (rows, visible columns in the order shown,
// footer sums) with the kind's template, or the generic one while the kind has none of its
// own. The current row is the master row. An empty grid gives "没有数据可打印。".
bool PrintGrid(TBillType kind, const GridPrintRequest& request, QWidget* parent = nullptr);
// The same for a grid that has no print kind: always the generic template.
bool PrintGrid(const GridPrintRequest& request, QWidget* parent = nullptr);

}
