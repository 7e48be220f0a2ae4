/*
 * Tests that the bill input rules refuse a save, whether the bill is new or an edit of a stored
 * one, before anything is written. BillDraft(...).validate() gives the list of problems;
 * BillStore::saveNew and saveEdit must fail with the first problem's rule and the system's text.
 * validBill builds one bill per kind that passes every check, and each case spoils it in one way.
 * A second test saves two bills under one provisional number from two threads on separate
 * connections, and checks that both are stored under distinct numbers.
 */
#include "core/MoneyFixture.h"

#include "bills/BillDraft.h"
#include "db/DataServices.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

using namespace nv;
using namespace nv::test;

namespace {

// Every input rule of a bill, fed to the store directly: the bill is refused with the
// system's text before anything is written, new or as an edit of a stored bill.
class BillDraftTest : public MoneyTest
{
protected:
    void SetUp() override
    {
        MoneyTest::SetUp();
        // The stored purchase bill is what the settlement lines in validBill name as the bill they
        // settle.
        m_purchase = tradeBill(BillKind::CKJH, "100");
    }

    // A bill of the kind that passes every check.
    Bill validBill(BillKind kind)
    {
        // Header fields are set for every family, so the same template passes whichever fields its
        // kind checks. Transfers need outCk and inCk to differ, hence 1 and 2.
        const BillKindInfo& k = billKind(kind);
        Bill b = goodsBill(kind, 1, {{"A01", "2", "10"}, {"A02", "1", "5"}});
        b.header.bankId = m_bank;
        b.header.inOutType = QStringLiteral("其它");
        b.header.outCk = 1;
        b.header.inCk = 2;
        // Settlement kinds keep no goods lines: one line settles the stored purchase with 60.
        if (k.family == BillFamily::Settlement) {
            b.lines.clear();
            BillLine l;
            l.busBillCode = m_purchase;
            l.billType = QStringLiteral("采购入库单");
            l.thisGet = M("60");
            b.lines << l;
        } else if (k.family == BillFamily::Voucher) {
            b.lines.clear();
            for (const char* fee : {"房租", "水电"}) {
                BillLine l;
                l.feeName = QString::fromUtf8(fee);
                l.feeMoney = M("20");
                b.lines << l;
            }
        }
        return b;
    }

    int rows(const QString& table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    QString m_purchase;
};

// Where a problem sends the cursor: a header control, or "line N field".
QString focusOf(const DraftProblem& p)
{
    return p.line >= 0 ? QStringLiteral("line %1 %2").arg(p.line).arg(p.lineField) : p.control;
}

TEST_P(BillDraftTest, EveryRuleRefusesTheSaveWithItsText)
{
    struct Case
    {
        const char* name;
        BillKind kind;
        std::function<void(Bill&)> spoil;
        QString text;
        DraftRule rule;
        QString focus;
    };
    // Each case spoils a valid bill in one way and names the expected text, rule and focus; an
    // empty text is replaced by itemAlreadyListedText for the stored purchase.
    const BillTexts& ckjh = billKind(BillKind::CKJH).texts;
    const auto L = [](const char* s) { return QString::fromLatin1(s); };
    const QList<Case> cases = {
        {"no handler", BillKind::CKJH, [](Bill& b) { b.header.handler = QStringLiteral("  "); },
         kChooseHandlerText, DraftRule::Handler, L("edtEmp")},
        // The trade bills check the partner before the warehouse.
        {"no partner nor warehouse", BillKind::CKJH, [](Bill& b) { b.header.unitCode.clear(); b.header.ckId = 0; },
         ckjh.checkParty, DraftRule::HeaderControl, L("edtCus")},
        {"no warehouse", BillKind::SXCH, [](Bill& b) { b.header.ckId = 0; },
         billKind(BillKind::SXCH).texts.checkWarehouse, DraftRule::HeaderControl, L("cbbCK")},
        {"no stock-in type", BillKind::SPRK, [](Bill& b) { b.header.inOutType.clear(); },
         billKind(BillKind::SPRK).texts.checkType, DraftRule::HeaderControl, L("cbbRkType")},
        {"no warehouse to transfer into", BillKind::CKDB, [](Bill& b) { b.header.inCk = 0; },
         billKind(BillKind::CKDB).texts.checkWarehouse, DraftRule::HeaderControl, L("cbbInCK")},
        {"transfer within one warehouse", BillKind::CKDB, [](Bill& b) { b.header.inCk = b.header.outCk; },
         billKind(BillKind::CKDB).texts.checkSameWarehouse, DraftRule::SameWarehouse, L("cbbInCK")},
        // Receipts and payments check the bank account before the partner.
        {"payment without bank nor partner", BillKind::JHFK, [](Bill& b) { b.header.bankId = 0; b.header.unitCode.clear(); },
         billKind(BillKind::JHFK).texts.checkBank, DraftRule::HeaderControl, L("cbbBank")},
        {"payment without partner", BillKind::JHFK, [](Bill& b) { b.header.unitCode.clear(); },
         billKind(BillKind::JHFK).texts.checkParty, DraftRule::HeaderControl, L("edtCus")},
        {"expense voucher of a negative total", BillKind::ZCDJ, [](Bill& b) { b.lines[1].feeMoney = M("-30"); },
         billKind(BillKind::ZCDJ).texts.checkTotalZero, DraftRule::Total, QString()},
        {"income voucher of zero", BillKind::SRDJ, [](Bill& b) { b.lines[0].feeMoney = M("-20"); },
         billKind(BillKind::SRDJ).texts.checkTotalZero, DraftRule::Total, QString()},
        {"unreadable quantity", BillKind::CKJH, [](Bill& b) { b.lines[1].unset << QStringLiteral("SpQty"); },
         ckjh.checkGrid, DraftRule::LineIncomplete, L("line 1 SpQty")},
        {"goods without a name", BillKind::KCPD, [](Bill& b) { b.lines[0].spName.clear(); },
         billKind(BillKind::KCPD).texts.checkGrid, DraftRule::LineIncomplete, L("line 0 SpPDQty")},
        {"settled bill without its type", BillKind::JHFK, [](Bill& b) { b.lines[0].billType.clear(); },
         billKind(BillKind::JHFK).texts.checkGrid, DraftRule::LineIncomplete, L("line 0 ThisGet")},
        {"no line", BillKind::SPCK, [](Bill& b) { for (BillLine& l : b.lines) l.spCode = QStringLiteral(" "); },
         billKind(BillKind::SPCK).texts.checkGrid, DraftRule::NoLines, QString()},
        {"goods twice", BillKind::CKTH, [](Bill& b) { b.lines[1].spCode = b.lines[0].spCode + QLatin1Char(' '); },
         kSameGoodsText, DraftRule::KeyTwice, L("line 1 SpCode")},
        {"fee item twice", BillKind::SRDJ, [](Bill& b) { b.lines[1].feeName = b.lines[0].feeName; },
         kSameGoodsText, DraftRule::KeyTwice, L("line 1 FeeName")},
        // A payment naming one purchase on two lines would settle it twice when audited.
        {"payment naming a purchase twice", BillKind::JHFK, [](Bill& b) { b.lines << b.lines[0]; },
         QString(), DraftRule::KeyTwice, L("line 1 BusBillCode")},
    };
    // Every case runs first as a new save and then as an edit of a stored bill; afterwards the
    // header and line row counts and the stored bill's lines must be unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BillKindInfo& k = billKind(c.kind);
        // Only the "payment naming a purchase twice" case leaves text empty; its message includes
        // the repeated purchase's number.
        const QString text = c.text.isEmpty() ? itemAlreadyListedText(m_purchase) : c.text;

        // The unspoilt bill passes; stored, it is the one the edit below spoils.
        Bill good = validBill(c.kind);
        ASSERT_TRUE(BillDraft(good).validate().isEmpty());
        // The valid bill is stored first, so the edit below spoils a bill that exists.
        const QString stored = save(good);
        const int before = rows(k.headerTable), lines = rows(k.lineTable);

        Bill fresh = validBill(c.kind);
        c.spoil(fresh);
        const QList<DraftProblem> problems = BillDraft(fresh).validate();
        ASSERT_FALSE(problems.isEmpty());
        // Only the first problem is compared, because the order of checks decides which one comes
        // first, e.g. the partner before the warehouse on trade bills.
        EXPECT_EQ(problems.first().rule, c.rule);
        EXPECT_EQ(focusOf(problems.first()), c.focus);
        const StoreResult n = BillStore(db()).saveNew(fresh, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        EXPECT_FALSE(n.ok);
        EXPECT_TRUE(n.refused);
        EXPECT_EQ(n.message, text);
        ASSERT_TRUE(n.problem);
        EXPECT_EQ(n.problem->rule, c.rule);

        Bill edit = *BillStore(db()).load(c.kind, stored);
        const QList<BillLine> kept = edit.lines;
        edit.lines = fresh.lines;
        edit.header = fresh.header;
        edit.header.billCode = stored;
        // The edit takes the stored lastDate, as a freshly loaded bill would carry it, so the edit
        // fails on the spoilt content alone.
        edit.header.lastDate = BillStore(db()).load(c.kind, stored)->header.lastDate;
        const StoreResult e = BillStore(db()).saveEdit(edit, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.message, text);

        // Unchanged counts show that the refused saves wrote neither header nor line rows.
        EXPECT_EQ(rows(k.headerTable), before);
        EXPECT_EQ(rows(k.lineTable), lines);
        EXPECT_EQ(BillStore(db()).load(c.kind, stored)->lines.size(), kept.size());
    }

    // A stored bill is changed only under its number; a new one gets its number at save.
    Bill noNumber = validBill(BillKind::SPRK);
    const QString code = save(noNumber);
    Bill edit = *BillStore(db()).load(BillKind::SPRK, code);
    // An edit without its number is refused with kEmptyNumberText, focused on edtCode.
    edit.header.billCode.clear();
    const StoreResult e = BillStore(db()).saveEdit(edit, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
    EXPECT_EQ(e.message, kEmptyNumberText);
    ASSERT_TRUE(e.problem);
    EXPECT_EQ(e.problem->control, QStringLiteral("edtCode"));
    Bill unnumbered = validBill(BillKind::SPRK);
    // A new bill with no number saves, since saveNew gives it one.
    unnumbered.header.billCode.clear();
    EXPECT_TRUE(BillStore(db()).saveNew(unnumbered, Actor::of(QStringLiteral("admin"), QStringLiteral("admin"))).ok);
}

// Two workstations open a new bill of one kind and see the same provisional number; both save
// at once: both bills are stored, under different numbers, each with its own lines.
TEST_P(BillDraftTest, TwoDraftsOfOneKindSavedAtOnceGetDifferentNumbers)
{
    QString err;
    // Both threads use the same number this call returns, as two workstations opening a new bill
    // would see.
    const QString provisional = GetBillCode(db(), QStringLiteral("CKJH"), QStringLiteral("BillCode"), QStringLiteral("JH."), &err);
    ASSERT_FALSE(provisional.isEmpty()) << err.toStdString();

    struct Result { bool ok = false; QString code, message; };
    Result results[2];
    std::atomic<int> ready{0};
    auto saveOnAnother = [&](int i) {
        QString e;
        // Each thread opens its own connection, so the two saves can run at once.
        auto conn = accountSet().openAnother(&e);
        if (!conn) {
            results[i].message = e;
            // ready is counted even when the connection fails, so the other thread does not wait
            // forever at the barrier.
            ++ready;
            return;
        }
        // Thread 0 saves A01/A02 and thread 1 saves B01/B02, so the first line of each stored bill
        // shows whose lines it kept.
        Bill b = goodsBill(BillKind::CKJH, 1, {{i ? "B01" : "A01", "1", "10"}, {i ? "B02" : "A02", "2", "4"}});
        b.header.billCode = provisional;
        ++ready;
        // Neither thread saves until both are ready, so the two saves overlap.
        while (ready.load() < 2)
            QThread::yieldCurrentThread();
        const StoreResult r = BillStore(*conn).saveNew(b, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        // Each thread writes only its own slot, and the slots are read only after both joins.
        results[i] = {r.ok, r.code, r.message};
    };
    std::thread first(saveOnAnother, 0), second(saveOnAnother, 1);
    first.join();
    second.join();

    for (const Result& r : results)
        ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_NE(results[0].code, results[1].code);
    // One save keeps the provisional number and the other gets a new one.
    EXPECT_TRUE(results[0].code == provisional || results[1].code == provisional);
    for (int i = 0; i < 2; ++i) {
        const auto stored = BillStore(db()).load(BillKind::CKJH, results[i].code);
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->lines.size(), 2);
        EXPECT_EQ(stored->lines[0].spCode, QString::fromLatin1(i ? "B01" : "A01"));
        // Line money is the third value of each goods line: 10 + 4 = 14 for both bills.
        EXPECT_EQ(stored->header.billMoney, M("14"));
    }
}

// Instantiates the TEST_P cases above; isSqlite() tells the engines apart inside a test.
NV_ON_BOTH_ENGINES(BillDraftTest);

}
