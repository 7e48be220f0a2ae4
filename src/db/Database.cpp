/*
 * Wraps Qt SQL connections to SQLite files and PostgreSQL servers in Database, and sorts every
 * failure into a DbErrorKind so that callers can show a fixed text for transient faults and the
 * database's own text otherwise. Opening registers a uniquely named Qt connection and then runs
 * setup statements. Server connections also get a ServerWatch, which every call passes through by
 * way of ServerWatch::Call; once the watch reports a cut, every later error is classified as
 * NotAnswering. Transaction state lives in m_inTransaction: savepoints do nothing outside a
 * transaction, and ending or rolling back a transaction frees the kept failed queries and forgets
 * the cached table names. SqlQuery prepares once, binds values through the dialect and reads
 * columns by name, while Transaction rolls back on destruction unless it was committed.
 */
#include "db/Database.h"

#include "base/Money.h"
#include "db/SqliteCheck.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <QSqlRecord>
#include <QStorageInfo>

#include <atomic>

namespace nv {

namespace {

// Why a connection to the server failed, in terms a user can act on. The driver reports
// every failure alike, so the server is asked again step by step: does it answer at all,
// does it want a password we lack, does it take the login for its maintenance database.
DbError diagnoseConnectFailure(const PgParams& p, const DbError& reported)
{
    // The byte arrays must outlive both connect calls, because keys and values point into them.
    const QByteArray host = p.host.trimmed().toUtf8(), port = QByteArray::number(p.port), user = p.user.trimmed().toUtf8(),
                     password = p.password.toUtf8(), database = p.database.trimmed().toUtf8();
    // The short connect_timeout keeps the diagnosis from hanging. The password entry is null when
    // none is stored, so libpq is given no password at all.
    const char* keys[] = {"host", "port", "user", "dbname", "connect_timeout", "password", nullptr};
    const char* values[] = {host.constData(), port.constData(), user.constData(), database.constData(), "5",
                            p.password.isEmpty() ? nullptr : password.constData(), nullptr};
    const QString where = QStringLiteral("%1:%2").arg(p.host.trimmed()).arg(p.port);
    // A ping needs no valid login. Only NO_RESPONSE means an unreachable server; a refused or
    // accepted ping goes on to a real connection attempt.
    if (PQpingParams(keys, values, 0) == PQPING_NO_RESPONSE)
        return {DbErrorKind::ConnectionLost,
                QStringLiteral("数据库服务器 %1 没有响应：请检查服务器地址和端口，以及服务器上的数据库服务是否已经启动。\r\n%2").arg(where, reported.text)};
    // The flags are read before PQfinish, because the connection cannot be queried once it is
    // freed.
    PGconn* c = PQconnectdbParams(keys, values, 0);
    const bool connected = PQstatus(c) == CONNECTION_OK;
    const bool needsPassword = PQconnectionNeedsPassword(c);
    const bool usedPassword = PQconnectionUsedPassword(c);
    PQfinish(c);
    if (connected)
        return reported;   // it works now: a passing fault
    // The same login is retried against the maintenance database. If it opens there, the account
    // is fine and only the named database is missing.
    values[3] = "postgres";
    c = PQconnectdbParams(keys, values, 0);
    const bool maintenanceOpens = PQstatus(c) == CONNECTION_OK;
    PQfinish(c);
    if (maintenanceOpens)
        return {DbErrorKind::NoDatabase,
                QStringLiteral("数据库服务器 %1 上没有数据库“%2”：请在“服务器连接设置”中建立服务器上的数据库（或运行 norvale server init）。")
                    .arg(where, p.database.trimmed())};
    // The server asked for a password and none was given.
    if (needsPassword)
        return {DbErrorKind::LoginRefused,
                QStringLiteral("数据库服务器 %1 要求用户“%2”的密码，但本机没有保存：请在“服务器连接设置”中输入服务器密码（或运行 norvale server init）。")
                    .arg(where, p.user.trimmed())};
    // A password was sent and refused, so it is the wrong one.
    if (usedPassword)
        return {DbErrorKind::LoginRefused,
                QStringLiteral("数据库服务器 %1 拒绝了用户“%2”的登录：服务器密码不正确。").arg(where, p.user.trimmed())};
    // Any other refusal keeps the driver's own text after the summary.
    return {DbErrorKind::LoginRefused,
            QStringLiteral("数据库服务器 %1 拒绝了用户“%2”的登录。\r\n%3").arg(where, p.user.trimmed(), reported.text)};
}

}

namespace {

// Each Database needs its own Qt connection name. The counter starts at 0, so the first name is
// nv_conn_1, and the atomic add gives distinct names across threads.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("nv_conn_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// The process-wide statement timeout in seconds. It is read only when session settings are built,
// so a change reaches connections opened afterwards.
std::atomic<int> g_statementTimeout{60};

// Below this much free space an I/O error of SQLite is a full disk.
constexpr qint64 kLowSpaceBytes = 1024LL * 1024;

// Counts as full only when the volume's details are valid and less than 1 MiB is free. For
// example, 512 KiB free gives true, while an unknown or negative figure gives false.
bool nearlyFull(const QString& location)
{
    if (location.isEmpty())
        return false;
    QStorageInfo where(QFileInfo(location).absolutePath());
    return where.isValid() && where.bytesAvailable() >= 0 && where.bytesAvailable() < kLowSpaceBytes;
}

// True when the file exists but cannot be written, or its directory exists but cannot be written.
bool cannotWrite(const QString& location)
{
    if (location.isEmpty())
        return false;
    const QFileInfo f(location);
    const QFileInfo dir(f.absolutePath());
    return (f.exists() && !f.isWritable()) || (dir.exists() && !dir.isWritable());
}

DbErrorKind sqliteKind(int code, const QString& location)
{
    // The low byte of an extended result code is its primary code. For example, 2067 & 0xff = 19,
    // the constraint code, while the full value still tells the unique kind apart.
    switch (code & 0xff) {
    case 5:   // SQLITE_BUSY
    case 6:   // SQLITE_LOCKED
        return DbErrorKind::Busy;
    case 8:   // SQLITE_READONLY
        return DbErrorKind::ReadOnly;
    case 13:  // SQLITE_FULL
        return DbErrorKind::DiskFull;
    case 11:  // SQLITE_CORRUPT
    case 26:  // SQLITE_NOTADB
        return DbErrorKind::Damaged;
    case 10:  // SQLITE_IOERR
        // An I/O error counts as a full disk only when the volume is nearly out of space.
        return nearlyFull(location) ? DbErrorKind::DiskFull : DbErrorKind::Other;
    case 14:  // SQLITE_CANTOPEN
        // Permissions are checked first, so that a read-only location is not reported as a full
        // disk.
        if (cannotWrite(location))
            return DbErrorKind::ReadOnly;
        return nearlyFull(location) ? DbErrorKind::DiskFull : DbErrorKind::Other;
    case 19:  // SQLITE_CONSTRAINT: unique and primary key
        return (code == 2067 || code == 1555) ? DbErrorKind::UniqueViolation : DbErrorKind::Other;
    default:
        return DbErrorKind::Other;
    }
}

DbErrorKind postgresKind(const QString& state, const QSqlError& e)
{
    if (state == QLatin1String("23505"))
        return DbErrorKind::UniqueViolation;
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return DbErrorKind::Busy;   // lock_not_available, deadlock_detected, serialization_failure
    if (state == QLatin1String("57014"))
        return DbErrorKind::Timeout;   // query_canceled: the statement timeout ran out
    // Every class 08 state (connection exception) and the server's shutdown and not-yet-ready
    // states mean the connection is gone.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03"))
        return DbErrorKind::ConnectionLost;
    if (state == QLatin1String("53100"))
        return DbErrorKind::DiskFull;
    if (state == QLatin1String("25006"))
        return DbErrorKind::ReadOnly;
    if (state.isEmpty()) {
        // libpq gives no SQLSTATE when the connection itself failed or dropped.
        if (e.type() == QSqlError::ConnectionError)
            return DbErrorKind::ConnectionLost;
        // With no SQLSTATE, known libpq message fragments are matched case-insensitively against
        // the database and driver texts together.
        const QString t = e.databaseText() + QLatin1Char(' ') + e.driverText();
        for (const char* lost : {"server closed the connection", "no connection to the server", "could not connect",
                                 "connection to server", "terminating connection", "could not receive data",
                                 "could not send data", "timeout expired"})
            if (t.contains(QLatin1String(lost), Qt::CaseInsensitive))
                return DbErrorKind::ConnectionLost;
    }
    return DbErrorKind::Other;
}

}

QString DbError::fixedText() const
{
    // UniqueViolation, NoDatabase, LoginRefused and Other have no fixed text, so message() falls
    // back to the database's text for them.
    switch (kind) {
    case DbErrorKind::Busy: return kBusyText;
    case DbErrorKind::Timeout: return kTimeoutText;
    case DbErrorKind::ConnectionLost: return kConnectionLostText;
    case DbErrorKind::NotAnswering: return kNotAnsweringText;
    case DbErrorKind::DiskFull: return kDiskFullText;
    case DbErrorKind::ReadOnly: return kReadOnlyText;
    case DbErrorKind::Damaged: return kDamagedText;
    default: return {};
    }
}

QString DbError::message(const QString& prefix) const
{
    const QString fixed = fixedText();
    // For example, an Other error with text "x" and prefix "Save failed: " gives "Save failed: x",
    // while a Busy error gives kBusyText alone and drops the prefix.
    return fixed.isEmpty() ? prefix + text : fixed;
}

// Negative values are clamped, so -5 is stored as 0.
void Database::setStatementTimeout(int seconds) { g_statementTimeout = std::max(0, seconds); }
int Database::statementTimeout() { return g_statementTimeout; }

Database::Database(const QString& name, Engine engine, const QString& location)
    : m_name(name), m_location(location), m_dialect(engine)
{
}

Database::~Database()
{
    // Companions, cached prepared queries and kept queries may hold queries on this connection, so
    // they go before it is closed.
    m_companions.clear();
    m_prepared.clear();
    m_kept.clear();
    {
        // The handle lives in its own scope so that no QSqlDatabase copy is alive when
        // removeDatabase runs. An open transaction is rolled back and the watch dropped before
        // closing.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_inTransaction)
                rollback();
            m_watch.reset();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
}

SqlQuery& Database::prepared(const QString& sql)
{
    // One query is cached per SQL text, and it is rebuilt when an earlier preparation failed. The
    // reference stays valid until the same text is prepared again or the Database is destroyed.
    std::unique_ptr<SqlQuery>& q = m_prepared[sql];
    if (!q || !q->isPrepared())
        q = std::make_unique<SqlQuery>(*this, sql);
    return *q;
}

std::shared_ptr<void> Database::companion(const QString& key) const
{
    const auto it = m_companions.find(key);
    // Gives null when no companion is stored under the key.
    return it == m_companions.end() ? nullptr : it->second;
}

void Database::setCompanion(const QString& key, std::shared_ptr<void> companion)
{
    m_companions[key] = std::move(companion);
}

QSqlDatabase Database::handle() const { return QSqlDatabase::database(m_name, false); }

std::unique_ptr<Database> Database::openSqlite(const QString& file, QString* error, bool create)
{
    DbError why;
    auto db = openSqlite(file, &why, create);
    // The QString overload reports the plain message, with no prefix.
    if (!db && error)
        *error = why.message();
    return db;
}

std::unique_ptr<Database> Database::openPostgres(const PgParams& p, QString* error)
{
    DbError why;
    auto db = openPostgres(p, &why);
    if (!db && error)
        *error = why.connectMessage();
    return db;
}

std::unique_ptr<Database> Database::openSqlite(const QString& file, DbError* error, bool create)
{
    // Unless create is set, a missing path is refused here, before the driver opens it.
    if (!create && !QFileInfo(file).isFile()) {
        if (error)
            *error = {DbErrorKind::Other, QStringLiteral("文件不存在：%1").arg(file)};
        return nullptr;
    }
    const QString name = nextConnectionName();
    std::unique_ptr<Database> d(new Database(name, Engine::Sqlite, file));
    {
        // The inner scope releases this handle before any early return, so the destructor of d can
        // remove the connection. The busy timeout lets SQLite wait up to 5000 ms for a lock.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            if (error)
                *error = d->classify(db.lastError());
            return nullptr;
        }
    }
    // A file that is not an SQLite database opens without complaint; the first read fails.
    if (!d->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), error)
        || !d->exec(QStringLiteral("PRAGMA journal_mode=WAL"), error)
        || !d->exec(QStringLiteral("PRAGMA synchronous=FULL"), error))
        return nullptr;
    return d;
}

// m_location holds the database name here; the server classification rules do not use it.
std::unique_ptr<Database> Database::openPostgres(const PgParams& p, DbError* error)
{
    const QString name = nextConnectionName();
    std::unique_ptr<Database> d(new Database(name, Engine::Postgres, p.database));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(p.host.trimmed());
        db.setPort(p.port);
        db.setUserName(p.user.trimmed());
        if (!p.password.isEmpty())
            db.setPassword(p.password);
        db.setDatabaseName(p.database.trimmed());
        // Keepalives notice a server or network that went away while idle; the user
        // timeout does the same for data sent and never acknowledged.
        db.setConnectOptions(QStringLiteral("connect_timeout=5;keepalives=1;keepalives_idle=30;"
                                            "keepalives_interval=10;keepalives_count=3;tcp_user_timeout=60000"));
        // NUMERIC arrives as exact text and goes into Money without a double.
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!db.open()) {
            // The driver's failure is classified first and then refined by
            // diagnoseConnectFailure's own libpq attempts.
            if (error)
                *error = diagnoseConnectFailure(p, d->classify(db.lastError()));
            return nullptr;
        }
        // Only server connections get a ServerWatch, made once the connection is open.
        d->m_watch = std::make_unique<ServerWatch>(db);
    }
    // The session's settings in one round trip: a connection is opened at every start.
    if (!d->exec(postgresSessionSettings(), error))
        return nullptr;
    return d;
}

QString Database::postgresSessionSettings()
{
    // JIT compiling costs the grouped reports a third of their time (a busy year's profit
    // by goods: 0.81 s with it, 0.52 s without) and gains nothing on this program's
    // queries. Servers before version 11 have no such setting.
    return QStringLiteral("SELECT set_config('lock_timeout', '10s', false), "
                          "set_config('statement_timeout', '%1s', false), "
                          "set_config('client_min_messages', 'warning', false), "
                          "set_config('DateStyle', 'ISO, YMD', false), "
                          "(SELECT set_config('jit', 'off', false) WHERE current_setting('server_version_num')::int >= 110000)")
        .arg(statementTimeout());
}

bool Database::exec(const QString& sql, QString* error)
{
    DbError why;
    if (exec(sql, &why))
        return true;
    if (error)
        *error = why.reportText();
    return false;
}

bool Database::exec(const QString& sql, DbError* error)
{
    // Each statement uses a fresh QSqlQuery, and the ServerWatch::Call covers it for its whole
    // run.
    QSqlQuery q(handle());
    ServerWatch::Call call(watch());
    if (!q.exec(sql)) {
        if (error)
            *error = classify(q.lastError());
        return false;
    }
    return true;
}

bool Database::savepoint(const QString& name, QString* error)
{
    // The name goes into the SQL text unbound, so it must be a plain identifier. Outside a
    // transaction there is nothing to protect, and true is returned without a statement.
    return !m_inTransaction || exec(QStringLiteral("SAVEPOINT %1").arg(name), error);
}

bool Database::releaseSavepoint(const QString& name, QString* error)
{
    return !m_inTransaction || exec(QStringLiteral("RELEASE SAVEPOINT %1").arg(name), error);
}

bool Database::rollbackToSavepoint(const QString& name, QString* error)
{
    if (!m_inTransaction)
        return true;
    // ROLLBACK TO leaves the savepoint in place, so it is released afterwards to keep savepoints
    // from piling up.
    const bool ok = exec(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(name), error)
        && exec(QStringLiteral("RELEASE SAVEPOINT %1").arg(name), error);
    if (ok) {
        freeKeptQueries();
        m_tables.clear();   // a table made after the savepoint is gone again
    }
    return ok;
}

bool Database::hasTable(const QString& table)
{
    // Only found names are cached, in lower case, so a table created later is still found on the
    // next call. Names cached in a transaction are forgotten on rollback.
    const QString key = table.toLower();
    if (m_tables.contains(key))
        return true;
    // The server form goes through to_regclass with the lowercased name.
    SqlQuery q(*this, isSqlite() ? QStringLiteral("SELECT 1 AS found FROM sqlite_master WHERE type = 'table' AND lower(name) = :n")
                                 : QStringLiteral("SELECT 1 AS found WHERE to_regclass(:n) IS NOT NULL"));
    q.bindText(QStringLiteral(":n"), key);
    const bool found = q.exec() && q.next();
    if (found)
        m_tables.insert(key);
    return found;
}

bool Database::checkIntegrity(QString* problem)
{
    return !isSqlite() || checkSqliteFile(handle(), true, problem);
}

// A query moved here stays alive until commit, rollback or a rollback to a savepoint frees it.
void Database::keepUntilRollback(QSqlQuery&& q) { m_kept.push_back(std::move(q)); }

void Database::freeKeptQueries() { m_kept.clear(); }

namespace {

// The text a QString caller gets: the fixed text of a transient error, else the database's.
bool withText(bool ok, const DbError& why, QString* error)
{
    if (!ok && error)
        *error = why.reportText();
    return ok;
}

}

bool Database::begin(QString* error)
{
    DbError why;
    return withText(begin(&why), why, error);
}

bool Database::commit(QString* error)
{
    DbError why;
    return withText(commit(&why), why, error);
}

bool Database::begin(DbError* error)
{
    // Nesting is refused as Busy, and m_inTransaction is left true for the outer transaction.
    if (m_inTransaction) {
        if (error)
            *error = {DbErrorKind::Busy, kBusyText};
        return false;
    }
    bool ok;
    if (isSqlite()) {
        // BEGIN IMMEDIATE takes the write lock at the start, so a competing writer waits or fails
        // at begin rather than partway through a save.
        ok = exec(QStringLiteral("BEGIN IMMEDIATE"), error);
    } else {
        QSqlDatabase db = handle();
        ServerWatch::Call call(watch());
        ok = db.transaction();
        if (!ok && error)
            *error = classify(db.lastError());
    }
    m_inTransaction = ok;
    return ok;
}

bool Database::commit(DbError* error)
{
    // With no transaction there is nothing to commit, and this counts as success.
    if (!m_inTransaction)
        return true;
    bool ok;
    if (isSqlite()) {
        ok = exec(QStringLiteral("COMMIT"), error);
    } else {
        QSqlDatabase db = handle();
        ServerWatch::Call call(watch());
        ok = db.commit();
        if (!ok && error)
            *error = classify(db.lastError());
    }
    if (ok) {
        m_inTransaction = false;
        freeKeptQueries();
    } else {
        // A failed commit is rolled back, so the Database is never left believing it is still
        // inside a transaction.
        rollback();
    }
    return ok;
}

void Database::rollback()
{
    if (!m_inTransaction)
        return;
    // Errors from the rollback itself are ignored; the state is reset either way.
    if (isSqlite())
        exec(QStringLiteral("ROLLBACK"));
    else {
        ServerWatch::Call call(watch());
        handle().rollback();
    }
    m_inTransaction = false;
    freeKeptQueries();
    m_tables.clear();   // a table made in the transaction is gone again
}

DbError Database::classify(const QSqlError& e) const
{
    DbError r = classify(e, engine(), m_location);
    // Once cut, the driver may close the connection and fail later calls without an error
    // of its own: every failure on it has this one cause.
    if (m_watch && m_watch->wasCut())
        r.kind = DbErrorKind::NotAnswering;
    return r;
}

DbError Database::classify(const QSqlError& e, Engine engine, const QString& location)
{
    DbError r;
    // With no error, a default DbError is returned.
    if (e.type() == QSqlError::NoError)
        return r;
    r.text = errorText(e);
    const QString code = e.nativeErrorCode();
    // A SQLite code that is not an integer falls back to Other.
    if (engine == Engine::Sqlite) {
        bool ok = false;
        const int c = code.toInt(&ok);
        r.kind = ok ? sqliteKind(c, location) : DbErrorKind::Other;
    } else {
        r.kind = postgresKind(code, e);
    }
    return r;
}

bool Database::isBusy(const QSqlError& e)
{
    // With no Database at hand, the engine is chosen by the form of the native code: an integer
    // code follows the SQLite rules, and any other code the server rules.
    const QString code = e.nativeErrorCode();
    bool numeric = false;
    code.toInt(&numeric);
    return classify(e, numeric ? Engine::Sqlite : Engine::Postgres).kind == DbErrorKind::Busy;
}

bool Database::isUniqueViolation(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    bool numeric = false;
    code.toInt(&numeric);
    return classify(e, numeric ? Engine::Sqlite : Engine::Postgres).kind == DbErrorKind::UniqueViolation;
}

// Takes the first non-empty of the database text, the driver text and the combined text, each
// trimmed.
QString Database::errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

SqlQuery::SqlQuery(Database& db, const QString& sql) : m_db(db), m_q(db.handle()), m_sql(sql)
{
    // Forward-only saves the driver from caching rows. A failed preparation is kept so that
    // error() can report it, and exec() then returns false without running.
    m_q.setForwardOnly(true);
    ServerWatch::Call call(db.watch());
    m_prepared = m_q.prepare(sql);
    if (!m_prepared)
        m_prepareError = m_q.lastError();
}

SqlQuery& SqlQuery::bind(const QString& placeholder, const QVariant& v)
{
    m_q.bindValue(placeholder, v);
    return *this;
}

SqlQuery& SqlQuery::bindText(const QString& placeholder, const QString& v)
{
    // A null QString is bound as a typed null, so it is stored as SQL NULL, while an empty
    // non-null text stays an empty string.
    return bind(placeholder, v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v));
}

SqlQuery& SqlQuery::bindInt(const QString& placeholder, qint64 v) { return bind(placeholder, v); }

SqlQuery& SqlQuery::bindMoney(const QString& placeholder, const Money& v)
{
    return bind(placeholder, m_db.dialect().moneyValue(v));
}

SqlQuery& SqlQuery::bindBool(const QString& placeholder, bool v)
{
    return bind(placeholder, m_db.dialect().boolValue(v));
}

SqlQuery& SqlQuery::bindDate(const QString& placeholder, const QDate& v)
{
    return bind(placeholder, m_db.dialect().dateValue(v));
}

SqlQuery& SqlQuery::bindStamp(const QString& placeholder, const QDateTime& v)
{
    return bind(placeholder, m_db.dialect().stampValue(v));
}

SqlQuery::~SqlQuery()
{
    // A failed server statement inside a transaction is handed to the Database instead of being
    // destroyed, and lives until the transaction ends.
    if (m_failed && !m_db.isSqlite() && m_db.inTransaction())
        m_db.keepUntilRollback(std::move(m_q));
}

bool SqlQuery::exec()
{
    if (!m_prepared)
        return false;
    ServerWatch::Call call(m_db.watch());
    m_failed = !m_q.exec();
    return !m_failed;
}

// Forward-only results of the network edition arrive row by row as they are read.
bool SqlQuery::next()
{
    ServerWatch::Call call(m_db.watch());
    return m_q.next();
}

bool SqlQuery::first()
{
    ServerWatch::Call call(m_db.watch());
    return m_q.first();
}

QVariant SqlQuery::value(const QString& column) const
{
    // A missing column gives an invalid QVariant, so text() returns empty and intValue() returns
    // 0.
    const int i = m_q.record().indexOf(column);   // case-insensitive
    return i < 0 ? QVariant() : m_q.value(i);
}

QString SqlQuery::text(const QString& column) const { return value(column).toString().trimmed(); }

qint64 SqlQuery::intValue(const QString& column) const
{
    const QVariant v = value(column);
    bool ok = false;
    qint64 r = v.toLongLong(&ok);
    // Text such as "12.7" fails the integer conversion and is truncated through double to 12;
    // anything non-numeric gives 0.
    if (!ok)
        r = qint64(v.toDouble(&ok));
    return ok ? r : 0;
}

Money SqlQuery::money(const QString& column) const { return Money::fromVariant(value(column)); }

bool SqlQuery::flag(const QString& column) const { return SqlDialect::toBool(value(column)); }

QDate SqlQuery::date(const QString& column) const { return SqlDialect::toDate(value(column)); }

QDateTime SqlQuery::stamp(const QString& column) const { return SqlDialect::toStamp(value(column)); }

DbError SqlQuery::error() const
{
    return m_db.classify(m_prepared ? m_q.lastError() : m_prepareError);
}

QString SqlQuery::errorText() const
{
    // After a cut, the driver's text is replaced by the fixed not-answering text.
    if (m_db.watch() && m_db.watch()->wasCut())
        return kNotAnsweringText;
    return Database::errorText(m_prepared ? m_q.lastError() : m_prepareError);
}

Transaction::~Transaction()
{
    // A guard that was begun and never committed rolls back when it goes out of scope.
    if (m_active)
        m_db.rollback();
}

bool Transaction::begin(QString* error)
{
    m_active = m_db.begin(error);
    return m_active;
}

bool Transaction::commit(QString* error)
{
    if (!m_active)
        return false;
    // The guard is cleared before committing, because Database::commit already rolls back on
    // failure. Committing a guard that never began returns false.
    m_active = false;
    return m_db.commit(error);
}

bool Transaction::begin(DbError* error)
{
    m_active = m_db.begin(error);
    return m_active;
}

bool Transaction::commit(DbError* error)
{
    if (!m_active)
        return false;
    m_active = false;
    return m_db.commit(error);
}

void Transaction::rollback()
{
    if (m_active)
        m_db.rollback();
    m_active = false;
}

}
