#pragma once

#include "base/Money.h"
#include "db/Database.h"

#include <QString>
#include <optional>

namespace nv {

// The stock ledger StockInfo: one row per (warehouse StockID, goods item SpCode) that has
// ever moved, holding the quantity on hand SpCount and the value basis of the average cost
// (SpMoney over SpCosQty). Only the audit and un-audit of stock bills write it.
//
// The audit moves it (bills/Audit): the lines of a bill, summed per (warehouse, goods code),
// are added as signed four-decimal amounts by upserts that create a missing row or increment
// the stored values in the database (ROUND(…, 4)), inside the audit's transaction and in
// (warehouse, goods code) order, so two workstations moving the same row never overwrite each
// other's change nor wait on each other in a cycle. The descriptive texts of the row are
// rewritten from the moving line. The ledger itself lets quantities become negative; the
// audit applies the stock switches.
//
// One movement of a row, as the stock switches' messages describe it.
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
    // The row of a warehouse and goods item, nullopt when it does not exist or on error.
    static std::optional<LedgerRow> row(Database& db, qint64 stockId, const QString& spCode, QString* error = nullptr);
    // Average cost price of a goods item over all warehouses: SUM(SpMoney) / SUM(SpCosQty)
    // as a four-decimal amount; 0 when the quantity basis is 0 or less.
    static Money averageCost(Database& db, const QString& spCode, QString* error = nullptr);
    static Money averageCost(Money money, Money cosQty);
};

}
