#include "bills/StockLedger.h"

namespace nv {

namespace {

// Both engines understand this upsert (SQLite 3.24+, PostgreSQL 9.5+); it relies on the
// unique index on (StockID, SpCode).
const QString kUpsertWithCost = QStringLiteral(
    "INSERT INTO StockInfo (StockID, SpCode, SpName, SpKg, SpDW, SpColor, SpCount, SpMoney, SpCosQty) "
    "VALUES (:id, :code, :name, :kg, :dw, :color, :cnt, :mny, :cq) "
    "ON CONFLICT (StockID, SpCode) DO UPDATE SET SpName=excluded.SpName, SpKg=excluded.SpKg, "
    "SpDW=excluded.SpDW, SpColor=excluded.SpColor, "
    "SpCount=ROUND(COALESCE(StockInfo.SpCount, 0) + excluded.SpCount, 4), "
    "SpMoney=ROUND(COALESCE(StockInfo.SpMoney, 0) + excluded.SpMoney, 4), "
    "SpCosQty=ROUND(COALESCE(StockInfo.SpCosQty, 0) + excluded.SpCosQty, 4) RETURNING SpCount");

// Quantity-only movements leave SpMoney and SpCosQty of a new row at their defaults.
const QString kUpsertQuantity = QStringLiteral(
    "INSERT INTO StockInfo (StockID, SpCode, SpName, SpKg, SpDW, SpColor, SpCount) "
    "VALUES (:id, :code, :name, :kg, :dw, :color, :cnt) "
    "ON CONFLICT (StockID, SpCode) DO UPDATE SET SpName=excluded.SpName, SpKg=excluded.SpKg, "
    "SpDW=excluded.SpDW, SpColor=excluded.SpColor, "
    "SpCount=ROUND(COALESCE(StockInfo.SpCount, 0) + excluded.SpCount, 4) RETURNING SpCount");

}

StockLedger::StockLedger(Database& db) : m_db(db) {}

StockLedger::~StockLedger() = default;

bool StockLedger::apply(const Movement& m, QString* error, Money* newCount)
{
    SqlQuery* q = &m_db.prepared(m.costBearing ? kUpsertWithCost : kUpsertQuantity);
    struct Finish { SqlQuery* q; ~Finish() { q->raw().finish(); } } done{q};
    q->bindInt(QStringLiteral(":id"), m.stockId);
    q->bindText(QStringLiteral(":code"), m.spCode.trimmed());
    q->bindText(QStringLiteral(":name"), m.spName.trimmed());
    q->bindText(QStringLiteral(":kg"), m.spKg.trimmed());
    q->bindText(QStringLiteral(":dw"), m.spDw.trimmed());
    q->bindText(QStringLiteral(":color"), m.spColor.trimmed());
    q->bindMoney(QStringLiteral(":cnt"), m.count);
    if (m.costBearing) {
        q->bindMoney(QStringLiteral(":mny"), m.money);
        q->bindMoney(QStringLiteral(":cq"), m.cosQty);
    }
    if (!q->exec()) {
        if (error)
            *error = q->isBusyError() ? kBusyText : q->errorText();
        return false;
    }
    // The upsert returns the row it wrote: exactly one.
    if (!q->next()) {
        if (error)
            *error = QStringLiteral("库存账更新失败：仓库 %1 商品 %2。").arg(m.stockId).arg(m.spCode.trimmed());
        return false;
    }
    if (newCount)
        *newCount = q->money(QStringLiteral("SpCount"));
    return true;
}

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
