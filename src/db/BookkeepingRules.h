#pragma once

#include "db/Database.h"

#include <QString>

namespace nv {

// The rules a bill is booked by, kept in the account set (ZlCompany) so that every
// workstation of a network set books alike whatever its own SysSet.ini says: the two stock
// switches and the decimals that round the stored line amounts. The display patterns stay
// per workstation in SysSet.ini.
//
// A set gets them from this workstation's SysSet.ini when it is made, upgraded from a
// version without them, or restored from such a backup; after that they change only through
// the system parameters (SystemParameters::save, which checks the operator's right).
struct BookkeepingRules
{
    static constexpr int kMaxDecimals = 8;   // the most the system parameters offer

    bool noNegativeStock = false;   // IfZeroStock "不允许负库存"
    bool noOutOfStock = false;      // NoOutStock "当商品库存小于等于零时不允许出库"
    int priceDecimals = 2;          // JKPrice of a trade line, SpMoney of a stock-in/out line
    int moneyDecimals = 2;          // SpMoney of a trade line
    bool operator==(const BookkeepingRules&) const = default;

    // The settings of SysSet.ini (IfZeroStock, NoOutStock, and the decimals of the patterns
    // PriceSet and MoneySet); a missing file or key reads as a new installation's default.
    static BookkeepingRules fromSysSet();

    // The rules of the account set. A value the set does not hold (a set whose firm row is
    // missing) reads as fromSysSet() gives it. On a database error *error is set and the
    // result is fromSysSet(): a writer that must obey the rules fails instead.
    static BookkeepingRules read(Database& db, QString* error = nullptr);

    // Stores the rules in the account set, inside the caller's transaction, adding the firm
    // row when the set has none. No right is checked here: callers are the schema's
    // initialisation and the system parameters' save, which checks it.
    bool write(Database& db, QString* error) const;
};

}
