#pragma once

#include "base/Actor.h"
#include "base/Prompt.h"
#include "bills/BillKinds.h"
#include "db/BookkeepingRules.h"
#include "db/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

namespace nv {

// Audit and un-audit of a stored bill: the one implementation behind the list page, the
// entry form (which saves first and then audits the stored lines) and the command line.
//
// Protocol, all in one write transaction (BEGIN IMMEDIATE on SQLite; on PostgreSQL the audit
// is one statement that does every step below or nothing):
//   1. flip IsSH with a conditional update (… WHERE BillCode=:c AND IsSH=:from); anything
//      but exactly one row changed means the bill is missing or already in the target state
//      (perhaps through another workstation) and nothing is moved;
//   1a. refuse a bill dated on or before the lock date (PeriodLock), nothing moved;
//   2. un-audit of a trade bill: refuse while a receipt/payment line names it. The check
//      runs after the flip holds the bill's row, and a receipt save claims the rows of the
//      bills it names (claimSettledItems), so of an un-audit and a save naming the bill
//      exactly one succeeds;
//   3. apply the kind's effects on the stored lines with the sign of the direction:
//      - stock ledger movements, one per (warehouse, goods code) summed over the bill's
//        lines, applied in the order (warehouse, goods code) so that two bills moving the
//        same goods never wait on each other in a cycle; a movement that takes stock out
//        obeys the stock switches (StockRules) on the values the movement itself produced,
//        so two workstations cannot both pass them: the audit of a bill that takes stock
//        out, and the un-audit of one that brought stock in (stock-in, transfer, count gain);
//      - settled amounts of the items a receipt/payment names: a trade bill only while it
//        is audited (… AND IsSH=true), an opening balance whatever its IsSH; each item
//        exactly one row, else the audit fails whole naming the item and why. Un-audit
//        takes the amounts back whatever the item's state, so a receipt can always be
//        un-audited;
//      - the bank account balance (exactly one row);
//   4. commit. Any failure rolls everything back.
// An audit followed by its un-audit restores every value exactly (four-decimal arithmetic
// in the database, ROUND(…, 4) on SQLite).
enum class AuditStatus {
    Done,
    NoBill,          // empty number or no such bill
    AlreadyInState,  // audited already (audit) / not audited (un-audit)
    Referenced,      // un-audit of a trade bill named by a receipt/payment line
    Refused,         // a rule of the system refused it (a stock switch, a closed period); text names why
    Busy,            // a transaction is open on this connection, or the account set is locked
    Failed           // a database error or an item that cannot be settled; detail holds why
};

struct AuditResult
{
    AuditStatus status = AuditStatus::Failed;
    QString detail;      // the reason for Failed (database text or the item's fault)
    QString text;        // the list page's message for this outcome
    Prompt::Kind severity = Prompt::Kind::Error;   // Info, Warning or Error: the box it is shown in
    DbErrorKind dbKind = DbErrorKind::None;        // set when the server stopped answering
    bool ok() const { return status == AuditStatus::Done; }
};

// The two stock switches of the system parameters. Off by default: quantities on hand may
// then become negative.
struct StockRules
{
    bool noNegativeStock = false;   // IfZeroStock "不允许负库存"
    bool noOutOfStock = false;      // NoOutStock "当商品库存小于等于零时不允许出库"
    // The switches of the account set's bookkeeping rules. An audit or un-audit given no
    // switches reads them from the set at that moment, whoever calls it (desktop, command
    // line, any workstation), so a switch changed in the system parameters holds at once
    // and at every entry point.
    static StockRules of(const BookkeepingRules& rules) { return StockRules{rules.noNegativeStock, rules.noOutOfStock}; }
    // The switches an un-audit obeys: it takes out what a stock-in brought, so only
    // "不允许负库存" applies; "出库" concerns bills that take goods out.
    StockRules forUnaudit() const { return StockRules{noNegativeStock, false}; }
};

// On behalf of `actor`, who needs the right of the bill page's 审核 (btnSh) or 去审 (btnNoSh)
// button whoever calls; a refusal is Refused with the rights service's text. The bill records
// his name as the one who audited it.
// Without `rules` the switches are the account set's (a failed read fails the audit).
AuditResult auditBill(Database& db, BillKind kind, const QString& billCode, const Actor& actor,
                      const std::optional<StockRules>& rules = std::nullopt);
AuditResult unauditBill(Database& db, BillKind kind, const QString& billCode, const Actor& actor,
                        const std::optional<StockRules>& rules = std::nullopt);

// The statement that audits (or un-audits) a bill of the kind on PostgreSQL in one round
// trip, with its named parameters :code, :code2 and, where used, :code3 (the number), :f, :t
// (IsSH before and after), :m (the operator), and those whose values the kind and direction
// fix (`fixed`: the sign of a stock bill's movement, the line type texts of a receipt).
// `rules` are those of the direction (forUnaudit() for an un-audit).
// Exposed for the benchmark that runs it directly on libpq.
struct PostgresAuditStatement
{
    QString sql;
    QList<QPair<QString, QVariant>> fixed;
};
PostgresAuditStatement postgresAuditStatement(BillKind kind, bool audit, const StockRules& rules = {});

// Whether a receipt (SXSK_2) or payment (JHFK_2) line names the bill, audited or not.
// A database error counts as named (and sets *error), so an un-audit never slips through.
bool CheckSXSKBill(Database& db, const QString& billCode, QString* error = nullptr);
bool CheckJHFKBill(Database& db, const QString& billCode, QString* error = nullptr);
// The same for any trade kind (false for kinds that no receipt or payment names).
bool isNamedBySettlement(Database& db, BillKind tradeKind, const QString& billCode, QString* error = nullptr);
// The refusal to delete a trade bill that a receipt or payment line names.
QString namedBillDeleteText(BillKind tradeKind);

// For the save of a receipt or payment, inside its transaction and before its lines are
// written: claims the row of every trade bill the lines name (pairs of type text and bill
// number; opening balances and unknown type texts are skipped), in the order (table, number),
// requiring each to exist and be audited. On PostgreSQL the claim is a write to the bill's
// row, so a concurrent un-audit or delete of that bill waits for this save and then sees
// its lines. Returns false with *error (the reason, naming the bill) when a bill is missing
// or not audited, or on a database error (*kind, when given: the classified kind of that
// error; it is left alone for a missing or unaudited bill).
bool claimSettledItems(Database& db, BillKind settlementKind, const QList<QPair<QString, QString>>& typeAndCode,
                       QString* error, DbErrorKind* kind = nullptr);

}
