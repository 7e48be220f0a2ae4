// A server that stops answering: the program cuts the connection instead of waiting for ever.
#include "admin/Maintenance.h"
#include "core/BillFixture.h"
#include "db/ServerWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <csignal>
#include <functional>
#include <future>
#include <libpq-fe.h>
#include <thread>
#include <sys/types.h>

using namespace nv;
using namespace nv::test;

namespace {

// The network edition with a one-second statement timeout and short margins, so an
// unanswered call is cut after about two seconds.
class StoppedServerTest : public BillTest
{
protected:
    void SetUp() override
    {
        Database::setStatementTimeout(1);
        ServerWatch::setMargins(std::chrono::milliseconds(300), std::chrono::milliseconds(300));
        BillTest::SetUp();
    }
    void TearDown() override
    {
        BillTest::TearDown();
        Database::setStatementTimeout(60);
        ServerWatch::setMargins(std::chrono::milliseconds(5000), std::chrono::milliseconds(2000));
    }

    static qint64 backendOf(Database& other)
    {
        SqlQuery q(other, QStringLiteral("SELECT pg_backend_pid() AS pid"));
        return q.exec() && q.next() ? q.intValue(QStringLiteral("pid")) : 0;
    }
};

// Stops a server process (SIGSTOP: alive to the kernel, answering nothing) until the end of
// the scope.
struct Stopped
{
    explicit Stopped(qint64 serverPid) : pid(serverPid) { ::kill(pid_t(pid), SIGSTOP); }
    ~Stopped() { ::kill(pid_t(pid), SIGCONT); }
    qint64 pid;
};

}

TEST_P(StoppedServerTest, AnUnansweredCallIsCutWithTheServerText)
{
    const QString bill = booked(BillKind::CKJH, 1, {{"A01", "3", "300"}});
    struct Case
    {
        const char* what;
        std::function<DbErrorKind(Database&)> call;
    };
    const std::vector<Case> cases = {
        {"statement", [](Database& d) {
             DbError e;
             d.exec(QStringLiteral("SELECT 1"), &e);
             return e.kind;
         }},
        {"prepared query", [](Database& d) {
             SqlQuery q(d, QStringLiteral("SELECT COUNT(*) AS n FROM CKJH"));
             q.exec();
             return q.error().kind;
         }},
        {"un-audit", [&](Database& d) {
             const AuditResult r = unauditBill(d, BillKind::CKJH, bill, auditor(QStringLiteral("admin")));
             EXPECT_EQ(r.text, kNotAnsweringText);
             return r.dbKind;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto other = accountSet().openAnother();
        ASSERT_TRUE(other);
        const qint64 pid = backendOf(*other);
        ASSERT_GT(pid, 0);
        QElapsedTimer clock;
        clock.start();
        DbErrorKind kind;
        {
            Stopped stopped(pid);
            kind = c.call(*other);
        }
        EXPECT_EQ(kind, DbErrorKind::NotAnswering);
        EXPECT_LT(clock.elapsed(), 20000);   // not for ever
        // Every later call on the cut connection says the same, at once.
        DbError after;
        EXPECT_FALSE(other->exec(QStringLiteral("SELECT 1"), &after));
        EXPECT_EQ(after.kind, DbErrorKind::NotAnswering);
    }
    // Nothing was un-audited, and the account set goes on for the others.
    EXPECT_TRUE(isAudited(BillKind::CKJH, bill));
}

TEST_P(StoppedServerTest, ABackupWhoseServerStopsLeavesNoFile)
{
    if (!Maintenance::serverToolsAvailable())
        GTEST_SKIP() << "pg_dump not installed";
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("套 备份.dump"));
    // Another workstation holds the lock pg_dump needs, so pg_dump is found waiting; its
    // server process is then stopped and the lock let go. That workstation runs on a thread
    // of its own, so it speaks libpq directly.
    const PgParams p = postgresAdminParams(accountSet().name());
    const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                .arg(p.host).arg(p.port).arg(p.user, p.database).toUtf8()
                          + (p.password.isEmpty() ? QByteArray() : " password=" + p.password.toUtf8());
    std::unique_ptr<Stopped> stopped;
    std::promise<bool> locked;
    std::thread holder([&] {
        PGconn* c = PQconnectdb(info.constData());
        auto done = qScopeGuard([&] { PQfinish(c); });
        auto run = [&](const char* sql) {
            PGresult* r = PQexec(c, sql);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            PQclear(r);
            return ok;
        };
        if (!run("BEGIN") || !run("LOCK TABLE zlcompany IN ACCESS EXCLUSIVE MODE")) {
            locked.set_value(false);
            return;
        }
        locked.set_value(true);
        for (int i = 0; i < 100 && !stopped; ++i) {
            run("SELECT pg_stat_clear_snapshot()");   // the activity view is kept per transaction
            PGresult* r = PQexec(c, "SELECT pid FROM pg_stat_activity WHERE application_name = 'pg_dump' "
                                    "AND wait_event_type = 'Lock'");
            if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
                stopped = std::make_unique<Stopped>(QByteArray(PQgetvalue(r, 0, 0)).toLongLong());
            PQclear(r);
            if (!stopped)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        run("ROLLBACK");
    });
    if (!locked.get_future().get()) {
        holder.join();
        FAIL() << "cannot hold the lock";
    }
    DbError why;
    const bool ok = Maintenance::backup(db(), target, &why);
    holder.join();
    ASSERT_TRUE(stopped) << "pg_dump never waited: " << why.text.toStdString();
    stopped.reset();
    EXPECT_FALSE(ok);
    EXPECT_EQ(why.kind, DbErrorKind::NotAnswering);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, StoppedServerTest, ::testing::Values(Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& i) { return engineName(i.param).toStdString(); });
