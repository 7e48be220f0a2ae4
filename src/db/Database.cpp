#include "db/Database.h"

#include "base/Money.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlRecord>

namespace nv {

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("nv_conn_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// SQLite's extended result codes for a busy or locked database, and for constraint failures.
bool sqliteBusyCode(const QString& code)
{
    bool ok = false;
    const int c = code.toInt(&ok);
    return ok && ((c & 0xff) == 5 || (c & 0xff) == 6);
}

}

Database::Database(const QString& name, Engine engine, const QString& location)
    : m_name(name), m_location(location), m_dialect(engine)
{
}

Database::~Database()
{
    m_prepared.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_inTransaction)
                rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
}

SqlQuery& Database::prepared(const QString& sql)
{
    std::unique_ptr<SqlQuery>& q = m_prepared[sql];
    if (!q || !q->isPrepared())
        q = std::make_unique<SqlQuery>(*this, sql);
    return *q;
}

QSqlDatabase Database::handle() const { return QSqlDatabase::database(m_name, false); }

std::unique_ptr<Database> Database::openSqlite(const QString& file, QString* error, bool create)
{
    if (!create && !QFileInfo(file).isFile()) {
        if (error)
            *error = QStringLiteral("文件不存在：%1").arg(file);
        return nullptr;
    }
    const QString name = nextConnectionName();
    std::unique_ptr<Database> d(new Database(name, Engine::Sqlite, file));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            if (error)
                *error = errorText(db.lastError());
            return nullptr;
        }
    }
    // A file that is not an SQLite database opens without complaint; the first read fails.
    QString err;
    if (!d->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), &err)
        || !d->exec(QStringLiteral("PRAGMA journal_mode=WAL"), &err)
        || !d->exec(QStringLiteral("PRAGMA synchronous=NORMAL"), &err)) {
        if (error)
            *error = err;
        return nullptr;
    }
    return d;
}

std::unique_ptr<Database> Database::openPostgres(const PgParams& p, QString* error)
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
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        // NUMERIC arrives as exact text and goes into Money without a double.
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!db.open()) {
            if (error)
                *error = errorText(db.lastError());
            return nullptr;
        }
    }
    QString err;
    if (!d->exec(QStringLiteral("SET lock_timeout = '10s'"), &err)
        || !d->exec(QStringLiteral("SET client_min_messages = warning"), &err)
        || !d->exec(QStringLiteral("SET DateStyle = 'ISO, YMD'"), &err)) {
        if (error)
            *error = err;
        return nullptr;
    }
    return d;
}

bool Database::exec(const QString& sql, QString* error)
{
    QSqlQuery q(handle());
    if (!q.exec(sql)) {
        if (error)
            *error = errorText(q.lastError());
        return false;
    }
    return true;
}

bool Database::begin(QString* error)
{
    if (m_inTransaction) {
        if (error)
            *error = kBusyText;
        return false;
    }
    bool ok;
    if (isSqlite()) {
        ok = exec(QStringLiteral("BEGIN IMMEDIATE"), error);
    } else {
        QSqlDatabase db = handle();
        ok = db.transaction();
        if (!ok && error)
            *error = errorText(db.lastError());
    }
    m_inTransaction = ok;
    return ok;
}

bool Database::commit(QString* error)
{
    if (!m_inTransaction)
        return true;
    bool ok;
    if (isSqlite()) {
        ok = exec(QStringLiteral("COMMIT"), error);
    } else {
        QSqlDatabase db = handle();
        ok = db.commit();
        if (!ok && error)
            *error = errorText(db.lastError());
    }
    if (ok) {
        m_inTransaction = false;
    } else {
        rollback();
    }
    return ok;
}

void Database::rollback()
{
    if (!m_inTransaction)
        return;
    if (isSqlite())
        exec(QStringLiteral("ROLLBACK"));
    else
        handle().rollback();
    m_inTransaction = false;
}

bool Database::isBusy(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    if (code == QLatin1String("55P03") || code == QLatin1String("40P01"))
        return true;   // lock_not_available, deadlock_detected
    if (sqliteBusyCode(code))
        return true;
    const QString t = e.databaseText().toLower();
    return t.contains(QLatin1String("database is locked")) || t.contains(QLatin1String("lock timeout"));
}

bool Database::isUniqueViolation(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    if (code == QLatin1String("23505"))
        return true;
    bool ok = false;
    const int c = code.toInt(&ok);
    if (ok && (c == 2067 || c == 1555))
        return true;
    const QString t = e.databaseText();
    return t.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive);
}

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
    m_q.setForwardOnly(true);
    m_prepared = m_q.prepare(sql);
    if (!m_prepared)
        m_prepareError = Database::errorText(m_q.lastError());
}

SqlQuery& SqlQuery::bind(const QString& placeholder, const QVariant& v)
{
    m_q.bindValue(placeholder, v);
    return *this;
}

SqlQuery& SqlQuery::bindText(const QString& placeholder, const QString& v)
{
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

bool SqlQuery::exec()
{
    if (!m_prepared)
        return false;
    return m_q.exec();
}

QVariant SqlQuery::value(const QString& column) const
{
    const int i = m_q.record().indexOf(column);   // case-insensitive
    return i < 0 ? QVariant() : m_q.value(i);
}

QString SqlQuery::text(const QString& column) const { return value(column).toString().trimmed(); }

qint64 SqlQuery::intValue(const QString& column) const
{
    const QVariant v = value(column);
    bool ok = false;
    qint64 r = v.toLongLong(&ok);
    if (!ok)
        r = qint64(v.toDouble(&ok));
    return ok ? r : 0;
}

Money SqlQuery::money(const QString& column) const { return Money::fromVariant(value(column)); }

bool SqlQuery::flag(const QString& column) const { return SqlDialect::toBool(value(column)); }

QDate SqlQuery::date(const QString& column) const { return SqlDialect::toDate(value(column)); }

QDateTime SqlQuery::stamp(const QString& column) const { return SqlDialect::toStamp(value(column)); }

QString SqlQuery::errorText() const
{
    if (!m_prepared)
        return m_prepareError;
    return Database::errorText(m_q.lastError());
}

Transaction::~Transaction()
{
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
