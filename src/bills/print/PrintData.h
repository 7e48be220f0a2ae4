#pragma once

#include "db/Connection.h"

#include "bills/print/PrintKind.h"
#include "bills/print/ReportData.h"

#include <QString>

namespace nv {

class Database;

// Fixed texts of printing.
inline const QString kNoDataToPrint = QStringLiteral("没有数据可打印。");
inline const QString kTemplateMissing = QStringLiteral("报表文件不存在，请联系软件开发商。");
QString templateMissingOnOutputText();   // "报表文件不存在，请与软件开发商联系。(官方网站…)"
QString printFailedText(const QString& error);   // "打印失败，调用打印进程出错，错误信息：…"
inline const QString kBillNotSaved = QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。");
inline const QString kReadFailed = QStringLiteral("打印出错,读取系统表失败，错误信息：");
inline const QString kDesignWarning = QStringLiteral("警告！在不熟悉报表模板（HTML）设计方法前请勿修改本报表模板。");
inline const QString kNoPrinter =
    QStringLiteral("没有找到默认打印机，请先安装打印机，或选择“预览打印”后在预览窗口中另存为PDF文件。");

enum class PrintLoad { Ok, NotFound, ReadError };

// Reads a bill for printing: its header row (the master, "主表") from the kind's header
// table and its lines (the detail, "从表") with the kind's lines query, by the trimmed bill
// number. Lines come in line-number order with the "序号" column first; money and quantity
// columns are summed in the footer of generic templates. Printing never writes: the
// header's IsPrint flag stays as it is. Non-bill kinds give NotFound.
PrintLoad loadBillReport(Database& db, TBillType kind, const QString& billCode, ReportData* out, QString* error);

// A bill header and lines prepared elsewhere, tidied the same way (lines in line-number
// order, "序号" first, sums on money and quantity columns).
ReportData billReport(TBillType kind, ReportTable header, ReportTable lines);

// A list or report grid: the page's rows are the detail, its current row the master.
ReportData gridReport(const QString& title, const GridPrintRequest& request);

}
