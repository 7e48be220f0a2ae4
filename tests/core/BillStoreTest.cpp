/*
 * Checks the pure line arithmetic helpers, then the bill store on each engine. The store tests
 * build bills with the fixture's goodsBill, write them through save or BillStore directly, and
 * reload them with BillStore::load to see what was really stored. Refusals are checked the same
 * way: the reloaded bill, line count or row count must be unchanged. The fixture fixes the clock,
 * so issued numbers and stamped times are predictable until a test moves it.
 */
#include "core/BillFixture.h"

#include <functional>

using namespace nv;
using namespace nv::test;

namespace {

TEST(BillArithmetic, LinesUseTheRoundedDiscountedPrice)
{
    // qty, price and jk are decimal text for M; priceDec and moneyDec are the rounding places;
    // jkPrice and amount are the expected four-decimal texts.
    struct Case { const char* qty; const char* price; const char* jk; int priceDec; int moneyDec; const char* jkPrice; const char* amount; };
    const Case cases[] = {
        {"3", "10", "0.95", 2, 2, "9.5000", "28.5000"},
        {"3", "9.99", "0.95", 2, 2, "9.4900", "28.4700"},     // 9.4905 -> 9.49, not 28.4715
        {"7", "0.125", "1", 2, 2, "0.1300", "0.9100"},        // half away from zero
        {"1.2346", "3.3333", "0.9", 4, 4, "3.0000", "3.7038"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const TradeLineAmounts r = tradeLineAmounts(M(c.qty), M(c.price), M(c.jk), c.priceDec, c.moneyDec);
        EXPECT_EQ(r.jkPrice.toDecimalText().toStdString(), c.jkPrice);
        EXPECT_EQ(r.amount.toDecimalText().toStdString(), c.amount);
    }
    // An in/out line has no discount: 10 x 2.5 = 25 at two decimals.
    EXPECT_EQ(inOutLineAmount(M("10"), M("2.5"), 2).toDecimalText(), QStringLiteral("25.0000"));
    // The first argument minus the second: 8 - 10 = -2.
    EXPECT_EQ(countDifference(M("8"), M("10")).toDecimalText(), QStringLiteral("-2.0000"));
    // The count difference is kept exact; the quantity pattern only decides how it shows.
    EXPECT_EQ(countDifference(M("8.125"), M("10")).toDecimalText(), QStringLiteral("-1.8750"));

    // Totals are exact sums of the amounts, whatever a double would make of them.
    QList<BillLine> lines;
    // The last entry makes a row with no goods code but an amount of 5.
    for (const char* a : {"0.1", "0.2", "0.0001", ""}) {
        BillLine l;
        l.spCode = *a ? QStringLiteral("X%1").arg(lines.size()) : QString();   // an emptied row
        l.amount = *a ? M(a) : M("5");
        lines << l;
    }
    // 0.1 + 0.2 + 0.0001 = 0.3001; the code-less row's 5 is left out of the total.
    EXPECT_EQ(billTotal(billKind(BillKind::CKJH), lines).toDecimalText(), QStringLiteral("0.3001"));
}

TEST(BillArithmetic, NewRowsAreNumberedAfterTheHighestStoredLine)
{
    QList<BillLine> lines(3);
    lines[0].sh = 1;
    lines[1].sh = 0;
    lines[2].sh = 4;
    // The stored highest is 5, above the 4 shown, so the new line gets 6.
    ASSERT_TRUE(numberNewLines(lines, 5));
    EXPECT_EQ(lines[1].sh, 6);
    // With two lines both numbered 4, numberNewLines reports failure.
    lines[1].sh = 4;
    EXPECT_FALSE(numberNewLines(lines, 0));
}

// An empty subclass so that TEST_P and NV_ON_BOTH_ENGINES can run these tests on each engine.
class BillStoreTest : public BillTest {};

TEST_P(BillStoreTest, SaveNewStoresTheIssuedNumberAndExactTotal)
{
    Bill b = goodsBill(BillKind::CKJH, 1, {{"A01", "3", "28.5"}, {"A02", "1", "0.1"}, {"A03", "1", "0.2"}});
    b.header.fpCode = QStringLiteral(" FP-1 ");
    // The shown number and money are ignored: the store issues its own number and recomputes the
    // total, 28.5 + 0.1 + 0.2 = 28.8.
    b.header.billCode = QStringLiteral("JH.20260305-00077");   // a shown number is not trusted
    b.header.billMoney = M("999");
    const QString first = save(b);
    EXPECT_EQ(first, QStringLiteral("JH.20260305-00001"));
    // Saving the same Bill again issues the next number, not the one from the first save.
    const QString second = save(b);
    EXPECT_EQ(second, QStringLiteral("JH.20260305-00002"));

    auto stored = BillStore(db()).load(BillKind::CKJH, second);
    ASSERT_TRUE(stored);
    const BillHeader& h = stored->header;
    EXPECT_EQ(h.billCode, second);
    EXPECT_EQ(h.billMoney.toDecimalText(), QStringLiteral("28.8000"));
    // A new bill starts wholly unpaid: the unpaid amount equals the total, and the paid amount is
    // zero.
    EXPECT_EQ(h.notGetMoney, h.billMoney);
    EXPECT_TRUE(h.getedMoney.isZero());
    EXPECT_FALSE(h.isSH);
    EXPECT_TRUE(h.isFp);
    // The invoice code is stored trimmed of the spaces set above.
    EXPECT_EQ(h.fpCode, QStringLiteral("FP-1"));
    EXPECT_EQ(h.operMan, QStringLiteral("admin"));
    EXPECT_EQ(h.date, QDate(2026, 3, 5));
    // The entry time comes from the fixed clock.
    EXPECT_EQ(h.inputDate, QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    ASSERT_EQ(stored->lines.size(), 3);
    EXPECT_EQ(stored->lines[2].sh, 3);
    EXPECT_EQ(stored->lines[2].spCode, QStringLiteral("A03"));
    EXPECT_EQ(stored->lines[0].jk.toDecimalText(), QStringLiteral("1.0000"));
}

TEST_P(BillStoreTest, SaveEditWritesExactlyTheSavedRows)
{
    const QString code = save(goodsBill(BillKind::SXCH, 1, {{"A01", "1", "10"}, {"A02", "2", "20"}, {"A03", "3", "30"}}));
    Bill b = *BillStore(db()).load(BillKind::SXCH, code);
    b.lines.removeAt(2);              // line 3 removed in the grid
    b.lines[0].spCode.clear();        // line 1 emptied
    BillLine added;
    added.spCode = QStringLiteral("A09");
    added.spName = QStringLiteral("商品A09");
    added.qty = M("1");
    added.amount = M("0.05");
    b.lines << added;
    b.header.handler = QStringLiteral("赵六");
    // Moves the clock a day on, so that the edit's last-change time differs from the kept entry
    // time.
    Clock::setFixed(QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    const StoreResult r = BillStore(db()).saveEdit(b, Actor::of(QStringLiteral("admin"), QStringLiteral("李四")));
    ASSERT_TRUE(r.ok) << r.message.toStdString();

    auto stored = BillStore(db()).load(BillKind::SXCH, code);
    ASSERT_EQ(stored->lines.size(), 2);
    EXPECT_EQ(stored->lines[0].sh, 2);
    EXPECT_EQ(stored->lines[1].sh, 4);    // after the highest stored number, never 3 again
    EXPECT_EQ(stored->lines[1].spCode, QStringLiteral("A09"));
    // 20 + 0.05; the unpaid amount is not recomputed by an edit.
    EXPECT_EQ(stored->header.billMoney.toDecimalText(), QStringLiteral("20.0500"));
    EXPECT_EQ(stored->header.notGetMoney.toDecimalText(), QStringLiteral("60.0000"));   // kept from the first save
    EXPECT_EQ(stored->header.handler, QStringLiteral("赵六"));
    // The operator follows the editing actor, while the entry time stays at the first save.
    EXPECT_EQ(stored->header.operMan, QStringLiteral("李四"));
    EXPECT_EQ(stored->header.inputDate.date(), QDate(2026, 3, 5));
    EXPECT_EQ(stored->header.lastDate.date(), QDate(2026, 3, 6));
}

TEST_P(BillStoreTest, StaleOrAuditedEditsAreRefused)
{
    const QString code = save(goodsBill(BillKind::CKTH, 1, {{"A01", "1", "10"}}));
    Bill mine = *BillStore(db()).load(BillKind::CKTH, code);
    Bill theirs = mine;
    // Both within the same second: the second save still sees the first one.
    ASSERT_TRUE(BillStore(db()).saveEdit(theirs, Actor::of(QStringLiteral("admin"), QStringLiteral("王五"))).ok);
    mine.header.note = QStringLiteral("我的修改");
    // mine was loaded before theirs was saved, so its copy is stale; the store refuses it and
    // writes nothing.
    StoreResult r = BillStore(db()).saveEdit(mine, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.message, QStringLiteral("单据已被其他操作员修改，请刷新后再试。"));
    EXPECT_NE(BillStore(db()).load(BillKind::CKTH, code)->header.note, QStringLiteral("我的修改"));

    // Once audited, even a freshly loaded copy is refused, and its lines stay as they were.
    ASSERT_TRUE(auditBill(db(), BillKind::CKTH, code, test::auditor(QStringLiteral("admin"))).ok());
    Bill fresh = *BillStore(db()).load(BillKind::CKTH, code);
    r = BillStore(db()).saveEdit(fresh, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
    EXPECT_EQ(r.message, QStringLiteral("已审核的单据不能修改，请去审后再修改。"));
    EXPECT_EQ(BillStore(db()).load(BillKind::CKTH, code)->lines.size(), 1);
}

TEST_P(BillStoreTest, DeleteRemovesTheLinesAndRefusesAuditedBills)
{
    const QString code = save(goodsBill(BillKind::SPRK, 1, {{"A01", "1", "10"}, {"A02", "1", "10"}}));
    // A second bill, audited, to check that delete refuses audited bills.
    const QString kept = save(goodsBill(BillKind::SPRK, 1, {{"A01", "1", "10"}}));
    ASSERT_TRUE(auditBill(db(), BillKind::SPRK, kept, test::auditor(QStringLiteral("admin"))).ok());

    ASSERT_TRUE(BillStore(db()).remove(BillKind::SPRK, code).ok);
    // SPRK_2 is the line table; deleting the bill must remove its lines too.
    SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) AS n FROM SPRK_2 WHERE BillCode=:c"));
    q.bindText(QStringLiteral(":c"), code);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.intValue(QStringLiteral("n")), 0);
    EXPECT_FALSE(BillStore(db()).exists(BillKind::SPRK, code));

    const StoreResult r = BillStore(db()).remove(BillKind::SPRK, kept);
    EXPECT_EQ(r.message, QStringLiteral("单据已审核不能删除，请去审后再删除。"));
    EXPECT_EQ(BillStore(db()).load(BillKind::SPRK, kept)->lines.size(), 1);
}

// A bill held by another workstation: every write reports the account set busy (from the
// classified error, not its text) and changes nothing.
TEST_P(BillStoreTest, WritesToABillAnotherWorkstationHoldsReportBusy)
{
    const QString code = save(goodsBill(BillKind::CKJH, 1, {{"A01", "1", "10"}}));
    auto stored = BillStore(db()).load(BillKind::CKJH, code);
    ASSERT_TRUE(stored);
    QString err;
    // A second connection to the same account set. Its open transaction updates the header row,
    // which holds a lock on that row until the rollback.
    auto other = accountSet().openAnother(&err);
    ASSERT_TRUE(other) << err.toStdString();
    ASSERT_TRUE(other->begin(&err)) << err.toStdString();
    SqlQuery hold(*other, QStringLiteral("UPDATE CKJH SET BillCode=BillCode WHERE BillCode=:c"));
    hold.bindText(QStringLiteral(":c"), code);
    ASSERT_TRUE(hold.exec()) << hold.errorText().toStdString();
    // Shortens this connection's lock wait so the store's writes fail quickly instead of waiting.
    // SQLite uses busy_timeout; the other engine uses lock_timeout.
    ASSERT_TRUE(db().exec(isSqlite() ? QStringLiteral("PRAGMA busy_timeout = 100") : QStringLiteral("SET lock_timeout = '100ms'")));

    struct Case { const char* label; std::function<StoreResult()> write; };
    const Case cases[] = {
        {"edit",
         [&] {
             // Edits a copy, so the stored snapshot stays available for the checks after the
             // rollback.
             Bill b = *stored;
             b.header.note = QStringLiteral("x");
             return BillStore(db()).saveEdit(b, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
         }},
        {"delete", [&] { return BillStore(db()).remove(BillKind::CKJH, code); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const StoreResult r = c.write();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.busy) << r.message.toStdString();
        EXPECT_EQ(r.message, kBusyText);
    }
    // Releases the lock; the reload must then match the snapshot, which shows that neither write
    // changed anything.
    other->rollback();
    const auto after = BillStore(db()).load(BillKind::CKJH, code);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->header.note, stored->header.note);
    EXPECT_EQ(after->lines.size(), 1);
}

// A save is the work of the list's "新建" (a new bill) or "修改" (an edit): the store asks the
// rights service itself, whoever calls it, and refuses with its text, writing nothing.
TEST_P(BillStoreTest, SavesObeyTheActorsRights)
{
    // Creates the user clerk and grants every module, with CanPop 1, by copying all rows of
    // ZlFunModule.
    ASSERT_TRUE(run(db(), "INSERT INTO ZlUserInfo (UserCode, UserName, UseState) VALUES ('clerk', 'clerk', 1)"));
    ASSERT_TRUE(run(db(), "INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                          "SELECT 'clerk', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, 1 FROM ZlFunModule"));
    const Actor clerk = Actor::of(QStringLiteral("clerk"), QStringLiteral("clerk"));
    const QString code = save(goodsBill(BillKind::CKJH, 1, {{"A01", "1", "10"}}));
    // Sets clerk's CanPop for one control name; 0 withholds that right.
    auto forbid = [&](const char* control, int canPop) {
        ASSERT_TRUE(run(db(), "UPDATE ZlUserModule SET CanPop = :p0 WHERE UserCode = 'clerk' AND ModuleEnName = :p1",
                        {canPop, QString::fromLatin1(control)}));
    };
    struct Case
    {
        const char* name;
        const char* control;
        std::function<StoreResult()> write;
        const char* refusal;
    };
    const QList<Case> cases = {
        {"new bill without 新建", "btnAdd",
         [&] {
             Bill b = goodsBill(BillKind::CKJH, 1, {{"A02", "1", "5"}});
             return BillStore(db()).saveNew(b, clerk);
         },
         "操作员“clerk”没有“采购入库单管理”中“新建”的使用权限。"},
        {"edit without 修改", "btnMod",
         [&] {
             Bill b = *BillStore(db()).load(BillKind::CKJH, code);
             b.header.note = QStringLiteral("改");
             return BillStore(db()).saveEdit(b, clerk);
         },
         "操作员“clerk”没有“采购入库单管理”中“修改”的使用权限。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forbid(c.control, 0);
        // The bill count is taken before the write and compared after it, which proves a refused
        // new bill inserted nothing.
        const int bills = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM CKJH")).toInt();
        const StoreResult r = c.write();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(r.message, QString::fromUtf8(c.refusal));
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM CKJH")).toInt(), bills);
        EXPECT_TRUE(BillStore(db()).load(BillKind::CKJH, code)->header.note.isEmpty());
        // Restores the right so the same write succeeds, showing that the refusal came from that
        // one right.
        forbid(c.control, 1);
        const StoreResult allowed = c.write();
        EXPECT_TRUE(allowed.ok) << allowed.message.toStdString();
    }
    // The allowed edit records clerk as the operator.
    EXPECT_EQ(BillStore(db()).load(BillKind::CKJH, code)->header.operMan, QStringLiteral("clerk"));
}

// Instantiates the parameterized store tests on both engines.
NV_ON_BOTH_ENGINES(BillStoreTest);

}
