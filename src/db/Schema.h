#pragma once

#include "db/Database.h"

#include <QString>

namespace nv::schema {

// The schema version this build writes; older account sets are upgraded step by step.
int currentVersion();
// The version recorded in the account set (SQLite user_version, a comment on the
// PostgreSQL database); 0 when none is recorded.
int storedVersion(Database& db);

// Brings an account set written by an older version up to the current one, step by step,
// in one transaction (nothing changes on a failure). Sets of the current or a newer
// version, and databases not marked by this system, are left alone.
bool upgrade(Database& db, QString* error);

// The rows of an account set restored from a backup of an older version (fromVersion)
// brought up to date, inside the caller's transaction.
bool upgradeRestoredData(Database& db, int fromVersion, QString* error);

// Every table, column and index of an account set, on the engine of db.
bool createTables(Database& db, QString* error);
// The template content: operator "admin", the ZlCompany row, the rights catalogue and
// admin's rights rows, and the schema version.
bool fillTemplate(Database& db, QString* error);
// createTables + fillTemplate in one transaction where the engine allows.
bool createAccountSet(Database& db, QString* error);

// The registry of account sets (MultiDBTable).
bool createRegistry(Database& db, QString* error);

}
