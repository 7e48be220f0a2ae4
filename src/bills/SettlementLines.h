#pragma once

#include "base/Money.h"
#include "bills/BillKinds.h"
#include "db/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

namespace nv {

// Receipts and payments name open items: trade bills of their side and opening balances.
// An item has an amount BillMoney and a settled amount GetedMoney; it is open while the two
// differ, a trade bill only while it is audited (the audit settles nothing else), an
// opening balance whatever its IsSH. Inside a receipt or payment a return is shown negated
// (the kind row's SettlementItem::sign), so the sum of a partner's items is what he owes
// net. An over-settled item stays open with a negative open amount.

// The open items of one partner, for the open-item picker: one statement of three members
// joined by UNION ALL, columns 单据编号, 业务日期, 往来单位简码, 往来单位, 经手人, 订单号,
// 单据金额, 已结金额, 未结金额, 备注 (amounts signed). The partner code is bound in every member.
struct OpenItemsQuery
{
    QString sql;
    QList<QPair<QString, QVariant>> binds;
};
OpenItemsQuery openItemsQuery(const BillKindInfo& k, const SqlDialect& dialect, const QString& partnerCode);

// One item as a settlement line shows it, amounts with the sign of the receipt or payment.
struct SettledItem
{
    QString billCode;
    QString typeText;    // "销售出货单", "销售退货单", "期初应收款"
    Money amount;        // 应收金额
    Money settled;       // 已收金额
    Money open() const { return amount - settled; }   // 未收金额
};

// The kind's item whose number starts with the prefix letters of `number` (first two,
// upper-cased), nullptr for any other prefix.
const SettlementItem* settlementItemOf(const BillKindInfo& k, const QString& number);
// Reads the item a picked number names: a trade bill only while it is audited (the only
// state the audit settles), an opening balance by its number alone. nullopt when the
// prefix is not one of the kind's or no such item is open to settlement (error empty), or
// on a database error (*error set).
std::optional<SettledItem> findSettledItem(Database& db, const BillKindInfo& k, const QString& number,
                                           QString* error = nullptr);

// A stored line of a receipt or payment with the current state of the item it names.
// `item` is empty when the item no longer exists (the line is still shown, so it can be
// deleted).
struct SettlementLineState
{
    int sh = 0;
    QString busBillCode, billType, getNote;
    Money thisGet;
    std::optional<SettledItem> item;
};
// The lines of a stored receipt or payment in line-number order; false and *error on a
// database error.
bool loadSettlementLines(Database& db, const BillKindInfo& k, const QString& billCode,
                         QList<SettlementLineState>* out, QString* error = nullptr);

// The total of an entry grid, summed exactly from the cells as typed: the amount cell of
// every row whose required cells are all non-empty; a cell that does not read as a number
// counts 0.
//  - settlement lines: item, type, open amount and amount settled now must be filled;
//  - fee lines: fee item and amount.
struct GridCells
{
    QStringList required;   // cells that must be non-empty (trimmed)
    QString amount;         // the amount cell
};
Money gridTotal(const QList<GridCells>& rows);

}
