#pragma once

#include "db/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <map>
#include <memory>

namespace nv {

class Money;
class SqlQuery;

// Where a PostgreSQL database is reached. An empty password lets libpq take it from the
// user's password file (~/.pgpass) or the environment.
struct PgParams
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString user;
    QString password;
    QString database;
};

inline const QString kBusyText = QStringLiteral("系统正忙...请稍后再试。");

// One open connection to an account set (or the registry) on either engine.
// Write transactions: begin() starts "BEGIN IMMEDIATE" on SQLite so that two workstations
// never both hold a read lock they then try to upgrade; PostgreSQL sessions carry a
// lock_timeout so a blocked write fails with the busy text instead of hanging.
class Database
{
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (or, with create, creates) an SQLite file. Returns null and sets *error to the
    // driver's text when the file cannot be opened or is not an SQLite database.
    static std::unique_ptr<Database> openSqlite(const QString& file, QString* error, bool create = false);
    static std::unique_ptr<Database> openPostgres(const PgParams& params, QString* error);

    Engine engine() const { return m_dialect.engine(); }
    const SqlDialect& dialect() const { return m_dialect; }
    bool isSqlite() const { return m_dialect.isSqlite(); }
    QSqlDatabase handle() const;
    QString connectionName() const { return m_name; }
    QString location() const { return m_location; }   // file path or database name

    // Runs a statement without parameters (DDL, pragmas). Sets *error on failure.
    bool exec(const QString& sql, QString* error = nullptr);

    bool begin(QString* error = nullptr);
    bool commit(QString* error = nullptr);
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Classifies driver errors.
    static bool isBusy(const QSqlError& e);
    static bool isUniqueViolation(const QSqlError& e);
    // The text shown after a fixed message: the database's own text, else the driver's.
    static QString errorText(const QSqlError& e);

    // A statement prepared once and kept for the life of the connection, for paths run
    // many times (audit, ledger movements). Not re-entrant: one user of a text at a time;
    // call finish() on its raw() query after reading so it holds no read snapshot.
    SqlQuery& prepared(const QString& sql);

private:
    Database(const QString& name, Engine engine, const QString& location);
    QString m_name;
    QString m_location;
    SqlDialect m_dialect;
    bool m_inTransaction = false;
    std::map<QString, std::unique_ptr<SqlQuery>> m_prepared;
};

// A prepared statement on a Database, reusable in loops (bind, exec, read; bind, exec, ...).
// Column values are read by name without regard to case, since PostgreSQL folds
// unquoted names to lower case.
class SqlQuery
{
public:
    SqlQuery(Database& db, const QString& sql);

    bool isPrepared() const { return m_prepared; }
    SqlQuery& bind(const QString& placeholder, const QVariant& v);
    SqlQuery& bindText(const QString& placeholder, const QString& v);   // null stays null
    SqlQuery& bindInt(const QString& placeholder, qint64 v);
    SqlQuery& bindMoney(const QString& placeholder, const Money& v);
    SqlQuery& bindBool(const QString& placeholder, bool v);
    SqlQuery& bindDate(const QString& placeholder, const QDate& v);
    SqlQuery& bindStamp(const QString& placeholder, const QDateTime& v);

    bool exec();
    bool next() { return m_q.next(); }
    bool first() { return m_q.first(); }
    int rowsAffected() const { return m_q.numRowsAffected(); }
    QVariant lastInsertId() const { return m_q.lastInsertId(); }

    QVariant value(const QString& column) const;
    QVariant value(int index) const { return m_q.value(index); }
    QString text(const QString& column) const;      // trimmed; null gives ""
    qint64 intValue(const QString& column) const;   // null or unreadable gives 0
    Money money(const QString& column) const;
    bool flag(const QString& column) const;
    QDate date(const QString& column) const;
    QDateTime stamp(const QString& column) const;

    QSqlError lastError() const { return m_q.lastError(); }
    QString errorText() const;
    bool isBusyError() const { return Database::isBusy(m_q.lastError()); }
    bool isUniqueViolation() const { return Database::isUniqueViolation(m_q.lastError()); }
    QSqlQuery& raw() { return m_q; }
    const QString& sql() const { return m_sql; }

private:
    Database& m_db;
    QSqlQuery m_q;
    QString m_sql;
    QString m_prepareError;
    bool m_prepared = false;
};

// Rolls back unless committed. Begin, do the writes, commit; any early return rolls back.
class Transaction
{
public:
    explicit Transaction(Database& db) : m_db(db) {}
    ~Transaction();
    bool begin(QString* error = nullptr);
    bool commit(QString* error = nullptr);
    void rollback();
private:
    Database& m_db;
    bool m_active = false;
};

}
