#include "base/Money.h"

#include <benchmark/benchmark.h>

// Line arithmetic of a bill: price times discount, rounded, times quantity, summed.
static void BM_LineArithmetic(benchmark::State& state)
{
    const nv::Money price = *nv::Money::parse("12.3456");
    const nv::Money discount = *nv::Money::parse("0.95");
    const nv::Money qty = *nv::Money::parse("3.5");
    for (auto _ : state) {
        nv::Money total;
        for (int i = 0; i < 1000; ++i)
            total += (price * discount).rounded(2) * qty;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_LineArithmetic);

static void BM_Parse(benchmark::State& state)
{
    const QString text = QStringLiteral("1,234,567.89125");
    for (auto _ : state)
        benchmark::DoNotOptimize(nv::Money::parse(text));
}
BENCHMARK(BM_Parse);

BENCHMARK_MAIN();
