// Audit and un-audit of a 10-line purchase receipt through the system's one audit path,
// against a hand-written minimal sequence of the same statements on the same engine
// (target: the real path within 1.5x), and the ledger check over a generated firm.
#include "DataGenerator.h"

#include "bills/Audit.h"
#include "bills/BillStore.h"
#include "bills/LedgerCheck.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace nv;

namespace {

Database* firmOrSkip(benchmark::State& state)
{
    bench::GeneratedFirm& f = bench::GeneratedFirm::instance();
    if (!f.db())
        state.SkipWithError(f.error().toStdString().c_str());
    return f.db();
}

// A fresh unaudited 10-line receipt in the generated firm.
QString tenLineReceipt(Database& db)
{
    Bill b;
    b.kind = BillKind::CKJH;
    b.header.date = QDate(2025, 12, 31);
    b.header.handler = QStringLiteral("经手人1");
    b.header.unitCode = QStringLiteral("KH0001");
    b.header.ckId = 2;
    for (int i = 0; i < 10; ++i) {
        BillLine l;
        l.spCode = QStringLiteral("SP%1").arg(i * 37, 5, 10, QLatin1Char('0'));
        l.spName = QStringLiteral("商品%1").arg(i * 37);
        l.qty = Money::fromInt(3 + i);
        l.price = *Money::parse(QStringLiteral("12.34"));
        l.jk = Money::fromInt(1);
        const TradeLineAmounts a = tradeLineAmounts(l.qty, l.price, l.jk, 2, 2);
        l.jkPrice = a.jkPrice;
        l.amount = a.amount;
        b.lines << l;
    }
    return BillStore(db).saveNew(b, QStringLiteral("admin")).code;
}

void BM_AuditUnaudit_RealPath(benchmark::State& state)
{
    Database* db = firmOrSkip(state);
    if (!db)
        return;
    const QString code = tenLineReceipt(*db);
    for (auto _ : state) {
        const AuditResult a = auditBill(*db, BillKind::CKJH, code, QStringLiteral("admin"));
        const AuditResult u = unauditBill(*db, BillKind::CKJH, code, QStringLiteral("admin"));
        if (!a.ok() || !u.ok()) {
            state.SkipWithError((a.text + u.text).toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_AuditUnaudit_RealPath)->Unit(benchmark::kMicrosecond);

// The least a correct audit must do: flip the flag, read the header and the lines, one
// ledger upsert per line, commit; un-audit adds the payment-line check. Statements are
// prepared once.
void BM_AuditUnaudit_HandWritten(benchmark::State& state)
{
    Database* db = firmOrSkip(state);
    if (!db)
        return;
    const QString code = tenLineReceipt(*db);
    SqlQuery flip(*db, QStringLiteral("UPDATE CKJH SET IsSH=:t, SHMan=:m WHERE BillCode=:code AND IsSH=:f"));
    SqlQuery header(*db, QStringLiteral("SELECT * FROM CKJH WHERE BillCode=:code"));
    SqlQuery lines(*db, QStringLiteral("SELECT SpCode, SpName, SpKg, SpDw, SpColor, SpQty, SpMoney FROM CKJH_2 WHERE BillCode=:code ORDER BY SH"));
    SqlQuery named(*db, QStringLiteral("SELECT BillCode FROM JHFK_2 WHERE BusBillCode=:code LIMIT 1"));
    SqlQuery upsert(*db, QStringLiteral(
        "INSERT INTO StockInfo (StockID, SpCode, SpName, SpKg, SpDW, SpColor, SpCount, SpMoney, SpCosQty) "
        "VALUES (:id, :code, :name, :kg, :dw, :color, :cnt, :mny, :cq) "
        "ON CONFLICT (StockID, SpCode) DO UPDATE SET SpName=excluded.SpName, SpKg=excluded.SpKg, "
        "SpDW=excluded.SpDW, SpColor=excluded.SpColor, "
        "SpCount=ROUND(StockInfo.SpCount + excluded.SpCount, 4), "
        "SpMoney=ROUND(StockInfo.SpMoney + excluded.SpMoney, 4), "
        "SpCosQty=ROUND(StockInfo.SpCosQty + excluded.SpCosQty, 4)"));
    struct Line { QString code, name, kg, dw, color; Money qty, money; };
    auto once = [&](bool audit) {
        if (!db->begin())
            return false;
        flip.bindBool(QStringLiteral(":t"), audit).bindText(QStringLiteral(":m"), QStringLiteral("admin"))
            .bindText(QStringLiteral(":code"), code).bindBool(QStringLiteral(":f"), !audit);
        if (!flip.exec() || flip.rowsAffected() != 1)
            return false;
        if (!audit) {
            named.bindText(QStringLiteral(":code"), code);
            if (!named.exec() || named.next())
                return false;
        }
        header.bindText(QStringLiteral(":code"), code);
        if (!header.exec() || !header.next())
            return false;
        const qint64 ck = header.intValue(QStringLiteral("CKid"));
        lines.bindText(QStringLiteral(":code"), code);
        if (!lines.exec())
            return false;
        QList<Line> ls;
        while (lines.next())
            ls << Line{lines.text(QStringLiteral("SpCode")), lines.text(QStringLiteral("SpName")), lines.text(QStringLiteral("SpKg")),
                       lines.text(QStringLiteral("SpDw")), lines.text(QStringLiteral("SpColor")),
                       lines.money(QStringLiteral("SpQty")), lines.money(QStringLiteral("SpMoney"))};
        for (const Line& l : ls) {
            const Money q = audit ? l.qty : -l.qty;
            upsert.bindInt(QStringLiteral(":id"), ck).bindText(QStringLiteral(":code"), l.code)
                .bindText(QStringLiteral(":name"), l.name).bindText(QStringLiteral(":kg"), l.kg)
                .bindText(QStringLiteral(":dw"), l.dw).bindText(QStringLiteral(":color"), l.color)
                .bindMoney(QStringLiteral(":cnt"), q).bindMoney(QStringLiteral(":mny"), audit ? l.money : -l.money)
                .bindMoney(QStringLiteral(":cq"), q);
            if (!upsert.exec())
                return false;
        }
        return db->commit();
    };
    for (auto _ : state) {
        if (!once(true) || !once(false)) {
            db->rollback();
            state.SkipWithError("hand-written sequence failed");
            break;
        }
    }
}
BENCHMARK(BM_AuditUnaudit_HandWritten)->Unit(benchmark::kMicrosecond);

void BM_LedgerCheck(benchmark::State& state)
{
    Database* db = firmOrSkip(state);
    if (!db)
        return;
    for (auto _ : state) {
        const LedgerCheckResult r = checkLedger(*db);
        if (!r.ok || !r.differences.isEmpty()) {
            state.SkipWithError(r.ok ? "ledger differs from the generated bills" : r.error.toStdString().c_str());
            break;
        }
        state.counters["rows"] = double(r.rowsChecked);
    }
}
BENCHMARK(BM_LedgerCheck)->Unit(benchmark::kMillisecond);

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
