/*
 * Checks that a closing (lock) date set through PeriodLock makes each writer refuse records dated
 * on or before it. The writers are bill save, edit, delete, audit and unaudit, the opening-balance
 * store and table clearing. Records dated the day after must still pass. The fixture writes one
 * purchase and one sale trade bill in SetUp for settlement lines to point at. Its bill() builds a
 * valid bill of any kind for a given date. Bills are written first and the lock is set afterwards,
 * because once locked those dates could not be written. The last test checks which operators may
 * move the lock date and how clearing it is reported.
 */
#include "core/MoneyFixture.h"

#include "admin/Maintenance.h"
#include "admin/PeriodLock.h"

using namespace nv;
using namespace nv::test;

namespace {

// Closed periods: with the lock date on 2026-03-31 every writer refuses what is dated on or
// before it, and lets what is dated 2026-04-01 through.
class PeriodLockTest : public MoneyTest
{
protected:
    // Stores the two trade bill codes that settlement bills built below settle against.
    void SetUp() override
    {
        MoneyTest::SetUp();
        m_purchase = tradeBill(BillKind::CKJH, "100");
        m_sale = tradeBill(BillKind::SXCH, "100");
    }

    // A bill of the kind that saves and audits, dated `date`.
    Bill bill(BillKind kind, const QDate& date)
    {
        // Starts every kind from one goods line of A01 and fills bank and both stock sides, so one
        // builder serves each kind. Settlement and voucher kinds then swap the goods lines for
        // their own lines.
        const BillKindInfo& k = billKind(kind);
        Bill b = goodsBill(kind, 1, {{"A01", "2", "10"}});
        b.header.date = date;
        b.header.bankId = m_bank;
        b.header.bankName = QStringLiteral("工行");
        b.header.outCk = 1;
        b.header.inCk = 2;
        // A settlement bill carries one line settling 10. For SXSK it points at the sale bill, for
        // every other settlement kind at the purchase bill, and it takes its type text from the
        // matching settlement item.
        if (k.family == BillFamily::Settlement) {
            b.lines.clear();
            BillLine l;
            l.busBillCode = kind == BillKind::SXSK ? m_sale : m_purchase;
            l.billType = settlementItemOf(k, l.busBillCode)->typeText;
            l.thisGet = M("10");
            b.lines << l;
        } else if (k.family == BillFamily::Voucher) {
            b.lines.clear();
            BillLine l;
            l.feeName = QStringLiteral("房租");
            l.feeMoney = M("20");
            b.lines << l;
        }
        return b;
    }

    // Sets the lock as an auditing admin and fails the test with the notice text if refused. An
    // invalid QDate clears the lock, as the last test shows.
    void lock(const QDate& date)
    {
        Notice n;
        ASSERT_TRUE(PeriodLock::set(db(), test::auditor(QStringLiteral("admin")), date, &n)) << n.text.toStdString();
    }

    QString m_purchase, m_sale;
    // 2026-03-31 is the last closed day and 2026-04-01 the first open one, so the tests probe both
    // sides of the boundary.
    const QDate m_lock{2026, 3, 31};
    const QDate m_dayAfter{2026, 4, 1};
};

TEST_P(PeriodLockTest, EveryBillWriterRefusesAClosedDateAndTheDayAfterPasses)
{
    const Actor admin = test::auditor(QStringLiteral("admin"));
    const QString closedText = PeriodLock::lockedText(m_lock);
    EXPECT_EQ(closedText, QStringLiteral("账期已结账：2026-03-31 及以前的单据不能再新增、修改、删除、审核或去审。"));
    // Walks every bill kind by casting 0..kBillKindCount-1 to BillKind.
    for (int i = 0; i < kBillKindCount; ++i) {
        const BillKind kind = BillKind(i);
        const BillKindInfo& k = billKind(kind);
        SCOPED_TRACE(k.code.toStdString());
        BillStore store(db());
        // Written before the period was closed: one open, one audited, one dated after.
        Bill open = bill(kind, m_lock);
        ASSERT_TRUE(store.saveNew(open, Actor::of(QStringLiteral("admin"), QStringLiteral("admin"))).ok);
        Bill audited = bill(kind, m_lock);
        ASSERT_TRUE(store.saveNew(audited, Actor::of(QStringLiteral("admin"), QStringLiteral("admin"))).ok);
        ASSERT_TRUE(auditBill(db(), kind, audited.header.billCode, admin).ok());
        Bill later = bill(kind, m_dayAfter);
        ASSERT_TRUE(store.saveNew(later, Actor::of(QStringLiteral("admin"), QStringLiteral("admin"))).ok);
        // The lock is set only after the three bills exist; before that, their closed dates could
        // still be saved.
        lock(m_lock);

        // A refusal must set refused as well as clear ok, and carry the lock text word for word.
        auto refused = [&](const StoreResult& r) {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.refused);
            EXPECT_EQ(r.message, closedText);
        };
        Bill fresh = bill(kind, m_lock);
        refused(store.saveNew(fresh, Actor::of(QStringLiteral("admin"), QStringLiteral("admin"))));
        Bill edited = open;
        edited.header.note = QStringLiteral("改");
        refused(store.saveEdit(edited, Actor::of(QStringLiteral("admin"), QStringLiteral("admin"))));
        // An open bill dated in the closed period can't be moved out of it, because its stored
        // date is closed.
        Bill movedOut = open;
        movedOut.header.date = m_dayAfter;
        refused(store.saveEdit(movedOut, Actor::of(QStringLiteral("admin"), QStringLiteral("admin"))));
        // A bill dated after the lock can't be moved into the closed period either.
        Bill movedIn = later;
        movedIn.header.date = m_lock;
        refused(store.saveEdit(movedIn, Actor::of(QStringLiteral("admin"), QStringLiteral("admin"))));
        refused(store.remove(kind, open.header.billCode));
        for (const AuditResult& a : {auditBill(db(), kind, open.header.billCode, admin),
                                     unauditBill(db(), kind, audited.header.billCode, admin)}) {
            EXPECT_EQ(a.status, AuditStatus::Refused);
            EXPECT_EQ(a.text, closedText);
        }
        // Nothing refused may have changed: audit state is as before and the stored note is the
        // original one.
        EXPECT_FALSE(isAudited(kind, open.header.billCode));
        EXPECT_TRUE(isAudited(kind, audited.header.billCode));
        EXPECT_EQ(store.load(kind, open.header.billCode)->header.note, open.header.note);

        // The day after the lock date is open to every writer.
        Bill next = bill(kind, m_dayAfter);
        const StoreResult saved = store.saveNew(next, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        EXPECT_TRUE(saved.ok) << saved.message.toStdString();
        next.header.note = QStringLiteral("改");
        EXPECT_TRUE(store.saveEdit(next, Actor::of(QStringLiteral("admin"), QStringLiteral("admin"))).ok);
        EXPECT_TRUE(auditBill(db(), kind, next.header.billCode, admin).ok());
        EXPECT_TRUE(unauditBill(db(), kind, next.header.billCode, admin).ok());
        EXPECT_TRUE(store.remove(kind, next.header.billCode).ok);
        // Clears the lock so the next kind can write its closed-date bills before locking again.
        lock(QDate());   // the next kind writes its bills before closing again
    }
}

TEST_P(PeriodLockTest, OpeningBalancesAndClearingObeyTheLockDate)
{
    const QString closedBalance = opening(OpeningSide::Receivable, "500", "C01");   // dated 2026-01-01
    lock(m_lock);
    const QString closedText = PeriodLock::lockedText(m_lock);
    OpeningBalanceStore ys(db(), OpeningSide::Receivable);
    OpeningBalance b = *ys.load(closedBalance);
    b.billMoney = M("600");
    // Update and remove of the closed balance are both refused as refusals with the lock text.
    for (const OpeningResult& r : {ys.update(closedBalance, b, QStringLiteral("admin")), ys.remove(closedBalance)}) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(r.text, closedText);
    }
    // The amount stays 500, read back with four decimal places.
    EXPECT_EQ(moneyOf(QStringLiteral("SELECT BillMoney FROM ZlInitMoney WHERE BillCode=:p"), closedBalance).toDecimalText(),
              QStringLiteral("500.0000"));

    OpeningBalance fresh = b;
    fresh.unitCode = QStringLiteral("C02");
    fresh.date = m_lock;
    // A new balance dated on the lock date is refused. Dated the day after, it is accepted, and
    // can then be removed but not moved back.
    const OpeningResult inClosed = ys.insert(fresh, QStringLiteral("admin"));
    EXPECT_EQ(inClosed.text, closedText);
    fresh.date = m_dayAfter;
    const OpeningResult inOpen = ys.insert(fresh, QStringLiteral("admin"));
    ASSERT_TRUE(inOpen.ok) << inOpen.text.toStdString();
    fresh.date = m_lock;   // nor can a balance be moved into the closed period
    EXPECT_EQ(ys.update(inOpen.code, fresh, QStringLiteral("admin")).text, closedText);
    EXPECT_TRUE(ys.remove(inOpen.code).ok);

    // Clearing a table that holds a closed bill or balance is refused whole.
    QString err;
    for (const char* table : {"CKJH", "ZlInitMoney"}) {
        EXPECT_FALSE(Maintenance::clearTable(db(), test::auditor(QStringLiteral("admin")), QString::fromLatin1(table), &err)) << table;
        EXPECT_EQ(err, closedText);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CKJH")).toInt(), 1);
    // A lock date before every row lets the clearing through (an audited bill with the stock
    // ledger it moved).
    lock(QDate(2025, 12, 31));
    for (const Maintenance::ClearResult& r :
         Maintenance::clearTables(db(), test::auditor(QStringLiteral("admin")), {QStringLiteral("CKJH"), QStringLiteral("StockInfo")}))
        EXPECT_TRUE(r.cleared) << r.table.toStdString() << r.why.toStdString();
}

TEST_P(PeriodLockTest, OnlyAnOperatorWithTheRightMovesTheLockDate)
{
    QDate stored;
    QString err;
    ASSERT_TRUE(PeriodLock::read(db(), &stored, &err)) << err.toStdString();
    EXPECT_FALSE(stored.isValid());   // no lock in a new account set

    // Gives u1 every module right except edtLockDate, so only that right is missing.
    exec(QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UseState) VALUES ('u1', '张三', 1)"));
    exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                        "SELECT 'u1', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, 1 FROM ZlFunModule "
                        "WHERE ModuleEnName <> 'edtLockDate'"));
    const Actor clerk = Actor::of(QStringLiteral("u1"), QStringLiteral("张三"));
    Notice n;
    EXPECT_FALSE(PeriodLock::set(db(), clerk, m_lock, &n));
    EXPECT_EQ(n.kind, Prompt::Kind::Warning);
    EXPECT_EQ(n.text, QStringLiteral("操作员“u1”没有“系统参数设置”中“结账日期”的使用权限。"));
    // Raising CanPop on the rows u1 has does not help, because no edtLockDate row exists to raise.
    exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=1 WHERE UserCode='u1'"));   // no row: still refused
    EXPECT_FALSE(PeriodLock::set(db(), clerk, m_lock, &n));
    // Copying the edtLockDate row with CanPop=1 is what grants the right.
    exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                        "SELECT 'u1', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, 1 FROM ZlFunModule "
                        "WHERE ModuleEnName = 'edtLockDate'"));
    EXPECT_TRUE(PeriodLock::set(db(), clerk, m_lock, &n)) << n.text.toStdString();
    EXPECT_EQ(n.text, QStringLiteral("结账日期已设为 2026-03-31。"));
    ASSERT_TRUE(PeriodLock::read(db(), &stored, &err));
    EXPECT_EQ(stored, m_lock);

    // An invalid date clears the lock with its own message, and read then returns an invalid date.
    EXPECT_TRUE(PeriodLock::set(db(), clerk, QDate(), &n));
    EXPECT_EQ(n.text, QStringLiteral("已取消结账日期。"));
    ASSERT_TRUE(PeriodLock::read(db(), &stored, &err));
    EXPECT_FALSE(stored.isValid());

    // A set without its firm row gains one carrying the lock date.
    exec(QStringLiteral("DELETE FROM ZlCompany"));
    EXPECT_TRUE(PeriodLock::set(db(), clerk, m_lock, &n)) << n.text.toStdString();
    ASSERT_TRUE(PeriodLock::read(db(), &stored, &err));
    EXPECT_EQ(stored, m_lock);
}

NV_ON_BOTH_ENGINES(PeriodLockTest);

}
