#include "basedata/FeeItems.h"
#include "base/MoneyText.h"
#include "core/MoneyFixture.h"
#include "reports/ReportQuery.h"

using namespace nv;
using namespace nv::test;

namespace {

TEST(SettlementArithmetic, GridTotalsSumCompleteRowsExactly)
{
    const QList<GridCells> rows = {
        {{"SX.1", "销售出货单", "100"}, "0.1"},
        {{"ST.1", "销售退货单", "-30"}, "0.2"},
        {{"YS.1", "期初应收款", "5"}, "abc"},      // unreadable counts 0
        {{"SX.2", "", "5"}, "7"},                   // incomplete row
        {{"SX.3", "销售出货单", "5"}, ""},          // nothing settled now
        {{"SX.4", "销售出货单", "5"}, "-0.0001"},
    };
    EXPECT_EQ(gridTotal(rows).toDecimalText(), QStringLiteral("0.2999"));
    EXPECT_TRUE(gridTotal({}).isZero());

    struct Case { const char* in; const char* out; };
    for (const Case& c : {Case{"500", "500"}, Case{"-12.5", "-12.5"}, Case{"0", "0"}, Case{"0.0001", "0.0001"},
                          Case{"1234567.89", "1234567.89"}, Case{"-0.1", "-0.1"}})
        EXPECT_EQ(plainMoneyText(M(c.in)), QString::fromLatin1(c.out));
}

class SettlementTest : public MoneyTest {};

TEST_P(SettlementTest, OnlyAuditedTradeBillsAndOpeningBalancesAreOfferedWithTheirSigns)
{
    const QString delivery = tradeBill(BillKind::SXCH, "1000");
    const QString draft = tradeBill(BillKind::SXCH, "70", false);
    const QString ret = tradeBill(BillKind::SXTH, "200");
    const QString other = tradeBill(BillKind::SXCH, "5", true, "C02");
    const QString purchase = tradeBill(BillKind::CKJH, "300");
    const QString ys = opening(OpeningSide::Receivable, "500");
    // An opening balance is offered whatever its audited flag.
    exec(QStringLiteral("UPDATE ZlInitMoney SET IsSH=%1").arg(db().dialect().boolLiteral(false)));

    const QMap<QString, QString> sales = openItems(BillKind::SXSK);
    EXPECT_EQ(sales, (QMap<QString, QString>{{delivery, "1000.0000"}, {ret, "-200.0000"}, {ys, "500.0000"}}));
    EXPECT_EQ(openItems(BillKind::JHFK), (QMap<QString, QString>{{purchase, "300.0000"}}));
    EXPECT_EQ(openItems(BillKind::SXSK, QStringLiteral("C02")), (QMap<QString, QString>{{other, "5.0000"}}));
    // A partner code is a value, never SQL.
    EXPECT_TRUE(openItems(BillKind::SXSK, QStringLiteral("C01' OR '1'='1")).isEmpty());

    // Filling a picked number into a line: the same rule and signs.
    struct Case { QString number; bool found; const char* type; const char* amount; const char* open; };
    const QList<Case> cases = {
        {delivery, true, "销售出货单", "1000.0000", "1000.0000"},
        {ret, true, "销售退货单", "-200.0000", "-200.0000"},
        {ys, true, "期初应收款", "500.0000", "500.0000"},
        {draft, false, "", "", ""},
        {purchase, false, "", "", ""},
        {QStringLiteral("XX.1"), false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        QString error;
        const auto item = findSettledItem(db(), billKind(BillKind::SXSK), c.number, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(bool(item), c.found);
        if (!item)
            continue;
        EXPECT_EQ(item->typeText, QString::fromUtf8(c.type));
        EXPECT_EQ(item->amount.toDecimalText(), QString::fromLatin1(c.amount));
        EXPECT_EQ(item->open().toDecimalText(), QString::fromLatin1(c.open));
    }
}

TEST_P(SettlementTest, AuditSettlesItemsAndMovesTheBankAndUnauditRestoresThemExactly)
{
    struct Case {
        const char* name;
        BillKind receiptKind;
        BillKind itemKind;
        const char* itemAmount;
        const char* settle;
        const char* settledAfter;   // the item's stored GetedMoney
        const char* bankAfter;      // BankMoney after the audit
        const char* offeredOpen;    // the open amount offered afterwards, "" when no longer offered
    };
    const Case cases[] = {
        {"part of a delivery", BillKind::SXSK, BillKind::SXCH, "1000", "600", "600.0000", "600.0000", "400.0000"},
        {"over-settled delivery", BillKind::SXSK, BillKind::SXCH, "100", "150", "150.0000", "150.0000", "-50.0000"},
        {"return at its open amount", BillKind::SXSK, BillKind::SXTH, "200", "-200", "200.0000", "-200.0000", ""},
        {"purchase paid", BillKind::JHFK, BillKind::CKJH, "300", "300", "300.0000", "-300.0000", ""},
        {"purchase return", BillKind::JHFK, BillKind::CKTH, "80.5", "-80.5", "80.5000", "80.5000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE ZlBank SET BankMoney=0"));
        const QString item = tradeBill(c.itemKind, c.itemAmount);
        const QString table = billKind(c.itemKind).headerTable;
        const QString r = receipt(c.receiptKind, {{item, c.settle}});
        EXPECT_EQ(BillStore(db()).load(c.receiptKind, r)->header.getedMoney, M(c.settle));

        ASSERT_TRUE(auditBill(db(), c.receiptKind, r, test::auditor(QStringLiteral("admin"))).ok());
        EXPECT_EQ(settledOf(table, item).toDecimalText(), QString::fromLatin1(c.settledAfter));
        EXPECT_EQ(bankMoney().toDecimalText(), QString::fromLatin1(c.bankAfter));
        const QMap<QString, QString> offered = openItems(c.receiptKind);
        EXPECT_EQ(offered.value(item), QString::fromLatin1(c.offeredOpen));
        // The settled item cannot be un-audited while the line names it.
        EXPECT_EQ(unauditBill(db(), c.itemKind, item, test::auditor(QStringLiteral("admin"))).status, AuditStatus::Referenced);

        ASSERT_TRUE(unauditBill(db(), c.receiptKind, r, test::auditor(QStringLiteral("admin"))).ok());
        EXPECT_TRUE(settledOf(table, item).isZero());
        EXPECT_TRUE(bankMoney().isZero());
        ASSERT_TRUE(auditBill(db(), c.receiptKind, r, test::auditor(QStringLiteral("admin"))).ok());
        EXPECT_EQ(settledOf(table, item).toDecimalText(), QString::fromLatin1(c.settledAfter));
        ASSERT_TRUE(unauditBill(db(), c.receiptKind, r, test::auditor(QStringLiteral("admin"))).ok());
    }
}

TEST_P(SettlementTest, AReceiptOfZeroTotalIsValidAndMovesNoMoney)
{
    const QString delivery = tradeBill(BillKind::SXCH, "250");
    const QString ret = tradeBill(BillKind::SXTH, "250");
    const QString r = receipt(BillKind::SXSK, {{delivery, "250"}, {ret, "-250"}});
    EXPECT_TRUE(BillStore(db()).load(BillKind::SXSK, r)->header.getedMoney.isZero());
    ASSERT_TRUE(auditBill(db(), BillKind::SXSK, r, test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_TRUE(bankMoney().isZero());
    EXPECT_TRUE(openItems(BillKind::SXSK).isEmpty());
}

TEST_P(SettlementTest, OpeningBalanceSettledByAReceiptIsLockedUntilTheReceiptGoes)
{
    OpeningBalanceStore store(db(), OpeningSide::Receivable);
    const QString ys = opening(OpeningSide::Receivable, "500");
    EXPECT_EQ(openItems(BillKind::SXSK).value(ys), QStringLiteral("500.0000"));
    const QString r = receipt(BillKind::SXSK, {{ys, "200"}});
    ASSERT_TRUE(auditBill(db(), BillKind::SXSK, r, test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_EQ(store.load(ys)->getedMoney.toDecimalText(), QStringLiteral("200.0000"));
    EXPECT_EQ(openItems(BillKind::SXSK).value(ys), QStringLiteral("300.0000"));
    EXPECT_TRUE(store.remove(ys).refused);
    EXPECT_TRUE(store.update(ys, *store.load(ys), QStringLiteral("admin")).refused);

    ASSERT_TRUE(unauditBill(db(), BillKind::SXSK, r, test::auditor(QStringLiteral("admin"))).ok());
    ASSERT_TRUE(BillStore(db()).remove(BillKind::SXSK, r).ok);
    EXPECT_TRUE(store.load(ys)->getedMoney.isZero());
    EXPECT_TRUE(store.update(ys, *store.load(ys), QStringLiteral("admin")).ok);
    EXPECT_TRUE(store.remove(ys).ok);
}

TEST_P(SettlementTest, StoredLinesShowTheCurrentStateOfTheirItemsAndKeepLinesWhoseItemIsGone)
{
    const QString delivery = tradeBill(BillKind::SXCH, "1000");
    const QString ret = tradeBill(BillKind::SXTH, "200");
    const QString ys = opening(OpeningSide::Receivable, "500");
    const QString r = receipt(BillKind::SXSK, {{delivery, "600"}, {ret, "-50"}, {ys, "500"}});
    ASSERT_TRUE(auditBill(db(), BillKind::SXSK, r, test::auditor(QStringLiteral("admin"))).ok());
    ASSERT_TRUE(unauditBill(db(), BillKind::SXSK, r, test::auditor(QStringLiteral("admin"))).ok());
    // The opening balance goes behind the receipt's back (an old account set, a hand edit).
    exec(QStringLiteral("DELETE FROM ZlInitMoney"));
    // Its receipt can no longer be audited: the whole audit fails.
    EXPECT_EQ(auditBill(db(), BillKind::SXSK, r, test::auditor(QStringLiteral("admin"))).status, AuditStatus::Failed);

    QList<SettlementLineState> lines;
    QString error;
    ASSERT_TRUE(loadSettlementLines(db(), billKind(BillKind::SXSK), r, &lines, &error)) << error.toStdString();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].sh, 1);
    EXPECT_EQ(lines[0].busBillCode, delivery);
    ASSERT_TRUE(lines[0].item);
    EXPECT_EQ(lines[0].item->amount.toDecimalText(), QStringLiteral("1000.0000"));
    EXPECT_TRUE(lines[0].item->settled.isZero());
    EXPECT_EQ(lines[1].billType, QStringLiteral("销售退货单"));
    ASSERT_TRUE(lines[1].item);
    EXPECT_EQ(lines[1].item->open().toDecimalText(), QStringLiteral("-200.0000"));
    EXPECT_EQ(lines[1].thisGet.toDecimalText(), QStringLiteral("-50.0000"));
    EXPECT_EQ(lines[2].busBillCode, ys);
    EXPECT_FALSE(lines[2].item);
    EXPECT_EQ(lines[2].thisGet.toDecimalText(), QStringLiteral("500.0000"));
}

// What the firm is owed after deliveries, a return, an opening balance and two receipts,
// all entered and audited through the stores, is what the customer's statement shows.
TEST_P(SettlementTest, ReceivableAfterReceiptsAgreesWithTheCustomerStatement)
{
    const QString opening = this->opening(OpeningSide::Receivable, "500");
    const QString first = tradeBill(BillKind::SXCH, "1000");
    const QString back = tradeBill(BillKind::SXTH, "200");
    const QString second = tradeBill(BillKind::SXCH, "300");
    tradeBill(BillKind::SXCH, "999", false);                  // not audited: owes nothing yet
    const QString r1 = receipt(BillKind::SXSK, {{first, "600"}, {back, "-200"}});
    const QString r2 = receipt(BillKind::SXSK, {{opening, "500"}, {second, "100"}});
    receipt(BillKind::SXSK, {{second, "200"}});                // saved, not audited
    ASSERT_TRUE(auditBill(db(), BillKind::SXSK, r1, test::auditor(QStringLiteral("admin"))).ok());
    ASSERT_TRUE(auditBill(db(), BillKind::SXSK, r2, test::auditor(QStringLiteral("admin"))).ok());
    // Billed 500 + 1000 - 200 + 300 = 1600, received 400 + 600 = 1000.
    EXPECT_EQ(bankMoney(), M("1000"));

    const ReportKindInfo& info = reportKind(ReportKind::YsGetCount);
    ReportParams p = ReportParams::defaults(info, Clock::today());
    p.from = QDate(2026, 1, 1);
    p.to = QDate(2026, 3, 31);
    ReportModel m(db(), info);
    QString error;
    ASSERT_TRUE(m.run(p, &error)) << error.toStdString();
    while (m.canFetchMore())
        m.fetchMore();
    QMap<QString, QString> sums;
    ASSERT_TRUE(m.footerSums(&sums, &error)) << error.toStdString();
    // The statement lists the items still open: the two deliveries (the return and the
    // opening balance are settled in full).
    EXPECT_EQ(sums.value(QStringLiteral("单据金额")), QStringLiteral("1300.00"));
    EXPECT_EQ(sums.value(QStringLiteral("已收金额")), QStringLiteral("700.00"));
    EXPECT_EQ(sums.value(QStringLiteral("应收余额")), QStringLiteral("600.00"));
    // The same figure from the open items a new receipt would offer.
    Money open;
    const QMap<QString, QString> offered = openItems(BillKind::SXSK);
    for (const QString& amount : offered)
        open += *Money::parse(amount);
    EXPECT_EQ(open, M("600"));

    // And what the partner ledger closes with on today's date, after every entry of the
    // customer: 1600 billed less 1000 received.
    const ReportKindInfo& ledger = reportKind(ReportKind::PartnerLedger);
    ReportParams lp = ReportParams::defaults(ledger, Clock::today());
    lp.to = Clock::today();
    lp.filters[ledger.filterIndex(QStringLiteral("往来单位"))] = QStringLiteral("C01");
    ReportModel lm(db(), ledger);
    ASSERT_TRUE(lm.run(lp, &error)) << error.toStdString();
    while (lm.canFetchMore())
        lm.fetchMore();
    ASSERT_GT(lm.rowCount(), 0);
    const int last = lm.rowCount() - 1;
    EXPECT_EQ(lm.cellText(last, lm.columnOf(QStringLiteral("单据类型"))), QStringLiteral("期末余额"));
    EXPECT_EQ(lm.cellText(last, lm.columnOf(QStringLiteral("余额"))), QStringLiteral("600.00"));
}

NV_ON_BOTH_ENGINES(SettlementTest);

}

namespace {

class VoucherTest : public MoneyTest {};

TEST_P(VoucherTest, AuditMovesTheBankByTheTotalOfTheFeeLines)
{
    exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('房租')"));
    QString error;
    EXPECT_EQ(findFeeItem(db(), QStringLiteral(" 房租 "), &error), QStringLiteral("房租"));
    EXPECT_FALSE(findFeeItem(db(), QStringLiteral("房'租"), &error));
    EXPECT_TRUE(error.isEmpty());

    struct Case { BillKind kind; const char* bankAfter; };
    for (const Case& c : {Case{BillKind::SRDJ, "70.0000"}, Case{BillKind::ZCDJ, "-70.0000"}}) {
        SCOPED_TRACE(billKind(c.kind).code.toStdString());
        exec(QStringLiteral("UPDATE ZlBank SET BankMoney=0"));
        Bill b;
        b.kind = c.kind;
        b.header.date = QDate(2026, 3, 5);
        b.header.handler = QStringLiteral("张三");
        b.header.bankId = m_bank;
        for (const auto& [fee, amount] : {std::pair{"房租", "100"}, std::pair{"水电", "-30"}}) {
            BillLine l;
            l.feeName = QString::fromUtf8(fee);
            l.feeMoney = M(amount);
            b.lines << l;
        }
        const QString code = save(b);
        EXPECT_EQ(BillStore(db()).load(c.kind, code)->header.billMoney.toDecimalText(), QStringLiteral("70.0000"));
        ASSERT_TRUE(auditBill(db(), c.kind, code, test::auditor(QStringLiteral("admin"))).ok());
        EXPECT_EQ(bankMoney().toDecimalText(), QString::fromLatin1(c.bankAfter));
        ASSERT_TRUE(unauditBill(db(), c.kind, code, test::auditor(QStringLiteral("admin"))).ok());
        EXPECT_TRUE(bankMoney().isZero());
    }
}

NV_ON_BOTH_ENGINES(VoucherTest);

}
