#include "framework/SqlListModel.h"

#include "base/AppState.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace nv {

// The read-only connection behind the lists of one PostgreSQL account set. It opens with
// the first list that needs it and stays open as long as the account set's own connection,
// so opening a report costs a cursor, not a new session (a connection, the driver's version
// query, the session settings). A reader whose connection was lost is replaced at the next
// open. Cursors live in one read transaction, begun with the first open cursor and committed
// when the last one closes; each statement on it runs inside a savepoint, so a failing list
// never breaks the cursors of the others.
class PgListReader
{
public:
    static std::shared_ptr<PgListReader> of(Database& db, QString* error)
    {
        static const QString key = QStringLiteral("lists");
        if (auto r = std::static_pointer_cast<PgListReader>(db.companion(key)); r && !r->m_lost)
            return r;
        auto r = std::shared_ptr<PgListReader>(new PgListReader);
        static int serial = 0;
        r->m_name = db.connectionName() + QStringLiteral("_lists%1").arg(++serial);
        QSqlDatabase c = QSqlDatabase::cloneDatabase(db.handle(), r->m_name);
        if (!c.open()) {
            *error = Database::errorText(c.lastError());
            return nullptr;
        }
        r->m_watch = std::make_unique<ServerWatch>(c);
        QSqlQuery set(c);
        ServerWatch::Call call(r->m_watch.get());
        // The same session settings as the account set's connection: above all no JIT, which
        // would cost a busy year's grouped reports a good part of their time.
        if (!set.exec(Database::postgresSessionSettings())) {
            *error = Database::errorText(set.lastError());
            return nullptr;
        }
        db.setCompanion(key, r);
        return r;
    }

    // Whether the connection was lost (cut for not answering, or gone): lists opened from
    // now on get a new reader.
    bool isLost() const { return m_lost; }

    ~PgListReader()
    {
        {
            QSqlDatabase c = QSqlDatabase::database(m_name, false);
            if (m_inTransaction) {
                QSqlQuery q(c);
                ServerWatch::Call call(m_watch.get());
                q.exec(QStringLiteral("COMMIT"));
            }
            m_watch.reset();
            c.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    // Declares a cursor for the statement. The PostgreSQL driver sends bound values as
    // literals of its own formatValue (the server cannot prepare a cursor declaration), so
    // the cursor gets the same literals in place of its placeholders.
    bool declare(const QString& sql, const QList<QPair<QString, QVariant>>& binds, QString* cursor, QString* error)
    {
        QSqlDatabase c = QSqlDatabase::database(m_name, false);
        if (!m_inTransaction) {
            if (!run(QStringLiteral("BEGIN READ ONLY"), error))
                return false;
            m_inTransaction = true;
        }
        static int serial = 0;
        const QString name = QStringLiteral("nv_list_%1").arg(++serial);
        const QString text = QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(name) + withLiterals(sql, binds, c.driver());
        if (!guarded(text, nullptr, error)) {
            finishIfIdle();
            return false;
        }
        ++m_cursors;
        *cursor = name;
        return true;
    }

    // Every row of a statement at once, without a cursor: the server plans it for all its
    // rows, and may run it in parallel (it never does for a cursor).
    bool readWhole(const QString& sql, const QList<QPair<QString, QVariant>>& binds, QSqlRecord* record,
                   QList<QVariantList>* rows, QString* error)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        const QString text = withLiterals(sql, binds, q.driver());
        // Beside the cursors of other lists, inside their read transaction and a savepoint;
        // alone, as a statement of its own.
        if (!(m_inTransaction ? guarded(text, &q, error) : run(text, error, &q)))
            return false;
        readInto(q, record, rows);
        return true;
    }

    // The next rows of a cursor; false on failure (the cursor is then closed).
    bool fetch(const QString& cursor, int count, QSqlRecord* record, QList<QVariantList>* rows, QString* error)
    {
        // Not forward-only: the driver would stream it row by row and lose the rest as soon
        // as the savepoint is released; a batch comes whole.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!guarded(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(count).arg(cursor), &q, error))
            return false;
        readInto(q, record, rows);
        return true;
    }

    void close(const QString& cursor)
    {
        QString ignored;
        guarded(QStringLiteral("CLOSE ") + cursor, nullptr, &ignored);
        --m_cursors;
        finishIfIdle();
    }

private:
    PgListReader() = default;

    static void readInto(QSqlQuery& q, QSqlRecord* record, QList<QVariantList>* rows)
    {
        *record = q.record();
        const int n = record->count();
        while (q.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(q.value(i));
            rows->append(std::move(row));
        }
    }

    bool run(const QString& sql, QString* error, QSqlQuery* into = nullptr)
    {
        QSqlQuery own(QSqlDatabase::database(m_name, false));
        QSqlQuery& q = into ? *into : own;
        ServerWatch::Call call(m_watch.get());
        if (q.exec(sql))
            return true;
        const DbErrorKind kind = Database::classify(q.lastError(), Engine::Postgres).kind;
        if (m_watch->wasCut() || kind == DbErrorKind::ConnectionLost || kind == DbErrorKind::NotAnswering)
            m_lost = true;
        if (error)
            *error = m_watch->wasCut() ? kNotAnsweringText : Database::errorText(q.lastError());
        return false;
    }

    bool guarded(const QString& sql, QSqlQuery* into, QString* error)
    {
        if (!run(QStringLiteral("SAVEPOINT nv_list"), error))
            return false;
        if (run(sql, error, into))
            return run(QStringLiteral("RELEASE SAVEPOINT nv_list"), error);
        run(QStringLiteral("ROLLBACK TO SAVEPOINT nv_list"), nullptr);
        return false;
    }

    void finishIfIdle()
    {
        if (m_cursors > 0 || !m_inTransaction)
            return;
        run(QStringLiteral("COMMIT"), nullptr);
        m_inTransaction = false;
    }

    static QString withLiterals(const QString& sql, const QList<QPair<QString, QVariant>>& binds, const QSqlDriver* driver)
    {
        QString out;
        out.reserve(sql.size() + 64);
        QChar quote;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            const QChar ch = sql.at(i);
            if (!quote.isNull()) {
                out += ch;
                if (ch == quote)
                    quote = QChar();
                continue;
            }
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                quote = ch;
                out += ch;
                continue;
            }
            const bool placeholder = ch == QLatin1Char(':') && i + 1 < sql.size()
                                     && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))
                                     && (i == 0 || sql.at(i - 1) != QLatin1Char(':'));
            if (!placeholder) {
                out += ch;
                continue;
            }
            qsizetype j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = sql.mid(i, j - i);
            QVariant value;
            bool found = false;
            for (const auto& b : binds)
                if (b.first == name) {
                    value = b.second;
                    found = true;
                }
            if (!found) {
                out += name;
            } else {
                QSqlField f(QString(), value.metaType());
                f.setValue(value);
                out += driver->formatValue(f);
            }
            i = j - 1;
        }
        return out;
    }

    QString m_name;
    std::unique_ptr<ServerWatch> m_watch;
    bool m_inTransaction = false;
    bool m_lost = false;
    int m_cursors = 0;
};

SqlListModel::SqlListModel(Database& db, QObject* parent) : QAbstractTableModel(parent), m_db(db) {}

SqlListModel::~SqlListModel() { closeSource(); }

void SqlListModel::setColumns(const QList<ColumnDef>& columns)
{
    m_columns = columns;
}

QString SqlListModel::statement(bool withOrder) const
{
    QString sql = m_base + m_condition.where;
    if (!withOrder)
        return sql;
    if (m_sortColumn >= 0 && m_sortColumn < m_record.count()) {
        sql += QStringLiteral(" ORDER BY ") + m_record.fieldName(m_sortColumn);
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

void SqlListModel::closeSource()
{
    m_query.reset();
    if (m_reader && !m_cursor.isEmpty())
        m_reader->close(m_cursor);
    m_cursor.clear();
    m_whole.clear();
    m_atEnd = true;
}

bool SqlListModel::open(QString* error)
{
    const QString sql = statement(true);   // the sort column is named by the previous result
    closeSource();
    m_rows.clear();
    m_record.clear();
    if (m_db.isSqlite()) {
        m_query = std::make_unique<QSqlQuery>(m_db.handle());
        m_query->setForwardOnly(true);
        bool ok = m_query->prepare(sql);
        if (ok) {
            for (const auto& b : m_condition.binds)
                m_query->bindValue(b.first, b.second);
            ok = m_query->exec();
        }
        if (!ok) {
            *error = Database::errorText(m_query->lastError());
            m_query.reset();
            return false;
        }
        m_record = m_query->record();
        m_atEnd = false;
        return true;
    }
    // A reader found lost on the way is replaced once: the server may have been restarted
    // while the window stayed open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_reader = PgListReader::of(m_db, error);
        if (!m_reader)
            return false;
        if (m_readWhole) {
            if (m_reader->readWhole(sql, m_condition.binds, &m_record, &m_whole, error)) {
                m_atEnd = false;
                return true;
            }
        } else if (m_reader->declare(sql, m_condition.binds, &m_cursor, error)) {
            m_atEnd = false;
            return true;
        }
        if (!m_reader->isLost())
            return false;
    }
    return false;
}

// The next batch of the open statement; the statement or cursor is released with its last rows.
QList<QVariantList> SqlListModel::readRows()
{
    QList<QVariantList> rows;
    if (m_atEnd)
        return rows;
    if (m_query) {
        const int n = m_record.count();
        while (rows.size() < kBatch && m_query->next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(m_query->value(i));
            rows.append(std::move(row));
        }
        if (m_query->lastError().isValid())
            m_lastError = Database::errorText(m_query->lastError());
    } else if (m_readWhole && m_reader) {
        rows.swap(m_whole);
        closeSource();
        return rows;
    } else if (!m_cursor.isEmpty()) {
        QSqlRecord rec;
        QString error;
        if (!m_reader->fetch(m_cursor, kBatch, &rec, &rows, &error))
            m_lastError = error;
        else if (m_record.isEmpty())
            m_record = rec;
    }
    if (rows.size() < kBatch)
        closeSource();   // the last rows are here: release the statement or cursor
    return rows;
}

void SqlListModel::readBatch()
{
    QList<QVariantList> rows = readRows();
    if (rows.isEmpty())
        return;
    const bool first = m_rows.isEmpty();
    if (!first)
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows += rows;
    if (!first)
        endInsertRows();
}

QList<QVariantList> SqlListModel::takeRows()
{
    if (m_rows.isEmpty())
        return readRows();
    QList<QVariantList> rows;
    beginResetModel();
    rows.swap(m_rows);
    endResetModel();
    return rows;
}

bool SqlListModel::requery(QString* error)
{
    beginResetModel();
    QString failure;
    const bool ok = open(&failure);
    if (ok) {
        m_lastError.clear();
        readBatch();
        // PostgreSQL tells the columns with the first rows; an empty result still has them.
    }
    m_declaredIndex.clear();
    for (int i = 0; i < m_record.count(); ++i) {
        int found = -1;
        for (int j = 0; j < m_columns.size(); ++j)
            if (m_columns[j].field.compare(m_record.fieldName(i), Qt::CaseInsensitive) == 0) {
                found = j;
                break;
            }
        m_declaredIndex.append(found);
    }
    m_open = ok && m_lastError.isEmpty();
    if (!ok)
        m_lastError = failure;
    endResetModel();
    if (!m_open && error)
        *error = m_lastError;
    return m_open;
}

void SqlListModel::release() { closeSource(); }

void SqlListModel::close()
{
    beginResetModel();
    closeSource();
    m_rows.clear();
    m_record.clear();
    m_open = false;
    m_declaredIndex.clear();
    endResetModel();
}

int SqlListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int SqlListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_record.count(); }

bool SqlListModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !m_atEnd; }

void SqlListModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        readBatch();
}

void SqlListModel::sort(int column, Qt::SortOrder order)
{
    if (!m_open || column < 0 || column >= m_record.count())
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
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_record.count())
        return {};
    const QVariant v = m_rows[index.row()].value(index.column());
    if (role == Qt::DisplayRole)
        return formatValue(v, formatOf(index.column()));
    if (role == Qt::TextAlignmentRole) {
        if (isNumericKind(formatOf(index.column())))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role == Qt::EditRole)
        return v;
    return {};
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
            return c ? c->field : m_record.fieldName(section);
        if (role == Qt::DisplayRole && section >= 0 && section < m_record.count())
            return m_record.fieldName(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

int SqlListModel::columnOf(const QString& field) const { return m_record.indexOf(field); }

QVariant SqlListModel::rawValue(int row, const QString& field) const
{
    const int c = columnOf(field);
    if (c < 0 || row < 0 || row >= rowCount())
        return {};
    return m_rows[row].value(c);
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
