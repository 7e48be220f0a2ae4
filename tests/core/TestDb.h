#pragma once

#include "base/Actor.h"

#include "db/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace nv::test {

// Whether the private PostgreSQL server of the test run is configured
// (NORVALE_TEST_PG_HOST/PORT/USER); NORVALE_TEST_REQUIRE_PG=1 turns its absence into a failure.
bool postgresAvailable();
bool postgresRequired();
PgParams postgresAdminParams(const QString& database = QStringLiteral("postgres"));

// A fresh account set made from the template schema, on the chosen engine, removed again
// when the object goes. SQLite: a file in a temporary folder; PostgreSQL: a database cloned
// from a per-process template database.
class TestAccountSet
{
public:
    explicit TestAccountSet(Engine engine);
    ~TestAccountSet();
    bool ok() const { return m_db != nullptr; }
    QString error() const { return m_error; }
    Database& db() { return *m_db; }
    std::unique_ptr<Database>& handle() { return m_db; }
    // A second connection to the same account set (another workstation).
    std::unique_ptr<Database> openAnother(QString* error = nullptr) const;
    QString name() const { return m_name; }
    QString file() const { return m_file; }

private:
    Engine m_engine;
    QString m_name;
    QString m_file;
    QString m_error;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
};

// A temporary NORVALE_HOME for tests that touch SysSet.ini, data/ and the like; sets the
// environment variable and the AppState's ProgramDir, and restores both at the end.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    QString path() const;   // ends in "/"
private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

QString engineName(Engine e);

}

#ifndef NV_NO_GTEST
#include <gtest/gtest.h>

namespace nv::test {

// Runs a statement with the values bound to :p0, :p1, ... in order; a failure fails the test.
// The administrator, holding every right, under the name the bills record: how the tests
// call the core actions the desktop calls after a login.
inline Actor auditor(const QString& name) { return Actor::of(QStringLiteral("admin"), name); }

inline bool run(Database& db, const QString& sql, const QVariantList& values = {})
{
    SqlQuery q(db, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral(":p%1").arg(i), values[i]);
    const bool ok = q.exec();
    EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.errorText().toStdString();
    return ok;
}

// The first column of the first row (invalid when there is none), values bound as by run().
inline QVariant scalar(Database& db, const QString& sql, const QVariantList& values = {})
{
    SqlQuery q(db, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral(":p%1").arg(i), values[i]);
    EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.errorText().toStdString();
    return q.next() ? q.value(0) : QVariant();
}

// Base of tests that run once per engine: INSTANTIATE with NV_ON_BOTH_ENGINES(Suite).
class EngineTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;
    Database& db() { return m_set->db(); }
    TestAccountSet& accountSet() { return *m_set; }
    bool isSqlite() const { return GetParam() == Engine::Sqlite; }
    std::unique_ptr<TestAccountSet> m_set;
};

}

#define NV_ON_BOTH_ENGINES(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(nv::Engine::Sqlite, nv::Engine::Postgres), \
                             [](const ::testing::TestParamInfo<nv::Engine>& i) {                     \
                                 return nv::test::engineName(i.param).toStdString();                  \
                             })
#endif
