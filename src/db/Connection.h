#pragma once

#include "db/Database.h"
#include "db/Outcome.h"

#include <QString>
#include <memory>

namespace nv {

inline const QString kVendorWebAddress = QStringLiteral("www.norvale.cn");
inline const QString kRegistryDatabase = QStringLiteral("MutilDB");   // the registry on the server
inline const QString kTemplateFile = QStringLiteral("nvSale.db");
inline const QString kRegistryFile = QStringLiteral("MultiDB.db");

// Failure texts of opening an account set.
QString accountFileMissingText();   // "账套文件不存在，…"
inline const QString kLocalConnectFailedText = QStringLiteral("连接系统数据库发生错误，不能启动应用程序，请您重新启动！");
inline const QString kServerConnectFailedText = QStringLiteral("连接到远程服务器失败，请正确配置服务器信息。");

// The file of a single-user account set: data/<trimmed name>.db below programDir.
QString accountSetFile(const QString& programDir, const QString& accountSetName);
// Whether a name can be an account set: a file stem and a database name alike.
bool isValidAccountSetName(const QString& name, QString* why = nullptr);

// Server settings of section Servercfg, read afresh from SysSet.ini each time.
struct ServerSettings
{
    int linkFlag = 1;
    QString serverIP = QStringLiteral("127.0.0.1");
    QString serverPort = QStringLiteral("5432");
    QString loginNetName = QStringLiteral("sa");
    int statementTimeout = 60;   // StatementTimeout: seconds a statement may run, 0 no limit
    static ServerSettings read();   // also applies the statement timeout to new connections
    PgParams params(const QString& database) const;
};

// The password typed at start for this run when the password file has none; kept in
// memory only, never written anywhere.
void setSessionServerPassword(const QString& password);
QString sessionServerPassword();

// Open the account set of the single-user edition (ConnToAccess: its SQLite file) or of
// the network edition (ConnToMSSQL2000: its PostgreSQL database; the names are the
// system's own from its first engines). On failure the result is null and *error is the
// full text to show (fixed text, line break, driver text). The forms with an Outcome carry
// the cause with it (a server that cannot be reached is ConnectionLost at least).
std::unique_ptr<Database> ConnToAccess(const QString& programDir, const QString& accountSetName, Outcome* failure);
std::unique_ptr<Database> ConnToMSSQL2000(const QString& accountSetName, Outcome* failure);
std::unique_ptr<Database> ConnToAccess(const QString& programDir, const QString& accountSetName, QString* error);
std::unique_ptr<Database> ConnToMSSQL2000(const QString& accountSetName, QString* error);

// The registry of account sets (data/MultiDB.db, or the server database MutilDB).
std::unique_ptr<Database> openRegistry(int dbType, const QString& programDir, Outcome* failure);
std::unique_ptr<Database> openRegistry(int dbType, const QString& programDir, QString* error);

}
