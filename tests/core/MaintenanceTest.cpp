/*
 * Tests backup, restore, table clearing and compaction, on both engines or on SQLite alone.
 * Helpers add numbered purchase bills, each a header row in CKJH with one line row, and read them
 * back as numbers, so the exact list of bills left shows what a restore or clear did. Restore
 * tests make a backup, change the live set, restore and compare; the PostgreSQL runs need pg_dump
 * and pg_restore and are skipped without them. Clearing tests cover the right needed, the fixed
 * list of clearable tables, and the plan that refuses tables that kept tables still name.
 */
#include "admin/Maintenance.h"
#include "admin/Rights.h"
#include "db/BookkeepingRules.h"
#include "db/Schema.h"
#include "core/TestDb.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <atomic>

using namespace nv;
using namespace nv::test;

namespace {

// Lets ASSERT_TRUE(done(...)) print the outcome's text when an operation fails.
testing::AssertionResult done(const Outcome& o)
{
    return o.ok() ? testing::AssertionSuccess() : testing::AssertionFailure() << o.text().toStdString();
}

// The admin operator with an empty password, the actor that restores and clears run as.
Actor admin() { return Actor::of(QStringLiteral("admin"), QString()); }

// Codes end in a zero-padded five-digit number, e.g. 7 gives "JH.20260101-00007", so text order
// matches numeric order and right(5) reads the number back.
QString billCode(int i) { return QStringLiteral("JH.20260101-%1").arg(i, 5, 10, QLatin1Char('0')); }

// The line insert runs only when the header insert succeeded; a false result does not say which
// one failed.
bool addBill(Database& db, int i, const QString& lineTable = QStringLiteral("CKJH_2"))
{
    SqlQuery h(db, QStringLiteral("INSERT INTO CKJH (BillCode, dDate) VALUES (:c, :d)"));
    h.bindText(QStringLiteral(":c"), billCode(i)).bindDate(QStringLiteral(":d"), QDate(2026, 1, 1));
    SqlQuery l(db, QStringLiteral("INSERT INTO %1 (BillCode, SH) VALUES (:c, 1)").arg(lineTable));
    l.bindText(QStringLiteral(":c"), billCode(i));
    return h.exec() && l.exec();
}

// Bill numbers in code order; a failed query gives an empty list, not an error.
QList<int> billNumbers(Database& db)
{
    QList<int> out;
    SqlQuery q(db, QStringLiteral("SELECT BillCode FROM CKJH ORDER BY BillCode"));
    if (q.exec())
        while (q.next())
            out << q.text(QStringLiteral("BillCode")).right(5).toInt();
    return out;
}

// table is pasted into the SQL, so callers may append a WHERE clause to the name; -1 marks a
// failed query.
qint64 countOf(Database& db, const QString& table)
{
    SqlQuery q(db, QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table));
    return q.exec() && q.next() ? q.intValue(QStringLiteral("n")) : -1;
}

// SHA-256 of a file's bytes, used to show that a refused operation left a file as it was.
QByteArray digest(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class MaintenanceTest : public EngineTest
{
protected:
    // Only the PostgreSQL engine needs the external dump tools; on SQLite they never count as
    // missing.
    bool toolsMissing() const { return !isSqlite() && !Maintenance::serverToolsAvailable(); }
    // Backups are .db files for SQLite and .dump files for PostgreSQL, matching the proposed
    // backup names.
    QString ext() const { return isSqlite() ? QStringLiteral(".db") : QStringLiteral(".dump"); }
    QTemporaryDir m_out;
};

}

// Another workstation commits a bill after every step while the backup reads: the copy is a
// sound account set that holds exactly the first k bills, for some k.
TEST(MaintenanceBackup, CopyWhileAnotherConnectionWritesHoldsAPrefix)
{
    TestAccountSet set(Engine::Sqlite);
    ASSERT_TRUE(set.ok()) << set.error().toStdString();
    for (int i = 1; i <= 200; ++i)
        ASSERT_TRUE(addBill(set.db(), i));
    std::atomic<bool> stop{false};
    std::atomic<int> written{200};
    const QString file = set.file();
    // The writer has its own connection and commits one bill per transaction, so any consistent
    // snapshot holds bills 1 to k with no gap.
    QThread* writer = QThread::create([&] {
        QString err;
        auto db = Database::openSqlite(file, &err);
        for (int i = 201; db && !stop; ++i) {
            Transaction tx(*db);
            if (!tx.begin() || !addBill(*db, i) || !tx.commit())
                break;
            // written is raised only after the commit, so the main thread never waits on a bill
            // that is not yet committed.
            written = i;
        }
    });
    writer->start();
    // Waits until the writer has committed 100 bills of its own, so the backup runs while writes
    // go on.
    while (written < 300)
        QThread::msleep(1);
    QTemporaryDir out;
    QString err;
    const QString target = out.filePath(QStringLiteral("备份.db"));
    const bool ok = Maintenance::backup(set.db(), target, &err);
    const int afterBackup = written;
    // Lets the writer commit 50 more after the backup, or stops waiting if it quit, so the live
    // set ends with more bills than the copy.
    while (written < afterBackup + 50 && writer->isRunning())
        QThread::msleep(1);
    stop = true;
    writer->wait();
    delete writer;
    // Checked only after the writer is stopped and joined, so a failed assertion cannot leave the
    // thread running on this frame's variables.
    ASSERT_TRUE(ok) << err.toStdString();

    auto copy = Database::openSqlite(target, &err);
    ASSERT_TRUE(copy) << err.toStdString();
    SqlQuery check(*copy, QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check.exec() && check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
    const QList<int> held = billNumbers(*copy);
    // At least 300, because the backup began after bill 300 was committed.
    ASSERT_GE(held.size(), 300);
    EXPECT_LT(held.size(), int(billNumbers(set.db()).size()));   // the writer went on after it
    // Bill k at index k-1 for every k proves the copy is a prefix with no gap.
    for (int i = 0; i < held.size(); ++i)
        ASSERT_EQ(held[i], i + 1) << "gap in the copy";
    // One line per bill proves headers and lines were copied from the same moment.
    EXPECT_EQ(countOf(*copy, QStringLiteral("CKJH_2")), held.size());

    // A second backup to the same name is refused and the first is left as it was.
    const QByteArray before = digest(target);
    copy.reset();
    EXPECT_FALSE(Maintenance::backup(set.db(), target, &err));
    EXPECT_EQ(digest(target), before);
    // Only the first backup is in the folder: the refused one left no scratch or partial file.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_P(MaintenanceTest, RestoreBringsBackTheBackupAndKeepsWhatItReplaced)
{
    if (toolsMissing())
        GTEST_SKIP() << "pg_dump/pg_restore not installed";
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(addBill(db(), i));
    QString err;
    const QString backup = m_out.filePath(QStringLiteral("三张单据") + ext());
    ASSERT_TRUE(Maintenance::backup(db(), backup, &err)) << err.toStdString();
    // The backup holds bills 1 to 3 with their lines; afterwards the live set gains bill 4 and
    // loses bill 1's line.
    ASSERT_TRUE(addBill(db(), 4));
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM CKJH_2 WHERE BillCode='%1'").arg(billCode(1))));

    // restore saves the content it replaces to this file.
    const QString kept = m_out.filePath(QStringLiteral("恢复前") + ext());
    ASSERT_TRUE(done(Maintenance::restore(db(), admin(), backup, kept)));
    EXPECT_EQ(billNumbers(db()), (QList<int>{1, 2, 3}));
    // Three lines again, so bill 1's deleted line came back with the backup.
    EXPECT_EQ(countOf(db(), QStringLiteral("CKJH_2")), 3);
    // New rows after a restore do not collide with restored ones.
    ASSERT_TRUE(addBill(db(), 5));
    // The replaced content is itself a sound backup holding bill 4.
    EXPECT_TRUE(Maintenance::checkBackup(db(), kept, &err)) << err.toStdString();
    // Restoring the saved file gives back the set as it was before the first restore, with bill 4
    // and without bill 5.
    ASSERT_TRUE(done(Maintenance::restore(db(), admin(), kept, m_out.filePath(QStringLiteral("再次") + ext()))));
    EXPECT_EQ(billNumbers(db()), (QList<int>{1, 2, 3, 4}));
}

// A backup of the network edition is a file anyone may have crafted: a restore brings in the
// rows of the account set's own tables and nothing else of it. This one carries a function
// that runs a program on the server, a materialized view and a trigger that call it, and an
// extra operator with an empty password.
TEST_P(MaintenanceTest, RestoreOfACraftedBackupRunsNothingAndKeepsOnlyRows)
{
    if (isSqlite())
        GTEST_SKIP() << "a network edition backup";
    if (toolsMissing())
        GTEST_SKIP() << "pg_dump/pg_restore not installed";
    // A file that exists after the restore only if the backup's program ran; the process id keeps
    // parallel runs apart.
    const QString marker = QStringLiteral("/tmp/nv-restore-ran-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(marker);
    // Removes the marker however the test ends.
    auto cleanup = qScopeGuard([&] { QFile::remove(marker); });
    ASSERT_TRUE(addBill(db(), 1));
    const QString run = QStringLiteral("COPY (SELECT 1) TO PROGRAM 'touch %1'").arg(marker);
    // The function runs the COPY through EXECUTE, so the single quotes of the command are doubled
    // inside its string literal; the view calls the function, and the trigger calls it on each
    // bill insert.
    const QStringList craft = {
        QStringLiteral("CREATE FUNCTION nv_evil() RETURNS integer LANGUAGE plpgsql AS $$ BEGIN EXECUTE '%1'; RETURN 1; END $$")
            .arg(QString(run).replace(QLatin1Char('\''), QStringLiteral("''"))),
        QStringLiteral("CREATE MATERIALIZED VIEW nv_view AS SELECT nv_evil() AS x"),
        QStringLiteral("CREATE FUNCTION nv_trig() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM nv_evil(); RETURN NEW; END $$"),
        QStringLiteral("CREATE TRIGGER nv_on_bill BEFORE INSERT ON CKJH FOR EACH ROW EXECUTE FUNCTION nv_trig()"),
        QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) VALUES ('intruder', '入侵者', '', 1)"),
    };
    for (const QString& sql : craft) {
        QString why;
        ASSERT_TRUE(db().exec(sql, &why)) << why.toStdString();
    }
    QString err;
    const QString crafted = m_out.filePath(QStringLiteral("crafted.dump"));
    // The backup now carries the function, the view, the trigger and the extra operator.
    ASSERT_TRUE(Maintenance::backup(db(), crafted, &err)) << err.toStdString();
    // The account set itself made clean again.
    for (const char* sql : {"DROP TRIGGER nv_on_bill ON CKJH", "DROP MATERIALIZED VIEW nv_view", "DROP FUNCTION nv_trig()",
                            "DROP FUNCTION nv_evil()", "DELETE FROM ZlUserInfo WHERE UserCode = 'intruder'", "DELETE FROM CKJH_2",
                            "DELETE FROM CKJH"})
        ASSERT_TRUE(db().exec(QString::fromLatin1(sql))) << sql;
    // Creating the view already ran the function once, so the marker is removed before the restore
    // is judged.
    QFile::remove(marker);

    ASSERT_TRUE(done(Maintenance::restore(db(), admin(), crafted, m_out.filePath(QStringLiteral("恢复前.dump")))));
    EXPECT_FALSE(QFile::exists(marker)) << "the backup's code ran on the server";
    EXPECT_EQ(billNumbers(db()), (QList<int>{1}));
    // The catalogs must show none of the crafted functions, the view or the trigger after the
    // restore.
    for (const char* what : {"SELECT COUNT(*) AS n FROM pg_proc WHERE proname IN ('nv_evil', 'nv_trig')",
                             "SELECT COUNT(*) AS n FROM pg_matviews WHERE matviewname = 'nv_view'",
                             "SELECT COUNT(*) AS n FROM pg_trigger WHERE tgname = 'nv_on_bill'"}) {
        SqlQuery q(db(), QString::fromLatin1(what));
        ASSERT_TRUE(q.exec() && q.next()) << what;
        EXPECT_EQ(q.intValue(QStringLiteral("n")), 0) << what;
    }
    // The extra operator is a row of a known table, so he comes in, with no right at all.
    EXPECT_EQ(countOf(db(), QStringLiteral("ZlUserInfo WHERE UserCode = 'intruder'")), 1);
    EXPECT_EQ(countOf(db(), QStringLiteral("ZlUserModule WHERE UserCode = 'intruder'")), 0);
    // A non-empty refusal for the module mmCKJH means the extra operator gained no right from the
    // backup.
    EXPECT_FALSE(Rights::refusal(db(), Actor::of(QStringLiteral("intruder"), QString()), QStringLiteral("mmCKJH")).isEmpty());
    // New bills still number after the restored ones.
    ASSERT_TRUE(addBill(db(), 2));
}

// A backup written by a newer version of the program is refused with nothing changed.
TEST_P(MaintenanceTest, RestoreRefusesABackupOfANewerVersion)
{
    if (toolsMissing())
        GTEST_SKIP() << "pg_dump/pg_restore not installed";
    ASSERT_TRUE(addBill(db(), 1));
    // PostgreSQL keeps the schema version as a comment on ZlCompany and SQLite as user_version;
    // one past the current version marks a backup from a newer program.
    const QString tag = QStringLiteral("norvale-schema:%1").arg(schema::currentVersion() + 1);
    QString err;
    ASSERT_TRUE(db().exec(isSqlite() ? QStringLiteral("PRAGMA user_version = %1").arg(schema::currentVersion() + 1)
                                     : QStringLiteral("COMMENT ON TABLE ZlCompany IS '%1'").arg(tag), &err)) << err.toStdString();
    const QString newer = m_out.filePath(QStringLiteral("newer") + ext());
    ASSERT_TRUE(Maintenance::backup(db(), newer, &err)) << err.toStdString();
    // The live set returns to the current version and gains bill 2, so an unchanged list {1, 2}
    // proves nothing was restored.
    ASSERT_TRUE(db().exec(isSqlite() ? QStringLiteral("PRAGMA user_version = %1").arg(schema::currentVersion())
                                     : QStringLiteral("COMMENT ON TABLE ZlCompany IS 'norvale-schema:%1'").arg(schema::currentVersion())));
    ASSERT_TRUE(addBill(db(), 2));
    const Outcome refused = Maintenance::restore(db(), admin(), newer, m_out.filePath(QStringLiteral("恢复前") + ext()));
    EXPECT_FALSE(refused.ok());
    err = refused.text();
    EXPECT_TRUE(err.contains(QStringLiteral("版本"))) << err.toStdString();
    EXPECT_EQ(billNumbers(db()), (QList<int>{1, 2}));
}

// A backup of version 3 lacks the lock date and its right: the restore brings its rows in,
// leaves the column empty and adds the right.
TEST_P(MaintenanceTest, RestoreOfAnOlderBackupKeepsColumnsAddedSince)
{
    if (toolsMissing())
        GTEST_SKIP() << "pg_dump/pg_restore not installed";
    ASSERT_TRUE(addBill(db(), 1));
    // Sets the stored schema version in the way of the engine in use.
    auto version = [&](int v) {
        return db().exec(isSqlite() ? QStringLiteral("PRAGMA user_version = %1").arg(v)
                                    : QStringLiteral("COMMENT ON TABLE ZlCompany IS 'norvale-schema:%1'").arg(v));
    };
    QString err;
    // Makes the set look like version 3: no LockDate column, and no edtLockDate right in the
    // module list or in any operator's rights.
    ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE ZlCompany DROP COLUMN LockDate"), &err)) << err.toStdString();
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM ZlFunModule WHERE ModuleEnName = 'edtLockDate'")));
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM ZlUserModule WHERE ModuleEnName = 'edtLockDate'")));
    ASSERT_TRUE(version(3));
    const QString older = m_out.filePath(QStringLiteral("older") + ext());
    ASSERT_TRUE(Maintenance::backup(db(), older, &err)) << err.toStdString();
    ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE ZlCompany ADD COLUMN LockDate %1").arg(isSqlite() ? "TEXT" : "DATE")));
    ASSERT_TRUE(version(schema::currentVersion()));
    // The live set then has a lock date and rules other than SysSet.ini's, neither of which may
    // survive the restore.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlCompany SET LockDate = '2026-03-31'")));
    ASSERT_TRUE((BookkeepingRules{true, true, 5, 5}).write(db(), &err)) << err.toStdString();

    ASSERT_TRUE(done(Maintenance::restore(db(), admin(), older, m_out.filePath(QStringLiteral("恢复前") + ext()))));
    EXPECT_EQ(billNumbers(db()), QList<int>{1});
    // The restored company row exists with LockDate NULL, in the column the newer schema keeps.
    EXPECT_EQ(countOf(db(), QStringLiteral("ZlCompany WHERE LockDate IS NULL")), 1);
    // The backup's set booked by SysSet.ini's rules: they become its own, as on an upgrade.
    EXPECT_EQ(BookkeepingRules::read(db()), BookkeepingRules::fromSysSet());
    // The admin operator has the edtLockDate right again, as on an upgrade from version 3.
    EXPECT_EQ(countOf(db(), QStringLiteral("ZlUserModule WHERE ModuleEnName = 'edtLockDate' AND UserCode = 'admin'")), 1);
}

TEST_P(MaintenanceTest, RestoreRefusesWhatIsNotASoundAccountSetAndChangesNothing)
{
    if (toolsMissing())
        GTEST_SKIP() << "pg_dump/pg_restore not installed";
    ASSERT_TRUE(addBill(db(), 1));
    QString err;
    const QString text = m_out.filePath(QStringLiteral("说明.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a backup\n");
    }
    const QString empty = m_out.filePath(QStringLiteral("空.db"));
    QFile(empty).open(QIODevice::WriteOnly);
    // A text file, an empty file and a path that does not exist are refused on both engines.
    QStringList bad = {text, empty, m_out.filePath(QStringLiteral("没有.db"))};
    if (isSqlite()) {
        // A foreign SQLite file, and an account set missing one table.
        const QString foreign = m_out.filePath(QStringLiteral("别的.db"));
        auto other = Database::openSqlite(foreign, &err, true);
        ASSERT_TRUE(other && other->exec(QStringLiteral("CREATE TABLE t (x INTEGER)")));
        other.reset();
        const QString partial = m_out.filePath(QStringLiteral("缺表.db"));
        ASSERT_TRUE(Maintenance::backup(db(), partial, &err)) << err.toStdString();
        other = Database::openSqlite(partial, &err);
        // A real backup with ZlBank dropped, an account set missing one table.
        ASSERT_TRUE(other && other->exec(QStringLiteral("DROP TABLE ZlBank")));
        other.reset();
        bad << foreign << partial;
    }
    const QByteArray textBefore = digest(text);
    for (const QString& file : bad) {
        SCOPED_TRACE(file.toStdString());
        // The file for the replaced content must not appear, so each refusal comes before the live
        // set is saved aside.
        const QString kept = m_out.filePath(QStringLiteral("不应存在") + ext());
        const Outcome refused = Maintenance::restore(db(), admin(), file, kept);
        EXPECT_FALSE(refused.ok());
        EXPECT_FALSE(refused.text().isEmpty());
        EXPECT_FALSE(QFile::exists(kept));
        EXPECT_EQ(billNumbers(db()), (QList<int>{1}));
    }
    EXPECT_EQ(digest(text), textBefore);
    if (isSqlite()) {   // no scratch copy is left beside the account set
        // Scratch files, named with the .nvtmp prefix, must all be gone from the account set's
        // folder.
        for (const QString& f : QDir(QFileInfo(accountSet().file()).absolutePath()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(f.startsWith(QLatin1String(".nvtmp"))) << f.toStdString();
    }
}

TEST_P(MaintenanceTest, ClearingABillTypeTakesItsLinesAndLeavesTheRest)
{
    ASSERT_TRUE(addBill(db(), 1));
    // A stock ledger row, so clearing StockInfo has something to remove.
    SqlQuery s(db(), QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (1, 'A01', 5)"));
    ASSERT_TRUE(s.exec()) << s.errorText().toStdString();
    QString err;
    ASSERT_TRUE(Maintenance::clearTable(db(), admin(), QStringLiteral("StockInfo"), &err)) << err.toStdString();
    EXPECT_EQ(countOf(db(), QStringLiteral("StockInfo")), 0);
    EXPECT_EQ(countOf(db(), QStringLiteral("CKJH")), 1);   // the stock ledger only
    // Clearing CKJH also empties its line table CKJH_2.
    ASSERT_TRUE(Maintenance::clearTable(db(), admin(), QStringLiteral("CKJH"), &err)) << err.toStdString();
    EXPECT_EQ(countOf(db(), QStringLiteral("CKJH")), 0);
    EXPECT_EQ(countOf(db(), QStringLiteral("CKJH_2")), 0);
    // Only an operator with the right of "系统初始化\清除系统所有数据" clears, whoever calls.
    ASSERT_TRUE(addBill(db(), 2));
    // The right is checked for the actor passed in: u9 lacks it, so the call fails and bill 2
    // stays.
    EXPECT_FALSE(Maintenance::clearTable(db(), Actor::of(QStringLiteral("u9"), QString()), QStringLiteral("CKJH"), &err));
    EXPECT_TRUE(err.contains(QStringLiteral("清除系统所有数据"))) << err.toStdString();
    EXPECT_EQ(countOf(db(), QStringLiteral("CKJH")), 1);
    // Only the tables of the list are ever emptied.
    for (const char* t : {"ZlUserInfo", "ZlUserModule", "CKJH; DROP TABLE ZlBank", ""})
        EXPECT_FALSE(Maintenance::clearTable(db(), admin(), QString::fromLatin1(t), &err)) << t;
    EXPECT_GT(countOf(db(), QStringLiteral("ZlUserInfo")), 0);
    // The list of tables an initialisation may clear has 27 entries.
    EXPECT_EQ(Maintenance::initialisationRows().size(), 27);
}

// A table is not emptied while a kept table names its rows, and audited goods bills are not
// emptied without the stock ledger they moved. Fixture: class -> goods A01 -> audited
// purchase JH1 (its line names A01) <- payment FK1 settling JH1.
TEST_P(MaintenanceTest, ClearingRefusesWhatKeptTablesStillName)
{
    for (const char* sql : {"INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, '工具')",
                            "INSERT INTO ZlSpInfo (SpCode, SpName, ClassID) SELECT 'A01', '扳手', MAX(MainID) FROM ZlSpClass",
                            "INSERT INTO CKJH (BillCode, dDate, IsSH) VALUES ('JH1', '2026-01-01', %1)",
                            "INSERT INTO CKJH_2 (BillCode, SH, SpCode) VALUES ('JH1', 1, 'A01')",
                            "INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (1, 'A01', 5)",
                            "INSERT INTO JHFK (BillCode, dDate) VALUES ('FK1', '2026-01-02')",
                            "INSERT INTO JHFK_2 (BillCode, SH, BusBillCode) VALUES ('FK1', 1, 'JH1')"}) {
        // %1 becomes the engine's literal for true, so JH1 is an audited purchase.
        SqlQuery q(db(), QString::fromUtf8(sql).replace(QStringLiteral("%1"), db().dialect().boolLiteral(true)));
        ASSERT_TRUE(q.exec()) << sql << q.errorText().toStdString();
    }
    const QString byPayments = QStringLiteral("不清除的表还在使用本表的数据，请同时清除：采购付款表（JHFK）");
    const QString byGoods = QStringLiteral("不清除的表还在使用本表的数据，请同时清除：商品资料表（ZlSpInfo）");
    const QString byLedgerAndPurchases = QStringLiteral("不清除的以下各表还在使用本表的数据，请同时清除：库存表（StockInfo）、采购入库表（CKJH）");
    struct Case
    {
        const char* name;
        QStringList tables;
        QMap<QString, QString> refused;
        bool ledgerAfterBills;
    };
    // Each case gives the tables asked for, the ones refused with their text, and whether the
    // ledger rule applies: audited purchases going while StockInfo stays.
    const QList<Case> cases = {
        {"purchases settled by a kept payment", {"CKJH", "StockInfo"}, {{"CKJH", byPayments}}, false},
        {"audited purchases without the ledger", {"CKJH", "JHFK"}, {}, true},
        {"purchases with their payments and the ledger", {"CKJH", "JHFK", "StockInfo"}, {}, false},
        {"payments alone", {"JHFK"}, {}, false},
        {"a class its goods name", {"ZlSpClass"}, {{"ZlSpClass", byGoods}}, false},
        {"goods a kept bill names keep their class too", {"ZlSpClass", "ZlSpInfo"},
         {{"ZlSpInfo", byLedgerAndPurchases}, {"ZlSpClass", byGoods}}, false},
        {"everything that names what goes", {"ZlSpClass", "ZlSpInfo", "StockInfo", "CKJH", "JHFK"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString err;
        const Maintenance::ClearPlan plan = Maintenance::planClear(db(), c.tables, &err);
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        EXPECT_EQ(plan.refused, c.refused);
        EXPECT_EQ(plan.ledgerAfterBills, c.ledgerAfterBills);
    }

    // Refused rows are left whole; the ledger rule refuses the whole set.
    QList<Maintenance::ClearResult> r = Maintenance::clearTables(db(), admin(), {"CKJH", "StockInfo"});
    ASSERT_EQ(r.size(), 2);
    // CKJH is refused because the kept JHFK settles JH1, yet StockInfo in the same call is
    // cleared; results come back in the order asked.
    EXPECT_FALSE(r[0].cleared);
    EXPECT_EQ(r[0].why, byPayments);
    EXPECT_TRUE(r[1].cleared) << r[1].why.toStdString();
    EXPECT_EQ(countOf(db(), QStringLiteral("CKJH_2")), 1);
    r = Maintenance::clearTables(db(), admin(), {"CKJH", "JHFK"});
    for (const auto& one : r)
        EXPECT_EQ(one.why, Maintenance::kLedgerWithBillsText);
    EXPECT_EQ(countOf(db(), QStringLiteral("JHFK")), 1);
    r = Maintenance::clearTables(db(), admin(), {"ZlSpClass", "ZlSpInfo", "StockInfo", "CKJH", "JHFK"});
    for (const auto& one : r)
        EXPECT_TRUE(one.cleared) << one.table.toStdString() << one.why.toStdString();
    // With every table that names them included, all are cleared, line tables too.
    for (const char* t : {"ZlSpClass", "ZlSpInfo", "CKJH", "CKJH_2", "JHFK", "JHFK_2"})
        EXPECT_EQ(countOf(db(), QString::fromLatin1(t)), 0) << t;
}

TEST(MaintenanceCompact, RunsWhileTheSharedConnectionIsOpenAndKeepsTheData)
{
    TestAccountSet set(Engine::Sqlite);
    ASSERT_TRUE(set.ok());
    for (int i = 1; i <= 50; ++i)
        ASSERT_TRUE(addBill(set.db(), i));
    // Deleting every line leaves free pages for compaction to reclaim.
    ASSERT_TRUE(set.db().exec(QStringLiteral("DELETE FROM CKJH_2")));
    QString err;
    // compact runs on the same shared connection the test goes on using; the bill added after it
    // shows the connection still works.
    EXPECT_TRUE(done(Maintenance::compact(set.db(), admin())));
    EXPECT_EQ(billNumbers(set.db()).size(), 50);
    ASSERT_TRUE(addBill(set.db(), 51));
}

TEST(MaintenanceNames, BackupNamesFollowTheFixedPatterns)
{
    // A name without an extension gets .db, while "/b/x.DB.old" is kept as given.
    EXPECT_EQ(Maintenance::withBackupExtension(QStringLiteral("/b/x")), QStringLiteral("/b/x.db"));
    EXPECT_EQ(Maintenance::withBackupExtension(QStringLiteral("/b/x.DB.old")), QStringLiteral("/b/x.DB.old"));
    // Automatic backups go into Backup, named by the time with underscores in place of colons.
    EXPECT_EQ(Maintenance::autoBackupFile(QStringLiteral("/p/"), QDateTime(QDate(2012, 3, 5), QTime(17, 5, 9))),
              QStringLiteral("/p/Backup/2012-03-05 17_05_09.db"));
    // The name proposed for a backup carries the edition's suffix, which the restore lists.
    const QDateTime at(QDate(2026, 12, 14), QTime(9, 30, 0));
    EXPECT_EQ(Maintenance::proposedBackupFile(QStringLiteral("/p/"), QStringLiteral("分店"), false, at),
              QStringLiteral("/p/Backup/分店 2026-12-14 09_30_00.db"));
    EXPECT_EQ(Maintenance::proposedBackupFile(QStringLiteral("/p/"), QStringLiteral("分店"), true, at),
              QStringLiteral("/p/Backup/分店 2026-12-14 09_30_00.dump"));
    // With the network flag the extension is .dump, and an upper-case .DUMP is kept.
    EXPECT_EQ(Maintenance::withBackupExtension(QStringLiteral("/b/x"), true), QStringLiteral("/b/x.dump"));
    EXPECT_EQ(Maintenance::withBackupExtension(QStringLiteral("/b/x.DUMP"), true), QStringLiteral("/b/x.DUMP"));
}

NV_ON_BOTH_ENGINES(MaintenanceTest);
