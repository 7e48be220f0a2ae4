// The reliability suite: workstations killed at random moments, eight workstations saving
// and auditing over the same goods, the un-audit/receipt race, and bad input of every kind
// at the command line. Each runs on both engines where an engine is involved, with the
// consistency check of the account set after every round.
//
// Bounded for CI; NORVALE_RELIABILITY_ROUNDS (kill rounds per engine, default 12) and
// NORVALE_RELIABILITY_BILLS (bills per writer, default 15) make longer soaks.
#include "base/IniFile.h"
#include "base/AppState.h"
#include "basedata/ImportKinds.h"
#include "basedata/ImportTemplates.h"
#include "bills/Audit.h"
#include "bills/BillStore.h"
#include "core/TestDb.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nv;
using namespace nv::test;

namespace {

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// An installation (NORVALE_HOME with SysSet.ini) around one account set of the engine,
// so the `norvale` executable and the workers open the same account set.
class Installation
{
public:
    explicit Installation(Engine engine) : m_engine(engine)
    {
        QDir(m_home.path()).mkpath(QStringLiteral("data"));
        IniFile ini(m_home.filePath(QStringLiteral("SysSet.ini")));
        if (engine == Engine::Sqlite) {
            m_name = QStringLiteral("可靠性");
            m_target = m_home.filePath(QStringLiteral("data/%1.db").arg(m_name));
            m_db = Database::openSqlite(m_target, &m_error, true);
            if (m_db && !schema::createAccountSet(*m_db, &m_error))
                m_db.reset();
            ini.setInt("SysSet", "DBType", 326);
        } else {
            m_set = std::make_unique<TestAccountSet>(Engine::Postgres);
            if (!m_set->ok()) {
                m_error = m_set->error();
                return;
            }
            m_name = m_target = m_set->name();
            m_db = m_set->openAnother(&m_error);
            const PgParams p = postgresAdminParams();
            ini.setInt("SysSet", "DBType", 929);
            ini.setValue("Servercfg", "ServerIP", p.host);
            ini.setValue("Servercfg", "ServerPort", QString::number(p.port));
            ini.setValue("Servercfg", "LoginNetName", p.user);
        }
        ini.setInt("SysSet", "MultiDB", 326);
        ini.save();
        if (!m_db)
            return;
        for (const char* sql : {"INSERT INTO ZlCKInfo (ID, CKName) VALUES (1, '总仓'), (2, '门店')",
                                "INSERT INTO ZlBank (iID, BankName, BankCode, BankInitMoney, BankMoney) VALUES (7, '工行', '6222', 0, 0)"})
            if (!m_db->exec(QString::fromUtf8(sql), &m_error))
                m_db.reset();
    }
    ~Installation()
    {
        m_db.reset();
    }

    bool ok() const { return m_db != nullptr; }
    QString error() const { return m_error; }
    Database& db() { return *m_db; }
    QString home() const { return m_home.path(); }
    QString name() const { return m_name; }
    QStringList workerTarget() const
    {
        return {m_engine == Engine::Sqlite ? QStringLiteral("--sqlite") : QStringLiteral("--pg"), m_target};
    }

private:
    Engine m_engine;
    QTemporaryDir m_home;
    QString m_name, m_target, m_error;
    std::unique_ptr<TestAccountSet> m_set;
    std::unique_ptr<Database> m_db;
};

struct CliRun
{
    int exitCode = -1;
    QString out, err;
};

CliRun runNorvale(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               int timeoutMs = 120000, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NV_NORVALE_EXE), args);
    if (!input.isEmpty()) {
        p.waitForStarted();
        p.write(input);
    }
    p.closeWriteChannel();
    CliRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

std::unique_ptr<QProcess> startWorker(const Installation& inst, const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(NV_WORKER_EXE), inst.workerTarget() + args);
    return p;
}

QStringList outputLines(QProcess& p)
{
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

qint64 scalar(Database& db, const QString& sql)
{
    SqlQuery q(db, sql);
    if (!q.exec() || !q.next())
        return -1;
    return q.intValue(QStringLiteral("n"));
}

// Everything that must hold in an account set whatever happened to the workstations:
// the file is sound, `norvale ledger check` agrees with the audited bills (every audited
// stock bill moved the ledger and no unaudited one did), no line without its bill, no bill
// without lines, settled amounts only on audited bills, and the number counter never
// behind a stored number. Returns the problems found.
QStringList consistencyProblems(Installation& inst)
{
    QStringList problems;
    QString why;
    Database& d = inst.db();
    if (!d.checkIntegrity(&why))
        problems << QStringLiteral("integrity: ") + why;
    const CliRun check = runNorvale({QStringLiteral("--home"), inst.home(), QStringLiteral("--account"), inst.name(),
                                  QStringLiteral("ledger"), QStringLiteral("check")});
    if (check.exitCode != 0 || !check.out.contains(QStringLiteral("无误")))
        problems << QStringLiteral("ledger check (%1): %2 %3").arg(check.exitCode).arg(check.out, check.err);
    for (const char* table : {"CKJH", "SXCH", "SXSK"}) {
        const QString t = QString::fromLatin1(table);
        if (scalar(d, QStringLiteral("SELECT COUNT(*) AS n FROM %1_2 l WHERE NOT EXISTS (SELECT 1 FROM %1 h WHERE h.BillCode = l.BillCode)").arg(t)) != 0)
            problems << t + QStringLiteral(": lines without their bill");
        if (scalar(d, QStringLiteral("SELECT COUNT(*) AS n FROM %1 h WHERE NOT EXISTS (SELECT 1 FROM %1_2 l WHERE l.BillCode = h.BillCode)").arg(t)) != 0)
            problems << t + QStringLiteral(": bills without lines");
    }
    if (scalar(d, QStringLiteral("SELECT COUNT(*) AS n FROM SXCH WHERE GetedMoney <> 0 AND IsSH = %1").arg(d.dialect().boolLiteral(false))) != 0)
        problems << QStringLiteral("settled amount on an unaudited bill");
    if (scalar(d, QStringLiteral("SELECT COUNT(*) AS n FROM SXSK_2 l JOIN SXCH h ON h.BillCode = l.BusBillCode WHERE h.IsSH = %1")
                      .arg(d.dialect().boolLiteral(false)))
        != 0)
        problems << QStringLiteral("a receipt names an unaudited bill");
    if (d.hasTable(QStringLiteral("BillNumberSerial"))) {
        for (const char* table : {"CKJH", "SXCH", "SXSK"}) {
            const QString t = QString::fromLatin1(table);
            const qint64 behind = scalar(
                d, QStringLiteral("SELECT COUNT(*) AS n FROM %1 h WHERE NOT EXISTS (SELECT 1 FROM BillNumberSerial c "
                                  "WHERE c.TableName = '%1' AND c.Stem = SUBSTR(h.BillCode, 1, 11) "
                                  "AND c.LastSerial >= CAST(SUBSTR(h.BillCode, 13, 5) AS INTEGER))")
                       .arg(t));
            if (behind != 0)
                problems << t + QStringLiteral(": number counter behind a stored number");
        }
    }
    return problems;
}

class Reliability : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::Postgres && !postgresAvailable()) {
            if (postgresRequired())
                FAIL() << "PostgreSQL test server not configured";
            GTEST_SKIP() << "PostgreSQL test server not configured";
        }
        m_inst = std::make_unique<Installation>(GetParam());
        ASSERT_TRUE(m_inst->ok()) << m_inst->error().toStdString();
    }
    Installation& inst() { return *m_inst; }

    // Saves (and audits) a sales bill in-process; returns its number.
    QString salesBill(bool audited)
    {
        Bill b;
        b.kind = BillKind::SXCH;
        b.header.date = QDate::currentDate();
        b.header.handler = QStringLiteral("张三");
        b.header.unitCode = QStringLiteral("C01");
        b.header.ckId = 1;
        BillLine l;
        l.spCode = QStringLiteral("G01");
        l.spName = QStringLiteral("商品G01");
        l.qty = Money::fromInt(2);
        l.price = l.jkPrice = Money::fromInt(10);
        l.jk = Money::fromInt(1);
        l.amount = Money::fromInt(20);
        b.lines << l;
        const StoreResult s = BillStore(inst().db()).saveNew(b, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        EXPECT_TRUE(s.ok) << s.message.toStdString();
        if (audited) {
            const AuditResult a = auditBill(inst().db(), BillKind::SXCH, s.code, test::auditor(QStringLiteral("admin")));
            EXPECT_TRUE(a.ok()) << a.text.toStdString();
        }
        return s.code;
    }

    std::unique_ptr<Installation> m_inst;
};

// Workstations killed (SIGKILL) at random moments of saving, auditing and un-auditing: after
// every round the account set is consistent, and the next round carries on from it.
TEST_P(Reliability, KilledWorkstationsLeaveAConsistentAccountSet)
{
    const int rounds = envInt("NORVALE_RELIABILITY_ROUNDS", 12);
    QRandomGenerator rng(20261213);
    int kills = 0, saved = 0, audited = 0, unaudited = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(QStringLiteral("round %1").arg(round).toStdString());
        std::vector<std::unique_ptr<QProcess>> workers;
        const int count = 1 + round % 2;   // alone, or beside a second workstation
        for (int i = 0; i < count; ++i)
            workers.push_back(startWorker(inst(), {QStringLiteral("churn"), QString::number(round * 10 + i + 1)}));
        for (auto& w : workers)
            ASSERT_TRUE(w->waitForReadyRead(20000)) << "worker did not start";
        QThread::msleep(50 + rng.bounded(600));
        for (auto& w : workers) {
            w->kill();
            w->waitForFinished(10000);
            ++kills;
            for (const QString& line : outputLines(*w)) {
                EXPECT_FALSE(line.startsWith(QLatin1String("error"))) << line.toStdString();
                saved += line.startsWith(QLatin1String("saved "));
                audited += line.startsWith(QLatin1String("done "));
                unaudited += line.startsWith(QLatin1String("unaudited "));
            }
        }
        const QStringList problems = consistencyProblems(inst());
        ASSERT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
    std::printf("[ figures  ] %s: %d rounds, %d kills, %d bills saved, %d audited, %d un-audited before the kills\n",
                qPrintable(engineName(GetParam())), rounds, kills, saved, audited, unaudited);
}

// Eight workstations save and audit bills over the same goods at full speed: no save or
// audit fails, no number repeats, no bill is lost, the ledger is clean.
TEST_P(Reliability, EightWritersLoseNothing)
{
    const int perWriter = envInt("NORVALE_RELIABILITY_BILLS", 15);
    std::vector<std::unique_ptr<QProcess>> workers;
    const qint64 at = QDateTime::currentMSecsSinceEpoch() + 1500;
    for (int i = 0; i < 8; ++i)
        workers.push_back(startWorker(inst(), {QStringLiteral("--at"), QString::number(at), QStringLiteral("writers"),
                                               QString::number(i + 1), QString::number(perWriter)}));
    QStringList codes;
    int failures = 0;
    for (auto& w : workers) {
        ASSERT_TRUE(w->waitForFinished(300000)) << "writer did not finish";
        EXPECT_EQ(w->exitCode(), 0);
        for (const QString& line : outputLines(*w)) {
            if (line.startsWith(QLatin1String("saved ")))
                codes << line.mid(6);
            if (line.startsWith(QLatin1String("error"))) {
                ++failures;
                ADD_FAILURE() << line.toStdString();
            }
        }
    }
    EXPECT_EQ(codes.size(), 8 * perWriter);
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), codes.size()) << "a number was issued twice";
    EXPECT_EQ(scalar(inst().db(), QStringLiteral("SELECT (SELECT COUNT(*) FROM CKJH) + (SELECT COUNT(*) FROM SXCH) AS n")),
              codes.size());
    EXPECT_EQ(scalar(inst().db(), QStringLiteral("SELECT (SELECT COUNT(*) FROM CKJH WHERE IsSH = %1) + "
                                                 "(SELECT COUNT(*) FROM SXCH WHERE IsSH = %1) AS n")
                                      .arg(inst().db().dialect().boolLiteral(true))),
              codes.size());
    const QStringList problems = consistencyProblems(inst());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    std::printf("[ figures  ] %s: 8 writers, %lld bills saved and audited, %d failures\n",
                qPrintable(engineName(GetParam())), static_cast<long long>(codes.size()), failures);
}

// Six workstations audit the same bills, then un-audit them: each bill has exactly one winner
// each time, the others are told it is done already.
TEST_P(Reliability, OneWinnerPerBill)
{
    QStringList codes;
    for (int i = 0; i < 8; ++i)
        codes << salesBill(false);
    for (const char* direction : {"audit", "unaudit"}) {
        SCOPED_TRACE(direction);
        std::vector<std::unique_ptr<QProcess>> workers;
        const qint64 at = QDateTime::currentMSecsSinceEpoch() + 1500;
        for (int i = 0; i < 6; ++i)
            workers.push_back(startWorker(inst(), QStringList{QStringLiteral("--at"), QString::number(at), QStringLiteral("flip"),
                                                              QString::fromLatin1(direction), QString::number(i + 1)}
                                                      + codes));
        QHash<QString, int> winners;
        for (auto& w : workers) {
            ASSERT_TRUE(w->waitForFinished(120000));
            for (const QString& line : outputLines(*w)) {
                const QStringList parts = line.split(QLatin1Char(' '));
                if (parts.first() == QLatin1String("done"))
                    ++winners[parts.at(1)];
                else if (parts.first() != QLatin1String("already") && parts.first() != QLatin1String("ready"))
                    ADD_FAILURE() << line.toStdString();
            }
        }
        for (const QString& code : codes)
            EXPECT_EQ(winners.value(code), 1) << code.toStdString();
        const QStringList problems = consistencyProblems(inst());
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// An un-audit of a sales bill and the save of a receipt naming it, at the same moment on two
// workstations: exactly one of them wins, and no receipt ever names an unaudited bill.
TEST_P(Reliability, UnauditAndReceiptRaceHasOneWinner)
{
    int unauditWins = 0, receiptWins = 0;
    const int pairs = envInt("NORVALE_RELIABILITY_PAIRS", 8);
    for (int i = 0; i < pairs; ++i) {
        const QString code = salesBill(true);
        const qint64 at = QDateTime::currentMSecsSinceEpoch() + 800;
        auto unaudit = startWorker(inst(), {QStringLiteral("--at"), QString::number(at), QStringLiteral("flip"),
                                            QStringLiteral("unaudit"), QStringLiteral("1"), code});
        auto receipt = startWorker(inst(), {QStringLiteral("--at"), QString::number(at), QStringLiteral("receipt"), code});
        ASSERT_TRUE(unaudit->waitForFinished(60000) && receipt->waitForFinished(60000));
        const QString u = outputLines(*unaudit).join(QLatin1Char('|'));
        const QString r = outputLines(*receipt).join(QLatin1Char('|'));
        const bool unaudited = u.contains(QLatin1String("|done "));
        const bool received = r.contains(QLatin1String("|done "));
        EXPECT_NE(unaudited, received) << u.toStdString() << " / " << r.toStdString();
        EXPECT_FALSE(u.contains(QLatin1String("|error")) || u.contains(QLatin1String("|busy"))) << u.toStdString();
        unauditWins += unaudited;
        receiptWins += received;
    }
    const QStringList problems = consistencyProblems(inst());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    std::printf("[ figures  ] %s: %d races, un-audit won %d, receipt won %d\n", qPrintable(engineName(GetParam())),
                pairs, unauditWins, receiptWins);
}

INSTANTIATE_TEST_SUITE_P(Engines, Reliability, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& i) { return engineName(i.param).toStdString(); });

// ---- bad input at the command line ----

// A fresh single-user installation made by `norvale init`.
struct FreshHome
{
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }
    bool init()
    {
        return runNorvale({QStringLiteral("--home"), path(), QStringLiteral("init")}).exitCode == 0;
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
};

// What a command line without a display may see.
QProcessEnvironment noDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

struct BadInput
{
    const char* name;
    std::function<void(FreshHome&)> prepare;   // after `norvale init`
    QStringList args;                          // "HOME" is replaced by the installation
    int exitCode;
    const char* says;                          // in standard output or error
    const char* neverSays = nullptr;
    const char* input = "not-the-password\n";   // the password lines: right for none of the operators
};

TEST(BadInput, EachCauseHasItsMessageAndExitStatus)
{
    auto none = [](FreshHome&) {};
    auto damageDatabase = [](FreshHome& h) {
        QFile f(h.file(QStringLiteral("data/默认账套.db")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        for (qint64 at = 4096; at < size; at += 4096) {   // every page but the header
            f.seek(at);
            f.write(QByteArray(512, '\x5a'));
        }
    };
    const QList<BadInput> cases = {
        {"unknown option", none, {"--bogus"}, 2, "用法"},
        {"unknown option after a command", none, {"--home", "HOME", "ledger", "check", "--bogus"}, 2, "--bogus"},
        {"unknown command", none, {"--home", "HOME", "frobnicate"}, 2, "用法"},
        {"option without its value", none, {"ledger", "check", "--home"}, 2, "--home"},
        {"version", none, {"--version"}, 0, "Norvale"},
        {"short version", none, {"-v"}, 0, "Norvale"},
        {"help", none, {"--help"}, 0, "ledger check"},
        {"SysSet.ini with a junk line", [](FreshHome& h) { h.write("SysSet.ini", "[SysSet]\nDBType=929\n\x01\x02garbage\n"); },
         {"--home", "HOME", "ledger", "check"}, 6, "第 3 行", "无误"},
        {"SysSet.ini edition not a number", [](FreshHome& h) { h.write("SysSet.ini", "[SysSet]\nMultiDB=326\nDBType=九二九\n"); },
         {"--home", "HOME", "ledger", "check"}, 6, "第 3 行", "无误"},
        {"SysSet.ini cut off in a section name", [](FreshHome& h) { h.write("SysSet.ini", "[FloatSet]\nPriceSet=0.00\n[SysS"); },
         {"--home", "HOME", "ledger", "check"}, 6, "SysSet.ini", "无误"},
        {"SysSet.ini with a misspelt [SysSet] header", [](FreshHome& h) { h.write("SysSet.ini", "[SysSte]\nDBType=929\nMultiDB=929\n[Servercfg]\nServerIP=127.0.0.1\n"); },
         {"--home", "HOME", "ledger", "check"}, 6, "第 1 行", "无误"},
        {"SysSet.ini without its [SysSet] header", [](FreshHome& h) { h.write("SysSet.ini", "[FloatSet]\nPriceSet=0.00\nDBType=929\n"); },
         {"--home", "HOME", "ledger", "check"}, 6, "第 3 行", "无误"},
        {"damaged account set", damageDatabase, {"--home", "HOME", "ledger", "check"}, 6, "损坏", "无误"},
        {"damaged account set, full check", damageDatabase, {"--home", "HOME", "ledger", "check", "--full"}, 6, "损坏", "无误"},
        {"sound account set, full check", none, {"--home", "HOME", "ledger", "check", "--full"}, 0, "无误"},
        {"missing account set", none, {"--home", "HOME", "--account", "没有这个账套", "ledger", "check"}, 1, "账套文件不存在"},
        {"unknown operator", none, {"--home", "HOME", "bill", "audit", "JH.20260305-00001", "--as", "nobody"}, 1, "此用户编码不存在"},
        {"no operator", none, {"--home", "HOME", "bill", "audit", "JH.20260305-00001"}, 2, "--as"},
        {"blank operator", none, {"--home", "HOME", "restore", "x.db", "--as", " "}, 2, "--as"},
        {"wrong password", none, {"--home", "HOME", "clear", "ZlSpColor", "--as", "admin"}, 1, "密码错误"},
        {"bill number of no kind", none, {"--home", "HOME", "bill", "audit", "XX.1", "--as", "admin"}, 1, "XX.1"},
        {"restore of a file that is not there", none, {"--home", "HOME", "restore", "HOME/没有.db", "--as", "admin"}, 1,
         "源文件不存在", "数据恢复失败", "\n"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        FreshHome home;
        ASSERT_TRUE(home.init());
        c.prepare(home);
        QStringList args = c.args;
        args.replaceInStrings(QStringLiteral("HOME"), home.path());
        const CliRun r = runNorvale(args, noDisplay(), 120000, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf8(c.says))) << r.out.toStdString() << r.err.toStdString();
        if (c.neverSays) {
            EXPECT_FALSE((r.out + r.err).contains(QString::fromUtf8(c.neverSays))) << r.out.toStdString();
        }
    }
}

// Every command gives the same status for the same cause: 6 for a damaged account set, 7 for
// a server that does not answer, 8 for a login the server refuses, 9 for an account set whose
// database is not on the server.
TEST(BadInput, EveryCommandGivesTheStatusOfItsCause)
{
    FreshHome book;
    QString err;
    ASSERT_TRUE(writeImportTemplate(ImportKind::Goods, book.file(QStringLiteral("goods.xlsx")), &err)) << err.toStdString();
    // Each command as a clerk would type it; "BOOK" is a readable workbook, "SET" the account
    // set of the installation. The account list, a new account set and the server's set-up
    // leave the installation's account set alone.
    struct Command
    {
        QStringList args;
        bool opensSet = true;
    };
    const QList<Command> commands = {
        {{"ledger", "check"}},
        {{"bill", "audit", "JH.20260305-00001", "--as", "admin"}},
        {{"bill", "unaudit", "JH.20260305-00001", "--as", "admin"}},
        {{"import", "goods", "BOOK", "--class", "1", "--as", "admin"}},
        {{"backup", "HOME/b.db"}},
        {{"restore", "BOOK", "--as", "admin"}},
        {{"compact", "--as", "admin"}},
        {{"clear", "ZlSpColor", "--as", "admin"}},
        {{"report", "mmViewStock"}},
        {{"account", "delete", "SET", "--as", "admin"}},
        {{"account", "password", "SET", "--as", "admin"}},
        {{"edition", "single", "--as", "admin"}},
        {{"account", "list"}, false},
        {{"account", "create", "新开的账套"}, false},
        {{"server", "init"}, false},
    };
    auto damage = [](FreshHome& h) {
        QFile f(h.file(QStringLiteral("data/默认账套.db")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (qint64 at = 4096; at < f.size(); at += 4096) {
            f.seek(at);
            f.write(QByteArray(512, '\x5a'));
        }
    };
    // The network edition on a server: the port and the login of section Servercfg.
    auto server = [](int port, const QString& user) {
        return [port, user](FreshHome& h) {
            IniFile ini(h.file(QStringLiteral("SysSet.ini")));
            ASSERT_TRUE(ini.load());
            ini.setInt("SysSet", "DBType", kEditionNetwork);
            ini.setInt("Servercfg", "LinkFlag", 2);
            ini.setValue("Servercfg", "ServerIP", "127.0.0.1");
            ini.setValue("Servercfg", "ServerPort", QString::number(port));
            ini.setValue("Servercfg", "LoginNetName", user);
            ASSERT_TRUE(ini.save());
        };
    };
    struct Cause
    {
        const char* name;
        std::function<void(FreshHome&)> prepare;
        int exitCode;
        bool inTheSet = false;   // the cause lies in the account set: commands that leave it alone succeed
        QString set = kDefaultAccountSet;
    };
    QList<Cause> causes = {{"damaged account set", damage, 6, true}, {"server not answering", server(1, "postgres"), 7}};
    if (postgresAvailable()) {
        // A name no test gives a database.
        const QString missing = QStringLiteral("未建的账套%1").arg(QCoreApplication::applicationPid());
        causes.append({"database not on the server", server(postgresAdminParams().port, postgresAdminParams().user), 9, true, missing});
    }
    // A login that needs a password: the test server asks one of this role only (scripts/pg).
    const QString passwordRole = qEnvironmentVariable("NORVALE_TEST_PG_PASSWORD_ROLE");
    if (postgresAvailable() && !passwordRole.isEmpty()) {
        QString e;
        auto admin = Database::openPostgres(postgresAdminParams(), &e);
        ASSERT_TRUE(admin) << e.toStdString();
        ASSERT_TRUE(admin->exec(
            QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN PASSWORD 'right-one'; EXCEPTION WHEN duplicate_object THEN NULL; END $$")
                .arg(passwordRole)));
        causes.append({"server refuses the login", server(postgresAdminParams().port, passwordRole), 8});
    }
    QProcessEnvironment env = noDisplay();
    env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("wrong-one"));
    env.insert(QStringLiteral("PGPASSFILE"), book.file(QStringLiteral("no-pgpass")));
    for (const Cause& cause : causes) {
        FreshHome home;
        ASSERT_TRUE(home.init());
        cause.prepare(home);
        for (const Command& command : commands) {
            if (cause.inTheSet && !command.opensSet)
                continue;
            QStringList args = command.args;
            SCOPED_TRACE(std::string(cause.name) + ": " + args.join(' ').toStdString());
            args.replaceInStrings(QStringLiteral("BOOK"), book.file(QStringLiteral("goods.xlsx")));
            args.replaceInStrings(QStringLiteral("HOME"), home.path());
            args.replaceInStrings(QStringLiteral("SET"), cause.set);
            const CliRun r = runNorvale(QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("--account"), cause.set} + args,
                                        env, 120000, "not-the-password\nold\nnew\nnew\n");
            EXPECT_EQ(r.exitCode, cause.exitCode) << r.out.toStdString() << r.err.toStdString();
            EXPECT_FALSE(r.err.trimmed().isEmpty());
        }
    }
}

// A SysSet.ini of over a megabyte (a long-used installation with much junk appended by other
// tools) is read in one pass and its settings are found.
TEST(BadInput, HugeSysSetIsReadInOnePass)
{
    FreshHome home;
    ASSERT_TRUE(home.init());
    QByteArray big = "[SysSet]\nDBType=326\nMultiDB=326\n";
    for (int s = 0; s < 2000; ++s) {
        big += "[Section" + QByteArray::number(s) + "]\n";
        for (int k = 0; k < 30; ++k)
            big += "Key" + QByteArray::number(k) + "=value " + QByteArray::number(s * k) + "\n";
    }
    ASSERT_GT(big.size(), 1'000'000);
    home.write("SysSet.ini", big);
    const CliRun r = runNorvale({QStringLiteral("--home"), home.path(), QStringLiteral("ledger"), QStringLiteral("check")}, noDisplay(), 30000);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
}

// The data folder of an installation is the owner's alone, whatever the umask.
// Passwords given line by line on standard input reach the command whole: after a change
// the new password opens the account set and the old one no longer does.
// The account sets and the files of data/ and Backup/ after a run killed at any moment and
// the next start: every registered set has its file and every file its row, and no hidden
// temporary is left. Returns the problems found.
QStringList accountSetProblems(const FreshHome& home)
{
    QStringList problems;
    const QString data = home.file(QStringLiteral("data"));
    QSet<QString> files;
    for (const QString& f : QDir(data).entryList({QStringLiteral("*.db")}, QDir::Files))
        if (f != QLatin1String("nvSale.db") && f != QLatin1String("MultiDB.db"))
            files.insert(f.chopped(3));
    QSet<QString> rows;
    {
        QString why;
        auto registry = Database::openSqlite(data + QStringLiteral("/MultiDB.db"), &why);
        if (!registry)
            return {QStringLiteral("registry: ") + why};
        SqlQuery q(*registry, QStringLiteral("SELECT DBName FROM MultiDBTable"));
        if (!q.exec())
            return {QStringLiteral("registry: ") + q.errorText()};
        while (q.next())
            rows.insert(q.text(QStringLiteral("DBName")));
    }
    for (const QString& r : rows - files)
        problems << QStringLiteral("row without its file: ") + r;
    for (const QString& f : files - rows)
        problems << QStringLiteral("file without its row: ") + f;
    for (const char* folder : {"data", "Backup"})
        for (const QString& f : QDir(home.file(QString::fromLatin1(folder))).entryList(QDir::Files | QDir::Hidden))
            if (f.startsWith(QLatin1Char('.')))
                problems << QStringLiteral("hidden file left: %1/%2").arg(QString::fromLatin1(folder), f);
    return problems;
}

// `account create`, `account delete`, `backup` and `restore` killed (SIGKILL) at random
// moments: the next start settles what was interrupted, so the registry and the files agree
// and nothing hidden is left; the default account set stays sound.
TEST(Kills, AccountSetOperationsLeaveNothingHalfDone)
{
    FreshHome home;
    ASSERT_TRUE(home.init());
    const auto norvale = [&](const QStringList& words) {
        return QStringList{QStringLiteral("--home"), home.path()} + words;
    };
    const QString kept = home.file(QStringLiteral("保留.db"));
    ASSERT_EQ(runNorvale(norvale({QStringLiteral("backup"), kept})).exitCode, 0);
    const int rounds = envInt("NORVALE_RELIABILITY_ROUNDS", 12) * 2;
    int kills = 0;
    for (int i = 0; i < rounds; ++i) {
        const QString set = QStringLiteral("集%1").arg(i);
        QStringList words;
        QByteArray input;
        switch (i % 4) {
        case 0:
            words = {QStringLiteral("account"), QStringLiteral("create"), set, QStringLiteral("--password-stdin")};
            input = "pw\n";
            break;
        case 1: {
            const QString earlier = QStringLiteral("集%1").arg(i - 1);
            // The set of the round before, created again where its creation was killed early.
            runNorvale(norvale({QStringLiteral("account"), QStringLiteral("create"), earlier, QStringLiteral("--password-stdin")}),
                       QProcessEnvironment::systemEnvironment(), 60000, "pw\n");
            // As admin (an empty password line), then the account set's password.
            words = {QStringLiteral("account"), QStringLiteral("delete"), earlier, QStringLiteral("--as"), QStringLiteral("admin")};
            input = "\npw\n";
            break;
        }
        case 2:
            words = {QStringLiteral("backup")};
            break;
        default:
            words = {QStringLiteral("restore"), kept, QStringLiteral("--as"), QStringLiteral("admin")};
            input = "\n";
            break;
        }
        SCOPED_TRACE(words.join(QLatin1Char(' ')).toStdString());
        QProcess p;
        p.start(QStringLiteral(NV_NORVALE_EXE), norvale(words));
        ASSERT_TRUE(p.waitForStarted());
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(QRandomGenerator::global()->bounded(20, 400))) {
            p.kill();
            ++kills;
        }
        p.waitForFinished();
        // The next start.
        const CliRun list = runNorvale(norvale({QStringLiteral("account"), QStringLiteral("list")}));
        ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
        const QStringList problems = accountSetProblems(home);
        ASSERT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
    const CliRun check = runNorvale(norvale({QStringLiteral("ledger"), QStringLiteral("check")}));
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    std::printf("[ figures  ] %d account-set operations, %d killed\n", rounds, kills);
}

TEST(BadInput, AccountPasswordsReadLineByLine)
{
    FreshHome home;
    ASSERT_TRUE(home.init());
    const auto account = [&](const QStringList& words, const QByteArray& input) {
        return runNorvale(QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("account")} + words,
                          QProcessEnvironment::systemEnvironment(), 60000, input);
    };
    const QString set = QStringLiteral("甲");
    ASSERT_EQ(account({QStringLiteral("create"), set, QStringLiteral("--password-stdin")}, "pw1\n").exitCode, 0);
    // The first line is the operator's password (admin's is empty), then the account set's.
    const QStringList asAdmin = {QStringLiteral("--as"), QStringLiteral("admin")};
    const CliRun changed = account(QStringList{QStringLiteral("password"), set} + asAdmin, "\npw1\npw2\npw2\n");
    EXPECT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    const CliRun mismatch = account(QStringList{QStringLiteral("password"), set} + asAdmin, "\npw2\npw3\npw4\n");
    EXPECT_EQ(mismatch.exitCode, 1);
    EXPECT_TRUE(mismatch.err.contains(QStringLiteral("两次输入的新密码不一致"))) << mismatch.err.toStdString();
    EXPECT_EQ(account(QStringList{QStringLiteral("delete"), set} + asAdmin, "\npw1\n").exitCode, 1);
    EXPECT_EQ(account(QStringList{QStringLiteral("delete"), set} + asAdmin, "\n\n").exitCode, 1);
    EXPECT_EQ(account(QStringList{QStringLiteral("delete"), set}, "\npw2\n").exitCode, 2);            // no operator
    EXPECT_EQ(account(QStringList{QStringLiteral("delete"), set} + asAdmin, "wrong\npw2\n").exitCode, 1);
    EXPECT_EQ(account(QStringList{QStringLiteral("delete"), set} + asAdmin, "\npw2\n").exitCode, 0);
}

TEST(BadInput, DataAndBackupFoldersArePrivate)
{
    const mode_t old = umask(0);
    FreshHome home;
    const bool made = home.init();
    const CliRun backup = runNorvale({QStringLiteral("--home"), home.path(), QStringLiteral("backup")});
    const CliRun nested = runNorvale({QStringLiteral("--home"), home.path(), QStringLiteral("backup"),
                                      home.file(QStringLiteral("存档/2026/一月.db"))});
    umask(old);
    ASSERT_TRUE(made);
    EXPECT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    EXPECT_EQ(nested.exitCode, 0) << nested.err.toStdString();
    for (const char* folder : {"data", "Backup", "存档", "存档/2026"}) {
        SCOPED_TRACE(folder);
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(home.file(QString::fromUtf8(folder))).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

}
