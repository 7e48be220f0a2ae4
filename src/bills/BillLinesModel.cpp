/*
 * Keeps the lines of a bill being entered as a Qt table model, where each Row pairs a typed
 * BillLine with the text its cells show. Edits arrive through setData or setText. setText stores
 * the trimmed text, turns a number field into Money and marks text that does not parse, copies a
 * text field into the line, and then compute runs the family's arithmetic once the key and every
 * family input are filled. After each edit the whole row is reported changed, the total over
 * computed rows is summed again, and edited is emitted. load and reset rebuild all rows inside a
 * model reset. lines() hands back the keyed rows, recomputed, with their unset required fields
 * listed.
 */
#include "bills/BillLinesModel.h"

#include "base/MoneyText.h"

#include <algorithm>

namespace nv {

namespace {

// The line-number field, matched case-insensitively. Its column shows line.sh, is never editable
// and is refused by setText.
const QString kNumberField = QStringLiteral("SH");

// The shown and unreadable maps are keyed by this lower-cased form, so "SpQty" and "spqty" address
// the same cell.
QString keyOf(const QString& field) { return field.toLower(); }

bool isNumberColumn(const ColumnDef& c) { return c.field.compare(kNumberField, Qt::CaseInsensitive) == 0; }

}

BillLinesModel::BillLinesModel(const BillKindInfo& kind, QObject* parent)
    : QAbstractTableModel(parent), m_kind(kind), m_family(lineFamily(kind.family))
{}

int BillLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int BillLinesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_kind.lineColumns.size()); }

QString BillLinesModel::cellText(const Row& row, const ColumnDef& column) const
{
    // Checked in this order: the line number, then the family's computed fields, then stored text.
    // A computed cell of a row that is not computed shows empty, whatever value the line still
    // holds.
    if (isNumberColumn(column))
        return QString::number(row.line.sh);
    if (m_family.computed.contains(column.field, Qt::CaseInsensitive))
        return row.computed ? lineValue(row.line, column.field).format(patternOf(column.format)) : QString();
    return row.shown.value(keyOf(column.field));
}

QVariant BillLinesModel::data(const QModelIndex& index, int role) const
{
    // Indexes past the current rows or the kind's columns give an empty QVariant.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_kind.lineColumns.size())
        return {};
    const ColumnDef& column = m_kind.lineColumns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return cellText(m_rows[index.row()], column);
    // The number column returns no alignment, so the view's default applies to it.
    case Qt::TextAlignmentRole: return isNumberColumn(column) ? QVariant() : QVariant(int(column.shownAlignment()));
    default: return {};
    }
}

bool BillLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // Goes through the column's field, so setData and setText share the same checks, refusals and
    // signals.
    return setText(index.row(), fieldOf(index.column()), value.toString());
}

Qt::ItemFlags BillLinesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ColumnDef& column = m_kind.lineColumns.value(index.column());
    // A cell is editable only when three things hold: the model is not read-only, the column is
    // declared editable, and the column is not the line number.
    const bool editable = !m_readOnly && column.editable && !isNumberColumn(column);
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

QVariant BillLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_kind.lineColumns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ColumnDef& column = m_kind.lineColumns[section];
    switch (role) {
    case Qt::DisplayRole: return column.shownTitle();
    case ColumnFormatRole: return int(column.format);
    case ColumnFieldRole: return column.field;
    default: return {};
    }
}

QString BillLinesModel::text(int row, const QString& field) const
{
    const int c = columnOf(field);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return QString();
    return cellText(m_rows[row], m_kind.lineColumns[c]).trimmed();
}

bool BillLinesModel::filled(const Row& row, const QString& field) const { return !row.shown.value(keyOf(field)).isEmpty(); }

void BillLinesModel::compute(Row& row) const
{
    // A row is ready only when its key and each family input have non-empty shown text. For
    // example, with inputs qty and price, qty "2" and price empty leaves the row uncomputed: its
    // computed cells show empty and it adds nothing to the total. Text that did not parse still
    // counts as filled and is computed as 0.
    bool ready = !row.line.key(m_kind).isEmpty();
    for (const QString& f : m_family.inputs)
        ready = ready && filled(row, f);
    row.computed = ready;
    if (ready)
        computeLine(m_kind, row.line, m_rounding);
}

bool BillLinesModel::setText(int row, const QString& field, const QString& text)
{
    const int c = columnOf(field);
    if (row < 0 || row >= m_rows.size() || c < 0 || isNumberColumn(m_kind.lineColumns[c]))
        return false;
    Row& r = m_rows[row];
    const QString t = text.trimmed();
    const QString key = keyOf(field);
    r.shown.insert(key, t);
    r.unreadable.remove(key);
    if (isNumberLineField(field)) {
        // An empty text becomes a zero Money and is not marked unreadable. Text that fails to
        // parse is stored as zero and its key goes into unreadable, which lines() later reports as
        // unset.
        const std::optional<Money> value = t.isEmpty() ? std::optional<Money>(Money()) : Money::parse(t);
        if (!value)
            r.unreadable.insert(key);
        setLineValue(r.line, field, value.value_or(Money()));   // unreadable text counts 0
    } else if (isLineField(field)) {
        setLineText(r.line, field, t);
    }
    compute(r);
    // The whole row is reported, because recomputing can change any computed column and not just
    // the edited one.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    // The total is updated before edited is emitted, so a listener reading total() sees the new
    // sum.
    updateTotal();
    emit edited(row);
    return true;
}

int BillLinesModel::lineNumber(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row].line.sh : 0; }

int BillLinesModel::rowOfKey(const QString& key) const
{
    // An empty key after trimming matches nothing, not even the empty rows, and gives -1.
    const QString k = key.trimmed();
    for (int r = 0; r < m_rows.size(); ++r)
        if (!k.isEmpty() && m_rows[r].line.key(m_kind).trimmed() == k)
            return r;
    return -1;
}

BillLinesModel::Row BillLinesModel::emptyRow(int number) const
{
    Row r;
    r.line.sh = number;
    return r;
}

void BillLinesModel::reset(int rows, int firstNumber)
{
    beginResetModel();
    m_rows.clear();
    for (int i = 0; i < rows; ++i)
        m_rows << emptyRow(firstNumber + i);
    m_total = Money();
    endResetModel();
}

void BillLinesModel::load(const QList<BillLine>& lines, int rows)
{
    beginResetModel();
    m_rows.clear();
    int highest = 0;
    for (const BillLine& l : lines) {
        Row r;
        r.line = l;
        // unset is cleared on load and rebuilt only by lines().
        r.line.unset.clear();
        for (const ColumnDef& c : m_kind.lineColumns)
            if (isNumberLineField(c.field))
                r.shown.insert(keyOf(c.field), plainMoneyText(lineValue(l, c.field)));
            else if (isLineField(c.field))
                r.shown.insert(keyOf(c.field), lineText(l, c.field));
        // A stored line shows what was stored: its amounts are not computed again.
        r.computed = !l.key(m_kind).isEmpty();
        m_rows << r;
        highest = std::max(highest, l.sh);
    }
    // Row count is the larger of `rows` and the stored lines plus one. For example, lines numbered
    // 1, 2 and 5 with rows 10 add seven empty rows numbered 6 to 12. With rows 2 the count is 4,
    // so one empty row numbered 6 is added.
    const int total = std::max(rows, int(lines.size()) + 1);
    for (int n = highest + 1; m_rows.size() < total; ++n)
        m_rows << emptyRow(n);
    endResetModel();
    updateTotal();
}

int BillLinesModel::highestNumber() const
{
    int highest = 0;
    for (const Row& r : m_rows)
        highest = std::max(highest, r.line.sh);
    return highest;
}

void BillLinesModel::appendRow(int floor)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    // The number is one past the larger of the highest shown and floor. With highest 4 and floor 7
    // the new row gets 8.
    m_rows << emptyRow(std::max(highestNumber(), floor) + 1);
    endInsertRows();
}

void BillLinesModel::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    // The remaining rows keep their numbers, so removal can leave gaps.
    updateTotal();
}

QList<BillLine> BillLinesModel::lines(QList<int>* rows) const
{
    QList<BillLine> out;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        // Keyless rows are skipped. When `rows` is given, its entries run in step with the output,
        // so out[i] came from grid row rows[i].
        if (r.line.key(m_kind).trimmed().isEmpty())
            continue;
        BillLine l = r.line;
        l.unset.clear();
        for (const QString& f : m_family.required) {
            // A computed field is filled once its line is; the others when their text reads.
            const bool unset = m_family.computed.contains(f, Qt::CaseInsensitive)
                                   ? !r.computed
                                   : r.shown.value(keyOf(f)).isEmpty() || r.unreadable.contains(keyOf(f));
            if (unset)
                l.unset << f;
        }
        // Each output line is recomputed from its current values even when the row is not
        // computed. Its unset list still names the computed fields in that case.
        computeLine(m_kind, l, m_rounding);
        out << l;
        if (rows)
            rows->append(i);
    }
    return out;
}

void BillLinesModel::updateTotal()
{
    Money total;
    // A family with no amount field always has a zero total.
    if (!m_family.amountField.isEmpty())
        for (const Row& r : m_rows)
            if (r.computed)
                total += lineValue(r.line, m_family.amountField);
    m_total = total;
}

}
