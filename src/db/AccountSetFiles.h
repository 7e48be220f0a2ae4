#pragma once

#include "db/Database.h"
#include "db/Outcome.h"

#include <QString>
#include <QStringList>

namespace nv::accountsets {

// Making account sets, the template and the registry, on disk (single-user edition) and
// on the server (network edition).
//
// Files are never damaged: a new file is built under a temporary name in data/ and renamed
// into place only when complete; an existing file is never overwritten, and one that is
// not what it should be (junk, a foreign database) is reported and left as it is. Files
// are created with mode 0600. The registry carries no database password.
//
// The account-set password kept in the registry is an Argon2id hash; the password of a new
// account set defaults to defaultAccountSetPassword().

// The default password of a new account set: SysSet.ini [SysSet] DefaultDBPwd,
// "qr-w.x7z" when the key is absent.
QString defaultAccountSetPassword();

// What an existing SQLite file holds, read without changing a byte of it.
enum class FileState { Missing, AccountSet, Registry, Foreign, Unreadable };
FileState inspectFile(const QString& file, QString* detail = nullptr);

// Where something stood after an ensure... call.
enum class Ensured { Created, AlreadyThere, Failed };

// data/nvSale.db, the template every new account set is copied from.
Ensured ensureTemplate(const QString& programDir, QString* error);
// data/MultiDB.db with an empty MultiDBTable.
Ensured ensureRegistry(const QString& programDir, QString* error);

// data/<name>.db as a copy of the template. An existing file is refused; an invalid name, or
// a template that is missing or unsound, fails.
nv::Outcome createLocalAccountSet(const QString& programDir, const QString& name);

// Registry rows (either engine's registry). DBData is the current time "yyyy-MM-dd hh:mm:ss";
// DBPwd the hash of password (the default password when password is empty).
bool addRegistryRow(Database& registry, const QString& name, const QString& note, const QString& password, QString* error);
bool registryHasRow(Database& registry, const QString& name, bool* has, QString* error);
struct RegistryRow
{
    QString name;
    QString created;
    QString note;
};
bool listRegistry(Database& registry, QList<RegistryRow>* rows, QString* error);

// What a first run (or `norvale init`) did: the things it created, in order, and the
// problems it found (each a full text). Nothing existing is changed.
struct InitReport
{
    QStringList created;
    QStringList problems;
    bool ok() const { return problems.isEmpty(); }
};

// The single-user installation below programDir (normally ProgramDir, where SysSet.ini
// is kept): SysSet.ini with its defaults, the
// template, the registry with the row of the default account set, and that account set.
// Each step runs only where its file is missing; running it again changes nothing.
InitReport initLocalHome(const QString& programDir);

// ---- network edition ----

// A database name written into SQL text: validated by isValidAccountSetName and short
// enough for PostgreSQL (63 bytes), then quoted as an identifier.
bool isValidServerDatabaseName(const QString& name, QString* why);
QString quotedIdentifier(const QString& name);

// The server is reached with params (its database field is ignored; the maintenance
// database "postgres" is used to create databases).
bool serverDatabaseExists(const PgParams& params, const QString& name, bool* exists, QString* error);
// Creates database <name> and fills it as an account set; a database of that name is
// refused. When filling fails, the new (and only the new) database is dropped again.
nv::Outcome createServerAccountSet(const PgParams& params, const QString& name);
// The registry database "MutilDB" with MultiDBTable; an existing one is checked.
Ensured ensureServerRegistry(const PgParams& params, QString* error);
// An existing server account set (all tables present) or Created/Failed.
Ensured ensureServerAccountSet(const PgParams& params, const QString& name, QString* error);
// The server side of an installation: "MutilDB" with the row of the default account set,
// and the default account set itself.
InitReport initServer(const PgParams& params);

// ---- creation and deletion that keep the registry and the account sets in step ----

// A new account set registered in one step: built under a temporary name, its registry row
// written (or, after an interrupted creation, renewed), then moved into place under its
// name, never replacing anything. A failure removes what it made; an interruption leaves
// at most a row whose set is missing, and creating the name again completes it.
// A name already taken is refused ("该账套文件已存在，请重新输入。", "该账套已存在，请重新输入。");
// every failure is told after "建立账套失败。".
nv::Outcome createRegisteredLocal(Database& registry, const QString& programDir, const QString& name, const QString& note,
                                  const QString& password);
nv::Outcome createRegisteredServer(Database& registry, const PgParams& params, const QString& name, const QString& note,
                                   const QString& password);
// Removes the row and the account set together; a set that cannot be removed keeps its row.
nv::Outcome deleteRegisteredLocal(Database& registry, const QString& programDir, const QString& name);
nv::Outcome deleteRegisteredServer(Database& registry, const PgParams& params, const QString& name);

// ---- temporary files ----
//
// Every temporary file written beside an account set or a backup is named
// ".nvtmp-<kind>-<made>-<host>-<pid>-<random>[-<account set>]<suffix>": the second it was
// made, a tag of the machine and the process that made it, and for a creation or a deletion
// the account set it belongs to. Whether it is stale is read from that name, never from the
// file's modification time (a renamed account set keeps its old one): its maker is a process
// of this machine that has ended, or it is older than the limit.
QString temporaryPath(const QString& folder, const QString& kind, const QString& setName, const QString& suffix);
struct TemporaryName
{
    QString kind;
    qint64 made = 0;   // seconds since the epoch
    QString host;
    qint64 pid = 0;
    QString setName;   // empty when the file belongs to no account set
};
// False for a name not written by temporaryPath.
bool parseTemporaryName(const QString& fileName, TemporaryName* t);
bool isStale(const TemporaryName& t, int olderThanSeconds = 600);

// Removes the stale temporaries of folder (one of data/ or a backup folder) that belong to
// no account set; older ".nvtmp-" files without the tag go by their age. A set's own
// temporaries (an interrupted creation or deletion) are left to recoverLocal.
void removeStaleTemporaries(const QString& folder, int olderThanSeconds = 600);
void removeStaleServerTemporaries(const PgParams& params);

// Brings data/ and the registry back into step after a creation or a deletion that was
// interrupted (a crash, a kill): a deletion whose row is gone is finished (its file removed),
// one whose row is still there is undone (its file back under its name); a creation whose row
// was written is finished (its file moved into place), one without a row is dropped. Only
// temporaries whose maker has ended are touched, inside the registry's write transaction so
// that no creation or deletion runs meanwhile. Then the stale temporaries of data/ and of
// backupFolder go. *done (when given) names what was done.
bool recoverLocal(Database& registry, const QString& programDir, const QString& backupFolder, QStringList* done,
                  QString* error);

}
