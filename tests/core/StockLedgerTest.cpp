#include "bills/LedgerCheck.h"
#include "core/BillFixture.h"
#include "reports/ReportQuery.h"

using namespace nv;
using namespace nv::test;

namespace {

class StockLedgerTest : public BillTest {};

TEST_P(StockLedgerTest, FirstReceiptCreatesTheRowAndUnauditRestoresExactly)
{
    const QString code = booked(BillKind::CKJH, 1, {{"A01", "10", "100"}});
    EXPECT_LEDGER(ledger(1, "A01"), "10.0000", "100.0000", "10.0000");
    EXPECT_EQ(ledger(1, "A01").spName, QStringLiteral("商品A01"));

    // A second receipt with awkward decimals, audited and un-audited, leaves no trace.
    const QString odd = save(goodsBill(BillKind::CKJH, 1, {{"A01", "3", "10.0001"}, {"A01", "0.3333", "0.1111"}}));
    ASSERT_TRUE(auditBill(db(), BillKind::CKJH, odd, test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_LEDGER(ledger(1, "A01"), "13.3333", "110.1112", "13.3333");
    const AuditResult back = unauditBill(db(), BillKind::CKJH, odd, test::auditor(QStringLiteral("李四")));
    ASSERT_TRUE(back.ok()) << back.text.toStdString();
    EXPECT_EQ(back.text, QStringLiteral("单据去审成功。"));
    EXPECT_LEDGER(ledger(1, "A01"), "10.0000", "100.0000", "10.0000");
    auto stored = BillStore(db()).load(BillKind::CKJH, odd);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->header.isSH);
    EXPECT_EQ(stored->header.shMan, QStringLiteral("李四"));
    EXPECT_TRUE(isAudited(BillKind::CKJH, code));
}

TEST_P(StockLedgerTest, DeliveryOfANeverReceivedItemGoesNegativeWithoutValue)
{
    booked(BillKind::SXCH, 2, {{"B01", "4", "80"}});
    EXPECT_LEDGER(ledger(2, "B01"), "-4.0000", "0.0000", "0.0000");
}

TEST_P(StockLedgerTest, AverageCostOverTwoWarehouses)
{
    booked(BillKind::CKJH, 1, {{"A01", "10", "100"}});
    booked(BillKind::CKJH, 2, {{"A01", "10", "140"}});
    EXPECT_EQ(StockLedger::averageCost(db(), QStringLiteral("A01")).toDecimalText(), QStringLiteral("12.0000"));
    booked(BillKind::SXCH, 1, {{"A01", "15", "300"}});
    EXPECT_EQ(StockLedger::averageCost(db(), QStringLiteral("A01")).toDecimalText(), QStringLiteral("12.0000"));
    EXPECT_LEDGER(ledger(1, "A01"), "-5.0000", "100.0000", "10.0000");
    // No quantity basis: no average, never a division by zero.
    booked(BillKind::SXCH, 3, {{"Z09", "1", "1"}});
    EXPECT_TRUE(StockLedger::averageCost(db(), QStringLiteral("Z09")).isZero());
    EXPECT_TRUE(StockLedger::averageCost(M("50"), M("-2")).isZero());
}

// The stock view values what is on hand at the item's average cost (all warehouses' pools ÷
// their cost quantities): a sale lowers the value, a transfer carries it to the receiving
// warehouse, a new receipt moves the cost everywhere. Figures worked by hand.
TEST_P(StockLedgerTest, StockViewValuesStockAtTheAverageCost)
{
    exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (1, '总仓'), (2, '门店')"));
    auto view = [&] {
        const ReportKindInfo& kind = reportKind(ReportKind::ViewStock);
        ReportModel m(db(), kind);
        QString error;
        EXPECT_TRUE(m.run(ReportParams::defaults(kind, QDate(2026, 3, 5)), &error)) << error.toStdString();
        QStringList rows;
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList cells;
            for (const char* f : {"StockID", "CKName", "SpCount", "SpAgvPrice", "SpMoney"})
                cells << m.cellText(r, m.columnOf(QLatin1String(f)));
            rows << cells.join(QLatin1Char('|'));
        }
        QMap<QString, QString> footer;
        EXPECT_TRUE(m.footerSums(&footer, &error)) << error.toStdString();
        rows << QStringLiteral("合计|") + footer.value(QStringLiteral("SpCount")) + QLatin1Char('|')
                    + footer.value(QStringLiteral("SpMoney"));
        return rows;
    };
    booked(BillKind::CKJH, 1, {{"A01", "200", "5400"}});
    EXPECT_EQ(view(), (QStringList{"1|总仓|200.00|27.00|5400.00", "合计|200.00|5400.00"}));

    booked(BillKind::SXCH, 1, {{"A01", "77", "2500"}});   // 123 left, at 27
    EXPECT_EQ(view(), (QStringList{"1|总仓|123.00|27.00|3321.00", "合计|123.00|3321.00"}));

    Bill transfer = goodsBill(BillKind::CKDB, 1, {{"A01", "23"}});
    transfer.header.outCk = 1;
    transfer.header.inCk = 2;
    ASSERT_TRUE(auditBill(db(), BillKind::CKDB, save(transfer), test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_EQ(view(), (QStringList{"1|总仓|100.00|27.00|2700.00", "2|门店|23.00|27.00|621.00", "合计|123.00|3321.00"}));

    // (5400 + 3000) / (200 + 100) = 28 in both warehouses.
    booked(BillKind::CKJH, 2, {{"A01", "100", "3000"}});
    EXPECT_EQ(view(), (QStringList{"1|总仓|100.00|28.00|2800.00", "2|门店|123.00|28.00|3444.00", "合计|223.00|6244.00"}));
}

TEST_P(StockLedgerTest, StoredQuantityIsBookedAtFourDecimals)
{
    const QString code = save(goodsBill(BillKind::SXTH, 1, {{"A01", "1", "0"}}));
    // A quantity stored with more decimals than the ledger keeps (an older account set).
    SqlQuery q(db(), QStringLiteral("UPDATE SXTH_2 SET SpQty=:q WHERE BillCode=:c"));
    q.bind(QStringLiteral(":q"), 1.23456).bindText(QStringLiteral(":c"), code);
    ASSERT_TRUE(q.exec()) << q.errorText().toStdString();
    ASSERT_TRUE(auditBill(db(), BillKind::SXTH, code, test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_LEDGER(ledger(1, "A01"), "1.2346", "0.0000", "0.0000");
    ASSERT_TRUE(unauditBill(db(), BillKind::SXTH, code, test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_LEDGER(ledger(1, "A01"), "0.0000", "0.0000", "0.0000");

    // A line without a quantity (an older account set) moves nothing and never empties the row.
    exec(QStringLiteral("UPDATE SXTH_2 SET SpQty=NULL WHERE BillCode='%1'").arg(code));
    ASSERT_TRUE(auditBill(db(), BillKind::SXTH, code, test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_LEDGER(ledger(1, "A01"), "0.0000", "0.0000", "0.0000");
    SqlQuery nulls(db(), QStringLiteral("SELECT COUNT(*) AS n FROM StockInfo WHERE SpCount IS NULL"));
    ASSERT_TRUE(nulls.exec() && nulls.next());
    EXPECT_EQ(nulls.intValue(QStringLiteral("n")), 0);
    EXPECT_TRUE(checkLedger(db()).differences.isEmpty());
}

TEST_P(StockLedgerTest, LinesOfOneItemMoveItsRowOnceWithTheLastLinesTexts)
{
    Bill b = goodsBill(BillKind::SPRK, 1, {{"A01", "2", "20"}, {"B02", "1", "5"}, {"A01", "3.3333", "10.0001"}});
    b.lines[0].spName = QStringLiteral("旧名称");
    b.lines[2].spName = QStringLiteral("新名称");
    const QString code = save(b);
    ASSERT_TRUE(auditBill(db(), BillKind::SPRK, code, test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_LEDGER(ledger(1, "A01"), "5.3333", "30.0001", "5.3333");
    EXPECT_EQ(ledger(1, "A01").spName, QStringLiteral("新名称"));
    EXPECT_LEDGER(ledger(1, "B02"), "1.0000", "5.0000", "1.0000");
    ASSERT_TRUE(unauditBill(db(), BillKind::SPRK, code, test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_LEDGER(ledger(1, "A01"), "0.0000", "0.0000", "0.0000");
}

// Each stock kind's audit effect, and its un-audit back to the state before.
struct EffectCase
{
    const char* name;
    BillKind kind;
    const char* qty;
    const char* amount;
    const char* count1;   // warehouse 1 after audit (starts at 10 / 100 / 10)
    const char* money1;
    const char* cosQty1;
    const char* count2;   // warehouse 2 after audit (starts empty)
};

TEST_P(StockLedgerTest, EveryStockKindMovesAndRestores)
{
    const EffectCase cases[] = {
        {"purchase return at cost", BillKind::CKTH, "2", "20", "8.0000", "80.0000", "8.0000", "0.0000"},
        {"purchase return above cost", BillKind::CKTH, "2", "30", "8.0000", "70.0000", "8.0000", "0.0000"},
        {"sales delivery", BillKind::SXCH, "5", "999", "5.0000", "100.0000", "10.0000", "0.0000"},
        {"sales return", BillKind::SXTH, "2", "999", "12.0000", "100.0000", "10.0000", "0.0000"},
        {"other stock-in", BillKind::SPRK, "10", "25", "20.0000", "125.0000", "20.0000", "0.0000"},
        {"other stock-out", BillKind::SPCK, "4", "999", "6.0000", "100.0000", "10.0000", "0.0000"},
        {"stock count loss", BillKind::KCPD, "-2", "0", "8.0000", "100.0000", "10.0000", "0.0000"},
        {"transfer beyond stock", BillKind::CKDB, "13", "0", "-3.0000", "100.0000", "10.0000", "13.0000"},
    };
    booked(BillKind::CKJH, 1, {{"A01", "10", "100"}});
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bill b = goodsBill(c.kind, 1, {{"A01", c.qty, c.amount}});
        b.header.outCk = 1;
        b.header.inCk = 2;
        const QString code = save(b);
        ASSERT_TRUE(auditBill(db(), c.kind, code, test::auditor(QStringLiteral("admin"))).ok());
        EXPECT_LEDGER(ledger(1, "A01"), c.count1, c.money1, c.cosQty1);
        EXPECT_EQ(ledger(2, "A01").count.toDecimalText().toStdString(), c.count2);
        const AuditResult back = unauditBill(db(), c.kind, code, test::auditor(QStringLiteral("admin")));
        ASSERT_TRUE(back.ok()) << back.text.toStdString();
        EXPECT_LEDGER(ledger(1, "A01"), "10.0000", "100.0000", "10.0000");
        EXPECT_TRUE(ledger(2, "A01").count.isZero());
    }
    EXPECT_EQ(billKind(BillKind::CKDB).texts.unauditDone, QStringLiteral("单据去核成功。"));
}

TEST_P(StockLedgerTest, RefusalsMoveNothing)
{
    const QString code = booked(BillKind::CKJH, 1, {{"A01", "10", "100"}});

    // Audited meanwhile by another workstation: the flip finds no unaudited row.
    const QString other = save(goodsBill(BillKind::CKJH, 1, {{"A01", "5", "50"}}));
    {
        QString err;
        auto second = accountSet().openAnother(&err);
        ASSERT_TRUE(second) << err.toStdString();
        ASSERT_TRUE(auditBill(*second, BillKind::CKJH, other, test::auditor(QStringLiteral("王五"))).ok());
    }
    const AuditResult again = auditBill(db(), BillKind::CKJH, other, test::auditor(QStringLiteral("admin")));
    EXPECT_EQ(again.status, AuditStatus::AlreadyInState);
    EXPECT_EQ(again.text, QStringLiteral("单据已经处于审核状态，不需再执行此操作。"));
    EXPECT_LEDGER(ledger(1, "A01"), "15.0000", "150.0000", "15.0000");

    // Un-audit of an unaudited bill, of a missing one, and with an open transaction.
    const QString draft = save(goodsBill(BillKind::SXTH, 1, {{"A01", "1", "1"}}));
    EXPECT_EQ(unauditBill(db(), BillKind::SXTH, draft, test::auditor(QStringLiteral("admin"))).text,
              QStringLiteral("单据已经处于未审核状态。不需要执行此操作"));
    EXPECT_EQ(auditBill(db(), BillKind::SXTH, QStringLiteral("ST.20260305-09999"), test::auditor(QStringLiteral("admin"))).status,
              AuditStatus::NoBill);
    {
        Transaction tx(db());
        ASSERT_TRUE(tx.begin());
        const AuditResult busy = auditBill(db(), BillKind::SXTH, draft, test::auditor(QStringLiteral("admin")));
        EXPECT_EQ(busy.status, AuditStatus::Busy);
        EXPECT_EQ(busy.text, QStringLiteral("系统正在忙...请稍后再试。"));
    }
    EXPECT_FALSE(isAudited(BillKind::SXTH, draft));

    // A payment line naming the receipt blocks its un-audit, audited or not.
    Bill pay;
    pay.kind = BillKind::JHFK;
    pay.header.date = QDate(2026, 3, 5);
    pay.header.handler = QStringLiteral("张三");
    pay.header.unitCode = QStringLiteral("C01");
    pay.header.bankId = 7;
    BillLine l;
    l.busBillCode = code;
    l.billType = QStringLiteral("采购入库单");
    l.thisGet = M("40");
    pay.lines << l;
    save(pay);
    const AuditResult refused = unauditBill(db(), BillKind::CKJH, code, test::auditor(QStringLiteral("admin")));
    EXPECT_EQ(refused.status, AuditStatus::Referenced);
    EXPECT_EQ(refused.text, QStringLiteral("单据去审失败，已发生付款记录，此单据不能去审。"));
    EXPECT_EQ(captionOf(refused.severity), QStringLiteral("系统警告"));
    EXPECT_TRUE(isAudited(BillKind::CKJH, code));
    EXPECT_LEDGER(ledger(1, "A01"), "15.0000", "150.0000", "15.0000");
    EXPECT_TRUE(CheckJHFKBill(db(), code));
    EXPECT_FALSE(CheckSXSKBill(db(), code));
}

TEST_P(StockLedgerTest, ReceiptsSettleItemsAndMoveTheBank)
{
    exec(QStringLiteral("INSERT INTO ZlBank (iID, BankName, BankCode, BankInitMoney, BankMoney) VALUES (7, '工行', '6222', 0, 5)"));
    const QString delivery = booked(BillKind::SXCH, 1, {{"A01", "3", "300"}});
    const QString ret = booked(BillKind::SXTH, 1, {{"A01", "1", "100"}});

    Bill rec;
    rec.kind = BillKind::SXSK;
    rec.header.date = QDate(2026, 3, 5);
    rec.header.handler = QStringLiteral("张三");
    rec.header.unitCode = QStringLiteral("C01");
    rec.header.bankId = 7;
    BillLine a;
    a.busBillCode = delivery;
    a.billType = QStringLiteral("销售出货单");
    a.thisGet = M("250.5");
    BillLine b;
    b.busBillCode = ret;
    b.billType = QStringLiteral("销售退货单");
    b.thisGet = M("-100");
    rec.lines << a << b;
    const QString code = save(rec);
    auto stored = BillStore(db()).load(BillKind::SXSK, code);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->header.getedMoney.toDecimalText(), QStringLiteral("150.5000"));

    auto geted = [&](BillKind k, const QString& c) { return BillStore(db()).load(k, c)->header.getedMoney.toDecimalText(); };
    auto bank = [&] {
        SqlQuery q(db(), QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID=7"));
        EXPECT_TRUE(q.exec() && q.next());
        return q.money(QStringLiteral("BankMoney")).toDecimalText();
    };
    const AuditResult done = auditBill(db(), BillKind::SXSK, code, test::auditor(QStringLiteral("admin")));
    ASSERT_TRUE(done.ok()) << done.text.toStdString();
    EXPECT_EQ(done.text, QStringLiteral("单据审核已成功。"));
    EXPECT_EQ(geted(BillKind::SXCH, delivery), QStringLiteral("250.5000"));
    EXPECT_EQ(geted(BillKind::SXTH, ret), QStringLiteral("100.0000"));
    EXPECT_EQ(bank(), QStringLiteral("155.5000"));
    EXPECT_EQ(unauditBill(db(), BillKind::SXCH, delivery, test::auditor(QStringLiteral("admin"))).status, AuditStatus::Referenced);

    ASSERT_TRUE(unauditBill(db(), BillKind::SXSK, code, test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_EQ(geted(BillKind::SXCH, delivery), QStringLiteral("0.0000"));
    EXPECT_EQ(geted(BillKind::SXTH, ret), QStringLiteral("0.0000"));
    EXPECT_EQ(bank(), QStringLiteral("5.0000"));

    // Vouchers move only the bank: income in, expense out.
    for (BillKind k : {BillKind::SRDJ, BillKind::ZCDJ}) {
        Bill v;
        v.kind = k;
        v.header.date = QDate(2026, 3, 5);
        v.header.handler = QStringLiteral("张三");
        v.header.bankId = 7;
        BillLine f1, f2;
        f1.feeName = QStringLiteral("房租");
        f1.feeMoney = M("100");
        f2.feeName = QStringLiteral("电费");
        f2.feeMoney = M("-30");
        v.lines << f1 << f2;
        ASSERT_TRUE(auditBill(db(), k, save(v), test::auditor(QStringLiteral("admin"))).ok());
    }
    EXPECT_EQ(bank(), QStringLiteral("5.0000"));

    // A receipt naming a bill that no longer exists (gone from an older account set) fails whole.
    Bill bad = rec;
    bad.lines = {a};
    const QString badCode = save(bad);
    exec(QStringLiteral("UPDATE SXSK_2 SET BusBillCode='SX.20260305-09999' WHERE BillCode='%1'").arg(badCode));
    const AuditResult failed = auditBill(db(), BillKind::SXSK, badCode, test::auditor(QStringLiteral("admin")));
    EXPECT_EQ(failed.status, AuditStatus::Failed);
    EXPECT_TRUE(failed.text.startsWith(QStringLiteral("单据审核失败。"))) << failed.text.toStdString();
    EXPECT_FALSE(isAudited(BillKind::SXSK, badCode));
    EXPECT_EQ(bank(), QStringLiteral("5.0000"));
}

TEST_P(StockLedgerTest, LedgerCheckFindsNoDifferenceUntilARowIsTampered)
{
    booked(BillKind::CKJH, 1, {{"A01", "10", "100"}, {"B02", "2.5", "7.7777"}});
    const QString back = booked(BillKind::CKTH, 1, {{"A01", "1", "9"}});
    ASSERT_TRUE(unauditBill(db(), BillKind::CKTH, back, test::auditor(QStringLiteral("admin"))).ok());
    Bill t = goodsBill(BillKind::CKDB, 0, {{"A01", "4"}});
    t.header.outCk = 1;
    t.header.inCk = 3;
    ASSERT_TRUE(auditBill(db(), BillKind::CKDB, save(t), test::auditor(QStringLiteral("admin"))).ok());
    booked(BillKind::KCPD, 3, {{"A01", "-1.5"}});
    booked(BillKind::SPCK, 2, {{"C03", "1"}});

    LedgerCheckResult r = checkLedger(db());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.differences.isEmpty()) << describeDifference(r.differences.value(0)).toStdString();
    EXPECT_EQ(r.rowsChecked, 4);

    exec(QStringLiteral("UPDATE StockInfo SET SpMoney = SpMoney + 1 WHERE StockID = 3 AND SpCode = 'A01'"));
    exec(QStringLiteral("DELETE FROM StockInfo WHERE StockID = 2"));
    // A row no audited line explains; a stray row whose code differs only by trailing spaces
    // counts with its item (zero here, so no difference).
    exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney, SpCosQty) VALUES "
                        "(4, 'Z09', 'Z', 2, 0, 0), (1, 'A01 ', 'A', 0, 0, 0)"));
    r = checkLedger(db());
    ASSERT_EQ(r.differences.size(), 3);
    EXPECT_EQ(r.differences[0].stockId, 2);
    EXPECT_FALSE(r.differences[0].storedRowExists);
    EXPECT_EQ(r.differences[0].expected.count.toDecimalText(), QStringLiteral("-1.0000"));
    EXPECT_EQ(r.differences[1].stockId, 3);
    EXPECT_EQ(r.differences[1].stored.money.toDecimalText(), QStringLiteral("1.0000"));
    EXPECT_EQ(r.differences[2].stockId, 4);
    EXPECT_EQ(r.differences[2].spCode, QStringLiteral("Z09"));
    EXPECT_TRUE(r.differences[2].storedRowExists);
    EXPECT_EQ(r.differences[2].expected.count.toDecimalText(), QStringLiteral("0.0000"));
    EXPECT_EQ(r.differences[2].stored.count.toDecimalText(), QStringLiteral("2.0000"));
}

NV_ON_BOTH_ENGINES(StockLedgerTest);

}
