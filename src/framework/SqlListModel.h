#pragma once

#include "base/Money.h"
#include "db/Database.h"
#include "framework/Columns.h"
#include "framework/SqlCondition.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QSqlRecord>
#include <memory>

class QSqlQuery;

namespace nv {

// The read-only model of a list or query grid: one SELECT over the account set, fetched
// lazily (rows arrive in batches of a screenful or two as the view scrolls), filtered by a
// bound condition and sorted by re-querying with ORDER BY. Values are shown by their
// column's format kind; footer sums come from one aggregate query over the same filter,
// never from fetching every row.
//
// SQLite steps the statement as rows are asked for. On PostgreSQL the statement becomes a
// server-side cursor on a second, read-only connection of the same account set, shared by
// the lists open on it and kept as long as the account set is open: each batch is one FETCH, so a year's result never crosses the
// network at once. The cursor (and the read transaction that holds it, once no other list
// needs it) closes when the last row has arrived or the list is refreshed or closed.
class SqlListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SqlListModel(Database& db, QObject* parent = nullptr);
    Database& database() const { return m_db; }

    // The statement without WHERE or ORDER BY, e.g. "SELECT SpCode, SpName FROM ZlSpInfo".
    void setBaseStatement(const QString& sql) { m_base = sql; }
    // Declared columns: titles, formats and hidden flags. Without them the grid shows every
    // column of the result under its column name.
    void setColumns(const QList<ColumnDef>& columns);
    const QList<ColumnDef>& columns() const { return m_columns; }
    // ORDER BY used while no title was clicked (code constants only).
    void setDefaultOrder(const QString& orderBy) { m_defaultOrder = orderBy; }
    // For a result that is read whole anyway (a grouped report's few rows): on PostgreSQL
    // one statement instead of a cursor, planned for every row and free to run in parallel.
    void setReadWhole(bool whole) { m_readWhole = whole; }

    // Runs the statement with the condition (replacing the previous one) and the current sort.
    bool refresh(const SqlCondition& condition, QString* error = nullptr);
    // Runs again with the same condition.
    bool requery(QString* error = nullptr);
    void close();
    // Lets go of the database (its statement, the reader's cursor) while the rows read so far
    // stay on screen with their columns, hidden columns and widths; requery() reads again.
    void release();
    const SqlCondition& condition() const { return m_condition; }
    QString errorText() const { return m_lastError; }
    bool isOpen() const { return m_open; }
    bool isEmpty() const { return !m_open || rowCount() == 0; }

    // Title click: ascending by the column's field, or the field followed by " DESC".
    void sort(int column, Qt::SortOrder order) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The result's columns (names as the database gives them).
    const QSqlRecord& record() const { return m_record; }
    // Rows asked for per batch.
    static constexpr int kBatch = 256;

    // Hands over the rows read so far, or else reads the next batch and hands it over, and
    // keeps none of them: a large result written out once (the command line's reports) takes
    // the memory of one batch. Meant for a model no view shows. Empty once every row has been
    // handed over; errorText() then tells a read that failed.
    QList<QVariantList> takeRows();

    int columnOf(const QString& field) const;   // -1 when not in the result
    QVariant rawValue(int row, const QString& field) const;
    FormatKind formatOf(int column) const;
    bool isHiddenColumn(int column) const;
    // Column indexes shown in the grid (not hidden), in model order.
    QList<int> visibleColumns() const;

    // Sums of the given fields over every row of the current filter, in one query.
    bool sums(const QStringList& fields, QMap<QString, Money>* out, QString* error = nullptr) const;
    // Number of rows of the current filter (one COUNT query).
    qint64 totalRows(QString* error = nullptr) const;

    // The formatted text of a value of the given kind, as the grid shows it.
    static QString formatValue(const QVariant& v, FormatKind kind);

    ~SqlListModel() override;

private:
    QString statement(bool withOrder) const;
    const ColumnDef* declaredFor(int column) const;
    bool open(QString* error);
    void readBatch();
    QList<QVariantList> readRows();
    void closeSource();

    Database& m_db;
    QString m_base;
    QString m_defaultOrder;
    QList<ColumnDef> m_columns;
    QList<int> m_declaredIndex;   // model column -> index in m_columns, -1 when undeclared
    SqlCondition m_condition;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_open = false;
    QString m_lastError;
    QSqlRecord m_record;
    QList<QVariantList> m_rows;
    bool m_atEnd = true;
    std::unique_ptr<QSqlQuery> m_query;      // SQLite: the statement being stepped
    std::shared_ptr<class PgListReader> m_reader;   // PostgreSQL: the shared read connection
    QString m_cursor;                        // PostgreSQL: this list's open cursor
    bool m_readWhole = false;
    QList<QVariantList> m_whole;             // PostgreSQL, read whole: the rows not yet handed out
};

}
