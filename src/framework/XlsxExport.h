#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <functional>

namespace nv {

// Writes a grid's model as an .xlsx workbook: one worksheet named after the title, the
// titles of the given columns (model column numbers, in the order shown) in the first
// row, then every row of the model (fetching what a lazy model has not fetched yet).
// What the grid shows, in cells of the right kind: numbers (Money, integers, reals, and
// numeric texts of columns whose ColumnFormatRole is a numeric kind) as numbers with the
// grid's decimals; dates and stamps (values, or their stored texts in Date and Stamp
// columns) as date cells formatted "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss"; flags as the
// grid's "是"/"否"; texts always as texts, never as formulas ("=1+1" stays text).
// ".xlsx" is appended when fileName does not end with it (any case). The workbook is
// written beside the target and moved over it only when complete, so a failed export
// leaves an existing file untouched. Returns false with the reason in *error.
// *writtenFile receives the final name. progress, when given, is told the rows written so
// far every few hundred rows; when it returns false the export stops, writes nothing and
// reports kExportCancelledText.
using ExportProgress = std::function<bool(int rowsWritten)>;
bool ExportGridToXls(const QAbstractItemModel& model, const QList<int>& visibleColumns, const QString& title,
                     const QString& fileName, QString* error, QString* writtenFile = nullptr,
                     const ExportProgress& progress = {});

inline const QString kExportCancelledText = QStringLiteral("导出已取消。");

// The name the export writes for a chosen name: ".xlsx" appended unless already there.
QString exportFileName(const QString& chosen);

// Excel's limit of rows per worksheet (the title row included).
inline constexpr int kXlsxMaxRows = 1048576;

}
