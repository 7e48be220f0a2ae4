// The rules a bill is booked by are the account set's: every workstation obeys them whatever
// its own SysSet.ini says, and only the system parameters, by an operator with the right,
// change them.
#include "app/SystemParameters.h"
#include "base/SysSet.h"
#include "bills/LineArithmetic.h"
#include "core/BillFixture.h"
#include "db/BookkeepingRules.h"

using namespace nv;
using namespace nv::test;

namespace {

class BookkeepingRulesTest : public BillTest
{
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_home = std::make_unique<TestHome>();
        ASSERT_TRUE(SysSet::writeDefaults());
        exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (1, '总仓')"));
        exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney, SpCosQty) VALUES (1, 'A01', '商品A01', 10, 100, 10)"));
    }
    void TearDown() override
    {
        m_home.reset();
        BillTest::TearDown();
    }

    void store(const BookkeepingRules& r)
    {
        QString err;
        ASSERT_TRUE(r.write(db(), &err)) << err.toStdString();
    }
    // This workstation's SysSet.ini, saying what the set does not.
    static void iniSays(bool noNegative, bool noOut, const char* price, const char* money)
    {
        ASSERT_TRUE(SysSet::writeInt(QStringLiteral("SysSet"), QStringLiteral("IfZeroStock"), noNegative ? 1 : 0));
        ASSERT_TRUE(SysSet::writeInt(QStringLiteral("SysSet"), QStringLiteral("NoOutStock"), noOut ? 1 : 0));
        ASSERT_TRUE(SysSet::writeString(QStringLiteral("FloatSet"), QStringLiteral("PriceSet"), QLatin1String(price)));
        ASSERT_TRUE(SysSet::writeString(QStringLiteral("FloatSet"), QStringLiteral("MoneySet"), QLatin1String(money)));
    }

    std::unique_ptr<TestHome> m_home;
};

// Two workstations on one set: one wrote the rules, the other's SysSet.ini says otherwise.
TEST_P(BookkeepingRulesTest, TwoWorkstationsBookByTheRulesOfTheSet)
{
    QString err;
    std::unique_ptr<Database> other = accountSet().openAnother(&err);
    ASSERT_TRUE(other) << err.toStdString();
    const Actor admin = test::auditor(QStringLiteral("admin"));

    // Stored: "不允许负库存" on, three price and one money decimals; the file: off, two and two.
    store({true, false, 3, 1});
    iniSays(false, false, "0.00", "0.00");
    for (Database* ws : {&db(), other.get()}) {
        EXPECT_EQ(BookkeepingRules::read(*ws), (BookkeepingRules{true, false, 3, 1}));
        // 3 at 1.2345 less 20 %: JKPrice 0.9876 rounds to 0.988 (not 0.99), SpMoney 3 x 0.988 =
        // 2.964 rounds to 3.0 (not 2.97).
        BillLine l;
        l.qty = M("3");
        l.price = M("1.2345");
        l.jk = M("0.8");
        computeLine(billKind(BillKind::SXCH), l, LineRounding::read(*ws));
        EXPECT_EQ(l.jkPrice.toDecimalText(), QStringLiteral("0.9880"));
        EXPECT_EQ(l.amount.toDecimalText(), QStringLiteral("3.0000"));
    }
    const QString tooMuch = save(goodsBill(BillKind::SXCH, 1, {{"A01", "12", "120"}}));
    const AuditResult refused = auditBill(*other, BillKind::SXCH, tooMuch, admin);
    EXPECT_EQ(refused.status, AuditStatus::Refused) << refused.text.toStdString();
    EXPECT_EQ(ledger(1, "A01").count.toDecimalText(), QStringLiteral("10.0000"));

    // The set switched off, the file on: the set is obeyed again, on the first workstation too.
    store({false, false, 3, 1});
    iniSays(true, true, "0.00", "0.00");
    const AuditResult done = auditBill(db(), BillKind::SXCH, tooMuch, admin);
    EXPECT_TRUE(done.ok()) << done.text.toStdString();
    EXPECT_EQ(ledger(1, "A01").count.toDecimalText(), QStringLiteral("-2.0000"));
    // Un-audit brings the stock back; a stock-in taken back below zero is refused only by the
    // set's switch.
    store({true, false, 3, 1});
    iniSays(false, false, "0.00", "0.00");
    const QString in = booked(BillKind::CKJH, 1, {{"A01", "1", "10"}});   // -2 + 1 = -1
    EXPECT_EQ(unauditBill(*other, BillKind::CKJH, in, admin).status, AuditStatus::Refused);
}

// The system parameters change the set's rules in the same save as the firm's data, only for
// an operator with the page's right, and keep this workstation's file in step.
TEST_P(BookkeepingRulesTest, TheSystemParametersChangeThemWithThePagesRight)
{
    using SystemParameters::Settings;
    Settings loaded;
    QString err;
    ASSERT_TRUE(SystemParameters::load(db(), &loaded, &err)) << err.toStdString();
    Settings shown = loaded;
    shown.company.name = QStringLiteral("诺瓦商贸");
    shown.decimals = {4, 1, 3};
    shown.flags[1] = true;   // "不允许负库存"
    shown.flags[2] = true;   // "当商品库存小于等于零时不允许出库"

    exec(QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UseState) VALUES ('u1', '张三', 1)"));
    exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                        "SELECT 'u1', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, 1 FROM ZlFunModule "
                        "WHERE ModuleEnName <> 'mmSysSet'"));
    const Actor clerk = Actor::of(QStringLiteral("u1"), QStringLiteral("张三"));
    const auto refused = SystemParameters::save(db(), clerk, shown, loaded);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.notice.kind, Prompt::Kind::Warning);
    EXPECT_EQ(BookkeepingRules::read(db()), (BookkeepingRules{false, false, 2, 2})) << "nothing written";
    SystemParameters::CompanyInfo company;
    ASSERT_TRUE(SystemParameters::loadCompany(db(), &company, &err));
    EXPECT_EQ(company.name, QStringLiteral("我的公司"));

    const auto saved = SystemParameters::save(db(), test::auditor(QStringLiteral("admin")), shown, loaded);
    EXPECT_TRUE(saved.ok()) << saved.notice.text.toStdString();
    EXPECT_EQ(saved.notice.text, QStringLiteral("保存成功"));
    EXPECT_EQ(BookkeepingRules::read(db()), (BookkeepingRules{true, true, 4, 3}));
    EXPECT_EQ(BookkeepingRules::fromSysSet(), (BookkeepingRules{true, true, 4, 3}));
    EXPECT_EQ(SysSet::readString(QStringLiteral("FloatSet"), QStringLiteral("CountSet"), {}), QStringLiteral("0.0"));
    ASSERT_TRUE(SystemParameters::loadCompany(db(), &company, &err));
    EXPECT_EQ(company.name, QStringLiteral("诺瓦商贸"));
    Settings again;
    ASSERT_TRUE(SystemParameters::load(db(), &again, &err));
    EXPECT_EQ(again, shown);
}

NV_ON_BOTH_ENGINES(BookkeepingRulesTest);

}
