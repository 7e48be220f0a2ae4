#pragma once

#include "db/ServerWatch.h"
#include "db/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QSet>
#include <map>
#include <vector>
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
// A statement the server did not finish within the statement timeout: shown like "busy".
inline const QString kTimeoutText = QStringLiteral("数据库服务器响应超时...请稍后再试。");
inline const QString kConnectionLostText = QStringLiteral("与数据库服务器的连接已断开...请检查网络后重新启动程序。");
// A statement the server did not answer at all, so the program cut the connection.
inline const QString kNotAnsweringText = QStringLiteral("数据库服务器没有应答，连接已断开...请检查网络和服务器后重新启动程序。");
inline const QString kDiskFullText = QStringLiteral("磁盘空间不足，不能写入账套。请清理磁盘后再试。");
inline const QString kReadOnlyText = QStringLiteral("账套文件或其所在文件夹是只读的，不能写入。");
inline const QString kDamagedText = QStringLiteral("账套文件已损坏或不是账套文件。");

// What went wrong in the database, classified once where the error arises so that no
// caller parses driver texts.
enum class DbErrorKind {
    None,
    Busy,             // locked by another workstation, deadlock, serialisation failure
    UniqueViolation,  // a unique index refused the row
    ConnectionLost,   // the server went away or cannot be reached
    NotAnswering,     // the server did not answer a statement; the connection was cut
    LoginRefused,     // the server refused the login: no password, a wrong one, an unknown user
    NoDatabase,       // the server answers, but the database to open is not on it
    Timeout,          // the statement timeout of the server ran out
    DiskFull,         // no space left for the file or its journal
    ReadOnly,         // the file or its folder cannot be written
    Damaged,          // not a database, or a damaged one
    Other
};

struct DbError
{
    DbErrorKind kind = DbErrorKind::None;
    QString text;     // the database's own text (the driver's when it has none)

    bool ok() const { return kind == DbErrorKind::None; }
    // Busy and timeout: trying again later may succeed.
    bool isTransient() const { return kind == DbErrorKind::Busy || kind == DbErrorKind::Timeout; }
    // The system's fixed text for a kind that has one (busy, timeout, lost connection,
    // disk full, read-only, damaged); empty for the others.
    QString fixedText() const;
    // The fixed text of a transient error, else the database's own text (what the overloads
    // that report a QString give).
    QString reportText() const { return isTransient() || kind == DbErrorKind::NotAnswering ? fixedText() : text; }
    // fixedText() when there is one, otherwise `prefix` followed by the database's text.
    QString message(const QString& prefix = QString()) const;
    // What to show for a connection that could not be made: a failure to reach the server
    // carries the step that failed in its own text, more telling than the fixed "lost" text.
    QString connectMessage() const { return kind == DbErrorKind::ConnectionLost ? text : message(); }
};

// One open connection to an account set (or the registry) on either engine.
// Write transactions: begin() starts "BEGIN IMMEDIATE" on SQLite so that two workstations
// never both hold a read lock they then try to upgrade; PostgreSQL sessions carry a
// lock_timeout so a blocked write fails with the busy text instead of hanging, a
// statement_timeout so a stalled server cannot hold a page for ever, and TCP keepalives so
// a dead server or network is noticed.
//
// Durability: SQLite runs in WAL mode with synchronous=FULL, so every commit the user saw
// succeed survives a power cut (the program keeps its connection open all day, and with
// NORMAL only a checkpoint would make it durable).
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
    // The same with the classified error.
    static std::unique_ptr<Database> openSqlite(const QString& file, DbError* error, bool create = false);
    static std::unique_ptr<Database> openPostgres(const PgParams& params, DbError* error);

    // Seconds a statement may run on the server before it is cancelled (0: no limit).
    // Applies to connections opened afterwards.
    static void setStatementTimeout(int seconds);
    static int statementTimeout();
    // The settings of every session of the network edition (lock and statement timeouts,
    // messages, date style, no JIT) as one statement.
    static QString postgresSessionSettings();

    Engine engine() const { return m_dialect.engine(); }
    const SqlDialect& dialect() const { return m_dialect; }
    bool isSqlite() const { return m_dialect.isSqlite(); }
    QSqlDatabase handle() const;
    QString connectionName() const { return m_name; }
    QString location() const { return m_location; }   // file path or database name

    // Runs a statement without parameters (DDL, pragmas). Sets *error on failure.
    bool exec(const QString& sql, QString* error = nullptr);
    bool exec(const QString& sql, DbError* error);

    bool begin(QString* error = nullptr);
    bool commit(QString* error = nullptr);
    // The same with the classified error (begin inside an open transaction counts as busy).
    bool begin(DbError* error);
    bool commit(DbError* error);
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Savepoints inside the open transaction (no-ops returning true outside one).
    bool savepoint(const QString& name, QString* error = nullptr);
    bool releaseSavepoint(const QString& name, QString* error = nullptr);
    bool rollbackToSavepoint(const QString& name, QString* error = nullptr);

    // SQLite's integrity check of the whole file: false with the first problem it names.
    // PostgreSQL keeps its own files sound; there it is always true.
    bool checkIntegrity(QString* problem);

    // Whether a table exists; a positive answer is kept for the life of the connection.
    bool hasTable(const QString& name);

    // Classifies a driver error of this connection (a full disk is told from other I/O
    // errors by the free space where the file lives).
    DbError classify(const QSqlError& e) const;
    static DbError classify(const QSqlError& e, Engine engine, const QString& location = QString());
    static bool isBusy(const QSqlError& e);
    static bool isUniqueViolation(const QSqlError& e);
    // The text shown after a fixed message: the database's own text, else the driver's.
    static QString errorText(const QSqlError& e);

    // The watch over this connection's calls (network edition); wrap raw driver calls in a
    // ServerWatch::Call on it.
    ServerWatch* watch() { return m_watch.get(); }

    // A statement prepared once and kept for the life of the connection, for paths run
    // many times (audit, ledger movements). Not re-entrant: one user of a text at a time;
    // call finish() on its raw() query after reading so it holds no read snapshot.
    SqlQuery& prepared(const QString& sql);

    // A statement that failed inside a PostgreSQL transaction cannot be deallocated on
    // the server until the transaction (or savepoint) is rolled back; its query is kept
    // here and freed after the rollback, so no prepared statement is left behind.
    void keepUntilRollback(QSqlQuery&& q);

    // Something that lives as long as this connection and goes before it closes (the lists'
    // own read connection of the network edition), under a key of its owner's choosing.
    std::shared_ptr<void> companion(const QString& key) const;
    void setCompanion(const QString& key, std::shared_ptr<void> companion);

private:
    Database(const QString& name, Engine engine, const QString& location);
    void freeKeptQueries();
    QString m_name;
    QString m_location;
    SqlDialect m_dialect;
    bool m_inTransaction = false;
    std::map<QString, std::unique_ptr<SqlQuery>> m_prepared;
    std::vector<QSqlQuery> m_kept;
    QSet<QString> m_tables;
    std::unique_ptr<ServerWatch> m_watch;
    std::map<QString, std::shared_ptr<void>> m_companions;
};

// A prepared statement on a Database, reusable in loops (bind, exec, read; bind, exec, ...).
// Column values are read by name without regard to case, since PostgreSQL folds
// unquoted names to lower case.
class SqlQuery
{
public:
    SqlQuery(Database& db, const QString& sql);
    ~SqlQuery();
    SqlQuery(const SqlQuery&) = delete;
    SqlQuery& operator=(const SqlQuery&) = delete;

    bool isPrepared() const { return m_prepared; }
    SqlQuery& bind(const QString& placeholder, const QVariant& v);
    SqlQuery& bindText(const QString& placeholder, const QString& v);   // null stays null
    SqlQuery& bindInt(const QString& placeholder, qint64 v);
    SqlQuery& bindMoney(const QString& placeholder, const Money& v);
    SqlQuery& bindBool(const QString& placeholder, bool v);
    SqlQuery& bindDate(const QString& placeholder, const QDate& v);
    SqlQuery& bindStamp(const QString& placeholder, const QDateTime& v);

    bool exec();
    bool next();
    bool first();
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
    DbError error() const;
    QString errorText() const;
    bool isBusyError() const { return error().kind == DbErrorKind::Busy; }
    bool isUniqueViolation() const { return error().kind == DbErrorKind::UniqueViolation; }
    QSqlQuery& raw() { return m_q; }
    const QString& sql() const { return m_sql; }

private:
    Database& m_db;
    QSqlQuery m_q;
    QString m_sql;
    QSqlError m_prepareError;
    bool m_prepared = false;
    bool m_failed = false;
};

// Rolls back unless committed. Begin, do the writes, commit; any early return rolls back.
class Transaction
{
public:
    explicit Transaction(Database& db) : m_db(db) {}
    ~Transaction();
    bool begin(QString* error = nullptr);
    bool commit(QString* error = nullptr);
    bool begin(DbError* error);
    bool commit(DbError* error);
    void rollback();
private:
    Database& m_db;
    bool m_active = false;
};

}
