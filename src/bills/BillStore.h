#pragma once

#include "base/Money.h"
#include "bills/BillKinds.h"
#include "bills/LineArithmetic.h"
#include "db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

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

    // The line's key text: goods code, settled bill number or fee item.
    QString key(const BillKindInfo& k) const;
};

struct Bill
{
    BillKind kind = BillKind::CKJH;
    BillHeader header;
    QList<BillLine> lines;
};

// Outcome of a write. On failure `message` is the full text to show (a fixed text and the
// database's text, or one of the system's refusal texts) and nothing was written.
struct StoreResult
{
    bool ok = false;
    QString code;                  // the number stored (new bills: the number actually issued)
    QString message;
    bool busy = false;             // the account set was locked by another workstation
    bool refused = false;          // a refusal text of the system (audited, changed meanwhile, missing)
    explicit operator bool() const { return ok; }
};


// Saving, loading and deleting bills. Every write runs in one transaction (BEGIN IMMEDIATE
// on SQLite); the connection must not be inside another one.
//
// - saveNew issues the number inside the transaction (bounded retry on a duplicate) and
//   stores header and lines under it; the result's code is the stored number. The header
//   total is the exact sum of the lines.
// - saveEdit writes the header only when the stored row is still unaudited and its LastDate
//   equals the loaded one; otherwise it refuses with the kind's audited text or
//   kStaleEditText. The stored lines become exactly the given lines (removed or emptied
//   rows are deleted); new rows (sh 0) are numbered after the highest stored line number.
// - remove deletes an unaudited bill and its lines.
class BillStore
{
public:
    explicit BillStore(Database& db) : m_db(db) {}

    StoreResult saveNew(Bill& bill, const QString& operatorName);
    StoreResult saveEdit(Bill& bill, const QString& operatorName);
    StoreResult remove(BillKind kind, const QString& billCode);

    // The stored bill, lines in line-number order; nullopt when absent or on error (*error set).
    std::optional<Bill> load(BillKind kind, const QString& billCode, QString* error = nullptr);
    // Whether the bill exists (the entry form's "not saved" test).
    bool exists(BillKind kind, const QString& billCode, QString* error = nullptr);
    // The highest stored line number of a bill (0 when none).
    int highestLineNumber(BillKind kind, const QString& billCode, QString* error = nullptr);

private:
    int highestLineNumber(BillKind kind, const QString& billCode, DbError* error);
    bool insertHeader(const BillKindInfo& k, const Bill& bill, const QString& code, const QString& op,
                      const QDateTime& now, DbError* error, bool* duplicate);
    bool insertLines(const BillKindInfo& k, const QString& code, const QList<BillLine>& lines, DbError* error);
    Database& m_db;
};

// Numbers the new rows (sh <= 0) after the highest of `highestStored` and the numbers given;
// returns false when two rows carry the same number.
bool numberNewLines(QList<BillLine>& lines, int highestStored);

}
