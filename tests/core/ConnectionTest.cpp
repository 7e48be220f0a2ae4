#include "base/PasswordHash.h"
#include "base/AppState.h"
#include "db/DataModule.h"
#include "base/SysSet.h"
#include "base/Money.h"
#include "core/TestDb.h"
#include "db/Connection.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace nv;

TEST(Connection, MissingAccountSetFileGivesTheFixedText)
{
    test::TestHome home;
    QString error;
    EXPECT_EQ(ConnToAccess(home.path(), "默认账套", &error), nullptr);
    EXPECT_TRUE(error.startsWith("账套文件不存在，不能启动应用程序！请您与软件开发商联系 "));
    EXPECT_TRUE(error.endsWith("。"));
}

TEST(Connection, DamagedFileIsReportedAndLeftUntouched)
{
    test::TestHome home;
    const QString file = accountSetFile(home.path(), "  坏账套 ");
    EXPECT_TRUE(file.endsWith("/data/坏账套.db"));
    const QByteArray junk(4096, 'x');
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    QString error;
    EXPECT_EQ(ConnToAccess(home.path(), " 坏账套  ", &error), nullptr);
    EXPECT_TRUE(error.startsWith(kLocalConnectFailedText + "\r\n")) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), junk);
}

TEST(Connection, UnreachableServerGivesTheServerText)
{
    test::TestHome home;
    ASSERT_TRUE(SysSet::writeString("Servercfg", "ServerIP", "127.0.0.1"));
    ASSERT_TRUE(SysSet::writeString("Servercfg", "ServerPort", "1"));   // nothing listens there
    QString error;
    EXPECT_EQ(ConnToMSSQL2000("默认账套", &error), nullptr);
    EXPECT_TRUE(error.startsWith(kServerConnectFailedText + "\r\n")) << error.toStdString();

    ASSERT_TRUE(SysSet::writeString("Servercfg", "ServerPort", ""));
    EXPECT_EQ(ConnToMSSQL2000("默认账套", &error), nullptr);
    EXPECT_TRUE(error.startsWith(kServerConnectFailedText));
}

// A failed server connection names the step that failed, as a kind the command line maps
// to its own status (a wrong password needs a server that asks for one; the test server
// trusts local logins).
TEST(Connection, ServerFailuresAreToldApart)
{
    if (!test::postgresAvailable()) {
        if (test::postgresRequired())
            FAIL() << "no PostgreSQL server configured";
        GTEST_SKIP() << "no PostgreSQL server configured (scripts/pg)";
    }
    struct Case
    {
        const char* what;
        int port;   // 0: the test server's
        const char* database;
        DbErrorKind kind;
        const char* said;
    };
    const Case cases[] = {
        {"nothing listens", 1, "postgres", DbErrorKind::ConnectionLost, "没有响应"},
        {"no such database", 0, "nv_never_made", DbErrorKind::NoDatabase, "上没有数据库“nv_never_made”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PgParams p = test::postgresAdminParams(QString::fromUtf8(c.database));
        if (c.port)
            p.port = c.port;
        DbError why;
        EXPECT_EQ(Database::openPostgres(p, &why), nullptr);
        EXPECT_EQ(why.kind, c.kind);
        EXPECT_TRUE(why.text.contains(QString::fromUtf8(c.said))) << why.text.toStdString();
        QString text;
        Database::openPostgres(p, &text);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.said))) << text.toStdString();
    }

    // A role the server asks a password of (scripts/pg): a wrong one, and none at all.
    const QString role = qEnvironmentVariable("NORVALE_TEST_PG_PASSWORD_ROLE");
    if (role.isEmpty())
        return;
    QString e;
    auto admin = Database::openPostgres(test::postgresAdminParams(), &e);
    ASSERT_TRUE(admin) << e.toStdString();
    admin->exec(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN PASSWORD 'right-one'; EXCEPTION WHEN duplicate_object THEN NULL; END $$")
                    .arg(role));
    PgParams p = test::postgresAdminParams();
    p.user = role;
    p.password = QStringLiteral("wrong-one");
    DbError why;
    EXPECT_EQ(Database::openPostgres(p, &why), nullptr);
    EXPECT_EQ(why.kind, DbErrorKind::LoginRefused);
    EXPECT_TRUE(why.text.contains(QStringLiteral("服务器密码不正确"))) << why.text.toStdString();
    p.password = QStringLiteral("right-one");
    EXPECT_NE(Database::openPostgres(p, &why), nullptr) << why.text.toStdString();
}

TEST(Connection, UnknownEditionEndsBeforeTheLogin)
{
    test::TestHome home;
    appState().DBType = 555;
    DataModule dm;
    QString error;
    EXPECT_FALSE(dm.create(&error));
    EXPECT_EQ(dm.failure(), DataModule::Failure::UnknownEdition);
    EXPECT_TRUE(error.contains("555"));
}

TEST(Connection, AccountSetNamesThatCannotBeFilesAreRefused)
{
    for (const char* bad : {"", "  ", "a/b", "..", "x\\y", "a:b", "it's", "50%", "a\"b", ".hidden"})
        EXPECT_FALSE(isValidAccountSetName(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"默认账套", "2026 年账", "Shop-1"})
        EXPECT_TRUE(isValidAccountSetName(QString::fromUtf8(good))) << good;
}

TEST(PasswordHash, VerifiesAndNeverStoresClearText)
{
    const QString h = PasswordHash::hash("密码 pass");
    EXPECT_TRUE(PasswordHash::isHash(h));
    EXPECT_FALSE(h.contains("pass"));
    EXPECT_TRUE(PasswordHash::verify(h, "密码 pass"));
    EXPECT_FALSE(PasswordHash::verify(h, "密码 pas"));
    EXPECT_NE(PasswordHash::hash("x"), PasswordHash::hash("x"));   // salted
    // An empty stored value lets in only the empty password; a clear-text value never matches.
    EXPECT_TRUE(PasswordHash::verify("", ""));
    EXPECT_FALSE(PasswordHash::verify("", "x"));
    EXPECT_FALSE(PasswordHash::verify("secret", "secret"));
    EXPECT_EQ(PasswordHash::normalizeAnswer("  Beijing "), PasswordHash::normalizeAnswer("BEIJING"));
}

class DatabaseTest : public test::EngineTest {};

// The two engines answer the same statement text with the same values.
TEST_P(DatabaseTest, ValuesRoundTripOnBothEngines)
{
    ASSERT_TRUE(db().exec("CREATE TABLE nv_probe (id INTEGER, m " + QString(isSqlite() ? "REAL" : "NUMERIC(19,4)")
                          + ", d " + (isSqlite() ? "TEXT" : "DATE") + ", f " + (isSqlite() ? "INTEGER" : "BOOLEAN")
                          + ", t " + (isSqlite() ? "TEXT" : "TIMESTAMP") + ", s TEXT)"));
    SqlQuery ins(db(), "INSERT INTO nv_probe (id, m, d, f, t, s) VALUES (:id, :m, :d, :f, :t, :s)");
    const QDateTime stamp(QDate(2026, 3, 31), QTime(23, 59, 59));
    for (int i = 1; i <= 3; ++i) {
        ins.bindInt(":id", i)
            .bindMoney(":m", *Money::parse(i == 1 ? "1234567890.1234" : "-0.0001"))
            .bindDate(":d", QDate(2026, 3, 30 + i % 2))
            .bindBool(":f", i == 2)
            .bindStamp(":t", stamp)
            .bindText(":s", "O'Brien; DROP TABLE nv_probe --");
        ASSERT_TRUE(ins.exec()) << ins.errorText().toStdString();
    }
    SqlQuery q(db(), "SELECT ID, M, D, F, T, S FROM nv_probe WHERE " + db().dialect().dayRange("d", ":d1", ":d2")
                         + " ORDER BY id");
    q.bindDate(":d1", QDate(2026, 3, 1)).bindDate(":d2", QDate(2026, 3, 31));
    ASSERT_TRUE(q.exec()) << q.errorText().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.money("m").toDecimalText(), "1234567890.1234");
    EXPECT_EQ(q.date("d"), QDate(2026, 3, 31));   // the last day of the range is included
    EXPECT_FALSE(q.flag("f"));
    EXPECT_EQ(q.stamp("t"), stamp);
    EXPECT_EQ(q.text("s"), "O'Brien; DROP TABLE nv_probe --");
    int rows = 1;
    while (q.next())
        ++rows;
    EXPECT_EQ(rows, 3);

    SqlQuery ym(db(), "SELECT " + db().dialect().yearMonthOf("d") + " AS ym, " + db().dialect().yearOf("d")
                          + " AS y FROM nv_probe WHERE id = 1");
    ASSERT_TRUE(ym.exec() && ym.next()) << ym.errorText().toStdString();
    EXPECT_EQ(ym.text("ym"), "2026-03");
    EXPECT_EQ(ym.text("y"), "2026");
}

TEST_P(DatabaseTest, TransactionsRollBackUnlessCommitted)
{
    ASSERT_TRUE(db().exec("CREATE TABLE nv_tx (k INTEGER UNIQUE)"));
    {
        Transaction tx(db());
        ASSERT_TRUE(tx.begin());
        EXPECT_FALSE(db().begin());   // no nested transaction
        ASSERT_TRUE(db().exec("INSERT INTO nv_tx VALUES (1)"));
    }
    SqlQuery count(db(), "SELECT COUNT(*) AS n FROM nv_tx");
    ASSERT_TRUE(count.exec() && count.next());
    EXPECT_EQ(count.intValue("n"), 0);

    ASSERT_TRUE(db().exec("INSERT INTO nv_tx VALUES (2)"));
    SqlQuery dup(db(), "INSERT INTO nv_tx VALUES (:k)");
    dup.bindInt(":k", 2);
    EXPECT_FALSE(dup.exec());
    EXPECT_TRUE(dup.isUniqueViolation());
}

// The server session is set up for this program: ISO dates, bounded waits, no JIT.
TEST_P(DatabaseTest, ServerSessionsAreSetUpForTheProgram)
{
    if (isSqlite())
        GTEST_SKIP() << "PostgreSQL sessions only";
    for (const auto& [setting, expected] : {std::pair{"jit", "off"}, {"lock_timeout", "10s"}, {"DateStyle", "ISO, YMD"}, {"client_min_messages", "warning"}}) {
        SqlQuery q(db(), QStringLiteral("SELECT current_setting('%1')").arg(QString::fromLatin1(setting)));
        ASSERT_TRUE(q.exec() && q.next()) << q.errorText().toStdString();
        EXPECT_EQ(q.value(0).toString(), QString::fromLatin1(expected)) << setting;
    }
}

// Errors are classified where they arise; callers read the kind, never the driver's text.
TEST_P(DatabaseTest, ErrorsAreClassifiedOnce)
{
    ASSERT_TRUE(db().exec("CREATE TABLE nv_err (k INTEGER UNIQUE)"));
    ASSERT_TRUE(db().exec("INSERT INTO nv_err VALUES (1)"));
    {
        SqlQuery dup(db(), "INSERT INTO nv_err VALUES (1)");
        EXPECT_FALSE(dup.exec());
        EXPECT_EQ(dup.error().kind, DbErrorKind::UniqueViolation);
        EXPECT_EQ(dup.error().message("保存失败："), "保存失败：" + dup.errorText());
    }

    // Another workstation holds the row: a write waits its time, then reports busy.
    QString err;
    auto other = accountSet().openAnother(&err);
    ASSERT_TRUE(other) << err.toStdString();
    ASSERT_TRUE(other->begin(&err)) << err.toStdString();
    ASSERT_TRUE(other->exec("UPDATE nv_err SET k = 2 WHERE k = 1", &err)) << err.toStdString();
    ASSERT_TRUE(db().exec(isSqlite() ? "PRAGMA busy_timeout = 100" : "SET lock_timeout = '100ms'"));
    DbError busy;
    EXPECT_FALSE(db().exec("UPDATE nv_err SET k = 3 WHERE k = 1", &busy));
    EXPECT_EQ(busy.kind, DbErrorKind::Busy) << busy.text.toStdString();
    EXPECT_EQ(busy.message(), kBusyText);
    other->rollback();

    if (isSqlite())
        return;
    SqlQuery timeout(db(), "SELECT current_setting('statement_timeout') AS t");
    ASSERT_TRUE(timeout.exec() && timeout.next());
    EXPECT_EQ(timeout.text("t"), QStringLiteral("%1s").arg(Database::statementTimeout()).replace("60s", "1min"));
    ASSERT_TRUE(db().exec("SET statement_timeout = '100ms'"));
    DbError slow;
    EXPECT_FALSE(db().exec("SELECT pg_sleep(2)", &slow));
    EXPECT_EQ(slow.kind, DbErrorKind::Timeout) << slow.text.toStdString();
    EXPECT_EQ(slow.message(), kTimeoutText);

    SqlQuery pid(db(), "SELECT pg_backend_pid() AS pid");
    ASSERT_TRUE(pid.exec() && pid.next());
    ASSERT_TRUE(other->exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.intValue("pid"))));
    DbError lost;
    EXPECT_FALSE(db().exec("SELECT 1", &lost));
    EXPECT_EQ(lost.kind, DbErrorKind::ConnectionLost) << lost.text.toStdString();
    EXPECT_EQ(lost.message(), kConnectionLostText);
}

TEST(Connection, DamagedFileIsClassified)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("junk.db");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    DbError why;
    EXPECT_EQ(Database::openSqlite(file, &why), nullptr);
    EXPECT_EQ(why.kind, DbErrorKind::Damaged) << why.text.toStdString();
}

NV_ON_BOTH_ENGINES(DatabaseTest);

}
