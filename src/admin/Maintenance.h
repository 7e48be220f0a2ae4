#pragma once

#include "base/Actor.h"
#include "db/Database.h"
#include "db/Outcome.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

namespace nv {

// Backup, restore, compaction and clearing of the open account set.
//
// Single-user edition: a backup is a consistent copy taken with VACUUM INTO while other
// pages and workstations go on writing; it is written under a temporary name and linked into
// place, so it never replaces an existing file. A restore first checks the chosen file on a
// private copy (integrity, every account-set table, the schema version) and refuses a file
// that is not a sound account set with nothing changed; it keeps the replaced content as a
// backup, then replaces every table's rows in one transaction on the open connection, so
// pages, other workstations and the connection itself see the restored data at once.
// Compaction is VACUUM on a connection of its own.
//
// Network edition: backup and restore go through pg_dump and pg_restore (custom format)
// when those programs are installed.
namespace Maintenance {

QString backupFolder(const QString& programDir);   // ProgramDir + "Backup/"
// A chosen backup name gets ".db" unless it already contains ".db" (in any letter case).
QString withBackupExtension(const QString& file);
// The name a backup of the account set is proposed under: Backup/<name> yyyy-MM-dd hh_mm_ss
// with the edition's suffix (.db, or .dump on the network edition).
QString proposedBackupFile(const QString& programDir, const QString& accountSetName, bool network, const QDateTime& when);
// A chosen name with the edition's suffix added when it lacks it.
QString withBackupExtension(const QString& file, bool network);
// The automatic backup at exit: Backup/yyyy-MM-dd hh_mm_ss.db.
QString autoBackupFile(const QString& programDir, const QDateTime& when);
// The replaced content kept by a restore: Backup/<name> 恢复前 yyyy-MM-dd hh_mm_ss.db (or .dump).
QString keptBeforeRestoreFile(const QString& programDir, const QString& accountSetName, bool network,
                              const QDateTime& when);

// pg_dump and pg_restore can be run.
bool serverToolsAvailable();

// The work of the maintenance menu items and commands, and whether this edition does it here:
// the network edition backs up and restores only through pg_dump and pg_restore, and leaves
// compaction to the server's administrator. Done, or refused with the notice to show; the
// menu items and the commands ask it before anything else of the work.
enum class Work { Backup, Restore, Compact };
Outcome precondition(Work work, bool network);

// Writes a copy of the account set to file; an existing file is never replaced.
bool backup(Database& db, const QString& file, QString* error);
// The same, telling a server that did not answer (DbErrorKind::NotAnswering) from other failures.
bool backup(Database& db, const QString& file, DbError* error);
// Whether file holds a sound account set of this engine (nothing of it is changed).
bool checkBackup(Database& db, const QString& file, QString* error);
// Replaces the account set's content by the backup in file, after checking it; the
// previous content is first written to keepAs. On any refusal nothing has changed. The
// actor needs the right of "恢复旧的账套数据".
Outcome restore(Database& db, const Actor& actor, const QString& file, const QString& keepAs);
// Why file cannot be restored from before it is even read ("源文件不存在。"), or empty. The
// restore itself refuses the same; the desktop and the command line ask first to tell the
// user that alone, without the restore's failure heading.
QString restoreSourceRefusal(const QString& file);
// Rewrites the account-set file compactly (single-user edition); the right of "维护\整理当前账套".
Outcome compact(Database& db, const Actor& actor);

// The rows of the initialisation dialog, in their order: table and description.
struct ClearRow
{
    QString table;
    QString description;
};
const QList<ClearRow>& initialisationRows();
// Empties a table in one transaction; a bill header table goes with its line table. The
// actor needs the right of "系统初始化\清除系统所有数据". A table of bills or opening
// balances holding a row of a closed period (PeriodLock) is refused whole, and so is a table
// whose rows a kept table still names (see planClear).
bool clearTable(Database& db, const Actor& actor, const QString& table, QString* error);

// What clearing a set of tables together would break. refused: each table of the set whose
// rows a table outside the set names (a payment settling a purchase, a bill line naming a
// goods item), with the text listing them. ledgerAfterBills: the set empties audited stock
// bills but keeps the stock ledger (StockInfo), which would then disagree with the bills.
struct ClearPlan
{
    QMap<QString, QString> refused;   // table as asked -> why
    bool ledgerAfterBills = false;
};
ClearPlan planClear(Database& db, const QStringList& tables, QString* error);
inline const QString kLedgerWithBillsText =
    QStringLiteral("所选的单据中有已审核的出入库单据，只清除单据会使库存表与单据不符：请同时清空库存表（StockInfo）。");

// One row's result of clearTables: cleared, or why not.
struct ClearResult
{
    QString table;
    bool cleared = false;
    QString why;
    DbErrorKind dbKind = DbErrorKind::None;   // the database's cause when clearing failed
};
// Empties the tables of the set in the list's order, each in its own transaction, after
// planClear: refused tables are left alone with their reason, the rest cleared. A set that
// would leave the stock ledger disagreeing with the bills clears nothing.
QList<ClearResult> clearTables(Database& db, const Actor& actor, const QStringList& tables);

}

}
