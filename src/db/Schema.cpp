// Placeholder being replaced by the schema work now in progress.
#include "db/Schema.h"
namespace nv::schema {
int currentVersion() { return 1; }
int storedVersion(Database&) { return 0; }
bool createTables(Database&, QString*) { return true; }
bool fillTemplate(Database&, QString*) { return true; }
bool createAccountSet(Database&, QString*) { return true; }
bool createRegistry(Database&, QString*) { return true; }
}
