/*
 * Tests account-set administration against a real data folder and registry. Rows in MultiDBTable
 * and the set's file, or its database in the network edition, are created, renamed and removed
 * together. Interrupted operations leave dot-prefixed temporary files named after a process ID and
 * a kind, and these are settled by registry row, process liveness and age. Other tests cover
 * hashing of clear-text registry passwords on first use and the rules for set names. A further
 * test checks that opening anything other than a proper account set inside data/ is refused
 * without changing a byte. The LocalSets fixture supplies a fresh home and an open registry; the
 * helpers read rows, digests and hidden files.
 */
#include "admin/AccountSetAdmin.h"
#include "base/AppState.h"
#include "base/PasswordHash.h"
#include "base/SysSet.h"
#include "cli/Cli.h"
#include "core/TestDb.h"
#include "db/AccountSetFiles.h"
#include "db/Connection.h"
#include "db/DataModule.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

using namespace nv;

namespace {

// A file that cannot be opened reads as empty, so it hashes like an empty file.
QByteArray digest(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Returns -1 when the query fails, so a broken query is not mistaken for a count of 0.
int rowsNamed(Database& reg, const QString& name)
{
    SqlQuery q(reg, QStringLiteral("SELECT COUNT(*) AS n FROM MultiDBTable WHERE DBName=:n"));
    q.bindText(QStringLiteral(":n"), name);
    return q.exec() && q.next() ? int(q.intValue(QStringLiteral("n"))) : -1;
}

// A single-user installation with its registry, as `norvale init` leaves it.
class LocalSets : public ::testing::Test
{
protected:
    // A failed ASSERT here ends the test before its body runs, so bodies may rely on m_registry
    // being open.
    void SetUp() override
    {
        ASSERT_TRUE(accountsets::initLocalHome(m_home.path()).ok());
        QString err;
        m_registry = AccountSetAdmin::openRegistry(kEditionSingle, m_home.path(), &err);
        ASSERT_TRUE(m_registry) << err.toStdString();
    }
    // Joined without a separator, so this relies on m_home.path() ending in a slash.
    QString data() const { return m_home.path() + QStringLiteral("data/"); }
    // Builds a fresh AccountSetAdmin over the same registry on each call.
    AccountSetAdmin admin() { return AccountSetAdmin(*m_registry, kEditionSingle, m_home.path()); }
    test::TestHome m_home;
    std::unique_ptr<Database> m_registry;
};

}

TEST_F(LocalSets, CreateEnterChangePasswordAndDeleteKeepRowAndFileTogether)
{
    auto a = admin();
    // The padded name is stored trimmed, as the file name and the row checked below show; the
    // repeated create without padding is then refused as a duplicate.
    Outcome r = a.create(QStringLiteral(" 分公司 "), QString(), QStringLiteral("二号店"));
    ASSERT_TRUE(r.ok()) << r.text().toStdString();
    EXPECT_EQ(r.text(), QStringLiteral("建立账套成功。"));
    EXPECT_EQ(accountsets::inspectFile(data() + QStringLiteral("分公司.db")), accountsets::FileState::AccountSet);
    EXPECT_EQ(rowsNamed(*m_registry, QStringLiteral("分公司")), 1);
    EXPECT_EQ(a.create(QStringLiteral("分公司"), {}, {}).text(), QStringLiteral("该账套文件已存在，请重新输入。"));

    bool demo = false;
    // demo stays false for an ordinary set and becomes true for kDefaultAccountSet.
    EXPECT_TRUE(a.enter(QStringLiteral("分公司"), false, 929, &demo).ok());
    EXPECT_FALSE(demo);
    EXPECT_TRUE(a.enter(kDefaultAccountSet, false, 929, &demo).ok());
    EXPECT_TRUE(demo);
    EXPECT_EQ(a.enter(QStringLiteral("没有"), false, 929, &demo).text(), QStringLiteral("当前选中的账套文件不存在。"));
    EXPECT_EQ(a.enter(QString(), false, 929, &demo).text(), QStringLiteral("请选择一个账套。"));
    // With the second argument true, the call is refused with its own message even though a name
    // is given.
    EXPECT_EQ(a.enter(QStringLiteral("x"), true, 929, &demo).text(), QStringLiteral("当前没有账套信息，不能进入系统。"));

    // The default password, then a new one.
    EXPECT_EQ(a.changePassword(QStringLiteral("分公司"), QStringLiteral("wrong"), QStringLiteral("n1"), QStringLiteral("n1")).text(),
              QStringLiteral("输入的账套旧密码不正确，请重试。"));
    // The old password is right here, so this refusal comes from the two new passwords differing.
    EXPECT_EQ(a.changePassword(QStringLiteral("分公司"), QStringLiteral("qr-w.x7z"), QStringLiteral("n1"), QStringLiteral("n2")).text(),
              QStringLiteral("两次输入的新密码不一致，请重新输入。"));
    // The confirmation " n1" is accepted against "n1"; the stored password is "n1", since remove
    // with "n1" succeeds later.
    EXPECT_TRUE(a.changePassword(QStringLiteral("分公司"), QStringLiteral("qr-w.x7z"), QStringLiteral("n1"), QStringLiteral(" n1")).ok());

    // The old password no longer deletes the set, and the file is kept.
    EXPECT_EQ(a.remove(QStringLiteral("分公司"), QStringLiteral("qr-w.x7z")).text(), QStringLiteral("您提供的账套密码不正确，不能删除。"));
    EXPECT_TRUE(QFile::exists(data() + QStringLiteral("分公司.db")));
    // A file that cannot be removed (its folder is read-only) keeps its row; the
    // administrator of the machine is not held back by modes, so only others can try it.
    if (::geteuid() != 0) {
        // Without write permission on data/, the file cannot be unlinked. Permissions are restored
        // before the checks, so later steps and the fixture's cleanup can write again.
        QFile::setPermissions(data(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const Outcome stuck = a.remove(QStringLiteral("分公司"), QStringLiteral("n1"));
        QFile::setPermissions(data(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(stuck.ok());
        EXPECT_EQ(rowsNamed(*m_registry, QStringLiteral("分公司")), 1);
        EXPECT_TRUE(QFile::exists(data() + QStringLiteral("分公司.db")));
    }

    r = a.remove(QStringLiteral("分公司"), QStringLiteral("n1"));
    ASSERT_TRUE(r.ok()) << r.text().toStdString();
    EXPECT_EQ(r.text(), QStringLiteral("该账套已删除。"));
    EXPECT_FALSE(QFile::exists(data() + QStringLiteral("分公司.db")));
    EXPECT_EQ(rowsNamed(*m_registry, QStringLiteral("分公司")), 0);
    // A completed remove leaves no dot-prefixed temporary behind.
    for (const QString& f : QDir(data()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(f.startsWith(QLatin1String(".nvtmp"))) << f.toStdString();
}

TEST_F(LocalSets, InterruptedCreationCanBeRetriedAndStaleTemporariesGo)
{
    // A crash after the row and before the file: the row is completed, not doubled.
    ASSERT_TRUE(accountsets::addRegistryRow(*m_registry, QStringLiteral("半成品"), {}, {}, nullptr));
    QFile stale(data() + QStringLiteral(".nvtmp-abc123.db"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    QFile fresh(data() + QStringLiteral(".nvtmp-def456.db"));
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    fresh.close();
    // Reopened only because setFileTime needs an open file. An age of one hour marks the stale
    // file; the fresh one keeps the current time.
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    stale.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    stale.close();

    auto a = admin();
    // Creation over the existing row completes it: the count stays 1, and the password given here
    // is the one that matches afterwards.
    const Outcome r = a.create(QStringLiteral("半成品"), QStringLiteral("pw"), QStringLiteral("重试"));
    ASSERT_TRUE(r.ok()) << r.text().toStdString();
    EXPECT_EQ(rowsNamed(*m_registry, QStringLiteral("半成品")), 1);
    bool matches = false;
    ASSERT_TRUE(a.passwordMatches(QStringLiteral("半成品"), QStringLiteral("pw"), &matches, nullptr));
    EXPECT_TRUE(matches);
    EXPECT_FALSE(QFile::exists(stale.fileName()));
    EXPECT_TRUE(QFile::exists(fresh.fileName()));   // may belong to a creation in progress
}

// The name of a temporary file of kind for set, as a process that has ended left it.
static QString leftByEndedProcess(const QString& folder, const QString& kind, const QString& set)
{
    // Runs a short child to completion so its process ID belongs to no running process of this
    // test.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ended.waitForFinished();
    const QString made = accountsets::temporaryPath(folder, kind, set, QStringLiteral(".db"));
    accountsets::TemporaryName t;
    // The generated name must parse back to the same set name before it is altered.
    EXPECT_TRUE(accountsets::parseTemporaryName(QFileInfo(made).fileName(), &t));
    EXPECT_EQ(t.setName, set);
    QString name = QFileInfo(made).fileName();
    // Replaces the "-pid-" part of the name, this process's ID, with the one ended.processId()
    // gives after the child finished. The clean-up then sees the file as left by a process that
    // has ended.
    name.replace(QStringLiteral("-%1-").arg(QCoreApplication::applicationPid()), QStringLiteral("-%1-").arg(ended.processId()));
    return folder + name;
}

// Temporaries are dot files, so any name listed here after recovery is a leftover.
static QStringList hiddenFiles(const QString& folder)
{
    QStringList r;
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (f.startsWith(QLatin1Char('.')))
            r << f;
    return r;
}

// An interrupted deletion or creation is finished or undone at the next start by whether
// the registry row is there; a set's file is never taken for a stale temporary, however old
// its modification time (a renamed account set keeps its own).
TEST_F(LocalSets, InterruptedCreationAndDeletionAreSettledAtTheNextStart)
{
    struct Case
    {
        const char* name;
        const char* kind;
        bool row;
        bool fileAfter;   // the set's file under its name afterwards
    };
    // The row decides: while it is there, a deletion is undone and a creation finished, and the
    // file returns under its name. Without the row, the deletion stands and the creation is
    // dropped.
    const Case cases[] = {
        {"deletion killed before its commit", "deleted", true, true},
        {"deletion killed after its commit", "deleted", false, false},
        {"creation killed after its row", "new", true, true},
        {"creation killed before its row", "new", false, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round number keeps each case's set name unique, so files and rows from earlier cases
        // cannot collide.
        const QString set = QStringLiteral("中断-%1-%2").arg(QString::fromLatin1(c.kind)).arg(++round);
        ASSERT_TRUE(admin().create(set, {}, {}).ok());
        const QString file = data() + set + QStringLiteral(".db");
        const QString left = leftByEndedProcess(data(), QString::fromLatin1(c.kind), set);
        // Renaming the set's real file to the temporary name reproduces the state at the moment
        // the process was killed.
        ASSERT_TRUE(QFile::rename(file, left));
        QFile old(left);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        // Thirty days old, so a clean-up going by age alone would take it.
        old.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime);
        old.close();
        // Removing the row reproduces the cases where the deletion had committed or the creation
        // had not yet written it.
        if (!c.row) {
            SqlQuery del(*m_registry, QStringLiteral("DELETE FROM MultiDBTable WHERE DBName=:n"));
            del.bindText(QStringLiteral(":n"), set);
            ASSERT_TRUE(del.exec());
        }

        // Another creation meanwhile leaves the set's file alone.
        ASSERT_TRUE(admin().create(set + QStringLiteral("二"), {}, {}).ok());
        EXPECT_TRUE(QFile::exists(left));

        // Recovery runs as at the next start of the program.
        AccountSetAdmin::recoverInterrupted(m_home.path());
        EXPECT_EQ(QFile::exists(file), c.fileAfter);
        EXPECT_EQ(rowsNamed(*m_registry, set), c.row ? 1 : 0);
        if (c.fileAfter) {
            EXPECT_EQ(accountsets::inspectFile(file), accountsets::FileState::AccountSet);
        }
        EXPECT_EQ(hiddenFiles(data()), QStringList());
    }
}

// A temporary of a process still running (a creation or a backup in progress) stays, however
// old its file; one of an ended process goes at once.
TEST_F(LocalSets, TemporariesOfRunningProcessesStay)
{
    // mine carries this running process's ID; ended carries the finished child's ID; both files
    // are made a day old.
    const QString mine = accountsets::temporaryPath(data(), QStringLiteral("copy"), QString(), QStringLiteral(".db"));
    const QString ended = leftByEndedProcess(data(), QStringLiteral("copy"), QString());
    for (const QString& f : {mine, ended}) {
        QFile file(f);
        // Opening WriteOnly creates the empty file; it is closed when QFile leaves scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    }
    accountsets::removeStaleTemporaries(data());
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_FALSE(QFile::exists(ended));
    // Removed by hand, since clean-up keeps it while this process runs.
    QFile::remove(mine);
}

TEST_F(LocalSets, ClearTextRegistryPasswordsBecomeHashesOnFirstUse)
{
    ASSERT_TRUE(admin().create(QStringLiteral("旧账套"), {}, {}).ok());
    ASSERT_TRUE(m_registry->exec(QStringLiteral("UPDATE MultiDBTable SET DBPwd='old-pw' WHERE DBName='旧账套'")));
    auto a = admin();
    // Starts true so that the false result proves the call wrote the flag.
    bool matches = true;
    ASSERT_TRUE(a.passwordMatches(QStringLiteral("旧账套"), QStringLiteral("wrong"), &matches, nullptr));
    EXPECT_FALSE(matches);
    ASSERT_TRUE(a.passwordMatches(QStringLiteral("旧账套"), QStringLiteral("old-pw"), &matches, nullptr));
    EXPECT_TRUE(matches);
    SqlQuery q(*m_registry, QStringLiteral("SELECT DBPwd FROM MultiDBTable WHERE DBName='旧账套'"));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_TRUE(PasswordHash::isHash(q.text(QStringLiteral("DBPwd"))));
    EXPECT_TRUE(PasswordHash::verify(q.text(QStringLiteral("DBPwd")), QStringLiteral("old-pw")));
    // Releases the open result before the next UPDATE on the same registry.
    q.raw().finish();
    // An empty stored password is matched only by an empty one.
    ASSERT_TRUE(m_registry->exec(QStringLiteral("UPDATE MultiDBTable SET DBPwd='' WHERE DBName='旧账套'")));
    ASSERT_TRUE(a.passwordMatches(QStringLiteral("旧账套"), QString(), &matches, nullptr));
    EXPECT_TRUE(matches);
    ASSERT_TRUE(a.passwordMatches(QStringLiteral("旧账套"), QStringLiteral("x"), &matches, nullptr));
    EXPECT_FALSE(matches);
}

TEST(AccountSetNames, OnlyOnePlainComponentInsideData)
{
    struct Case { QString name; bool ok; };
    // Length is counted in characters: 64 CJK characters pass, 65 letters fail. Separators, "..",
    // a leading dot, tabs, all blanks and the reserved names, in any letter case and with or
    // without ".db", are refused.
    const Case cases[] = {
        {QStringLiteral("分公司 2026"), true}, {kDefaultAccountSet, true}, {QString(64, QChar(0x8d26)), true},
        {QString(65, QLatin1Char('a')), false}, {QStringLiteral("a/b"), false}, {QStringLiteral("a\\b"), false},
        {QStringLiteral(".."), false}, {QStringLiteral("x..y"), false}, {QStringLiteral(".hidden"), false},
        {QStringLiteral("tab\there"), false}, {QStringLiteral("NVSALE"), false}, {QStringLiteral("MultiDB.db"), false},
        {QStringLiteral("multidb"), false}, {QStringLiteral("   "), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidAccountSetName(c.name), c.ok) << c.name.toStdString();
}

// Nothing is written to a file before it is known to be an account set inside data/: no
// switch to WAL on a foreign file, the template or the registry; an empty file is refused.
TEST_F(LocalSets, OpeningRefusesWhatIsNotAnAccountSetWithoutTouchingIt)
{
    // An empty file.
    QFile(data() + QStringLiteral("空.db")).open(QIODevice::WriteOnly);
    {
        QString err;
        // A valid SQLite file that is not an account set, put into DELETE journal mode so that a
        // switch to WAL would change its bytes.
        auto foreign = Database::openSqlite(data() + QStringLiteral("别的.db"), &err, true);
        ASSERT_TRUE(foreign && foreign->exec(QStringLiteral("CREATE TABLE t (x INTEGER)")) && foreign->exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
    }
    QDir().mkpath(m_home.path() + QStringLiteral("outside"));
    // A real account set outside data/, reached once by a relative path and once through a
    // symbolic link inside data/.
    ASSERT_TRUE(QFile::copy(data() + QStringLiteral("默认账套.db"), m_home.path() + QStringLiteral("outside/外面.db")));
    ASSERT_TRUE(QFile::link(m_home.path() + QStringLiteral("outside/外面.db"), data() + QStringLiteral("链接.db")));
    struct Case { QString name; QString says; };
    const Case cases[] = {
        {QStringLiteral("空"), QStringLiteral("是空文件")}, {QStringLiteral("别的"), QStringLiteral("不是有效的账套文件")},
        {QStringLiteral("nvSale"), QStringLiteral("系统演示账套")}, {QStringLiteral("MultiDB"), QStringLiteral("系统演示账套")},
        {QStringLiteral("../outside/外面"), QStringLiteral("账套名称不能包含")}, {QStringLiteral("链接"), QStringLiteral("不在 data 文件夹中")},
        {QStringLiteral("没有"), QStringLiteral("账套文件不存在")},
    };
    // DataModule reads the set and the edition from the global appState, so these are set before
    // the loop.
    appState().ProgramDir = m_home.path();
    appState().DBType = kEditionSingle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // File names and SHA-256 digests taken before each attempt must match afterwards: nothing
        // created, removed or written.
        const QStringList before = QDir(data()).entryList(QDir::Files | QDir::Hidden);
        QMap<QString, QByteArray> digests;
        for (const QString& f : before)
            digests.insert(f, digest(data() + f));
        appState().AccountSetName = c.name;
        DataModule dm;
        QString err;
        EXPECT_FALSE(dm.reopen(&err));
        EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
        EXPECT_EQ(QDir(data()).entryList(QDir::Files | QDir::Hidden), before);
        for (const QString& f : before)
            EXPECT_EQ(digest(data() + f), digests.value(f)) << f.toStdString();
    }
    // The command line obeys the same rules.
    EXPECT_EQ(cli::run({QStringLiteral("ledger"), QStringLiteral("check"), QStringLiteral("--account"), QStringLiteral("../outside/外面")}), 1);
    // Restores the default set and shows it still opens after all the refusals.
    appState().AccountSetName = kDefaultAccountSet;
    DataModule dm;
    EXPECT_TRUE(dm.reopen(nullptr));
}

// The network edition: a set made under a temporary database name and renamed after its row
// is written; deleting it drops the database and the row together.
TEST(ServerSets, CreateAndDeleteKeepRegistryAndDatabaseTogether)
{
    // Skipped unless PostgreSQL is reachable, and failed instead of skipped when a run requires
    // it.
    if (!test::postgresAvailable()) {
        if (test::postgresRequired())
            FAIL() << "PostgreSQL required";
        GTEST_SKIP();
    }
    const PgParams server = test::postgresAdminParams();
    // Both names carry the process ID, so concurrent runs on one server do not collide.
    const QString registryName = QStringLiteral("nv_reg_test_%1").arg(QCoreApplication::applicationPid());
    const QString setName = QStringLiteral("测试 分公司-%1").arg(QCoreApplication::applicationPid());
    QString err;
    auto admin = Database::openPostgres(server, &err);
    ASSERT_TRUE(admin) << err.toStdString();
    // Drops with FORCE and ignores errors, so leftovers of an earlier run are cleared before
    // starting.
    auto drop = [&](const QString& n) { admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(accountsets::quotedIdentifier(n))); };
    drop(registryName);
    drop(setName);
    ASSERT_TRUE(admin->exec(QStringLiteral("CREATE DATABASE %1").arg(accountsets::quotedIdentifier(registryName)), &err)) << err.toStdString();
    {
        PgParams p = server;
        p.database = registryName;
        auto registry = Database::openPostgres(p, &err);
        ASSERT_TRUE(registry && schema::createRegistry(*registry, &err)) << err.toStdString();

        const Outcome made = accountsets::createRegisteredServer(*registry, server, setName, QStringLiteral("说明"), {});
        ASSERT_TRUE(made.ok()) << made.text().toStdString();
        bool exists = false;
        ASSERT_TRUE(accountsets::serverDatabaseExists(server, setName, &exists, &err));
        EXPECT_TRUE(exists);
        EXPECT_EQ(rowsNamed(*registry, setName), 1);
        // The backslash escapes the underscore, which LIKE would otherwise treat as a wildcard; no
        // temporary database may remain after creation.
        SqlQuery tmp(*admin, QStringLiteral("SELECT COUNT(*) AS n FROM pg_database WHERE datname LIKE 'nvtmp\\_%'"));
        ASSERT_TRUE(tmp.exec() && tmp.next());
        EXPECT_EQ(tmp.intValue(QStringLiteral("n")), 0);
        // A second creation under the same name is refused, and the registry still holds one row.
        const Outcome again = accountsets::createRegisteredServer(*registry, server, setName, {}, {});
        EXPECT_EQ(again.status, Outcome::Status::Refused);
        EXPECT_EQ(again.text(), QStringLiteral("该账套已存在，请重新输入。"));
        EXPECT_EQ(rowsNamed(*registry, setName), 1);

        // Deletion removes both the database and its row.
        const Outcome removed = accountsets::deleteRegisteredServer(*registry, server, setName);
        ASSERT_TRUE(removed.ok()) << removed.text().toStdString();
        ASSERT_TRUE(accountsets::serverDatabaseExists(server, setName, &exists, &err));
        EXPECT_FALSE(exists);
        EXPECT_EQ(rowsNamed(*registry, setName), 0);
    }
    // Only the registry needs dropping here; the set's database went with deleteRegisteredServer.
    drop(registryName);
}
