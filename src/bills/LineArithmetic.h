#pragma once

#include "base/Money.h"
#include "bills/Bill.h"
#include "bills/BillKinds.h"
#include "db/BookkeepingRules.h"

#include <QString>
#include <QStringList>

namespace nv {

// Line families. A bill kind's family fixes what its lines hold and how a line's computed
// fields follow from the typed ones; the entry form, the store and the tests all use the
// functions below, so a line is computed the same way wherever it is made:
//
//   family       key          typed                       computed
//   Trade        goods code   quantity, price, discount    JKPrice = price x discount (price
//                                                          decimals); SpMoney = quantity x
//                                                          JKPrice (money decimals)
//   OtherInOut   goods code   quantity, price              SpMoney = quantity x price (price
//                                                          decimals)
//   Transfer     goods code   quantity                     nothing (the header names both
//                                                          warehouses)
//   StockCount   goods code   counted quantity             SpQty = counted - ledger quantity,
//                                                          exact to four decimals and only shown
//                                                          with the quantity pattern
//   Voucher      fee item     amount                       nothing
//   Settlement   open item    amount settled               nothing (the item's amounts are
//                                                          copied when it is picked)
//
// Rounding is named at every step: LineRounding carries the decimals of the account set's
// bookkeeping rules, so every workstation stores a line alike whatever it displays.
struct LineRounding
{
    int price = 2;
    int money = 2;
    static LineRounding of(const BookkeepingRules& rules) { return LineRounding{rules.priceDecimals, rules.moneyDecimals}; }
    // The account set's decimals now (SysSet.ini's when the set cannot be read).
    static LineRounding read(Database& db) { return of(BookkeepingRules::read(db)); }
};

struct TradeLineAmounts { Money jkPrice; Money amount; };
TradeLineAmounts tradeLineAmounts(Money qty, Money price, Money discount, int priceDecimals, int moneyDecimals);
Money inOutLineAmount(Money qty, Money price, int priceDecimals);
// The stock-count difference, exact: the quantity pattern only decides how it is shown.
Money countDifference(Money counted, Money ledger);

// One function per family, filling the computed fields of a line from its typed ones.
void computeTradeLine(BillLine& line, const LineRounding& r);
void computeInOutLine(BillLine& line, const LineRounding& r);
void computeTransferLine(BillLine& line, const LineRounding& r);
void computeCountLine(BillLine& line, const LineRounding& r);
void computeFeeLine(BillLine& line, const LineRounding& r);
void computeSettlementLine(BillLine& line, const LineRounding& r);

// What a family's lines are made of.
struct LineFamilyInfo
{
    BillFamily family;
    void (*compute)(BillLine&, const LineRounding&);
    QString keyField;          // "SpCode", "FeeName", "BusBillCode"
    QStringList inputs;        // fields that must be filled before the line is computed
    QStringList required;      // fields a filled line needs (non-empty, numbers readable)
    QStringList computed;      // fields the compute function writes
    QString amountField;       // the field summed into the bill total; empty: no total
    bool goods = false;        // a goods line: code, name, colour, model and unit
};
const LineFamilyInfo& lineFamily(BillFamily family);

// Computes a line by its kind's family.
void computeLine(const BillKindInfo& kind, BillLine& line, const LineRounding& r);
// The bill total of a kind: the exact sum of its family's amount field over the lines with a
// key; zero for kinds without a total.
Money billTotal(const BillKindInfo& kind, const QList<BillLine>& lines);

// Lines by field name (the entry grid's column fields). Number fields hold Money; the rest
// text. Unknown fields read empty and ignore writes.
bool isNumberLineField(const QString& field);
bool isLineField(const QString& field);
QString lineText(const BillLine& line, const QString& field);
Money lineValue(const BillLine& line, const QString& field);
void setLineText(BillLine& line, const QString& field, const QString& text);
void setLineValue(BillLine& line, const QString& field, Money value);

}
