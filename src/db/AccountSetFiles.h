#pragma once

#include "db/Database.h"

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
enum class Outcome { Created, AlreadyThere, Failed };

// data/nvSale.db, the template every new account set is copied from.
Outcome ensureTemplate(const QString& programDir, QString* error);
// data/MultiDB.db with an empty MultiDBTable.
Outcome ensureRegistry(const QString& programDir, QString* error);

// data/<name>.db as a copy of the template. Refuses an invalid name and an existing file
// (text "该账套文件已存在，请重新输入。"); the template must be there and sound.
bool createLocalAccountSet(const QString& programDir, const QString& name, QString* error);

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
bool createServerAccountSet(const PgParams& params, const QString& name, QString* error);
// The registry database "MutilDB" with MultiDBTable; an existing one is checked.
Outcome ensureServerRegistry(const PgParams& params, QString* error);
// An existing server account set (all tables present) or Created/Failed.
Outcome ensureServerAccountSet(const PgParams& params, const QString& name, QString* error);
// The server side of an installation: "MutilDB" with the row of the default account set,
// and the default account set itself.
InitReport initServer(const PgParams& params);

// ---- creation and deletion that keep the registry and the account sets in step ----

// A new account set registered in one step: built under a temporary name, its registry row
// written (or, after an interrupted creation, renewed), then moved into place under its
// name, never replacing anything. A failure removes what it made; an interruption leaves
// at most a row whose set is missing, and creating the name again completes it.
bool createRegisteredLocal(Database& registry, const QString& programDir, const QString& name, const QString& note,
                           const QString& password, QString* error);
bool createRegisteredServer(Database& registry, const PgParams& params, const QString& name, const QString& note,
                            const QString& password, QString* error);
// Removes the row and the account set together; a set that cannot be removed keeps its row.
bool deleteRegisteredLocal(Database& registry, const QString& programDir, const QString& name, QString* error);
bool deleteRegisteredServer(Database& registry, const PgParams& params, const QString& name, QString* error);

// Temporary files in data/ left by an earlier crash (older than the limit, so that another
// process's creation in progress is left alone), and temporary databases on the server.
void removeStaleTemporaries(const QString& programDir, int olderThanSeconds = 600);
void removeStaleServerTemporaries(const PgParams& params);

}
