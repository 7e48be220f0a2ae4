#include "bills/GoodsLookup.h"

#include "base/AppState.h"
#include "base/TextUtil.h"
#include "db/DataServices.h"
#include "db/Database.h"

namespace nv {

namespace {
// The item's own columns, as both lookups select them.
void readGoodsColumns(const SqlQuery& q, GoodsLookupRow* row)
{
    row->spCode = q.text(QStringLiteral("SpCode"));
    row->spName = q.text(QStringLiteral("SpName"));
    row->spColor = q.text(QStringLiteral("SpColor"));
    row->spKg = q.text(QStringLiteral("SpKg"));
    row->spDw = q.text(QStringLiteral("SpDw"));
}
}

GoodsLookupResult lookupGoods(Database& db, const QString& lookupKind, const QString& spCode)
{
    GoodsLookupResult r;
    const QString k = lookupKind.trimmed().toUpper();
    QString priceColumn;
    if (k == QLatin1String("JH") || k == QLatin1String("TH") || k == QLatin1String("RK"))
        priceColumn = QStringLiteral("SpPrice");
    else if (k == QLatin1String("SX") || k == QLatin1String("ST") || k == QLatin1String("CK"))
        priceColumn = QStringLiteral("SpOutPrice");
    else if (k != QLatin1String("DB")) {
        r.outcome = LookupOutcome::NotFound;
        return r;
    }
    // The price column comes from the two names above, never from input.
    SqlQuery q(db, QStringLiteral("SELECT SpCode, SpName, SpColor, SpKg, SpDw%1 FROM ZlSpInfo WHERE SpCode=:sCode")
                       .arg(priceColumn.isEmpty() ? QString() : QStringLiteral(", %1 AS SpLookupPrice").arg(priceColumn)));
    q.bindText(QStringLiteral(":sCode"), spCode.trimmed());
    if (!q.exec()) {
        r.error = q.errorText();
        return r;
    }
    if (!q.next()) {
        r.outcome = LookupOutcome::NotFound;
        return r;
    }
    r.outcome = LookupOutcome::Found;
    readGoodsColumns(q, &r.row);
    r.row.hasPrice = !priceColumn.isEmpty();
    if (r.row.hasPrice)
        r.row.price = q.money(QStringLiteral("SpLookupPrice"));
    return r;
}

GoodsLookupResult lookupCountedGoods(Database& db, const QString& spCode, qint64 warehouseId)
{
    GoodsLookupResult r;
    SqlQuery q(db, QStringLiteral("SELECT a.SpCode, a.SpName, a.SpColor, a.SpKg, a.SpDw, b.StockID, b.SpCount "
                                  "FROM ZlSpInfo a, StockInfo b WHERE a.SpCode=b.SpCode AND a.SpCode=:sCode "
                                  "AND b.StockID=:iID"));
    q.bindText(QStringLiteral(":sCode"), spCode.trimmed());
    q.bindInt(QStringLiteral(":iID"), warehouseId);
    if (!q.exec()) {
        r.error = q.errorText();
        return r;
    }
    if (!q.next()) {
        r.outcome = LookupOutcome::NoLedgerRow;
        return r;
    }
    r.outcome = LookupOutcome::Found;
    readGoodsColumns(q, &r.row);
    r.row.ledgerQty = q.money(QStringLiteral("SpCount"));
    return r;
}

std::optional<HeaderField> stockOutWarehouseField(const BillKindInfo& kind)
{
    switch (kind.ledger) {
    case LedgerEffect::Out: return HeaderField::CKid;
    case LedgerEffect::Transfer: return HeaderField::OutCK;
    default: return std::nullopt;
    }
}

QString outOfStockRefusal(Database& db, qint64 warehouseId, const QString& spCode, const QString& spName, QString* error)
{
    SqlQuery q(db, QStringLiteral("SELECT SpCount FROM StockInfo WHERE StockID=:iID AND SpCode=:sCode"));
    q.bindInt(QStringLiteral(":iID"), warehouseId);
    q.bindText(QStringLiteral(":sCode"), spCode.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return q.errorText();
    }
    const Money onHand = q.next() ? q.money(QStringLiteral("SpCount")) : Money();
    if (onHand.units() > 0)
        return QString();
    const QString item = (spCode.trimmed() + QLatin1Char(' ') + spName.trimmed()).trimmed();
    const QString warehouse = TextAfter(GetCKInfo(db, warehouseId), QStringLiteral(")"));
    return QStringLiteral("当商品库存小于等于零时不允许出库：商品【%1】在仓库【%2】的库存数量为%3。")
        .arg(item, warehouse.isEmpty() ? QString::number(warehouseId) : warehouse, onHand.format(appState().CountFormat));
}

}
