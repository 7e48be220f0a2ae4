#pragma once

#include "base/Money.h"
#include "db/Database.h"

#include <QList>
#include <QString>
#include <functional>

namespace nv {

// Services shared by many pages: bill numbers, existence tests, key-and-name texts,
// the stock-limit test and compaction of single-user account sets.
//
// Table and column arguments are identifiers written in code (never user text); they are
// checked to be plain identifiers and refused otherwise. Every value is a bound parameter.

// Bill numbers: prefix (two letters and ".") + today's date "yyyyMMdd" + "-" + a five-digit
// serial that restarts every day for every prefix ("SX.20120305-00011").
//
// The last serial issued per table and stem (prefix + day) is kept in a counter row
// (kBillNumberTable). A save takes the next serial by updating that row inside its own
// transaction, so concurrent saves on the server queue on the row instead of racing for
// "highest stored + 1"; a save that fails rolls the counter back with everything else, so
// its number is issued to the next bill and no number is ever shown twice. The serial is
// never below the highest number stored with the stem, so bills stored before the counter
// existed (or by older programs) are never collided with.
inline constexpr int kMaxBillSerial = 99999;
inline const QString kBillSerialFullText =
    QStringLiteral("今日此类单据编号已满（99999），不能再新增单据。");
inline const QString kBillNumberTable = QStringLiteral("BillNumberSerial");

// The number the next bill would get (the provisional number an entry form shows), or an
// empty text when table, column or prefix is empty after trimming (no error then). Reads
// only. On failure returns an empty text and sets *error: a database error, a stored
// number whose serial is not five digits, or a full day.
QString GetBillCode(Database& db, const QString& table, const QString& column, const QString& prefix,
                    QString* error = nullptr);

// Stores a new bill under a fresh number: takes the next serial from the counter row and
// calls insert(code, &err, &duplicate), which writes the rows. Runs in the caller's
// transaction, or in one of its own when there is none. Each attempt runs under a
// savepoint, so a refused row neither aborts the transaction (PostgreSQL) nor leaves
// partial rows behind. When insert reports that the number was taken by a row written
// without the counter (duplicate set: the unique index on the number refused the row, see
// Database::isUniqueViolation), the attempt is undone and the next number tried, at most
// kBillNumberAttempts times. On success *code holds the stored number. On failure returns
// false with *error = the insert's own text (the caller's save-failure text with the
// database's text), or the numbering error; the caller then rolls back. *failedKind, when
// given, is the kind of a numbering statement's failure (None otherwise: the insert's own
// failures are the caller's to classify).
inline constexpr int kBillNumberAttempts = 5;
using BillInsert = std::function<bool(const QString& code, QString* error, bool* duplicate)>;
bool insertWithBillNumber(Database& db, const QString& table, const QString& column, const QString& prefix,
                          const BillInsert& insert, QString* code, QString* error,
                          DbErrorKind* failedKind = nullptr);

// Whether at least one row of table has column equal to the trimmed value. On a database
// error returns false and sets *error (callers that guard a write must check it).
bool HaveValue(Database& db, const QString& table, const QString& column, const QString& value,
               QString* error = nullptr);

// "<ID>)<CKName>" of a warehouse; empty when it does not exist or the query fails.
QString GetCKInfo(Database& db, qint64 id);
// "<MainID>)<ClassName>" of a class of classTable (ZlSpClass, ZlCustomClass,
// ZlEmployeeClass); empty when not found or on error.
QString GetZlClassCodeAndName(Database& db, const QString& classTable, qint64 id);

// The stock-limit test, per warehouse row of the stock ledger (not per item total): a row
// breaks a limit when its quantity is below the item's lower limit or above its upper
// limit, a limit of 0 meaning none. Ledger rows of unknown items are listed with empty
// item columns but never break a limit.
inline const QString kStockWarningSql = QStringLiteral(
    "SELECT a.SpCode AS SpCode, a.SpName AS SpName, a.SpKg AS SpKg, a.SpDw AS SpDW, a.SpColor AS SpColor, "
    "a.SpPinPai AS SpPinPai, a.SpLow AS SpLow, a.SpHi AS SpHi, b.StockID AS StockID, b.SpCount AS SpCount "
    "FROM StockInfo b LEFT JOIN ZlSpInfo a ON a.SpCode = b.SpCode "
    "WHERE (b.SpCount < COALESCE(a.SpLow, 0) AND COALESCE(a.SpLow, 0) <> 0) "
    "OR (b.SpCount > COALESCE(a.SpHi, 0) AND COALESCE(a.SpHi, 0) <> 0)");

struct StockWarningRow
{
    QString SpCode, SpName, SpKg, SpDW, SpColor, SpPinPai;
    Money SpLow, SpHi;
    qint64 StockID = 0;
    Money SpCount;
};

// True when at least one ledger row breaks a limit; a failing query counts as no warning
// and sets *error.
bool IfShowStockWarning(Database& db, QString* error = nullptr);
// The rows that break a limit, ordered by warehouse and goods code. On failure an empty
// list and *error set.
QList<StockWarningRow> stockWarningRows(Database& db, QString* error = nullptr);

// Compacts a single-user account set in place (VACUUM); nothing is deleted or renamed.
// The open connection must not be inside a transaction. PostgreSQL account sets are
// maintained by the server and are refused with a message.
bool CompressDB(Database& db, QString* error = nullptr);
// The same for a closed account-set file.
bool CompressDB(const QString& file, QString* error = nullptr);

// Whether text is a plain SQL identifier (letters, digits and "_", not starting with a digit).
bool isPlainIdentifier(const QString& text);

}
