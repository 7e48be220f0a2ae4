#include "framework/SqlListModel.h"

#include "base/AppState.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace nv {

SqlListModel::SqlListModel(Database& db, QObject* parent) : QSqlQueryModel(parent), m_db(db) {}

void SqlListModel::setColumns(const QList<ColumnDef>& columns)
{
    m_columns = columns;
}

QString SqlListModel::statement(bool withOrder) const
{
    QString sql = m_base + m_condition.where;
    if (!withOrder)
        return sql;
    if (m_sortColumn >= 0 && m_sortColumn < record().count()) {
        sql += QStringLiteral(" ORDER BY ") + record().fieldName(m_sortColumn);
        if (m_sortOrder == Qt::DescendingOrder)
            sql += QStringLiteral(" DESC");
    } else if (!m_defaultOrder.isEmpty()) {
        sql += QStringLiteral(" ORDER BY ") + m_defaultOrder;
    }
    return sql;
}

bool SqlListModel::refresh(const SqlCondition& condition, QString* error)
{
    m_condition = condition;
    return requery(error);
}

bool SqlListModel::requery(QString* error)
{
    QSqlQuery q(m_db.handle());
    q.setForwardOnly(false);
    bool ok = q.prepare(statement(true));
    if (ok) {
        for (const auto& b : m_condition.binds)
            q.bindValue(b.first, b.second);
        ok = q.exec();
    }
    if (!ok) {
        m_lastError = Database::errorText(q.lastError());
        if (error)
            *error = m_lastError;
        return false;
    }
    m_lastError.clear();
    setQuery(std::move(q));
    if (QSqlQueryModel::lastError().isValid()) {
        m_lastError = Database::errorText(QSqlQueryModel::lastError());
        if (error)
            *error = m_lastError;
        m_open = false;
        return false;
    }
    m_declaredIndex.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i) {
        int found = -1;
        for (int j = 0; j < m_columns.size(); ++j)
            if (m_columns[j].field.compare(rec.fieldName(i), Qt::CaseInsensitive) == 0) {
                found = j;
                break;
            }
        m_declaredIndex.append(found);
    }
    m_open = true;
    return true;
}

void SqlListModel::close()
{
    clear();
    m_open = false;
    m_declaredIndex.clear();
}

void SqlListModel::sort(int column, Qt::SortOrder order)
{
    if (!m_open || column < 0 || column >= record().count())
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    requery();
}

const ColumnDef* SqlListModel::declaredFor(int column) const
{
    if (column < 0 || column >= m_declaredIndex.size() || m_declaredIndex[column] < 0)
        return nullptr;
    return &m_columns[m_declaredIndex[column]];
}

FormatKind SqlListModel::formatOf(int column) const
{
    const ColumnDef* c = declaredFor(column);
    return c ? c->format : FormatKind::Text;
}

bool SqlListModel::isHiddenColumn(int column) const
{
    const ColumnDef* c = declaredFor(column);
    return c && c->hidden;
}

QList<int> SqlListModel::visibleColumns() const
{
    QList<int> r;
    for (int i = 0; i < columnCount(); ++i)
        if (!isHiddenColumn(i))
            r.append(i);
    return r;
}

QString SqlListModel::formatValue(const QVariant& v, FormatKind kind)
{
    if (v.isNull())
        return {};
    // SQLite keeps stamps as text; PostgreSQL gives QDateTime, which the shared format shows.
    return nv::formatValue(kind, v);
}

QVariant SqlListModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole) {
        const QVariant v = QSqlQueryModel::data(index, Qt::DisplayRole);
        return formatValue(v, formatOf(index.column()));
    }
    if (role == Qt::TextAlignmentRole) {
        if (isNumericKind(formatOf(index.column())))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role == Qt::EditRole)
        return QSqlQueryModel::data(index, Qt::DisplayRole);
    return QSqlQueryModel::data(index, role);
}

QVariant SqlListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const ColumnDef* c = declaredFor(section);
        if (role == Qt::DisplayRole && c)
            return c->shownTitle();
        if (role == ColumnFormatRole)
            return int(formatOf(section));
        if (role == ColumnFieldRole)
            return c ? c->field : record().fieldName(section);
    }
    return QSqlQueryModel::headerData(section, orientation, role);
}

int SqlListModel::columnOf(const QString& field) const { return record().indexOf(field); }

QVariant SqlListModel::rawValue(int row, const QString& field) const
{
    const int c = columnOf(field);
    if (c < 0 || row < 0 || row >= rowCount())
        return {};
    return QSqlQueryModel::data(index(row, c), Qt::DisplayRole);
}

bool SqlListModel::sums(const QStringList& fields, QMap<QString, Money>* out, QString* error) const
{
    out->clear();
    if (fields.isEmpty())
        return true;
    QStringList parts;
    for (int i = 0; i < fields.size(); ++i)
        parts.append(QStringLiteral("SUM(%1) AS s%2").arg(fields[i]).arg(i));
    // The base statement's FROM and the same filter: "SELECT ... FROM x" becomes a subquery.
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM (%2) sumsrc").arg(parts.join(QStringLiteral(", ")), statement(false)));
    for (const auto& b : m_condition.binds)
        q.bind(b.first, b.second);
    if (!q.exec() || !q.next()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    for (int i = 0; i < fields.size(); ++i)
        out->insert(fields[i], q.money(QStringLiteral("s%1").arg(i)));
    return true;
}

qint64 SqlListModel::totalRows(QString* error) const
{
    SqlQuery q(m_db, QStringLiteral("SELECT COUNT(*) AS n FROM (%1) cntsrc").arg(statement(false)));
    for (const auto& b : m_condition.binds)
        q.bind(b.first, b.second);
    if (!q.exec() || !q.next()) {
        if (error)
            *error = q.errorText();
        return -1;
    }
    return q.intValue(QStringLiteral("n"));
}

}
