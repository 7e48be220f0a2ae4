#pragma once

#include "base/Money.h"
#include "bills/BillKinds.h"

#include <QString>
#include <optional>

namespace nv {

class Database;

// What the entry form's goods lookup fills into a line: the goods item's texts and, by the
// lookup kind, its purchase or sale price, or (stock counts) the warehouse's ledger quantity.
struct GoodsLookupRow
{
    QString spCode, spName, spColor, spKg, spDw;
    bool hasPrice = false;
    Money price;
    Money ledgerQty;           // stock counts: SpCount of the warehouse's ledger row
};

enum class LookupOutcome { Found, NotFound, NoLedgerRow, Failed };

struct GoodsLookupResult
{
    LookupOutcome outcome = LookupOutcome::Failed;
    GoodsLookupRow row;
    QString error;             // Failed: the database's text
};

// The lookup of a goods code by lookup kind ("JH", "TH", "SX", "ST", "RK", "CK", "DB",
// compared without regard to case): purchase price for JH, TH and RK, sale price for SX,
// ST and CK, no price for DB. Any other kind finds nothing.
GoodsLookupResult lookupGoods(Database& db, const QString& lookupKind, const QString& spCode);
// The stock count's lookup: the goods item with its ledger quantity in the warehouse;
// NoLedgerRow when the warehouse holds no ledger row of it.
GoodsLookupResult lookupCountedGoods(Database& db, const QString& spCode, qint64 warehouseId);

// The warehouse a line of the kind takes stock out of (the header's CKid for stock-out
// kinds, OutCK for transfers), as a header field; nullopt for kinds that take none out.
std::optional<HeaderField> stockOutWarehouseField(const BillKindInfo& kind);
// The refusal of the switch "当商品库存小于等于零时不允许出库" for putting the goods item
// into a bill that takes it out of the warehouse: the message naming item, warehouse and
// quantity on hand when that quantity is zero or less; empty when it may be taken. A read
// error refuses too, with the database's text in *error.
QString outOfStockRefusal(Database& db, qint64 warehouseId, const QString& spCode, const QString& spName,
                          QString* error = nullptr);

inline const QString kNoLedgerRowText = QStringLiteral("该仓库下没有此商品存在。");

}
