#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>

namespace nv {

// Writes a grid's model as an .xlsx workbook: one worksheet named after the title, the
// titles of the given columns (model column numbers, in the order shown) in the first
// row, then every row of the model (fetching what a lazy model has not fetched yet).
// Numbers (Money, integers, reals, and numeric texts of columns whose ColumnFormatRole is
// a numeric kind) are written as numbers with the column's display pattern; texts are
// always written as texts, never as formulas ("=1+1" stays text); dates as "yyyy-MM-dd".
// ".xlsx" is appended when fileName does not end with it (any case). The workbook is
// written beside the target and moved over it only when complete, so a failed export
// leaves an existing file untouched. Returns false with the reason in *error.
// *writtenFile receives the final name.
bool ExportGridToXls(const QAbstractItemModel& model, const QList<int>& visibleColumns, const QString& title,
                     const QString& fileName, QString* error, QString* writtenFile = nullptr);

// The name the export writes for a chosen name: ".xlsx" appended unless already there.
QString exportFileName(const QString& chosen);

// Excel's limit of rows per worksheet (the title row included).
inline constexpr int kXlsxMaxRows = 1048576;

}
