/*
 * Tests the command-line bill, ledger and maintenance commands against one account set, with
 * outcomes checked through exit codes. Each test seeds data through BillStore or SQL, runs
 * commands with run() or runAs(), then reads bills, stock rows and user rows back from target().
 * Exit code 0 is success and 1 a refused or failed action; the missing-argument case expects 2.
 * cli::setInput supplies standard input before a run, and its first line is the operator's
 * password. The three tests cover audit and unaudit, the operator's rights and the stock switches,
 * and how acting commands prove the operator.
 */
#include "core/BillFixture.h"
#include "core/CliFixture.h"

#include "base/PasswordHash.h"
#include "cli/CliAccountSet.h"

using namespace nv;
using namespace nv::test;

namespace {

// The commands open the account set named by SysSet.ini and --account, as the desktop does:
// data/<name>.db for the single-user edition, the server of [Servercfg] for the network one.
class BillCommandsTest : public CliTest<BillTest>
{
protected:
    QString saved(BillKind kind, std::initializer_list<GoodsLine> lines)
    {
        // The 1 is the same value StockLedger::row is later given, so the stock rows these bills
        // move are the ones the tests read back.
        Bill b = goodsBill(kind, 1, lines);
        const StoreResult r = BillStore(target()).saveNew(b, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        // The check is non-fatal, so a failed save lets the test go on with an empty code, and the
        // later commands then fail on that code.
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.code;
    }
    // As admin, whose password is empty.
    int runAs(QStringList words)
    {
        // A lone newline is the empty password that admin has.
        cli::setInput(QStringLiteral("\n"));
        return run(words << QStringLiteral("--as") << QStringLiteral("admin"));
    }
};

TEST_P(BillCommandsTest, AuditAndUnauditAsTheListDoes)
{
    // The third value of each goods line is its money (10 for 100 here). The receipt brings in 10
    // of A01 and the delivery takes out 4, leaving the 6.0000 checked below.
    const QString receipt = saved(BillKind::CKJH, {{"A01", "10", "100"}});
    const QString delivery = saved(BillKind::SXCH, {{"A01", "4", "80"}});

    const QString as = QStringLiteral("--as"), admin = QStringLiteral("admin");
    // Auditing both bills is what moves stock, so 10 - 4 = 6 is on hand afterwards.
    EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("audit"), receipt, as, admin}), 0);
    EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("audit"), delivery, as, admin}), 0);
    EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("audit"), delivery, as, admin}), 1);         // already audited
    // An operator code with no user row is refused with 1.
    EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("unaudit"), receipt, as, QStringLiteral("nobody")}), 1);
    EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("audit"), QStringLiteral("XX.1"), as, admin}), 1);
    // No bill number at all is a usage error (2), not a refused action (1).
    EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("audit"), as, admin}), 2);

    auto row = StockLedger::row(target(), 1, QStringLiteral("A01"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->count.toDecimalText(), QStringLiteral("6.0000"));
    auto bill = BillStore(target()).load(BillKind::CKJH, receipt);
    ASSERT_TRUE(bill);
    EXPECT_TRUE(bill->header.isSH);
    {
        SqlQuery adminRow(target(), QStringLiteral("SELECT UserName FROM ZlUserInfo WHERE UserCode='admin'"));
        ASSERT_TRUE(adminRow.exec() && adminRow.next());
        // The audit stores the operator's UserName, so the expected value is read from ZlUserInfo
        // rather than written out.
        EXPECT_EQ(bill->header.shMan, adminRow.text(QStringLiteral("UserName")));   // the operator's name, not code
    }

    EXPECT_EQ(run({QStringLiteral("ledger"), QStringLiteral("check")}), 0);
    // The ledger stays consistent both while the delivery is audited and after it is taken back.
    EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("unaudit"), delivery, as, admin}), 0);
    EXPECT_EQ(run({QStringLiteral("ledger"), QStringLiteral("check")}), 0);

    QString err;
    // Taking 1 off every stock row by hand makes the rows disagree with the audited bills, and
    // ledger check must then report it with 1.
    ASSERT_TRUE(target().exec(QStringLiteral("UPDATE StockInfo SET SpCount = SpCount - 1"), &err)) << err.toStdString();
    EXPECT_EQ(run({QStringLiteral("ledger"), QStringLiteral("check")}), 1);
}

TEST_P(BillCommandsTest, AuditAsObeysTheOperatorAndHisRights)
{
    // clerk: allowed everything; temp: no rights at all; gone: disabled with every right.
    struct Op { const char* code; int state; int canPop; };
    // Each operator gets a user row with its UseState, plus one ZlUserModule row per ZlFunModule
    // entry, all carrying that operator's CanPop. This gives clerk every right, temp none, and
    // gone every right on a disabled account.
    for (const Op& o : {Op{"clerk", 1, 1}, Op{"temp", 1, 0}, Op{"gone", 0, 1}}) {
        SqlQuery u(target(), QStringLiteral("INSERT INTO ZlUserInfo(UserCode, UserName, UseState) VALUES(:c, :c2, :s)"));
        u.bindText(QStringLiteral(":c"), QLatin1String(o.code)).bindText(QStringLiteral(":c2"), QLatin1String(o.code))
            .bindInt(QStringLiteral(":s"), o.state);
        ASSERT_TRUE(u.exec()) << u.errorText().toStdString();
        SqlQuery r(target(), QStringLiteral("INSERT INTO ZlUserModule(UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                                            "SELECT :c, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, :p FROM ZlFunModule"));
        r.bindText(QStringLiteral(":c"), QLatin1String(o.code)).bindInt(QStringLiteral(":p"), o.canPop);
        ASSERT_TRUE(r.exec()) << r.errorText().toStdString();
    }
    const QString receipt = saved(BillKind::CKJH, {{"A01", "10", "100"}});
    auto audited = [&] { return BillStore(target()).load(BillKind::CKJH, receipt)->header.isSH; };
    // temp lacks the right, gone is disabled, and nobody has no user row; all three must be
    // refused and leave the receipt unaudited.
    for (const char* who : {"temp", "gone", "nobody"}) {
        SCOPED_TRACE(who);
        EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("audit"), receipt, QStringLiteral("--as"), QLatin1String(who)}), 1);
        EXPECT_FALSE(audited());
    }
    // The menu item allowed, the audit button of the page forbidden: still refused.
    ASSERT_TRUE(target().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=0 WHERE UserCode='clerk' AND ModuleEnName='btnSh'")));
    EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("audit"), receipt, QStringLiteral("--as"), QStringLiteral("clerk")}), 1);
    EXPECT_FALSE(audited());
    ASSERT_TRUE(target().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=1 WHERE UserCode='clerk'")));
    EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("audit"), receipt, QStringLiteral("--as"), QStringLiteral("clerk")}), 0);
    EXPECT_TRUE(audited());
    // Unaudit needs its own right too: once the bill is audited, temp cannot take it back.
    EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("unaudit"), receipt, QStringLiteral("--as"), QStringLiteral("temp")}), 1);
    EXPECT_TRUE(audited());
    // The core itself refuses, whoever calls it.
    const AuditResult r = unauditBill(target(), BillKind::CKJH, receipt, Actor::of(QStringLiteral("temp"), QStringLiteral("temp")));
    EXPECT_EQ(r.status, AuditStatus::Refused);
    // The refusal text names the operator and the module he lacks.
    EXPECT_EQ(r.text, QStringLiteral("操作员“temp”没有“采购入库单管理”的使用权限。"));
    EXPECT_TRUE(audited());
}

// The stock switches of the account set hold for the command line as on the desktop, and
// this workstation's SysSet.ini saying otherwise changes nothing: the audit reads the set's.
TEST_P(BillCommandsTest, AuditAndUnauditObeyTheStockSwitches)
{
    auto audited = [&](BillKind kind, const QString& code) { return BillStore(target()).load(kind, code)->header.isSH; };
    auto onHand = [&](const char* code) {
        auto row = StockLedger::row(target(), 1, QString::fromLatin1(code));
        return row ? row->count.toDecimalText() : QString();
    };
    BookkeepingRules rules;
    // The key picks which BookkeepingRules flag to set: IfZeroStock sets noNegativeStock, any
    // other key sets noOutOfStock. The rules go into the account set, and SysSet.ini gets the
    // opposite value (on ? 0 : 1), so a pass shows the audit ignores the workstation file.
    auto setSwitch = [&](const char* key, int on) {
        (QByteArray(key) == "IfZeroStock" ? rules.noNegativeStock : rules.noOutOfStock) = on != 0;
        QString err;
        ASSERT_TRUE(rules.write(target(), &err)) << err.toStdString();
        ASSERT_TRUE(SysSet::writeInt(QStringLiteral("SysSet"), QLatin1String(key), on ? 0 : 1));
    };
    const QString receipt = saved(BillKind::CKJH, {{"A01", "10", "100"}});
    // The receipt puts 10 of A01 on hand before any switch is set.
    ASSERT_EQ(runAs({QStringLiteral("bill"), QStringLiteral("audit"), receipt}), 0);

    setSwitch("IfZeroStock", 1);
    // 12 out of 10 would go negative, so with IfZeroStock on the audit is refused and stock stays
    // 10.
    const QString tooMuch = saved(BillKind::SXCH, {{"A01", "12", "120"}});
    EXPECT_EQ(runAs({QStringLiteral("bill"), QStringLiteral("audit"), tooMuch}), 1);
    EXPECT_FALSE(audited(BillKind::SXCH, tooMuch));
    EXPECT_EQ(onHand("A01"), QStringLiteral("10.0000"));
    const QString eight = saved(BillKind::SXCH, {{"A01", "8", "80"}});
    // 8 out of 10 leaves 2, so it is allowed.
    EXPECT_EQ(runAs({QStringLiteral("bill"), QStringLiteral("audit"), eight}), 0);
    // Taking the receipt back would leave -8.
    EXPECT_EQ(runAs({QStringLiteral("bill"), QStringLiteral("unaudit"), receipt}), 1);
    EXPECT_TRUE(audited(BillKind::CKJH, receipt));
    EXPECT_EQ(onHand("A01"), QStringLiteral("2.0000"));

    setSwitch("IfZeroStock", 0);
    setSwitch("NoOutStock", 1);
    // B02 was never received, so with NoOutStock on a delivery of it is refused.
    const QString none = saved(BillKind::SXCH, {{"B02", "1", "10"}});
    EXPECT_EQ(runAs({QStringLiteral("bill"), QStringLiteral("audit"), none}), 1);
    EXPECT_FALSE(audited(BillKind::SXCH, none));
    // With IfZeroStock off, the unaudit that was refused before now goes through and A01 drops to
    // -8.
    EXPECT_EQ(runAs({QStringLiteral("bill"), QStringLiteral("unaudit"), receipt}), 0);

    setSwitch("NoOutStock", 0);
    // With both switches off, the B02 delivery passes, and A01 stays at the -8 left by the
    // unaudit.
    EXPECT_EQ(runAs({QStringLiteral("bill"), QStringLiteral("audit"), none}), 0);
    EXPECT_EQ(onHand("A01"), QStringLiteral("-8.0000"));
}

// Every command that acts as an operator names him with --as and proves him with his
// password, the first line of standard input; read-only commands need neither.
TEST_P(BillCommandsTest, ActingCommandsProveTheOperator)
{
    // The stored password is PasswordHash::hash of s3cret, so proving clerk means giving that
    // plain text on standard input.
    SqlQuery u(target(), QStringLiteral("INSERT INTO ZlUserInfo(UserCode, UserName, UserPassWord, UseState) VALUES('clerk', '张三', :p, 1)"));
    u.bindText(QStringLiteral(":p"), PasswordHash::hash(QStringLiteral("s3cret")));
    ASSERT_TRUE(u.exec()) << u.errorText().toStdString();
    // clerk gets every right, so the failures below come from how he is named or proved and not
    // from a missing right.
    ASSERT_TRUE(target().exec(QStringLiteral("INSERT INTO ZlUserModule(UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                                             "SELECT 'clerk', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, 1 FROM ZlFunModule")));
    const QString receipt = saved(BillKind::CKJH, {{"A01", "10", "100"}});
    // This path names a file the test never creates. The commands that take a file get one, so
    // what is checked is how they treat the operator.
    const QString backup = m_home->path() + QStringLiteral("nothing.db");
    using W = QStringList;
    const QList<W> commands = {
        {QStringLiteral("bill"), QStringLiteral("audit"), receipt},
        {QStringLiteral("bill"), QStringLiteral("unaudit"), receipt},
        {QStringLiteral("restore"), backup},
        {QStringLiteral("clear"), QStringLiteral("ZlSpColor")},
        {QStringLiteral("compact")},
        {QStringLiteral("edition"), isSqlite() ? QStringLiteral("single") : QStringLiteral("network")},
        {QStringLiteral("import"), QStringLiteral("goods"), backup},
    };
    // Each command runs three ways, with input reset before each run: without --as and with a
    // blank --as (usage errors), then with clerk and a wrong password (a failure).
    for (const W& words : commands) {
        SCOPED_TRACE(words.join(QLatin1Char(' ')).toStdString());
        cli::setInput(QStringLiteral("s3cret\n"));
        EXPECT_EQ(run(words), cli::ExitUsage);                                              // no --as
        cli::setInput(QStringLiteral("s3cret\n"));
        EXPECT_EQ(run(W(words) << QStringLiteral("--as") << QStringLiteral(" ")), cli::ExitUsage);   // a blank one
        cli::setInput(QStringLiteral("wrong\n"));
        EXPECT_EQ(run(W(words) << QStringLiteral("--as") << QStringLiteral("clerk")), cli::ExitFailed);
    }
    // None of the refused runs audited the receipt.
    EXPECT_FALSE(BillStore(target()).load(BillKind::CKJH, receipt)->header.isSH);
    // The right password, by code or by name: the work is done, recorded under his name.
    cli::setInput(QStringLiteral("s3cret\n"));
    EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("audit"), receipt, QStringLiteral("--as"), QStringLiteral("clerk")}), 0);
    // The audit is recorded under clerk's UserName, not under his code.
    EXPECT_EQ(BillStore(target()).load(BillKind::CKJH, receipt)->header.shMan, QStringLiteral("张三"));
    cli::setInput(QStringLiteral("s3cret\n"));
    // --as also accepts the UserName in place of the code.
    EXPECT_EQ(run({QStringLiteral("bill"), QStringLiteral("unaudit"), receipt, QStringLiteral("--as"), QStringLiteral("张三")}), 0);
    // Maintenance needs its menu item's right.
    ASSERT_TRUE(target().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=0 WHERE UserCode='clerk' AND ModuleEnName='mmClean'")));
    cli::setInput(QStringLiteral("s3cret\n"));
    EXPECT_EQ(run({QStringLiteral("clear"), QStringLiteral("ZlSpColor"), QStringLiteral("--as"), QStringLiteral("clerk")}), cli::ExitFailed);
    cli::setInput(QStringLiteral("\n"));
    EXPECT_EQ(run({QStringLiteral("clear"), QStringLiteral("ZlSpColor"), QStringLiteral("--as"), QStringLiteral("admin")}), 0);
    // Reading needs no operator.
    EXPECT_EQ(run({QStringLiteral("ledger"), QStringLiteral("check")}), 0);
}

// Instantiates the TEST_P cases above; isSqlite() tells the engines apart inside a test.
NV_ON_BOTH_ENGINES(BillCommandsTest);

}
