#pragma once

#include "base/Money.h"
#include "bills/Bill.h"
#include "bills/BillKinds.h"
#include "bills/LineArithmetic.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace nv {

// The lines of a bill being entered, as a table: one row per grid row (rows without a key
// are empty), one column per ColumnDef of the kind's line columns (the line number first,
// then the key field), each cell addressed by its field.
//
// A row holds the typed BillLine and, per cell, the text it shows. An edit (setData, setText)
// is read once: a number field's text becomes the line's value (an empty or unreadable text
// leaves 0 and marks the field unset), and the line is computed by its family's function
// (LineArithmetic) as soon as its key and its family's inputs are filled; the computed
// fields then show their value with the column's pattern, and nothing shown is ever read
// back. Cells that are not line fields (a settled item's current amounts) hold the text
// their writer gives them, and count as unset while empty.
//
// The total is the exact sum of the family's amount field over the computed rows.
class BillLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BillLinesModel(const BillKindInfo& kind, QObject* parent = nullptr);

    const BillKindInfo& kind() const { return m_kind; }
    const QList<ColumnDef>& columns() const { return m_kind.lineColumns; }
    // The decimals lines are computed with (the account set's bookkeeping rules).
    void setRounding(const LineRounding& rounding) { m_rounding = rounding; }
    // A bill only looked at: no cell is editable.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The column showing field (case-insensitive); -1 when the kind has none.
    int columnOf(const QString& field) const { return columnIndexOf(m_kind.lineColumns, field); }
    QString fieldOf(int column) const { return m_kind.lineColumns.value(column).field; }
    // The text a cell shows, trimmed; empty for an unknown field or row.
    QString text(int row, const QString& field) const;
    // Writes a cell as typed and computes its line; false for an unknown row or field or
    // the line number.
    bool setText(int row, const QString& field, const QString& text);
    // The line number shown in a row.
    int lineNumber(int row) const;
    // The typed line of a row (computed fields as last computed).
    const BillLine& line(int row) const { return m_rows.at(row).line; }
    // The first row whose key is `key`; -1 when none.
    int rowOfKey(const QString& key) const;

    // `rows` empty rows numbered from firstNumber.
    void reset(int rows, int firstNumber);
    // The stored lines in order, then empty rows up to `rows` in all (at least one), numbered
    // after the highest stored line number.
    void load(const QList<BillLine>& lines, int rows);
    // An empty row at the end, numbered after every number shown and `floor`.
    void appendRow(int floor = 0);
    void removeRow(int row);
    int highestNumber() const;

    // The rows with a key, in grid order (`rows` receives the row of each): each line
    // computed, its required fields that are empty or unreadable marked unset.
    QList<BillLine> lines(QList<int>* rows = nullptr) const;
    Money total() const { return m_total; }

signals:
    // A cell was written (setData or setText): the entry has changed.
    void edited(int row);

private:
    struct Row
    {
        BillLine line;
        QHash<QString, QString> shown;   // by lower-cased field; computed fields excluded
        QSet<QString> unreadable;        // lower-cased number fields whose text did not read
        bool computed = false;
    };
    Row emptyRow(int number) const;
    void compute(Row& row) const;
    bool filled(const Row& row, const QString& field) const;
    QString cellText(const Row& row, const ColumnDef& column) const;
    void updateTotal();

    const BillKindInfo& m_kind;
    const LineFamilyInfo& m_family;
    LineRounding m_rounding;
    bool m_readOnly = false;
    QList<Row> m_rows;
    Money m_total;
};

}
