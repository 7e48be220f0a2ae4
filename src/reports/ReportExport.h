#pragma once

#include "reports/ReportQuery.h"

#include <QString>
#include <QTextStream>

namespace nv {

// A report written out whole, as `norvale report` and the web view's downloads give it:
// the grid's visible columns with the page's titles, each value as the grid shows it.
// Rows are taken from the model a batch at a time, so a year's detail takes the memory of
// one batch; the model is used up afterwards.
namespace ReportExport {

// One CSV field: quoted (quotes doubled) when it holds a comma, a quote or a line break.
QString csvField(const QString& text);

// UTF-8 CSV, the titles first. False when the rows were cut short by a failed read: the
// model's errorText() says why (what was written stays written).
bool writeCsv(ReportModel& model, QTextStream& out);

// An .xlsx workbook titled with the report's caption at target (".xlsx" appended unless
// there). False with no file left behind: the model's errorText() tells a failed read,
// else *error holds the writer's reason. *written receives the file's name.
bool writeXlsx(ReportModel& model, const QString& target, QString* error, QString* written = nullptr);

}

}
