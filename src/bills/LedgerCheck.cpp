#include "bills/LedgerCheck.h"

#include "bills/BillKinds.h"
#include "db/SqliteCheck.h"


#include <cmath>

namespace nv {

namespace {

// Sums travel as whole ten-thousandths: exact on both engines (SQLite sums integral REALs
// exactly up to 2^53, PostgreSQL sums NUMERIC exactly); a missing side reads as zero.
Money unitsOf(const QVariant& v)
{
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok)
        d = v.toString().toDouble();
    return Money::fromUnits(std::llround(d));
}

// One member of the expected ledger: the audited lines of a kind, signed, on the warehouse
// column that the kind moves.
QString member(const SqlDialect& d, const BillKindInfo& k, const QString& warehouseColumn, int sign)
{
    const QString q = sign > 0 ? QStringLiteral("ROUND(COALESCE(l.SpQty, 0) * 10000)") : QStringLiteral("-ROUND(COALESCE(l.SpQty, 0) * 10000)");
    // Money columns are exact decimals on PostgreSQL and are summed as they are (scaled once
    // at the end); SQLite's REAL values are rounded to whole ten-thousandths line by line.
    const QString units = d.isSqlite() ? QStringLiteral("ROUND(COALESCE(l.SpMoney, 0) * 10000)") : QStringLiteral("COALESCE(l.SpMoney, 0)");
    const QString m = sign > 0 ? units : QLatin1Char('-') + units;
    return QStringLiteral("SELECT h.%1 AS StockID, TRIM(l.SpCode) AS SpCode, %2 AS q, %3 AS m, %4 AS c%5 "
                          "FROM %6 l JOIN %7 h ON h.BillCode = l.BillCode WHERE h.IsSH = %8")
        .arg(warehouseColumn, q, k.costBearing ? m : QStringLiteral("0"), k.costBearing ? q : QStringLiteral("0"),
             d.isSqlite() ? QStringLiteral(", 0 AS sq, 0 AS sm, 0 AS sc, 0 AS stored") : QString(), k.lineTable,
             k.headerTable, d.boolLiteral(true));
}

}

LedgerCheckResult checkLedger(Database& db)
{
    LedgerCheckResult r;
    const SqlDialect& d = db.dialect();
    QStringList members;
    for (const BillKindInfo& k : billKinds()) {
        switch (k.ledger) {
        case LedgerEffect::None: break;
        case LedgerEffect::In:
        case LedgerEffect::Count: members << member(d, k, QStringLiteral("CKid"), 1); break;
        case LedgerEffect::Out: members << member(d, k, QStringLiteral("CKid"), -1); break;
        case LedgerEffect::Transfer:
            members << member(d, k, QStringLiteral("InCK"), 1) << member(d, k, QStringLiteral("OutCK"), -1);
            break;
        }
    }
    const bool sqlite = d.isSqlite();
    QString sql;
    if (sqlite) {
        // One aggregate over the audited lines and the stored rows together, per warehouse and
        // goods item: the stored values enter as their own columns, so a group whose sums
        // differ is a difference and nothing else travels. Values in whole ten-thousandths.
        members << QStringLiteral("SELECT StockID, TRIM(SpCode) AS SpCode, 0 AS q, 0 AS m, 0 AS c, ROUND(COALESCE(SpCount, 0) * 10000) AS sq, "
                                  "ROUND(COALESCE(SpMoney, 0) * 10000) AS sm, ROUND(COALESCE(SpCosQty, 0) * 10000) AS sc, "
                                  "1 AS stored FROM StockInfo");
        sql = QStringLiteral(
            "SELECT StockID, SpCode, SUM(q) AS Q, SUM(m) AS M, SUM(c) AS C, SUM(sq) AS SQ, SUM(sm) AS SM, SUM(sc) AS SC, "
            "MAX(stored) AS HasRow FROM (%1) x GROUP BY StockID, SpCode "
            "HAVING SUM(q) <> SUM(sq) OR SUM(m) <> SUM(sm) OR SUM(c) <> SUM(sc)")
                  .arg(members.join(QStringLiteral(" UNION ALL ")));
    } else {
        // PostgreSQL: the audited lines summed on their own (the one big aggregate carries only
        // its three sums), the stored rows summed per the same key, the two compared in a full
        // join. Values in whole ten-thousandths.
        sql = QStringLiteral(
            "WITH e AS (SELECT StockID, SpCode, SUM(q) AS q, SUM(m) * 10000 AS m, SUM(c) AS c FROM (%1) x GROUP BY StockID, SpCode), "
            "s AS (SELECT StockID, TRIM(SpCode) AS SpCode, SUM(COALESCE(SpCount, 0)) * 10000 AS sq, "
            "SUM(COALESCE(SpMoney, 0)) * 10000 AS sm, SUM(COALESCE(SpCosQty, 0)) * 10000 AS sc FROM StockInfo "
            "GROUP BY StockID, TRIM(SpCode)) "
            "SELECT COALESCE(e.StockID, s.StockID) AS StockID, COALESCE(e.SpCode, s.SpCode) AS SpCode, COALESCE(e.q, 0) AS Q, "
            "COALESCE(e.m, 0) AS M, COALESCE(e.c, 0) AS C, COALESCE(s.sq, 0) AS SQ, COALESCE(s.sm, 0) AS SM, "
            "COALESCE(s.sc, 0) AS SC, CASE WHEN s.StockID IS NULL THEN 0 ELSE 1 END AS HasRow "
            "FROM e FULL JOIN s ON s.StockID = e.StockID AND s.SpCode = e.SpCode "
            "WHERE COALESCE(e.q, 0) <> COALESCE(s.sq, 0) OR COALESCE(e.m, 0) <> COALESCE(s.sm, 0) "
            "OR COALESCE(e.c, 0) <> COALESCE(s.sc, 0)")
                  .arg(members.join(QStringLiteral(" UNION ALL ")));
    }
    SqlQuery q(db, sql);
    if (!q.exec()) {
        r.error = q.errorText();
        return r;
    }
    while (q.next()) {
        LedgerDifference diff;
        diff.storedRowExists = q.intValue(QStringLiteral("HasRow")) == 1;
        diff.stockId = q.intValue(QStringLiteral("StockID"));
        diff.spCode = q.text(QStringLiteral("SpCode"));
        diff.expected = {unitsOf(q.value(QStringLiteral("Q"))), unitsOf(q.value(QStringLiteral("M"))),
                         unitsOf(q.value(QStringLiteral("C")))};
        diff.stored = {unitsOf(q.value(QStringLiteral("SQ"))), unitsOf(q.value(QStringLiteral("SM"))),
                       unitsOf(q.value(QStringLiteral("SC")))};
        r.differences << diff;
    }
    SqlQuery n(db, QStringLiteral("SELECT COUNT(*) AS n FROM StockInfo"));
    if (!n.exec() || !n.next()) {
        r.error = n.errorText();
        return r;
    }
    r.rowsChecked = n.intValue(QStringLiteral("n"));
    std::sort(r.differences.begin(), r.differences.end(), [](const LedgerDifference& a, const LedgerDifference& b) {
        return a.stockId != b.stockId ? a.stockId < b.stockId : a.spCode < b.spCode;
    });
    r.ok = true;
    return r;
}

bool checkLedgerFile(Database& db, bool full, QString* problem)
{
    return !db.isSqlite() || checkSqliteFile(db.handle(), full, problem);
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
