#pragma once

#include "base/Actor.h"
#include "base/Money.h"
#include "bills/Bill.h"
#include "bills/BillDraft.h"
#include "bills/BillKinds.h"
#include "bills/LineArithmetic.h"
#include "db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace nv {

// Outcome of a write. On failure `message` is the full text to show (a fixed text and the
// database's text, or one of the system's refusal texts) and nothing was written.
struct StoreResult
{
    bool ok = false;
    QString code;                  // the number stored (new bills: the number actually issued)
    QString message;
    bool busy = false;             // the account set was locked by another workstation
    bool refused = false;          // a refusal text of the system (audited, changed meanwhile, missing)
    std::optional<DraftProblem> problem;   // the bill failed an input check (BillDraft): the first one
    explicit operator bool() const { return ok; }
};


// Saving, loading and deleting bills. Every write runs in one transaction (BEGIN IMMEDIATE
// on SQLite); the connection must not be inside another one.
//
// - saveNew and saveEdit first ask the rights service whether the actor may do what the
//   bill list's button does ("新建" btnAdd for a new bill, "修改" btnMod for an edit) and
//   refuse with its text; then they validate the bill as a draft (BillDraft::validate) and
//   refuse it with the first problem's text before anything is written, whoever the writer is.
//   The actor's name is recorded as the bill's operator.
// - saveNew issues the number inside the transaction (bounded retry on a duplicate) and
//   stores header and lines under it; the result's code is the stored number. The header
//   total is the exact sum of the lines.
// - saveEdit writes the header only when the stored row is still unaudited and its LastDate
//   equals the loaded one; otherwise it refuses with the kind's audited text or
//   kStaleEditText. The stored lines become exactly the given lines (removed or emptied
//   rows are deleted); new rows (sh 0) are numbered after the highest stored line number.
// - remove deletes an unaudited bill and its lines.
// - every write refuses a bill dated, or stored with a date, on or before the lock date of
//   closed periods (PeriodLock::lockedText), inside its transaction.
class BillStore
{
public:
    explicit BillStore(Database& db) : m_db(db) {}

    StoreResult saveNew(Bill& bill, const Actor& actor);
    StoreResult saveEdit(Bill& bill, const Actor& actor);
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
