#pragma once

#include "bills/BillKinds.h"
#include "db/Database.h"

#include <QString>

namespace nv {

// Audit and un-audit of a stored bill: the one implementation behind the list page, the
// entry form (which saves first and then audits the stored lines) and the command line.
//
// Protocol, all in one write transaction (BEGIN IMMEDIATE on SQLite):
//   1. flip IsSH with a conditional update (… WHERE BillCode=:c AND IsSH=:from); anything
//      but exactly one row changed means the bill is missing or already in the target state
//      (perhaps through another workstation) and nothing is moved;
//   2. un-audit of a trade bill: refuse while a receipt/payment line names it;
//   3. apply the kind's effects on the stored lines with the sign of the direction: stock
//      ledger movements, settled amounts of the items a receipt/payment names, the bank
//      account balance. Every single-row change must touch exactly one row;
//   4. commit. Any failure rolls everything back.
// An audit followed by its un-audit restores every value exactly (four-decimal arithmetic
// in the database, ROUND(…, 4) on SQLite).
enum class AuditStatus {
    Done,
    NoBill,          // empty number or no such bill
    AlreadyInState,  // audited already (audit) / not audited (un-audit)
    Referenced,      // un-audit of a trade bill named by a receipt/payment line
    Busy,            // a transaction is open on this connection, or the account set is locked
    Failed           // a database error; detail holds its text
};

struct AuditResult
{
    AuditStatus status = AuditStatus::Failed;
    QString detail;      // the database's text for Failed
    QString text;        // the list page's message for this outcome
    QString caption;     // its caption ("友情提示", "系统警告", "错误提示")
    bool ok() const { return status == AuditStatus::Done; }
};

AuditResult auditBill(Database& db, BillKind kind, const QString& billCode, const QString& operatorName);
AuditResult unauditBill(Database& db, BillKind kind, const QString& billCode, const QString& operatorName);

// Whether a receipt (SXSK_2) or payment (JHFK_2) line names the bill, audited or not.
// A database error counts as named (and sets *error), so an un-audit never slips through.
bool CheckSXSKBill(Database& db, const QString& billCode, QString* error = nullptr);
bool CheckJHFKBill(Database& db, const QString& billCode, QString* error = nullptr);

}
