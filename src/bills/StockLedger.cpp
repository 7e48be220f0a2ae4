#include "bills/StockLedger.h"

namespace nv {

std::optional<LedgerRow> StockLedger::row(Database& db, qint64 stockId, const QString& spCode, QString* error)
{
    SqlQuery q(db, QStringLiteral("SELECT * FROM StockInfo WHERE StockID=:id AND SpCode=:code"));
    q.bindInt(QStringLiteral(":id"), stockId);
    q.bindText(QStringLiteral(":code"), spCode.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    LedgerRow r;
    r.stockId = q.intValue(QStringLiteral("StockID"));
    r.spCode = q.text(QStringLiteral("SpCode"));
    r.spName = q.text(QStringLiteral("SpName"));
    r.spKg = q.text(QStringLiteral("SpKg"));
    r.spDw = q.text(QStringLiteral("SpDW"));
    r.spColor = q.text(QStringLiteral("SpColor"));
    r.count = q.money(QStringLiteral("SpCount"));
    r.money = q.money(QStringLiteral("SpMoney"));
    r.cosQty = q.money(QStringLiteral("SpCosQty"));
    return r;
}

Money StockLedger::averageCost(Money money, Money cosQty)
{
    if (cosQty.units() <= 0)
        return Money();
    return money.dividedBy(cosQty);
}

Money StockLedger::averageCost(Database& db, const QString& spCode, QString* error)
{
    SqlQuery q(db, QStringLiteral("SELECT SUM(SpCosQty) AS CosQty, SUM(SpMoney) AS CosMoney FROM StockInfo WHERE SpCode=:sCode"));
    q.bindText(QStringLiteral(":sCode"), spCode.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return Money();
    }
    if (!q.next())
        return Money();
    return averageCost(q.money(QStringLiteral("CosMoney")), q.money(QStringLiteral("CosQty")));
}

}
