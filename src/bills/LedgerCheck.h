#pragma once

#include "base/Money.h"
#include "db/Database.h"

#include <QList>
#include <QString>

namespace nv {

// Recomputes the stock ledger from the audited stock bills and compares it with StockInfo.
// A row that exists in only one of the two counts as all zeros on the other side, so a
// ledger row whose movements cancel out is not a difference.
struct LedgerValues
{
    Money count, money, cosQty;
    bool operator==(const LedgerValues&) const = default;
};

struct LedgerDifference
{
    qint64 stockId = 0;
    QString spCode;
    LedgerValues expected;
    LedgerValues stored;
    bool storedRowExists = false;
};

struct LedgerCheckResult
{
    bool ok = false;                 // the check ran (false: *error of the query)
    QString error;
    qint64 rowsChecked = 0;
    QList<LedgerDifference> differences;
};

LedgerCheckResult checkLedger(Database& db);

// A ledger compared in a damaged file proves nothing, so the SQLite file is read first.
// The quick check reads every page and its structure but does not match each index with its
// table, which is most of the time of the full check on a large file; `full` runs the full
// one. False with the first problem named; always true on PostgreSQL.
bool checkLedgerFile(Database& db, bool full, QString* problem);

// One line of text per difference, for the command line and the maintenance page.
QString describeDifference(const LedgerDifference& d);

}
