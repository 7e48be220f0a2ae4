#pragma once

#include "bills/ui/EntryHooks.h"

#include <QString>

namespace nv {

// The entry-form hooks of the goods families (trade, other in/out, transfer, stock count),
// which come with the form:
//  - the key column's picker: the goods picker, then the lookup of the kind (the count reads
//    the ledger quantity of its warehouse, which must be chosen first); a goods item stands
//    on one line only; a bill taking stock out refuses, under the switch "当商品库存小于等于零时
//    不允许出库", an item its warehouse does not hold (the audit checks it again);
//  - the proposals of a new line: quantity 1, the kind's price, the partner's discount, or,
//    with price memory on, what the partner last got for the item on an audited trade bill;
//  - F8 in the price cell of a trade bill: the partner's last prices of the item; the row
//    taken sets price and discount.
const EntryHooks& goodsEntryHooks();

// Fills a grid row with the goods item `spCode`; false (after saying why) when it is refused.
bool fillGoodsRow(BillEntryForm& form, int row, const QString& spCode);

}
