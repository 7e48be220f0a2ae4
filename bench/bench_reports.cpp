// Opening every view and report as its page does, with the page's default parameters and
// the widest range (the whole generated year): the query with its first batch of rows and
// the footer sums from one aggregate query; a grouped report (sales, profit, balances)
// reads all its rows and sums them, which also feeds its chart. Over a busy firm's year
// with every bill kind (generateOtherBills).
#include "DataGenerator.h"

#include "base/Money.h"
#include "db/ServerWatch.h"
#include "reports/ReportQuery.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace nv;

namespace {

void openReport(benchmark::State& state, ReportKind kind)
{
    bench::GeneratedFirm& firm = bench::GeneratedFirm::withAllBills();
    if (!firm.db()) {
        state.SkipWithError(firm.error().toStdString().c_str());
        return;
    }
    Database& db = *firm.db();
    const ReportKindInfo& info = reportKind(kind);
    ReportParams params = ReportParams::defaults(info, QDate(2025, 12, 15));
    params.from = QDate(2025, 1, 1);
    params.to = QDate(2025, 12, 31);
    for (auto _ : state) {
        ReportModel model(db, info);
        QString error;
        QMap<QString, QString> sums;
        if (!model.run(params, &error) || !model.footerSums(&sums, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        if (info.chart != ChartKind::None)
            while (model.canFetchMore())
                model.fetchMore();
        state.counters["shown"] = double(model.rowCount());
        benchmark::DoNotOptimize(sums);
    }
}

// The guard of one blocking call against a server that stops answering (ServerWatch::Call),
// which a statement takes for every row it reads on PostgreSQL, beside the read of one row
// (a goods line of a sales bill, every column, as a forward-only statement streams it).
void BM_WatchedCall(benchmark::State& state)
{
    Database* db = bench::GeneratedFirm::withAllBills().db();
    if (!db || !db->watch())
        return state.SkipWithError("no watched connection");
    for (auto _ : state) {
        ServerWatch::Call call(db->watch());
        benchmark::ClobberMemory();
    }
}

void BM_ReadLineRow(benchmark::State& state)
{
    Database* db = bench::GeneratedFirm::withAllBills().db();
    if (!db)
        return state.SkipWithError("no firm");
    qint64 rows = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SqlQuery q(*db, QStringLiteral("SELECT * FROM SXCH_2"));
        if (!q.exec())
            return state.SkipWithError(q.errorText().toStdString().c_str());
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            ++rows;
        }
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns/row"] = rows ? ns / double(rows) : 0.0;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const ReportKindInfo& k : reportKinds()) {
        const ReportKind kind = k.kind;
        benchmark::RegisterBenchmark(("BM_Report/" + k.key).toStdString().c_str(),
                                     [kind](benchmark::State& s) { openReport(s, kind); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
    }
    if (qEnvironmentVariable("NORVALE_BENCH_PG") == QLatin1String("1")) {
        benchmark::RegisterBenchmark("BM_WatchedCall", BM_WatchedCall);
        benchmark::RegisterBenchmark("BM_ReadLineRow", BM_ReadLineRow)->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
