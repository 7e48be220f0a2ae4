#pragma once

#include "base/Money.h"
#include "bills/BillKinds.h"
#include "db/Database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace nv {

// Price memory of the trade bills: the prices a partner got for a goods item on the audited
// bills of one kind, newest first (by date, then number). The entry form proposes the
// newest (when the switch is on) and lists the last kPriceHistoryRows on F8; the report
// "客户商品历史价格" reads the same statement. Unaudited bills and other partners' bills never
// count.
struct PriceHistoryRow
{
    QDate date;
    QString billCode;
    Money qty;
    Money price;      // SpPrice: the unit price before the discount
    Money jk;         // the discount factor (1 = none)
};

inline constexpr int kPriceHistoryRows = 10;
inline const QString kNoPriceHistoryText = QStringLiteral("该往来单位没有此商品已审核的历史价格。");

// What the statement narrows by. The entry form names partner and goods; the report may
// leave either open.
struct PriceHistoryQuery
{
    bool partner = true;
    bool goods = true;
    bool dateRange = false;
    int limit = 0;             // 0: every row
};

// The statement: one query over the header (partner index) and its lines (goods index),
// newest first, with the named parameters :audited and, as asked, :partner, :goods, :from
// and :to. Result columns: dDate, BillCode, UnitCode, TheUnit, SpCode, SpName, SpQty,
// SpPrice, JK.
QString priceHistoryStatement(const BillKindInfo& kind, const SqlDialect& dialect, const PriceHistoryQuery& query);

// The newest `limit` rows; false with the database's text. An invalid from/to leaves that
// end open.
bool priceHistory(Database& db, BillKind kind, const QString& partner, const QString& spCode, int limit,
                  QList<PriceHistoryRow>* rows, QString* error, const QDate& from = {}, const QDate& to = {});

// The switch of the system parameters "录入单据时按往来单位上次的价格带出单价" (SelectPrice in
// SysSet.ini, on unless set to 0): whether the entry form proposes the last price.
bool priceMemoryOn();

}
