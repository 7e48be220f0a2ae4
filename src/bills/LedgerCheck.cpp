#include "bills/LedgerCheck.h"

#include "bills/BillKinds.h"

#include <QHash>
#include <QPair>
#include <cmath>

namespace nv {

namespace {

using Key = QPair<qint64, QString>;

// Sums travel as whole ten-thousandths: exact on both engines (SQLite sums integral REALs
// exactly up to 2^53, PostgreSQL sums NUMERIC exactly).
Money unitsOf(const QVariant& v)
{
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok)
        d = v.toString().toDouble();
    return Money::fromUnits(std::llround(d));
}

bool addKind(Database& db, const BillKindInfo& k, const QString& warehouseColumn, int sign,
             QHash<Key, LedgerValues>& expected, QString* error)
{
    QString sql = QStringLiteral("SELECT h.%1 AS StockID, l.SpCode AS SpCode, SUM(ROUND(l.SpQty * 10000)) AS Q")
                      .arg(warehouseColumn);
    if (k.costBearing)
        sql += QStringLiteral(", SUM(ROUND(l.SpMoney * 10000)) AS M");
    sql += QStringLiteral(" FROM %1 l JOIN %2 h ON h.BillCode = l.BillCode WHERE h.IsSH = :t GROUP BY h.%3, l.SpCode")
               .arg(k.lineTable, k.headerTable, warehouseColumn);
    SqlQuery q(db, sql);
    q.bindBool(QStringLiteral(":t"), true);
    if (!q.exec()) {
        *error = q.errorText();
        return false;
    }
    while (q.next()) {
        LedgerValues& v = expected[Key(q.intValue(QStringLiteral("StockID")), q.text(QStringLiteral("SpCode")))];
        const Money qty = unitsOf(q.value(QStringLiteral("Q")));
        v.count += sign > 0 ? qty : -qty;
        if (k.costBearing) {
            const Money amount = unitsOf(q.value(QStringLiteral("M")));
            v.money += sign > 0 ? amount : -amount;
            v.cosQty += sign > 0 ? qty : -qty;
        }
    }
    return true;
}

}

LedgerCheckResult checkLedger(Database& db)
{
    LedgerCheckResult r;
    QHash<Key, LedgerValues> expected;
    for (const BillKindInfo& k : billKinds()) {
        bool ok = true;
        switch (k.ledger) {
        case LedgerEffect::None: break;
        case LedgerEffect::In:
        case LedgerEffect::Count: ok = addKind(db, k, QStringLiteral("CKid"), 1, expected, &r.error); break;
        case LedgerEffect::Out: ok = addKind(db, k, QStringLiteral("CKid"), -1, expected, &r.error); break;
        case LedgerEffect::Transfer:
            ok = addKind(db, k, QStringLiteral("InCK"), 1, expected, &r.error)
                && addKind(db, k, QStringLiteral("OutCK"), -1, expected, &r.error);
            break;
        }
        if (!ok)
            return r;
    }

    SqlQuery q(db, QStringLiteral("SELECT StockID, SpCode, SpCount, SpMoney, SpCosQty FROM StockInfo"));
    if (!q.exec()) {
        r.error = q.errorText();
        return r;
    }
    QHash<Key, bool> seen;
    while (q.next()) {
        ++r.rowsChecked;
        const Key key(q.intValue(QStringLiteral("StockID")), q.text(QStringLiteral("SpCode")));
        LedgerValues stored{q.money(QStringLiteral("SpCount")), q.money(QStringLiteral("SpMoney")),
                            q.money(QStringLiteral("SpCosQty"))};
        const LedgerValues want = expected.value(key);
        seen.insert(key, true);
        if (!(stored == want))
            r.differences << LedgerDifference{key.first, key.second, want, stored, true};
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (seen.contains(it.key()) || it.value() == LedgerValues{})
            continue;
        r.differences << LedgerDifference{it.key().first, it.key().second, it.value(), LedgerValues{}, false};
    }
    std::sort(r.differences.begin(), r.differences.end(), [](const LedgerDifference& a, const LedgerDifference& b) {
        return a.stockId != b.stockId ? a.stockId < b.stockId : a.spCode < b.spCode;
    });
    r.ok = true;
    return r;
}

QString describeDifference(const LedgerDifference& d)
{
    auto values = [](const LedgerValues& v) {
        return QStringLiteral("数量 %1，金额 %2，成本数量 %3")
            .arg(v.count.toDecimalText(), v.money.toDecimalText(), v.cosQty.toDecimalText());
    };
    return QStringLiteral("仓库 %1 商品 %2：应为 %3；库存账%4 %5")
        .arg(d.stockId)
        .arg(d.spCode, values(d.expected), d.storedRowExists ? QStringLiteral("为") : QStringLiteral("无此行，按"),
             values(d.stored));
}

}
