#pragma once

#include "base/Money.h"
#include "db/Database.h"

#include <QString>
#include <memory>
#include <optional>

namespace nv {

// The stock ledger StockInfo: one row per (warehouse StockID, goods item SpCode) that has
// ever moved, holding the quantity on hand SpCount and the value basis of the average cost
// (SpMoney over SpCosQty). Only the audit and un-audit of stock bills write it.
//
// A movement adds signed four-decimal amounts to a row with one atomic statement inside
// the caller's transaction: an upsert that creates the missing row or increments the
// stored values in the database (ROUND(…, 4)), so two workstations moving the same row
// never overwrite each other's change. The descriptive texts of the row are rewritten from
// the moving line. The ledger itself lets quantities become negative; the audit applies the
// stock switches on the quantity a movement returns.
struct Movement
{
    qint64 stockId = 0;
    QString spCode, spName, spKg, spDw, spColor;
    Money count;       // added to SpCount
    Money money;       // added to SpMoney (cost-bearing receipts only)
    Money cosQty;      // added to SpCosQty (cost-bearing receipts only)
    bool costBearing = false;
};

struct LedgerRow
{
    qint64 stockId = 0;
    QString spCode, spName, spKg, spDw, spColor;
    Money count, money, cosQty;
};

class StockLedger
{
public:
    explicit StockLedger(Database& db);
    ~StockLedger();

    // Applies one movement; must run inside a transaction. *newCount receives the row's
    // quantity after it. On failure *error is the database's text and the caller rolls back.
    bool apply(const Movement& m, QString* error, Money* newCount = nullptr);

    // The row of a warehouse and goods item, nullopt when it does not exist or on error.
    static std::optional<LedgerRow> row(Database& db, qint64 stockId, const QString& spCode, QString* error = nullptr);
    // Average cost price of a goods item over all warehouses: SUM(SpMoney) / SUM(SpCosQty)
    // as a four-decimal amount; 0 when the quantity basis is 0 or less.
    static Money averageCost(Database& db, const QString& spCode, QString* error = nullptr);
    static Money averageCost(Money money, Money cosQty);

private:
    Database& m_db;
};

}
