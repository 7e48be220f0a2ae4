// Opening, searching, sorting and scrolling the goods list over 100,000 items on SQLite,
// through the same list model and search the page uses.
#include "basedata/MasterStore.h"
#include "db/Schema.h"
#include "framework/SearchCondition.h"
#include "framework/SqlListModel.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace nv;

namespace {

constexpr int kItems = 100000;

Database& goodsDb()
{
    static QTemporaryDir dir;
    static std::unique_ptr<Database> db;
    if (db)
        return *db;
    QString error;
    db = Database::openSqlite(dir.filePath(QStringLiteral("bench.db")), &error, true);
    if (!db || !schema::createAccountSet(*db, &error))
        qFatal("account set: %s", qPrintable(error));
    db->begin();
    SqlQuery q(*db, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, SpDw, ClassID, SpPrice, SpOutPrice, SpCount, "
                                   "SpState, SpColor) VALUES (:c, :n, :k, '个', :cls, :p, :o, 0, '启用', '红')"));
    for (int i = 0; i < kItems; ++i) {
        q.bindText(QStringLiteral(":c"), QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0')));
        q.bindText(QStringLiteral(":n"), QStringLiteral("商品%1号").arg((i * 7919) % kItems));
        q.bindText(QStringLiteral(":k"), QStringLiteral("M%1").arg(i % 40));
        q.bindInt(QStringLiteral(":cls"), 1 + i % 30);
        q.bindMoney(QStringLiteral(":p"), Money::fromUnits(12345 + i));
        q.bindMoney(QStringLiteral(":o"), Money::fromUnits(23456 + i));
        if (!q.exec())
            qFatal("insert: %s", qPrintable(q.errorText()));
    }
    db->commit();
    return *db;
}

SqlListModel* goodsModel(Database& db)
{
    MasterStore store(db, MasterKind::Goods, Actor::of(QStringLiteral("admin"), QString()));
    auto* m = new SqlListModel(db);
    m->setBaseStatement(store.listStatement());
    m->setColumns(store.info().columns);
    m->setDefaultOrder(store.info().orderBy);
    return m;
}

}

// The page opens: the first batch of rows in code order, and the footer's row count.
static void BM_OpenGoodsList(benchmark::State& state)
{
    Database& db = goodsDb();
    std::unique_ptr<SqlListModel> m(goodsModel(db));
    for (auto _ : state) {
        if (!m->refresh({}))
            state.SkipWithError("refresh failed");
        benchmark::DoNotOptimize(m->rowCount());
    }
}
BENCHMARK(BM_OpenGoodsList)->Unit(benchmark::kMillisecond);

// A containment search on the name (no index can serve "%...%": a full scan).
static void BM_SearchGoodsByName(benchmark::State& state)
{
    Database& db = goodsDb();
    std::unique_ptr<SqlListModel> m(goodsModel(db));
    const SearchResult r = buildFieldSearch(db.dialect(), {QStringLiteral("商品名称"), QStringLiteral("SpName")},
                                            QStringLiteral("商品777"), false);
    for (auto _ : state) {
        if (!m->refresh(r.condition))
            state.SkipWithError("search failed");
        benchmark::DoNotOptimize(m->rowCount());
    }
}
BENCHMARK(BM_SearchGoodsByName)->Unit(benchmark::kMillisecond);

// An exact search on the code (served by the unique index).
static void BM_SearchGoodsByCodeExact(benchmark::State& state)
{
    Database& db = goodsDb();
    std::unique_ptr<SqlListModel> m(goodsModel(db));
    const SearchResult r = buildFieldSearch(db.dialect(), {QStringLiteral("编码"), QStringLiteral("SpCode")},
                                            QStringLiteral("SP054321"), true);
    for (auto _ : state) {
        if (!m->refresh(r.condition))
            state.SkipWithError("search failed");
        benchmark::DoNotOptimize(m->rowCount());
    }
}
BENCHMARK(BM_SearchGoodsByCodeExact)->Unit(benchmark::kMillisecond);

// A title click on an unindexed column: the whole list re-queried in that order.
static void BM_SortGoodsByNameDesc(benchmark::State& state)
{
    Database& db = goodsDb();
    std::unique_ptr<SqlListModel> m(goodsModel(db));
    m->refresh({});
    const int col = m->columnOf(QStringLiteral("SpName"));
    for (auto _ : state) {
        m->sort(col, Qt::DescendingOrder);
        benchmark::DoNotOptimize(m->rowCount());
    }
}
BENCHMARK(BM_SortGoodsByNameDesc)->Unit(benchmark::kMillisecond);

// Scrolling: ten further batches as the view asks for them.
static void BM_ScrollGoodsList(benchmark::State& state)
{
    Database& db = goodsDb();
    std::unique_ptr<SqlListModel> m(goodsModel(db));
    for (auto _ : state) {
        m->refresh({});
        for (int i = 0; i < 10 && m->canFetchMore(); ++i)
            m->fetchMore();
        benchmark::DoNotOptimize(m->rowCount());
    }
}
BENCHMARK(BM_ScrollGoodsList)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    goodsDb();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
