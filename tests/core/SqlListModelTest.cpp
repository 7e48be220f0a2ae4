// Lists read a batch at a time on both engines; on PostgreSQL several lists share one
// read connection, and a failing list neither breaks another nor holds up writes.
#include "core/TestDb.h"
#include "framework/SqlListModel.h"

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

NV_ON_BOTH_ENGINES(SqlListModelTest);

}
