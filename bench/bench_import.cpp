// Import of 100,000 goods rows from an .xlsx file, as the import dialog and `norvale import`
// run it: reading the workbook, then one transaction with one prepared insert through the
// master store. Rows per second (the counters) are by the clock on the wall: the database
// server's work counts too. NORVALE_BENCH_PG=1 runs on the
// PostgreSQL server of scripts/pg.
#include "DataGenerator.h"

#include "basedata/ImportTemplates.h"
#include "basedata/ImportWorkbook.h"
#include "basedata/Importer.h"
#include "framework/ClassStore.h"
#include "framework/XlsxExport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace nv;
using nv::bench::GeneratedFirm;

namespace {

constexpr int kRows = 100000;

const QString& workbookFile()
{
    static QTemporaryDir dir;
    static QString file;
    if (!file.isEmpty())
        return file;
    const ImportKindInfo& info = importKindInfo(ImportKind::Goods);
    QStringList titles;
    for (const auto& f : info.fields)
        titles.append(f.label);
    QList<QVariantList> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rows.append({QStringLiteral("IM%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')),
                     QStringLiteral("导入商品%1号").arg(i), QStringLiteral("M%1").arg(i % 40), QStringLiteral("品牌%1").arg(i % 9),
                     QStringLiteral("红"), QStringLiteral("个"), 1.25 + i % 100, 2.5 + i % 100, QStringLiteral("备注")});
    const ImportTableModel model(titles, rows);
    QString error;
    file = dir.filePath(QStringLiteral("goods.xlsx"));
    if (!ExportGridToXls(model, model.allColumns(), QStringLiteral("商品"), file, &error))
        qFatal("workbook: %s", qPrintable(error));
    return file;
}

ImportWorkbook readWorkbook()
{
    QString error;
    auto book = ImportWorkbook::read(workbookFile(), &error);
    if (!book || book->sheets().first().rows.size() != kRows)
        qFatal("read: %s", qPrintable(error));
    return std::move(*book);
}

void clearImported(Database& db)
{
    SqlQuery q(db, QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode LIKE 'IM%'"));
    if (!q.exec())
        qFatal("clear: %s", qPrintable(q.errorText()));
}

}

// Reading the workbook into memory (unzip, XML, cells as values).
static void BM_ReadGoodsXlsx(benchmark::State& state)
{
    workbookFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(readWorkbook());
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadGoodsXlsx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The whole import: read the file, check every row, insert them in one transaction.
static void BM_ImportGoodsXlsx(benchmark::State& state)
{
    GeneratedFirm& firm = GeneratedFirm::instance();
    if (!firm.db()) {
        state.SkipWithError(qPrintable(firm.error()));
        return;
    }
    Database& db = *firm.db();
    QString error;
    if (!InsertClassRow(db, QStringLiteral("ZlSpClass"), 0, QStringLiteral("导入"), &error))
        qFatal("class: %s", qPrintable(error));
    QList<ClassRow> classes;
    LoadClassRows(db, QStringLiteral("ZlSpClass"), &classes, &error);
    workbookFile();
    clearImported(db);
    for (auto _ : state) {
        const ImportWorkbook book = readWorkbook();
        const ImportSheet& sheet = book.sheets().first();
        ImportOptions o{Importer::defaultMapping(importKindInfo(ImportKind::Goods), sheet),
                        {{QStringLiteral("ClassID"), QString::number(classes.last().id)}, {QStringLiteral("SpState"), QStringLiteral("启用")}}};
        const ImportResult r = Importer(db, ImportKind::Goods, Actor::of(QStringLiteral("admin"), QString())).run(sheet, o);
        if (!r.ok())
            state.SkipWithError(qPrintable(r.message));
        state.PauseTiming();
        clearImported(db);
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportGoodsXlsx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
