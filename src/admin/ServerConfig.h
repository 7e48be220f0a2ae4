#pragma once

#include "base/Actor.h"
#include "db/Outcome.h"
#include "db/Database.h"

#include <QString>

namespace nv {

// The server settings of section Servercfg of SysSet.ini, the server password and the
// edition switch.
//
// The password is never written to SysSet.ini and never read back into a window: a typed
// one goes to the PostgreSQL password file (~/.pgpass, or PGPASSFILE), which is kept with
// mode 0600, and a password left in an older SysSet.ini is removed when a new one is saved.
namespace ServerConfig {

struct Settings
{
    int linkFlag = 1;   // 1 this machine, 2 another server
    QString serverIP = QStringLiteral("127.0.0.1");
    QString serverPort = QStringLiteral("5432");
    QString loginNetName = QStringLiteral("sa");
};

Settings read();
// Writes the settings; a non-empty password goes to the password file for this server and
// login, an empty one keeps what is stored. False with the reason on failure.
bool save(const Settings& s, const QString& password, QString* error);

QString passwordFile();
// Adds or replaces the line for host, port and user (any database) in the password file.
bool storePassword(const QString& host, const QString& port, const QString& user, const QString& password, QString* error);
// Whether libpq will find a password for params without asking: given, typed this run,
// PGPASSWORD, or a matching line of the password file.
bool passwordKnown(const PgParams& params);

// Tries the saved server as the program will: the account-set list's database, reached with
// the saved settings and password. None when it opens.
DbError checkServer();
// Creates on the saved server what this program needs there and lacks (the account-set list
// and the default account set), as `norvale server init` does: the list of what was created,
// or false with the problems.
bool setUpServer(QStringList* created, QString* error);

// The help menu's edition switch ("升级到网络版" N3, "转换到单机版" N4), for the desktop and
// the command line alike: an actor without the right of that menu item is refused
// (Warning); else DBType (kEditionNetwork or kEditionSingle) is written to section SysSet,
// taking effect at the next start. Done with the success text, or failed with the reason.
Outcome switchEdition(Database& db, const Actor& actor, int dbType);

}

}
