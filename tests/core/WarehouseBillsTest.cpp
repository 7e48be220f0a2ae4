/*
 * Checks warehouse bills in three stages. First, the line arithmetic of each bill family runs
 * directly, without a database. Then, on both engines, a fixture with two warehouses and one goods
 * row saves and reloads each warehouse kind, and audits and un-audits a stock count against the
 * ledger. Finally, it exercises the goods lookups, the out-of-stock message, and which header
 * field names the warehouse stock leaves from.
 */
#include "base/AppState.h"
#include "bills/GoodsLookup.h"
#include "bills/LineArithmetic.h"
#include "core/BillFixture.h"

using namespace nv;
using namespace nv::test;

namespace {

// Each family computes its own fields and leaves the typed ones alone.
TEST(LineFamilies, EachFamilyComputesItsFields)
{
    // counted and ledger fill pdQty and sysQty; field picks the column read back through
    // lineValue, and expected is its four-decimal text.
    struct Case { const char* name; BillKind kind; const char* qty; const char* price; const char* jk;
                  const char* counted; const char* ledger; const char* field; const char* expected; };
    // Traced: 9.99 x 0.95 = 9.4905 is kept at two price decimals as 9.49, and 3 x 9.49 = 28.47, so
    // the money comes from the rounded price. 3 x 0.3333 = 0.9999 becomes 1.00 at two money
    // decimals. A count stores counted minus ledger unrounded, 8.125 - 10 = -1.875.
    const Case cases[] = {
        {"trade: qty x discounted price", BillKind::CKJH, "3", "9.99", "0.95", "0", "0", "SpMoney", "28.4700"},
        {"trade: discounted price", BillKind::CKJH, "3", "9.99", "0.95", "0", "0", "JKPrice", "9.4900"},
        {"other in: qty x price", BillKind::SPRK, "10", "2.5", "0", "0", "0", "SpMoney", "25.0000"},
        {"other out: price decimals", BillKind::SPCK, "3", "0.3333", "0", "0", "0", "SpMoney", "1.0000"},
        {"transfer: quantity as typed", BillKind::CKDB, "5", "0", "0", "0", "0", "SpQty", "5.0000"},
        {"count: loss", BillKind::KCPD, "0", "0", "0", "8", "10", "SpQty", "-2.0000"},
        {"count: kept exact", BillKind::KCPD, "0", "0", "0", "8.125", "10", "SpQty", "-1.8750"},
    };
    const LineRounding r;   // two price and two money decimals
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillLine l;
        l.spCode = QStringLiteral("G1");
        l.qty = M(c.qty);
        l.price = M(c.price);
        l.jk = M(c.jk);
        l.pdQty = M(c.counted);
        l.sysQty = M(c.ledger);
        computeLine(billKind(c.kind), l, r);
        EXPECT_EQ(lineValue(l, QString::fromLatin1(c.field)).toDecimalText().toStdString(), c.expected);
    }
    // Totals: the family's amount field; kinds without a total have none.
    BillLine a;
    a.spCode = QStringLiteral("G1");
    a.amount = M("25");
    a.qty = M("3");
    // The in-bill total sums amount (25), not qty (3), and a transfer has no total, so it gives
    // zero.
    EXPECT_EQ(billTotal(billKind(BillKind::SPRK), {a}).toDecimalText(), QStringLiteral("25.0000"));
    EXPECT_TRUE(billTotal(billKind(BillKind::CKDB), {a}).isZero());
}

class WarehouseBillsTest : public BillTest
{
protected:
    // Ids 1 and 2 used below rely on these being the first warehouse rows of a fresh set. G1 has
    // purchase price 10 and selling price 15, which the lookup cases expect.
    void SetUp() override
    {
        BillTest::SetUp();
        exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES ('主仓库')"));
        exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES ('二号库')"));
        exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpColor, SpKg, SpDw, SpPrice, SpOutPrice) "
                            "VALUES ('G1', '扳手', '黑', 'M8', '把', 10, 15)"));
    }
};

// What a warehouse bill's form puts into its header and lines comes back unchanged: the
// description and the remark in their own columns, both warehouses with their names, the
// in/out type, the counted and ledger quantities and the exact difference.
TEST_P(WarehouseBillsTest, HeaderAndLinesComeBackAsSaved)
{
    // The same header and line go through four kinds, and each kind stores only the fields of its
    // family, which the switch checks.
    for (BillKind kind : {BillKind::SPRK, BillKind::SPCK, BillKind::CKDB, BillKind::KCPD}) {
        const BillKindInfo& k = billKind(kind);
        SCOPED_TRACE(k.code.toStdString());
        Bill b;
        b.kind = kind;
        BillHeader& h = b.header;
        h.date = QDate(2026, 3, 5);
        h.handler = QStringLiteral("张三");
        h.note = QStringLiteral("说明");
        h.remark = QStringLiteral("备注");
        h.ckId = 1;
        h.inOutType = QStringLiteral("赠品");
        h.outCk = 1;
        h.outCkName = QStringLiteral("主仓库");
        h.inCk = 2;
        h.inCkName = QStringLiteral("二号库");
        BillLine l;
        l.spCode = QStringLiteral("G1");
        l.spName = QStringLiteral("扳手");
        l.qty = M("10");
        l.price = M("2.5");
        l.pdQty = M("8.125");
        l.sysQty = M("10");
        // The line is computed before saving so the stored values match what the form holds: 10 x
        // 2.5 = 25 for in/out, and 8.125 - 10 = -1.875 for the count.
        computeLine(k, l, LineRounding{});
        b.lines << l;
        const QString code = save(b);
        ASSERT_TRUE(code.startsWith(k.prefix));
        const std::optional<Bill> back = BillStore(db()).load(kind, code);
        ASSERT_TRUE(back);
        const BillHeader& g = back->header;
        EXPECT_EQ(g.note, h.note);
        // Only kinds whose header has a remark field return it; the others return it empty.
        EXPECT_EQ(g.remark, k.hasHeader(HeaderField::Remark) ? h.remark : QString());
        ASSERT_EQ(back->lines.size(), 1);
        const BillLine& m = back->lines.first();
        switch (k.family) {
        case BillFamily::OtherInOut:
            EXPECT_EQ(g.ckId, 1);
            EXPECT_EQ(g.inOutType, h.inOutType);
            EXPECT_EQ(m.amount.toDecimalText(), QStringLiteral("25.0000"));
            EXPECT_EQ(g.billMoney.toDecimalText(), QStringLiteral("25.0000"));
            break;
        case BillFamily::Transfer:
            EXPECT_EQ(g.outCk, 1);
            EXPECT_EQ(g.inCk, 2);
            EXPECT_EQ(g.outCkName, h.outCkName);
            EXPECT_EQ(g.inCkName, h.inCkName);
            // A transfer keeps the typed quantity and turns it into no amount.
            EXPECT_EQ(m.qty.toDecimalText(), QStringLiteral("10.0000"));
            break;
        // The remaining kind is the count: the stored difference is the exact -1.875, not rounded
        // to two decimals.
        default:
            EXPECT_EQ(g.ckId, 1);
            EXPECT_EQ(m.pdQty.toDecimalText(), QStringLiteral("8.1250"));
            EXPECT_EQ(m.sysQty.toDecimalText(), QStringLiteral("10.0000"));
            EXPECT_EQ(m.qty.toDecimalText(), QStringLiteral("-1.8750"));
            break;
        }
    }
}

// The exact difference is what the audit applies and the un-audit takes back.
TEST_P(WarehouseBillsTest, CountAppliesTheExactRecordedDifference)
{
    // Traced: the ledger starts at 10 units worth 100, and the later receipt makes 13 worth 130.
    // The audit adds the recorded -1.875 instead of recounting against 13, giving 11.125 with the
    // amount unchanged, and the un-audit adds 1.875 back to reach 13.
    booked(BillKind::SPRK, 1, {{"G1", "10", "100"}});
    Bill b = goodsBill(BillKind::KCPD, 1, {});
    BillLine l;
    l.spCode = QStringLiteral("G1");
    l.spName = QStringLiteral("扳手");
    l.pdQty = M("8.125");
    l.sysQty = M("10");
    // The difference is fixed here from the typed values, before the later receipt changes the
    // ledger.
    computeCountLine(l, LineRounding{});
    b.lines << l;
    const QString code = save(b);
    booked(BillKind::SPRK, 1, {{"G1", "3", "30"}});   // received after counting
    ASSERT_TRUE(auditBill(db(), BillKind::KCPD, code, test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_LEDGER(ledger(1, "G1"), "11.1250", "130.0000", "13.0000");
    ASSERT_TRUE(unauditBill(db(), BillKind::KCPD, code, test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_LEDGER(ledger(1, "G1"), "13.0000", "130.0000", "13.0000");
}

// The goods lookup by kind, the count's ledger lookup and the out-of-stock refusal.
TEST_P(WarehouseBillsTest, LookupsByKindAndStock)
{
    // JH, th and RK take the purchase price 10, and SX, ST and CK take the selling price 15. DB
    // finds the goods with no price, and PD is not served by this lookup; the code is passed with
    // spaces and is still found.
    struct Case { const char* kind; LookupOutcome outcome; bool hasPrice; const char* price; };
    const Case cases[] = {
        {"JH", LookupOutcome::Found, true, "10.0000"}, {"th", LookupOutcome::Found, true, "10.0000"},
        {"RK", LookupOutcome::Found, true, "10.0000"}, {"SX", LookupOutcome::Found, true, "15.0000"},
        {"ST", LookupOutcome::Found, true, "15.0000"}, {"CK", LookupOutcome::Found, true, "15.0000"},
        {"DB", LookupOutcome::Found, false, "0.0000"}, {"PD", LookupOutcome::NotFound, false, "0.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const GoodsLookupResult r = lookupGoods(db(), QString::fromLatin1(c.kind), QStringLiteral(" G1 "));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.row.hasPrice, c.hasPrice);
        EXPECT_EQ(r.row.price.toDecimalText().toStdString(), c.price);
        if (r.outcome == LookupOutcome::Found) {
            EXPECT_EQ(r.row.spKg, QStringLiteral("M8"));
        }
    }
    EXPECT_EQ(lookupGoods(db(), QStringLiteral("JH"), QStringLiteral("G9")).outcome, LookupOutcome::NotFound);

    // A count finds only what the warehouse's ledger holds.
    EXPECT_EQ(lookupCountedGoods(db(), QStringLiteral("G1"), 1).outcome, LookupOutcome::NoLedgerRow);
    // Warehouse 1 has no ledger row for G1 yet, so the count lookup above says NoLedgerRow. The
    // two-decimal CountFormat shapes the 0.00 in the refusal text, and resetAppState at the end
    // restores it for later tests.
    appState().CountFormat = QStringLiteral("0.00");
    EXPECT_EQ(outOfStockRefusal(db(), 1, QStringLiteral("G1"), QStringLiteral("扳手")),
              QStringLiteral("当商品库存小于等于零时不允许出库：商品【G1 扳手】在仓库【主仓库】的库存数量为0.00。"));
    booked(BillKind::SPRK, 1, {{"G1", "2.5", "25"}});
    const GoodsLookupResult counted = lookupCountedGoods(db(), QStringLiteral("G1"), 1);
    ASSERT_EQ(counted.outcome, LookupOutcome::Found);
    EXPECT_EQ(counted.row.ledgerQty.toDecimalText(), QStringLiteral("2.5000"));
    EXPECT_EQ(lookupCountedGoods(db(), QStringLiteral("G1"), 2).outcome, LookupOutcome::NoLedgerRow);
    // With 2.5 in stock, warehouse 1 no longer refuses, while warehouse 2, still empty, does.
    EXPECT_TRUE(outOfStockRefusal(db(), 1, QStringLiteral("G1"), QStringLiteral("扳手")).isEmpty());
    EXPECT_FALSE(outOfStockRefusal(db(), 2, QStringLiteral("G1"), QStringLiteral("扳手")).isEmpty());

    // Which warehouse a kind takes stock out of.
    EXPECT_EQ(stockOutWarehouseField(billKind(BillKind::SPCK)), HeaderField::CKid);
    // Outgoing kinds name the header field holding the source warehouse, CKid or OutCK for
    // transfers; incoming and count kinds have none.
    EXPECT_EQ(stockOutWarehouseField(billKind(BillKind::SXCH)), HeaderField::CKid);
    EXPECT_EQ(stockOutWarehouseField(billKind(BillKind::CKDB)), HeaderField::OutCK);
    EXPECT_EQ(stockOutWarehouseField(billKind(BillKind::SPRK)), std::nullopt);
    EXPECT_EQ(stockOutWarehouseField(billKind(BillKind::KCPD)), std::nullopt);
    resetAppState();
}

// Runs every TEST_P above once per engine, named SQLite and PostgreSQL.
NV_ON_BOTH_ENGINES(WarehouseBillsTest);

}
