// Lists read a batch at a time on both engines; on PostgreSQL several lists share one
// read connection, and a failing list neither breaks another nor holds up writes.
#include "core/TestDb.h"
#include "framework/SqlListModel.h"

#include <QThread>
#include <algorithm>

using namespace nv;
using namespace nv::test;

namespace {

class SqlListModelTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(db().begin());
        SqlQuery q(db(), QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES (:n)"));
        for (int i = 0; i < 600; ++i) {
            q.bindText(QStringLiteral(":n"), QStringLiteral("费用%1").arg(i, 3, 10, QLatin1Char('0')));
            ASSERT_TRUE(q.exec()) << q.errorText().toStdString();
        }
        ASSERT_TRUE(db().commit());
    }

    std::unique_ptr<SqlListModel> list(const QString& where = QString(), const QList<QPair<QString, QVariant>>& binds = {})
    {
        auto m = std::make_unique<SqlListModel>(db());
        m->setBaseStatement(QStringLiteral("SELECT ID, FeeName FROM ZlFeeClass"));
        m->setDefaultOrder(QStringLiteral("FeeName"));
        SqlCondition c;
        c.where = where;
        c.binds = binds;
        QString error;
        EXPECT_TRUE(m->refresh(c, &error)) << error.toStdString();
        return m;
    }
};

TEST_P(SqlListModelTest, RowsArriveABatchAtATimeWhileOtherListsAndWritesGoOn)
{
    auto all = list();
    EXPECT_EQ(all->rowCount(), SqlListModel::kBatch);
    EXPECT_TRUE(all->canFetchMore());
    // A second list with a bound text that looks like SQL, read while the first is open.
    auto some = list(QStringLiteral(" WHERE FeeName >= :from AND FeeName <> :odd"),
                     {{QStringLiteral(":from"), QStringLiteral("费用590")}, {QStringLiteral(":odd"), QStringLiteral("x' OR '1'='1")}});
    EXPECT_EQ(some->rowCount(), 10);
    EXPECT_FALSE(some->canFetchMore());
    // A broken list reports its error and leaves the others readable.
    SqlListModel broken(db());
    broken.setBaseStatement(QStringLiteral("SELECT NoSuchColumn FROM ZlFeeClass"));
    QString error;
    EXPECT_FALSE(broken.refresh(SqlCondition(), &error));
    EXPECT_FALSE(error.isEmpty());
    // Writes on the account set's own connection go on between batches.
    ASSERT_TRUE(db().begin(&error)) << error.toStdString();
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlFeeClass SET FeeName = 'x' WHERE FeeName = '费用000'"), &error));
    ASSERT_TRUE(db().commit(&error)) << error.toStdString();
    all->fetchMore();
    EXPECT_EQ(all->rowCount(), 2 * SqlListModel::kBatch);
    while (all->canFetchMore())
        all->fetchMore();
    EXPECT_EQ(all->rowCount(), 600);
    EXPECT_EQ(all->rawValue(599, QStringLiteral("FeeName")).toString(), QStringLiteral("费用599"));
    // Sorting reads again from the first batch, and sees the write.
    all->sort(all->columnOf(QStringLiteral("FeeName")), Qt::DescendingOrder);
    EXPECT_EQ(all->rowCount(), SqlListModel::kBatch);
    EXPECT_EQ(all->rawValue(0, QStringLiteral("FeeName")).toString(), QStringLiteral("费用599"));
    all->sort(all->columnOf(QStringLiteral("FeeName")), Qt::AscendingOrder);
    EXPECT_EQ(all->rawValue(0, QStringLiteral("FeeName")).toString(), QStringLiteral("x"));
    EXPECT_EQ(all->totalRows(), 600);
}

// Taking the rows hands each once, in order, a batch at a time, and keeps none; a reader
// that stops early can read the list again from the first row.
TEST_P(SqlListModelTest, TakenRowsComeOnceABatchAtATimeAndStayNowhere)
{
    auto all = list();
    all->fetchMore();   // rows already read come first, at once
    QList<QVariantList> rows = all->takeRows();
    EXPECT_EQ(rows.size(), 2 * SqlListModel::kBatch);
    EXPECT_EQ(all->rowCount(), 0);
    QStringList seen;
    for (; !rows.isEmpty(); rows = all->takeRows()) {
        EXPECT_LE(rows.size(), 2 * SqlListModel::kBatch);
        EXPECT_EQ(all->rowCount(), 0);
        for (const QVariantList& row : std::as_const(rows))
            seen << row.value(1).toString();
    }
    ASSERT_EQ(seen.size(), 600);
    EXPECT_EQ(seen.first(), QStringLiteral("费用000"));
    EXPECT_EQ(seen.last(), QStringLiteral("费用599"));
    EXPECT_TRUE(std::is_sorted(seen.cbegin(), seen.cend()));
    EXPECT_TRUE(all->errorText().isEmpty());
    EXPECT_FALSE(all->canFetchMore());

    QString error;
    ASSERT_TRUE(all->requery(&error)) << error.toStdString();
    EXPECT_EQ(all->takeRows().value(0).value(1).toString(), QStringLiteral("费用000"));
    EXPECT_EQ(all->takeRows().value(0).value(1).toString(), QStringLiteral("费用256"));
    ASSERT_TRUE(all->requery(&error)) << error.toStdString();
    EXPECT_EQ(all->rowCount(), SqlListModel::kBatch);
    EXPECT_EQ(all->rawValue(0, QStringLiteral("FeeName")).toString(), QStringLiteral("费用000"));
}

// A list read whole (a grouped report) gets every row in one go on PostgreSQL, alone or
// beside another list's open cursor, which reads on undisturbed.
TEST_P(SqlListModelTest, AListReadWholeComesAtOnceBesideAnOpenCursor)
{
    SqlListModel whole(db());
    whole.setReadWhole(true);
    whole.setBaseStatement(QStringLiteral("SELECT ID, FeeName FROM ZlFeeClass"));
    whole.setDefaultOrder(QStringLiteral("FeeName DESC"));
    SqlCondition c;
    c.where = QStringLiteral(" WHERE FeeName <> :odd");
    c.binds = {{QStringLiteral(":odd"), QStringLiteral("x' OR '1'='1")}};
    for (bool besideCursor : {false, true}) {
        auto open = besideCursor ? list() : nullptr;
        QString error;
        ASSERT_TRUE(whole.refresh(c, &error)) << error.toStdString();
        if (!isSqlite()) {
            EXPECT_EQ(whole.rowCount(), 600);
        }
        while (whole.canFetchMore())
            whole.fetchMore();
        EXPECT_EQ(whole.rowCount(), 600);
        EXPECT_EQ(whole.rawValue(0, QStringLiteral("FeeName")).toString(), QStringLiteral("费用599"));
        if (open) {
            while (open->canFetchMore())
                open->fetchMore();
            EXPECT_EQ(open->rowCount(), 600);
            EXPECT_TRUE(open->errorText().isEmpty());
        }
    }
}

// The sessions on the account set's database other than the one asking, once those that
// are ending have gone (a terminated or closed session leaves the server a moment later).
QList<qint64> otherSessions(Database& db, int expected)
{
    QList<qint64> pids;
    for (int wait = 0; wait < 100; ++wait) {
        pids.clear();
        SqlQuery q(db, QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                      "AND pid <> pg_backend_pid() ORDER BY pid"));
        EXPECT_TRUE(q.exec()) << q.errorText().toStdString();
        while (q.next())
            pids << q.intValue(QStringLiteral("pid"));
        if (pids.size() == expected)
            break;
        QThread::msleep(50);
    }
    return pids;
}

// Opening a list on PostgreSQL costs a cursor, not a session: the lists' reader stays open
// after the last list, goes with the account set, and a reader the server dropped is
// replaced by the next list instead of failing every list until a restart.
TEST_P(SqlListModelTest, TheReaderOutlivesItsListsAndNotItsAccountSet)
{
    if (isSqlite())
        GTEST_SKIP() << "SQLite steps the statement on the account set's own connection";
    {
        auto all = list();
        while (all->canFetchMore())
            all->fetchMore();
        EXPECT_EQ(all->rowCount(), 600);
    }
    const QList<qint64> reader = otherSessions(db(), 1);
    ASSERT_EQ(reader.size(), 1);
    // The reader runs with the account set's session settings: no JIT, the statement timeout.
    SqlListModel settings(db());
    settings.setBaseStatement(QStringLiteral("SELECT current_setting('jit') AS j, current_setting('statement_timeout') AS t"));
    ASSERT_TRUE(settings.refresh(SqlCondition()));
    EXPECT_EQ(settings.rawValue(0, QStringLiteral("j")).toString(), QStringLiteral("off"));
    EXPECT_EQ(settings.rawValue(0, QStringLiteral("t")).toString(),
              scalar(db(), QStringLiteral("SELECT current_setting('statement_timeout')")).toString());
    settings.close();
    EXPECT_EQ(list()->rowCount(), SqlListModel::kBatch);
    EXPECT_EQ(otherSessions(db(), 1), reader);

    ASSERT_TRUE(run(db(), QStringLiteral("SELECT pg_terminate_backend(:p0)"), {reader.first()}));
    ASSERT_TRUE(otherSessions(db(), 0).isEmpty());
    auto after = list(QStringLiteral(" WHERE FeeName >= :from"), {{QStringLiteral(":from"), QStringLiteral("费用590")}});
    EXPECT_EQ(after->rowCount(), 10);
    const QList<qint64> renewed = otherSessions(db(), 1);
    ASSERT_EQ(renewed.size(), 1);
    EXPECT_NE(renewed, reader);

    {
        QString error;
        std::unique_ptr<Database> another = accountSet().openAnother(&error);
        ASSERT_TRUE(another) << error.toStdString();
        SqlListModel other(*another);
        other.setBaseStatement(QStringLiteral("SELECT ID FROM ZlFeeClass"));
        ASSERT_TRUE(other.refresh(SqlCondition(), &error)) << error.toStdString();
        other.close();
        EXPECT_EQ(otherSessions(db(), 3).size(), 3);   // our reader, the other set and its reader
    }
    EXPECT_EQ(otherSessions(db(), 1), renewed);
}

NV_ON_BOTH_ENGINES(SqlListModelTest);

}
