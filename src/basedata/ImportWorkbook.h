#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace nv {

// One worksheet read for import: the first row holds the column names, every following row
// one record. A cell is an invalid QVariant when empty, else a QString, a double, a bool, a
// QDate or a QDateTime. Formula cells hold the result the spreadsheet program stored with
// them; nothing is ever calculated here.
struct ImportSheet
{
    QString name;
    QStringList columns;          // first-row texts; a blank title becomes "F<n>" (n from 1)
    QList<QVariantList> rows;     // each has columns.size() cells; trailing empty rows dropped
    QString problem;              // empty sheet or missing header row: the text to show

    int columnOf(const QString& title) const { return int(columns.indexOf(title.trimmed())); }
};

// A spreadsheet file read whole into memory: legacy .xls (BIFF, through libfreexl), .xlsx
// and .ods (through liborcus). The reader is chosen by the file's content, not its name.
// A damaged, encrypted or non-spreadsheet file gives nullopt and a reason in *error.
class ImportWorkbook
{
public:
    static std::optional<ImportWorkbook> read(const QString& fileName, QString* error);

    QStringList sheetNames() const;
    const QList<ImportSheet>& sheets() const { return m_sheets; }
    const ImportSheet* sheet(const QString& name) const;

    // Builds the sheets from raw grids (row 0 is the title row); used by the readers.
    static ImportSheet fromGrid(const QString& name, QList<QVariantList> grid);

private:
    QList<ImportSheet> m_sheets;
};

// The text of a cell as shown in the preview and as a column title.
QString importCellText(const QVariant& cell);

}
