/*
 * Builds the databases and the home folder the core tests run against. Environment variables
 * choose a PostgreSQL server. Each TestAccountSet gets a fresh account set: on SQLite, a file in a
 * temporary folder; on PostgreSQL, a database cloned from a template that the schema code builds
 * once per process. The template and set names carry the process id, so test processes sharing one
 * server keep apart, and a function-local static dropper removes the template when the process
 * exits. TestHome points NORVALE_HOME and the app state at a temporary folder and puts both back,
 * while EngineTest skips or fails PostgreSQL runs without a server before building the set for its
 * parameter.
 */
#include "core/TestDb.h"

#include "base/AppState.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QUuid>

namespace nv::test {

QString engineName(Engine e) { return e == Engine::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"); }

// An unset or empty port counts as no server; host, user and password fall back to the defaults in
// postgresAdminParams.
bool postgresAvailable() { return !qEnvironmentVariable("NORVALE_TEST_PG_PORT").isEmpty(); }

// Only the exact text "1" turns the requirement on, so "true" or "yes" leave it off.
bool postgresRequired() { return qEnvironmentVariable("NORVALE_TEST_REQUIRE_PG") == QLatin1String("1"); }

PgParams postgresAdminParams(const QString& database)
{
    PgParams p;
    p.host = qEnvironmentVariable("NORVALE_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    p.port = qEnvironmentVariable("NORVALE_TEST_PG_PORT").toInt();
    p.user = qEnvironmentVariable("NORVALE_TEST_PG_USER", QStringLiteral("postgres"));
    p.password = qEnvironmentVariable("NORVALE_TEST_PG_PASSWORD");
    // The header's default is "postgres", the connection every CREATE and DROP DATABASE in this
    // file goes through.
    p.database = database;
    return p;
}

namespace {

// The pid keeps names of concurrent processes apart: pid 4711 gives the template nv_tmpl_4711 and
// its third set nv_t_4711_3.
QString processTag() { return QString::number(QCoreApplication::applicationPid()); }

// The per-process template database, made once from the schema code.
QString postgresTemplate(QString* error)
{
    // The two statics cache the first outcome, a name on success or an error text on failure, so
    // later calls neither rebuild the template nor retry a failed build and only copy the
    // remembered failure into *error.
    static QString name;
    static QString failure;
    if (!name.isEmpty() || !failure.isEmpty()) {
        if (error)
            *error = failure;
        return name;
    }
    const QString tmpl = QStringLiteral("nv_tmpl_%1").arg(processTag());
    auto admin = Database::openPostgres(postgresAdminParams(), &failure);
    if (!admin)
        return {};
    // The result is not checked, because IF EXISTS makes a missing database no error and the
    // CREATE below reports real problems.
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(tmpl));
    // A new encoding can only be chosen when cloning template0, the server's untouched template.
    if (!admin->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(tmpl), &failure))
        return {};
    {
        auto db = Database::openPostgres(postgresAdminParams(tmpl), &failure);
        if (!db || !schema::createAccountSet(*db, &failure))
            return {};
    }
    name = tmpl;
    return name;
}

// Constructed as a function-local static by the first PostgreSQL set, so its destructor runs at
// process exit; it rebuilds the pid-based name instead of reading the cache.
struct TemplateDropper
{
    ~TemplateDropper()
    {
        QString err;
        const QString tmpl = QStringLiteral("nv_tmpl_%1").arg(processTag());
        if (auto admin = Database::openPostgres(postgresAdminParams(), &err))
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(tmpl));
    }
};

}

TestAccountSet::TestAccountSet(Engine engine) : m_engine(engine)
{
    // Shared by sets of both engines, so no two sets of one process share a name.
    static int counter = 0;
    ++counter;
    if (engine == Engine::Sqlite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_name = QStringLiteral("测试账套%1").arg(counter);
        // The path is kept so openAnother() can reopen the same file.
        m_file = m_dir->filePath(m_name + QStringLiteral(".db"));
        m_db = Database::openSqlite(m_file, &m_error, true);
        // A set whose schema fails drops back to a null handle, so ok() is false and m_error says
        // why.
        if (m_db && !schema::createAccountSet(*m_db, &m_error))
            m_db.reset();
        return;
    }
    static TemplateDropper dropper;
    const QString tmpl = postgresTemplate(&m_error);
    if (tmpl.isEmpty())
        return;
    m_name = QStringLiteral("nv_t_%1_%2").arg(processTag()).arg(counter);
    auto admin = Database::openPostgres(postgresAdminParams(), &m_error);
    if (!admin)
        return;
    // Clears a leftover database of the same name from an earlier process that had this pid.
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name));
    // Cloning the template gives each set the schema without running the schema code again.
    if (!admin->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, tmpl), &m_error))
        return;
    // On every earlier return m_db stays null, which ok() reports.
    m_db = Database::openPostgres(postgresAdminParams(m_name), &m_error);
}

std::unique_ptr<Database> TestAccountSet::openAnother(QString* error) const
{
    // For PostgreSQL the database name alone identifies the set, so a new connection reaches the
    // same data.
    if (m_engine == Engine::Sqlite)
        return Database::openSqlite(m_file, error);
    return Database::openPostgres(postgresAdminParams(m_name), error);
}

TestAccountSet::~TestAccountSet()
{
    // The set's own connection goes first, and WITH (FORCE) ends any sessions still open, such as
    // those from openAnother(), that would block the drop; an empty name means no database was
    // made.
    m_db.reset();
    if (m_engine == Engine::Postgres && !m_name.isEmpty()) {
        QString err;
        if (auto admin = Database::openPostgres(postgresAdminParams(), &err))
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }
}

TestHome::TestHome()
{
    // Unset and empty both read as empty here and are restored by unsetting.
    m_oldHome = qgetenv("NORVALE_HOME");
    qputenv("NORVALE_HOME", m_dir.path().toLocal8Bit());
    resetAppState();
    // ProgramDir is set after the reset so the reset cannot overwrite it.
    appState().ProgramDir = path();
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
}

TestHome::~TestHome()
{
    if (m_oldHome.isEmpty())
        qunsetenv("NORVALE_HOME");
    else
        qputenv("NORVALE_HOME", m_oldHome);
    // The second reset keeps a ProgramDir that points into the soon-deleted folder from reaching
    // later tests.
    resetAppState();
}

QString TestHome::path() const { return m_dir.path() + QLatin1Char('/'); }

#ifndef NV_NO_GTEST
void EngineTest::SetUp()
{
    // FAIL and GTEST_SKIP both return from SetUp, so no set is built for a PostgreSQL run without
    // a server.
    if (GetParam() == Engine::Postgres && !postgresAvailable()) {
        if (postgresRequired())
            FAIL() << "NORVALE_TEST_REQUIRE_PG is set but no PostgreSQL server is configured";
        GTEST_SKIP() << "no PostgreSQL server configured (scripts/pg)";
    }
    m_set = std::make_unique<TestAccountSet>(GetParam());
    // The ASSERT keeps the test body from running without a database and prints m_error.
    ASSERT_TRUE(m_set->ok()) << m_set->error().toStdString();
}

// Releasing here drops the set's database at the end of each test, not when the fixture object
// dies.
void EngineTest::TearDown() { m_set.reset(); }
#endif

}
