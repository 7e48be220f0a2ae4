// Opening a bill list as the list page does: the lazy model on the header table with the
// page's condition (one month, or a whole year), the first batch of rows, the row count
// and the footer sums from one aggregate query, over a generated year of a busy firm.
#include "DataGenerator.h"

#include "base/Money.h"
#include "bills/BillListQuery.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace nv;

namespace {

void openList(benchmark::State& state, BillKind kind, const QDate& begin, const QDate& end, bool sortByAmount)
{
    bench::GeneratedFirm& firm = bench::GeneratedFirm::instance();
    if (!firm.db()) {
        state.SkipWithError(firm.error().toStdString().c_str());
        return;
    }
    Database& db = *firm.db();
    const BillKindInfo& info = billKind(kind);
    TSearchObj search = TSearchObj::initial();
    search.FBeginDate = begin;
    search.FEndDate = end;
    const QStringList sumFields = sumFieldsOf(info.listColumns);
    for (auto _ : state) {
        BillListModel model(db, info);
        QString error;
        if (!model.refresh(billListCondition(db.dialect(), info, search), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        if (sortByAmount)   // a click on the title re-queries in that order
            model.sort(model.columnOf(QStringLiteral("BillMoney")), Qt::DescendingOrder);
        QMap<QString, Money> sums;
        if (!model.sums(sumFields, &sums, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        state.counters["rows"] = double(model.totalRows());
        state.counters["shown"] = double(model.rowCount());
        benchmark::DoNotOptimize(sums);
    }
}

void BM_PurchaseList_Month(benchmark::State& state)
{
    openList(state, BillKind::CKJH, QDate(2025, 12, 1), QDate(2025, 12, 31), false);
}
BENCHMARK(BM_PurchaseList_Month)->Unit(benchmark::kMillisecond);

void BM_PurchaseList_Year(benchmark::State& state)
{
    openList(state, BillKind::CKJH, QDate(2025, 1, 1), QDate(2025, 12, 31), false);
}
BENCHMARK(BM_PurchaseList_Year)->Unit(benchmark::kMillisecond);

void BM_PurchaseList_YearSortedByAmount(benchmark::State& state)
{
    openList(state, BillKind::CKJH, QDate(2025, 1, 1), QDate(2025, 12, 31), true);
}
BENCHMARK(BM_PurchaseList_YearSortedByAmount)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
