#include "db/Connection.h"

#include "base/Paths.h"
#include "base/SysSet.h"
#include "base/WaitNotice.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace nv {

QString accountFileMissingText()
{
    return QStringLiteral("账套文件不存在，不能启动应用程序！请您与软件开发商联系 ") + kVendorWebAddress + QStringLiteral("。");
}

QString accountSetFile(const QString& programDir, const QString& accountSetName)
{
    return dataFolder(programDir) + accountSetName.trimmed() + QStringLiteral(".db");
}

bool isValidAccountSetName(const QString& raw, QString* why)
{
    const QString name = raw.trimmed();
    auto fail = [why](const QString& t) {
        if (why)
            *why = t;
        return false;
    };
    // One plain file-name component: the name becomes data/<name>.db and a database name.
    if (name.isEmpty())
        return fail(QStringLiteral("账套名称不能为空。"));
    if (name.size() > 64)
        return fail(QStringLiteral("账套名称不能超过64个字符。"));
    static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|'%\\x00-\\x1f\\x7f]"));
    if (name.contains(bad) || name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('.')))
        return fail(QStringLiteral("账套名称不能包含下列字符：\\ / : * ? \" < > | ' %，不能含“..”，也不能以“.”开头。"));
    // The template and the registry live beside the account sets under these names.
    for (const QString& reserved : {QStringLiteral("nvSale"), QStringLiteral("MultiDB")})
        if (name.compare(reserved, Qt::CaseInsensitive) == 0 || name.compare(reserved + QStringLiteral(".db"), Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("系统演示账套，不能建立，请重新输入。"));
    return true;
}

static QString& sessionPassword()
{
    static QString p;
    return p;
}

void setSessionServerPassword(const QString& password) { sessionPassword() = password; }
QString sessionServerPassword() { return sessionPassword(); }

ServerSettings ServerSettings::read()
{
    ServerSettings s;
    s.linkFlag = SysSet::readInt("Servercfg", "LinkFlag", 1);
    s.serverIP = SysSet::readString("Servercfg", "ServerIP", "127.0.0.1").trimmed();
    s.serverPort = SysSet::readString("Servercfg", "ServerPort", "5432").trimmed();
    s.loginNetName = SysSet::readString("Servercfg", "LoginNetName", "sa").trimmed();
    s.statementTimeout = SysSet::readInt("Servercfg", "StatementTimeout", 60);
    Database::setStatementTimeout(s.statementTimeout);
    return s;
}

PgParams ServerSettings::params(const QString& database) const
{
    PgParams p;
    p.host = serverIP;
    bool ok = false;
    p.port = serverPort.toInt(&ok);
    if (!ok)
        p.port = -1;   // an unreadable port fails the connection with the driver's text
    p.user = loginNetName;
    // A password left in an older file is still honoured; this system never writes one.
    p.password = sessionServerPassword();
    if (p.password.isEmpty())
        p.password = SysSet::readString("Servercfg", "PWD", QString());
    p.database = database.trimmed();
    return p;
}

namespace {

// A server that was not reached as configured, whatever the step that failed.
DbErrorKind serverCause(const DbError& why)
{
    return why.kind == DbErrorKind::Other || why.kind == DbErrorKind::None ? DbErrorKind::ConnectionLost : why.kind;
}

template <typename Open>
std::unique_ptr<Database> withText(QString* error, Open open)
{
    Outcome failure;
    auto db = open(&failure);
    if (!db && error)
        *error = failure.text();
    return db;
}

}

std::unique_ptr<Database> ConnToAccess(const QString& programDir, const QString& accountSetName, Outcome* failure)
{
    const QString file = accountSetFile(programDir, accountSetName);
    if (!QFileInfo(file).isFile()) {
        if (failure)
            *failure = Outcome::failed(accountFileMissingText());
        return nullptr;
    }
    DbError why;
    auto db = Database::openSqlite(file, &why);
    if (!db && failure)
        *failure = Outcome::failed(kLocalConnectFailedText + QStringLiteral("\r\n") + why.message(), why.kind, why.text);
    return db;
}

std::unique_ptr<Database> ConnToAccess(const QString& programDir, const QString& accountSetName, QString* error)
{
    return withText(error, [&](Outcome* f) { return ConnToAccess(programDir, accountSetName, f); });
}

std::unique_ptr<Database> ConnToMSSQL2000(const QString& accountSetName, Outcome* failure)
{
    WaitNotice notice;
    const ServerSettings s = ServerSettings::read();
    DbError why{DbErrorKind::Other, QString()};
    std::unique_ptr<Database> db;
    if (s.serverPort.isEmpty() || s.params(accountSetName).port <= 0)
        why.text = QStringLiteral("服务器端口无效：\"%1\"").arg(s.serverPort);
    else
        db = Database::openPostgres(s.params(accountSetName), &why);
    if (!db && failure)
        *failure = Outcome::failed(kServerConnectFailedText + QStringLiteral("\r\n") + why.connectMessage(), serverCause(why), why.text);
    return db;
}

std::unique_ptr<Database> ConnToMSSQL2000(const QString& accountSetName, QString* error)
{
    return withText(error, [&](Outcome* f) { return ConnToMSSQL2000(accountSetName, f); });
}

std::unique_ptr<Database> openRegistry(int dbType, const QString& programDir, Outcome* failure)
{
    DbError why;
    std::unique_ptr<Database> db;
    if (dbType == 929) {
        db = Database::openPostgres(ServerSettings::read().params(kRegistryDatabase), &why);
        if (!db && failure)
            *failure = Outcome::failed(why.connectMessage(), serverCause(why), why.text);
        return db;
    }
    db = Database::openSqlite(dataFolder(programDir) + kRegistryFile, &why);
    if (!db && failure)
        *failure = Outcome::failed(why.message(), why.kind, why.text);
    return db;
}

std::unique_ptr<Database> openRegistry(int dbType, const QString& programDir, QString* error)
{
    return withText(error, [&](Outcome* f) { return openRegistry(dbType, programDir, f); });
}

}
