#pragma once

#include "base/Money.h"
#include "bills/BillKinds.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace nv {

// A bill is one header row of its kind's header table and its line rows in the line table
// (identified by BillCode and the line number SH). Values are typed: quantities, prices and
// amounts are Money (four-decimal fixed point), never cell text. A kind stores only the
// fields its row in billKinds() lists; the rest of these structs is ignored for it.
struct BillHeader
{
    QString billCode;
    QDate date;
    QString handler, note, remark;
    bool isSH = false;
    QString shMan, operMan;
    QDateTime inputDate;
    QDateTime lastDate;            // the edit token: a save of changes must name the value it loaded

    // trade bills and receipts/payments
    QString unitCode, theUnit, unitAddr, unitPhone, unitMan, dBillCode;
    Money billMoney, getedMoney, notGetMoney;
    bool isOver = false, isFp = false;
    QString fpCode;
    // warehouses
    qint64 ckId = 0;
    QString inOutType;
    qint64 outCk = 0, inCk = 0;
    QString outCkName, inCkName;
    // bank account
    qint64 bankId = 0;
    QString bankName, bankCode;
};

struct BillLine
{
    int sh = 0;                    // line number; 0 = a new row, numbered by the store
    QString spCode, spName, spKg, spDw, spColor, spNote;
    Money qty, price, jk, jkPrice, amount;
    Money pdQty, sysQty;           // stock count: counted and ledger quantity (qty holds the difference)
    QString busBillCode, billType, getNote;
    Money thisGet;
    QString feeName, feeNote;
    Money feeMoney;
    // Fields the writer left empty or could not read (the entry grid's empty or unreadable
    // cells, by field name). A line is complete only when none of its family's required
    // fields is listed here; writers holding typed values leave it empty. Not stored.
    QStringList unset;

    // The line's key text: goods code, settled bill number or fee item.
    QString key(const BillKindInfo& k) const;
};

struct Bill
{
    BillKind kind = BillKind::CKJH;
    BillHeader header;
    QList<BillLine> lines;
};

}
