#include "core/TestDb.h"

#include "base/Clock.h"
#include "db/DataServices.h"

#include <QTemporaryDir>
#include <QThread>

#include <thread>

using namespace nv;
using namespace nv::test;

namespace {

bool insertBill(Database& db, const QString& code, QString* err, bool* duplicate)
{
    SqlQuery q(db, QStringLiteral("INSERT INTO CKJH (BillCode) VALUES (:code)"));
    q.bindText(QStringLiteral(":code"), code);
    if (q.exec())
        return true;
    *duplicate = q.isUniqueViolation();
    *err = QStringLiteral("保存单据失败：") + q.errorText();
    return false;
}

class DataServicesTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::setFixed(QDateTime(QDate(2012, 3, 5), QTime(10, 0)));
    }
    void TearDown() override
    {
        Clock::setFixed(QDateTime());
        EngineTest::TearDown();
    }
    void store(const QString& code) { run(db(), QStringLiteral("INSERT INTO CKJH (BillCode) VALUES (:p0)"), {code}); }
    QString next(const QString& prefix = QStringLiteral("JH."))
    {
        QString err;
        const QString code = GetBillCode(db(), QStringLiteral("CKJH"), QStringLiteral("BillCode"), prefix, &err);
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        return code;
    }
};

TEST_P(DataServicesTest, BillNumbersPerPrefixAndDay)
{
    EXPECT_EQ(next(), QStringLiteral("JH.20120305-00001"));
    store(QStringLiteral("JH.20120305-00009"));
    store(QStringLiteral("JH.20120305-00010"));
    store(QStringLiteral("JH.20120304-00077"));   // yesterday's serials do not count
    store(QStringLiteral("YF.20120305-00500"));   // nor other prefixes
    EXPECT_EQ(next(), QStringLiteral("JH.20120305-00011"));
    EXPECT_EQ(next(QStringLiteral(" YF. ")), QStringLiteral("YF.20120305-00501"));

    // Just after midnight the stem is the new day's, whatever was shown before.
    Clock::setFixed(QDateTime(QDate(2012, 3, 6), QTime(0, 0, 1)));
    EXPECT_EQ(next(), QStringLiteral("JH.20120306-00001"));

    for (const auto& [t, c, p] : {std::tuple{"", "BillCode", "JH."}, {"CKJH", " ", "JH."}, {"CKJH", "BillCode", "  "}}) {
        QString err;
        EXPECT_EQ(GetBillCode(db(), QString::fromLatin1(t), QString::fromLatin1(c), QString::fromLatin1(p), &err), QString());
        EXPECT_TRUE(err.isEmpty());
    }
}

TEST_P(DataServicesTest, BillNumberErrorsAreReportedNotGuessed)
{
    QString err;
    store(QStringLiteral("JH.20120305-99999"));
    EXPECT_EQ(GetBillCode(db(), QStringLiteral("CKJH"), QStringLiteral("BillCode"), QStringLiteral("JH."), &err), QString());
    EXPECT_EQ(err, kBillSerialFullText);

    store(QStringLiteral("TH.20120305-0000x"));
    EXPECT_EQ(GetBillCode(db(), QStringLiteral("CKJH"), QStringLiteral("BillCode"), QStringLiteral("TH."), &err), QString());
    EXPECT_TRUE(err.contains(QStringLiteral("TH.20120305-0000x"))) << err.toStdString();

    EXPECT_EQ(GetBillCode(db(), QStringLiteral("CKJH; DROP TABLE CKJH"), QStringLiteral("BillCode"), QStringLiteral("JH."), &err), QString());
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(GetBillCode(db(), QStringLiteral("NoSuchTable"), QStringLiteral("BillCode"), QStringLiteral("JH."), &err), QString());
    EXPECT_FALSE(err.isEmpty());
}

// A row stored without the counter (an older program, another path) between our numbering
// and our insert: the unique index refuses ours and the save goes through under the next
// number. SQLite lets one writer at a time, so only the server can show this race.
TEST_P(DataServicesTest, DuplicateNumberIsRetriedWithTheNext)
{
    if (isSqlite())
        GTEST_SKIP() << "one writer at a time";
    QString err;
    auto other = accountSet().openAnother(&err);
    ASSERT_TRUE(other) << err.toStdString();
    Transaction tx(db());
    ASSERT_TRUE(tx.begin(&err)) << err.toStdString();

    int calls = 0;
    QString code;
    const bool ok = insertWithBillNumber(
        db(), QStringLiteral("CKJH"), QStringLiteral("BillCode"), QStringLiteral("JH."),
        [&](const QString& c, QString* e, bool* dup) {
            if (++calls == 1)
                run(*other, QStringLiteral("INSERT INTO CKJH (BillCode) VALUES (:p0)"), {c});
            return insertBill(db(), c, e, dup) && run(db(), QStringLiteral("INSERT INTO CKJH_2 (BillCode, SH) VALUES (:p0, 1)"), {c});
        },
        &code, &err);
    ASSERT_TRUE(ok) << err.toStdString();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(code, QStringLiteral("JH.20120305-00002"));
    ASSERT_TRUE(tx.commit(&err)) << err.toStdString();

    SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) AS n FROM CKJH"));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.intValue(QStringLiteral("n")), 2);
    // The refused statement was freed after the rollback to the savepoint, not leaked on
    // the server.
    SqlQuery left(db(), QStringLiteral("SELECT COUNT(*) AS n FROM pg_prepared_statements WHERE statement LIKE 'INSERT INTO CKJH %'"));
    ASSERT_TRUE(left.exec() && left.next()) << left.errorText().toStdString();
    EXPECT_EQ(left.intValue(QStringLiteral("n")), 0);
}

// A second workstation saving while the first one's save is open waits for it: when the
// first fails, its number goes to the second bill (no gap, nothing shown twice); when it
// succeeds, the second gets the next number.
TEST_P(DataServicesTest, ConcurrentSavesQueueOnTheCounter)
{
    store(QStringLiteral("JH.20120305-00003"));   // stored before the counter existed
    auto saveOn = [this](Database& on, QString* code, QString* err) {
        return insertWithBillNumber(on, QStringLiteral("CKJH"), QStringLiteral("BillCode"), QStringLiteral("JH."),
                                    [&](const QString& c, QString* e, bool* dup) { return insertBill(on, c, e, dup); },
                                    code, err);
    };
    for (const bool firstCommits : {false, true}) {
        SCOPED_TRACE(firstCommits ? "first commits" : "first fails");
        QString err, first;
        Transaction tx(db());
        ASSERT_TRUE(tx.begin(&err)) << err.toStdString();
        ASSERT_TRUE(saveOn(db(), &first, &err)) << err.toStdString();
        EXPECT_EQ(first, firstCommits ? QStringLiteral("JH.20120305-00005") : QStringLiteral("JH.20120305-00004"));

        QString second, secondErr;
        bool secondOk = false;
        std::thread other([&] {
            QString e;
            auto conn = accountSet().openAnother(&e);
            if (!conn) {
                secondErr = e;
                return;
            }
            secondOk = saveOn(*conn, &second, &secondErr);
        });
        QThread::msleep(300);   // the other save is waiting on ours now
        if (firstCommits)
            ASSERT_TRUE(tx.commit(&err)) << err.toStdString();
        else
            tx.rollback();
        other.join();
        ASSERT_TRUE(secondOk) << secondErr.toStdString();
        EXPECT_EQ(second, firstCommits ? QStringLiteral("JH.20120305-00006") : QStringLiteral("JH.20120305-00004"));
        EXPECT_EQ(next(), firstCommits ? QStringLiteral("JH.20120305-00007") : QStringLiteral("JH.20120305-00005"));
    }
}

// A refused attempt leaves none of its rows behind, and the transaction stays usable.
TEST_P(DataServicesTest, RefusedAttemptIsUndoneInsideTheTransaction)
{
    QString err;
    Transaction tx(db());
    ASSERT_TRUE(tx.begin(&err)) << err.toStdString();
    int calls = 0;
    QString code;
    ASSERT_TRUE(insertWithBillNumber(
        db(), QStringLiteral("CKJH"), QStringLiteral("BillCode"), QStringLiteral("JH."),
        [&](const QString& c, QString* e, bool* dup) {
            run(db(), QStringLiteral("INSERT INTO CKJH_2 (BillCode, SH) VALUES (:p0, :p1)"), {c, ++calls});
            if (calls == 1) {   // the header is refused: a real unique violation on the number
                store(QStringLiteral("JH.20120305-00001"));
                return insertBill(db(), c, e, dup);
            }
            return insertBill(db(), c, e, dup);
        },
        &code, &err))
        << err.toStdString();
    ASSERT_TRUE(tx.commit(&err)) << err.toStdString();
    // The stored 00001 went with the undone attempt; the refused number is not offered again.
    EXPECT_EQ(code, QStringLiteral("JH.20120305-00002"));
    SqlQuery q(db(), QStringLiteral("SELECT BillCode, SH FROM CKJH_2"));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.text(QStringLiteral("BillCode")), code);
    EXPECT_EQ(q.intValue(QStringLiteral("SH")), 2);
    EXPECT_FALSE(q.next());
}

TEST_P(DataServicesTest, RetriesAreBoundedAndOtherFailuresAreNotRetried)
{
    QString err, code;
    Transaction tx(db());
    ASSERT_TRUE(tx.begin(&err));
    int calls = 0;
    EXPECT_FALSE(insertWithBillNumber(db(), QStringLiteral("CKJH"), QStringLiteral("BillCode"), QStringLiteral("JH."),
                                      [&](const QString&, QString* e, bool* dup) {
                                          ++calls;
                                          *dup = true;
                                          *e = QStringLiteral("保存单据失败：重复");
                                          return false;
                                      },
                                      &code, &err));
    EXPECT_EQ(calls, kBillNumberAttempts);
    EXPECT_EQ(err, QStringLiteral("保存单据失败：重复"));
    EXPECT_TRUE(code.isEmpty());

    calls = 0;
    EXPECT_FALSE(insertWithBillNumber(db(), QStringLiteral("CKJH"), QStringLiteral("BillCode"), QStringLiteral("JH."),
                                      [&](const QString&, QString* e, bool*) {
                                          ++calls;
                                          *e = QStringLiteral("保存单据失败：别的错误");
                                          return false;
                                      },
                                      &code, &err));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(err, QStringLiteral("保存单据失败：别的错误"));

    // The transaction is still usable after the refused attempts.
    ASSERT_TRUE(insertWithBillNumber(db(), QStringLiteral("CKJH"), QStringLiteral("BillCode"), QStringLiteral("JH."),
                                     [&](const QString& c, QString* e, bool* dup) { return insertBill(db(), c, e, dup); },
                                     &code, &err))
        << err.toStdString();
    EXPECT_TRUE(tx.commit(&err)) << err.toStdString();
}

TEST_P(DataServicesTest, HaveValueAndKeyAndNameTexts)
{
    run(db(), QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (3, :p0)"), {QStringLiteral(" 主仓库 ")});
    run(db(), QStringLiteral("INSERT INTO ZlSpClass (MainID, ParentID, ClassName) VALUES (7, 0, :p0)"), {QStringLiteral("饮料 ")});
    run(db(), QStringLiteral("INSERT INTO CKJH (BillCode, TheUnit) VALUES ('JH.1', :p0)"), {QStringLiteral("O'Brien 商行")});

    QString err;
    EXPECT_TRUE(HaveValue(db(), QStringLiteral("CKJH"), QStringLiteral("TheUnit"), QStringLiteral(" O'Brien 商行 "), &err));
    EXPECT_TRUE(err.isEmpty());
    EXPECT_FALSE(HaveValue(db(), QStringLiteral("CKJH"), QStringLiteral("TheUnit"), QStringLiteral("x' OR '1'='1"), &err));
    EXPECT_TRUE(err.isEmpty());
    EXPECT_FALSE(HaveValue(db(), QStringLiteral("NoSuchTable"), QStringLiteral("TheUnit"), QStringLiteral("x"), &err));
    EXPECT_FALSE(err.isEmpty());

    EXPECT_EQ(GetCKInfo(db(), 3), QStringLiteral("3)主仓库"));
    EXPECT_EQ(GetCKInfo(db(), 4), QString());
    EXPECT_EQ(GetZlClassCodeAndName(db(), QStringLiteral("ZlSpClass"), 7), QStringLiteral("7)饮料"));
    EXPECT_EQ(GetZlClassCodeAndName(db(), QStringLiteral("ZlSpClass"), 8), QString());
    EXPECT_EQ(GetZlClassCodeAndName(db(), QStringLiteral("NoSuchClass"), 7), QString());
}

// Limits hold per warehouse row: item A is fine in total (2 + 30) but low in warehouse 1.
TEST_P(DataServicesTest, StockWarningPerWarehouseRow)
{
    QString err;
    EXPECT_FALSE(IfShowStockWarning(db(), &err));
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();

    const QString item = QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpLow, SpHi) VALUES (:p0, :p1, :p2, :p3)");
    run(db(), item, {"A", QStringLiteral("甲"), 5.0, 0.0});      // lower limit only
    run(db(), item, {"B", QStringLiteral("乙"), 0.0, 100.0});    // upper limit only
    run(db(), item, {"C", QStringLiteral("丙"), 0.0, 0.0});      // no limits
    const QString stock = QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (:p0, :p1, :p2)");
    run(db(), stock, {1, "A", 2.0});
    run(db(), stock, {2, "A", 30.0});
    run(db(), stock, {1, "B", 100.0});    // at the limit: fine
    run(db(), stock, {1, "C", -50.0});
    run(db(), stock, {1, "X", -1.0});     // unknown item: never a warning
    EXPECT_TRUE(IfShowStockWarning(db(), &err));

    run(db(), stock, {2, "B", 100.5});
    const auto rows = stockWarningRows(db(), &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].StockID, 1);
    EXPECT_EQ(rows[0].SpCode, QStringLiteral("A"));
    EXPECT_EQ(rows[0].SpCount, Money::fromInt(2));
    EXPECT_EQ(rows[0].SpLow, Money::fromInt(5));
    EXPECT_EQ(rows[1].StockID, 2);
    EXPECT_EQ(rows[1].SpCode, QStringLiteral("B"));
    EXPECT_EQ(rows[1].SpCount, *Money::parse(QStringLiteral("100.5")));
}

NV_ON_BOTH_ENGINES(DataServicesTest);

TEST(CompressDB, VacuumsInPlace)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("账套.db"));
    QString err;
    {
        auto db = Database::openSqlite(file, &err, true);
        ASSERT_TRUE(db) << err.toStdString();
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE t (x TEXT)")));
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO t SELECT hex(randomblob(500)) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) SELECT i FROM n)")));
        ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM t WHERE rowid > 10")));
        ASSERT_TRUE(db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    }
    const qint64 before = QFileInfo(file).size();
    ASSERT_TRUE(CompressDB(file, &err)) << err.toStdString();
    EXPECT_LT(QFileInfo(file).size(), before / 2);

    auto db = Database::openSqlite(file, &err);
    ASSERT_TRUE(db);
    {
        SqlQuery q(*db, QStringLiteral("SELECT COUNT(*) AS n FROM t"));
        ASSERT_TRUE(q.exec() && q.next());
        EXPECT_EQ(q.intValue(QStringLiteral("n")), 10);
    }

    Transaction tx(*db);
    ASSERT_TRUE(tx.begin());
    EXPECT_FALSE(CompressDB(*db, &err));
    EXPECT_EQ(err, kBusyText);
    tx.rollback();
    EXPECT_TRUE(CompressDB(*db, &err)) << err.toStdString();

    EXPECT_FALSE(CompressDB(dir.filePath(QStringLiteral("missing.db")), &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing.db"))));
}

}
