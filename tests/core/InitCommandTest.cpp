/*
 * Tests the local and server set-up commands and account-set creation from start to finish. In an
 * empty home, init must build the settings file, the template, the registry and the default
 * account set. A second run must leave every file byte for byte as it was, and damaged or foreign
 * files must be reported but never overwritten. Account creation copies the template and registers
 * a hashed password, and it refuses taken, reserved or path-like names without touching the
 * folder. Server tests need a configured PostgreSQL and drop their databases before and after; the
 * last test checks which arguments make a command rather than a desktop start.
 */
#include "core/TestDb.h"

#include "base/PasswordHash.h"
#include "base/AppState.h"
#include "base/SysSet.h"
#include "cli/Cli.h"
#include "cli/CliAccountSet.h"
#include "db/AccountSetFiles.h"
#include "db/Connection.h"
#include "db/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>

using namespace nv;

namespace {

// Every file below a folder with the hash of its bytes.
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    // Only the home folder and its data folder are listed, one level each, so keys look like
    // "./SysSet.ini" or "data/nvSale.db" and subfolders are never walked.
    QMap<QString, QByteArray> files;
    QDir d(dir);
    for (const QString& rel : {QStringLiteral("."), QStringLiteral("data")}) {
        for (const QFileInfo& fi : QDir(d.filePath(rel)).entryInfoList(QDir::Files | QDir::Hidden)) {
            QFile f(fi.filePath());
            f.open(QIODevice::ReadOnly);
            // Content is compared by SHA-256 and timestamps are not, so a second run that rewrites
            // a file with the same bytes still passes while any change of content fails.
            files.insert(rel + QLatin1Char('/') + fi.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
        }
    }
    return files;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE in a void helper returns only from this helper; the calling test records the
    // failure and goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// rows counts the matching registry rows, so a set registered twice shows as 2; hash keeps the
// last row's stored password and stays empty when nothing matched.
struct RegistryPwd
{
    int rows = 0;
    QString hash;
};

// Besides fetching the password hash, each matching row's DBData must parse as a "yyyy-MM-dd
// hh:mm:ss" time, so a badly written registration time fails the calling test.
RegistryPwd registryRow(Database& reg, const QString& name)
{
    RegistryPwd r;
    SqlQuery q(reg, QStringLiteral("SELECT DBPwd, DBData FROM MultiDBTable WHERE DBName = :n"));
    q.bindText(QStringLiteral(":n"), name);
    EXPECT_TRUE(q.exec()) << q.errorText().toStdString();
    while (q.next()) {
        ++r.rows;
        r.hash = q.text(QStringLiteral("DBPwd"));
        EXPECT_TRUE(QDateTime::fromString(q.text(QStringLiteral("DBData")), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
    }
    return r;
}

}

// One init on an empty home must make every file, and a second init must change nothing at all.
TEST(InitCommand, EmptyHomeGetsEverythingAndSecondRunChangesNothing)
{
    test::TestHome home;
    ASSERT_EQ(cli::run({QStringLiteral("init")}), 0);

    const QString data = home.path() + QStringLiteral("data/");
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("SysSet.ini")));
    EXPECT_EQ(accountsets::inspectFile(data + QStringLiteral("nvSale.db")), accountsets::FileState::AccountSet);
    EXPECT_EQ(accountsets::inspectFile(data + QStringLiteral("MultiDB.db")), accountsets::FileState::Registry);
    EXPECT_EQ(accountsets::inspectFile(data + QStringLiteral("默认账套.db")), accountsets::FileState::AccountSet);
    // 0x0077 masks the group and other bits of QFileDevice::Permissions (ReadGroup through
    // ExeOther); zero means only the owner may read the registry that holds password hashes.
    EXPECT_EQ(QFile::permissions(data + QStringLiteral("MultiDB.db")) & 0x0077, 0) << "registry readable by others";
    // Hidden files are listed too, so no scratch .tmp file of any kind may be left in data.
    EXPECT_EQ(QDir(data).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).size(), 0);

    {
        QString err;
        // The scope closes the registry and account-set connections before the snapshot and the
        // second run.
        auto reg = openRegistry(kEditionSingle, home.path(), &err);
        ASSERT_TRUE(reg) << err.toStdString();
        const RegistryPwd row = registryRow(*reg, QStringLiteral("默认账套"));
        EXPECT_EQ(row.rows, 1);
        // The registry must hold a hash that verifies against the fixed default password and does
        // not contain that password as plain text.
        EXPECT_TRUE(PasswordHash::verify(row.hash, QStringLiteral("qr-w.x7z")));
        EXPECT_FALSE(row.hash.contains(QStringLiteral("qr-w.x7z")));

        auto set = ConnToAccess(home.path(), QStringLiteral("默认账套"), &err);
        ASSERT_TRUE(set) << err.toStdString();
        EXPECT_EQ(schema::storedVersion(*set), schema::currentVersion());
        SqlQuery q(*set, QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode = 'admin'"));
        ASSERT_TRUE(q.exec() && q.next());
        // The admin operator of a fresh set has the empty password, stored as a hash that verifies
        // against an empty string.
        EXPECT_TRUE(PasswordHash::verify(q.text(QStringLiteral("UserPassWord")), QString()));
    }

    const auto before = snapshot(home.path());
    EXPECT_EQ(cli::run({QStringLiteral("init")}), 0);
    // Equal maps mean the same names with the same hashes, so a second run that adds, removes or
    // rewrites any file in either folder fails here.
    EXPECT_EQ(snapshot(home.path()), before);
}

// A junk default set and a SQLite file lacking the registry's tables must both be reported and
// kept byte for byte, while files that are simply missing are still made.
TEST(InitCommand, DamagedOrForeignFilesAreReportedAndLeftUntouched)
{
    test::TestHome home;
    const QString data = home.path() + QStringLiteral("data/");
    // 2200 bytes that do not start with a SQLite header.
    const QByteArray junk = QByteArray("not a database at all ").repeated(100);
    writeBytes(data + QStringLiteral("默认账套.db"), junk);
    {
        // A foreign SQLite file where the registry should be.
        QString err;
        auto other = Database::openSqlite(data + QStringLiteral("MultiDB.db"), &err, true);
        ASSERT_TRUE(other) << err.toStdString();
        ASSERT_TRUE(other->exec(QStringLiteral("CREATE TABLE notes (t TEXT)")));
        // DELETE journal mode leaves no journal or WAL file beside the database once the
        // connection closes, so the bytes read next are the whole file.
        ASSERT_TRUE(other->exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
    }
    const QByteArray foreign = readBytes(data + QStringLiteral("MultiDB.db"));

    const accountsets::InitReport report = accountsets::initLocalHome(home.path());
    EXPECT_FALSE(report.ok());
    // One problem for each of the two foreign files.
    EXPECT_EQ(report.problems.size(), 2) << report.problems.join(QLatin1Char('\n')).toStdString();
    // The joined text must carry the phrase for "nothing was changed" at least once.
    EXPECT_TRUE(report.problems.join(QString()).contains(QStringLiteral("未作改动")));
    EXPECT_EQ(readBytes(data + QStringLiteral("默认账套.db")), junk);
    EXPECT_EQ(readBytes(data + QStringLiteral("MultiDB.db")), foreign);
    // What could be made was made.
    EXPECT_TRUE(report.created.contains(QStringLiteral("data/nvSale.db")));
    // The command line turns the same failing report into exit status 1 and still leaves the junk
    // file alone.
    EXPECT_EQ(cli::run({QStringLiteral("init")}), 1);
    EXPECT_EQ(readBytes(data + QStringLiteral("默认账套.db")), junk);
}

TEST(AccountCreate, CopiesTheTemplateAndRegistersTheSet)
{
    test::TestHome home;
    ASSERT_TRUE(accountsets::initLocalHome(home.path()).ok());
    // DefaultDBPwd in SysSet.ini supplies the password the new set is registered with, which is
    // why the hash below must verify against "s3cret".
    ASSERT_TRUE(SysSet::writeString(QStringLiteral("SysSet"), QStringLiteral("DefaultDBPwd"), QStringLiteral("s3cret")));

    // The name comes with blanks around it; the file and the registry row both use the trimmed
    // name.
    ASSERT_EQ(cli::run({QStringLiteral("account"), QStringLiteral("create"), QStringLiteral(" 分公司 "), QStringLiteral("--note"), QStringLiteral("二号店")}), 0);
    EXPECT_EQ(accountsets::inspectFile(home.path() + QStringLiteral("data/分公司.db")), accountsets::FileState::AccountSet);
    QString err;
    {
        auto reg = openRegistry(kEditionSingle, home.path(), &err);
        ASSERT_TRUE(reg) << err.toStdString();
        const RegistryPwd row = registryRow(*reg, QStringLiteral("分公司"));
        EXPECT_EQ(row.rows, 1);
        EXPECT_TRUE(PasswordHash::verify(row.hash, QStringLiteral("s3cret")));
    }

    // An existing file is refused and kept.
    const QByteArray before = readBytes(home.path() + QStringLiteral("data/分公司.db"));
    const Outcome taken = accountsets::createLocalAccountSet(home.path(), QStringLiteral("分公司"));
    EXPECT_EQ(taken.status, Outcome::Status::Refused);
    EXPECT_EQ(taken.text(), QStringLiteral("该账套文件已存在，请重新输入。"));
    EXPECT_EQ(readBytes(home.path() + QStringLiteral("data/分公司.db")), before);
    // Through the command line the same refusal gives exit status 1.
    EXPECT_EQ(cli::run({QStringLiteral("account"), QStringLiteral("create"), QStringLiteral("分公司")}), 1);
}

TEST(AccountCreate, UnsafeOrReservedNamesAreRefused)
{
    test::TestHome home;
    ASSERT_TRUE(accountsets::initLocalHome(home.path()).ok());
    // Listings of the home and data folders taken before and after prove that no refused name made
    // a file or folder anywhere, not even outside data.
    const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList dataBefore = QDir(home.path() + QStringLiteral("data")).entryList(QDir::Files | QDir::Hidden);
    // Names with path separators, parent references, either quote, the empty name, and the names
    // of the template and of the registry in another letter case must all be refused with a
    // message.
    for (const QString& name : {QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("../evil"), QStringLiteral("it's"),
                                QStringLiteral("say\"hi\""), QStringLiteral("a\\b"), QStringLiteral(""), QStringLiteral("nvSale"),
                                QStringLiteral("multidb")}) {
        const Outcome refused = accountsets::createLocalAccountSet(home.path(), name);
        EXPECT_FALSE(refused.ok()) << name.toStdString();
        EXPECT_FALSE(refused.text().isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(QDir(home.path() + QStringLiteral("data")).entryList(QDir::Files | QDir::Hidden), dataBefore);
}

// Where nothing answers, the server commands end with the README's status 7 and say where.
TEST(ServerInit, AnUnreachableServerGivesStatusSeven)
{
    test::TestHome home;
    cli::setInput(QString());
    ASSERT_TRUE(SysSet::writeString("Servercfg", "ServerIP", "127.0.0.1"));
    // Port 1 on the loopback address is expected to have no listener, so the connection is refused
    // and both commands reach their unreachable-server status.
    ASSERT_TRUE(SysSet::writeString("Servercfg", "ServerPort", "1"));
    EXPECT_EQ(cli::run({QStringLiteral("server"), QStringLiteral("init")}), 7);
    EXPECT_EQ(cli::run({QStringLiteral("account"), QStringLiteral("list"), QStringLiteral("--network")}), 7);
}

TEST(AccountCreate, DamagedTemplateCreatesNothing)
{
    test::TestHome home;
    // The template's path holds 4096 bytes of 0x01: the file exists but is no database, so
    // creation must fail with the Damaged kind.
    writeBytes(home.path() + QStringLiteral("data/nvSale.db"), QByteArray(4096, '\x01'));
    const Outcome r = accountsets::createLocalAccountSet(home.path(), QStringLiteral("新账套"));
    EXPECT_EQ(r.status, Outcome::Status::Failed);
    EXPECT_EQ(r.dbKind, DbErrorKind::Damaged);
    // The expected text is built from the home path and the outcome's own detail, then trimmed, so
    // an empty detail leaves no trailing blank.
    EXPECT_EQ(r.text(), QStringLiteral("建立账套失败。\r\n账套模板文件不存在或已损坏：%1data/nvSale.db %2").arg(home.path(), r.detail).trimmed())
        << r.text().toStdString();
    // A failed creation leaves no partial target file behind.
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("data/新账套.db")));
}

// The network edition on the test server: MutilDB and the default account set, then a
// named account set, whose name is a user's text and reaches SQL only as a quoted identifier.
TEST(ServerInit, CreatesRegistryAndDefaultSetOnceAndRefusesUnsafeNames)
{
    // Without a configured server the test is skipped, unless the environment demands PostgreSQL,
    // in which case it fails.
    if (!test::postgresAvailable()) {
        if (test::postgresRequired())
            FAIL() << "no PostgreSQL server configured";
        GTEST_SKIP() << "no PostgreSQL server configured (scripts/pg)";
    }
    test::TestHome home;
    const PgParams server = test::postgresAdminParams();
    const QString created = QStringLiteral("分店 A-1");
    // Drops the registry, the default set and the named set, each as a quoted identifier, so the
    // test starts and ends with none of them; WITH (FORCE) also ends other sessions on them.
    auto dropAll = [&] {
        QString e;
        if (auto admin = Database::openPostgres(server, &e))
            for (const QString& db : {kRegistryDatabase, kDefaultAccountSet, created})
                admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(accountsets::quotedIdentifier(db)));
    };
    dropAll();

    accountsets::InitReport report = accountsets::initServer(server);
    ASSERT_TRUE(report.ok()) << report.problems.join(QLatin1Char('\n')).toStdString();
    // A first run on an empty server reports three things created, and a second run reports none,
    // so init can be repeated.
    EXPECT_EQ(report.created.size(), 3);
    report = accountsets::initServer(server);
    EXPECT_TRUE(report.ok()) << report.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report.created.isEmpty());

    QString err;
    PgParams p = server;
    p.database = kRegistryDatabase;
    {
        auto reg = Database::openPostgres(p, &err);
        ASSERT_TRUE(reg) << err.toStdString();
        EXPECT_EQ(registryRow(*reg, kDefaultAccountSet).rows, 1);
        EXPECT_EQ(schema::storedVersion(*reg), schema::currentVersion());
    }
    p.database = kDefaultAccountSet;
    {
        auto set = Database::openPostgres(p, &err);
        ASSERT_TRUE(set) << err.toStdString();
        EXPECT_EQ(schema::storedVersion(*set), schema::currentVersion());
    }

    // The name holds a space, CJK characters and a hyphen, so it works only as a quoted
    // identifier; creating it a second time is refused.
    const Outcome made = accountsets::createServerAccountSet(server, created);
    EXPECT_TRUE(made.ok()) << made.text().toStdString();
    EXPECT_EQ(accountsets::createServerAccountSet(server, created).status, Outcome::Status::Refused);
    // Each bad name is refused, and afterwards no database of that name exists: one with a double
    // quote and a second statement, one with a single quote, and one whose UTF-8 form exceeds
    // PostgreSQL's 63-byte identifier limit.
    for (const QString& bad : {QStringLiteral("x\"; DROP DATABASE postgres; --"), QStringLiteral("it's"),
                               QString(30, QChar(0x8d26))}) {   // 30 CJK characters: 90 bytes
        EXPECT_FALSE(accountsets::createServerAccountSet(server, bad).ok()) << bad.toStdString();
        bool exists = true;
        // A true return means the existence check itself ran; exists then carries the answer.
        ASSERT_TRUE(accountsets::serverDatabaseExists(server, bad, &exists, &err));
        EXPECT_FALSE(exists);
    }
    dropAll();
}

TEST(CommandLine, ToolkitOptionsAndTheHomeFolderStartTheDesktop)
{
    // Qt toolkit options and --home alone start the desktop; any subcommand, or a program option
    // such as --account or --help, makes the call a command.
    const struct { QStringList args; bool command; } cases[] = {
        {{}, false},
        {{"-platform", "offscreen"}, false},
        {{"--home", "/tmp/x"}, false},
        {{"--home", "/tmp/x", "-style", "fusion"}, false},
        {{"--home", "/tmp/x", "init"}, true},
        {{"version"}, true},
        {{"--account", "甲"}, true},
        {{"--help"}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nv::cli::isCliInvocation(c.args), c.command) << c.args.join(' ').toStdString();

    const nv::test::TestHome home;   // puts NORVALE_HOME back afterwards
    nv::cli::applyDesktopHome({"-platform", "offscreen", "--home", "data/../elsewhere"});
    // The relative home becomes absolute against the current folder, and absolutePath drops the
    // "data/.." step.
    EXPECT_EQ(QString::fromLocal8Bit(qgetenv("NORVALE_HOME")), QDir("data/../elsewhere").absolutePath());
}
