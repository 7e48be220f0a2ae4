#include "admin/ServerConfig.h"

#include "admin/Rights.h"
#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/SysSet.h"
#include "db/AccountSetFiles.h"
#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace nv::ServerConfig {

DbError checkServer()
{
    DbError why;
    const auto db = Database::openPostgres(ServerSettings::read().params(kRegistryDatabase), &why);
    return db ? DbError{} : why;
}

bool setUpServer(QStringList* created, QString* error)
{
    const accountsets::InitReport report = accountsets::initServer(ServerSettings::read().params(QString()));
    if (created)
        *created = report.created;
    if (!report.ok() && error)
        *error = report.problems.join(QStringLiteral("\r\n"));
    return report.ok();
}

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Fields of the password file escape ":" and "\".
QString escaped(QString v)
{
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return v;
}

QStringList fieldsOf(const QString& line)
{
    QStringList out;
    QString cur;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            cur += line.at(++i);
        } else if (c == QLatin1Char(':') && out.size() < 4) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

bool fieldMatches(const QString& field, const QString& value)
{
    return field == QLatin1String("*") || field == value;
}

}

Settings read()
{
    const ServerSettings s = ServerSettings::read();
    return {s.linkFlag, s.serverIP, s.serverPort, s.loginNetName};
}

bool save(const Settings& s, const QString& password, QString* error)
{
    if (!SysSet::writeInt("Servercfg", "LinkFlag", s.linkFlag, error)
        || !SysSet::writeString("Servercfg", "ServerIP", s.serverIP.trimmed(), error)
        || !SysSet::writeString("Servercfg", "ServerPort", s.serverPort.trimmed(), error)
        || !SysSet::writeString("Servercfg", "LoginNetName", s.loginNetName.trimmed(), error))
        return false;
    if (password.isEmpty())
        return true;
    if (!storePassword(s.serverIP.trimmed(), s.serverPort.trimmed(), s.loginNetName.trimmed(), password, error))
        return false;
    // A clear-text password of an older file would take precedence over the new one.
    IniFile ini(SysSet::path());
    ini.load();
    if (ini.hasKey("Servercfg", "PWD")) {
        ini.removeKey("Servercfg", "PWD");
        if (!ini.save())
            return fail(error, QStringLiteral("不能写入 %1。").arg(SysSet::path()));
    }
    setSessionServerPassword(QString());
    return true;
}

QString passwordFile()
{
    const QString env = qEnvironmentVariable("PGPASSFILE");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : env;
}

bool storePassword(const QString& host, const QString& port, const QString& user, const QString& password, QString* error)
{
    const QString file = passwordFile();
    QStringList lines;
    QFile in(file);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return fail(error, in.errorString());
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        in.close();
    }
    QStringList kept;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList f = fieldsOf(line);
        if (!line.startsWith(QLatin1Char('#')) && f.size() == 5 && f[0] == host && f[1] == port && f[2] == QLatin1String("*")
            && f[3] == user)
            continue;   // replaced below
        kept << line;
    }
    kept << QStringList{escaped(host), escaped(port), QStringLiteral("*"), escaped(user), escaped(password)}.join(QLatin1Char(':'));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, out.errorString());
    // libpq ignores a password file that others can read.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(kept.join(QLatin1Char('\n')).toUtf8() + '\n');
    if (!out.commit())
        return fail(error, out.errorString());
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool passwordKnown(const PgParams& p)
{
    if (!p.password.isEmpty() || !qEnvironmentVariable("PGPASSWORD").isEmpty())
        return true;
    QFile in(passwordFile());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString port = QString::number(p.port);
    for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = fieldsOf(line);
        if (f.size() == 5 && fieldMatches(f[0], p.host) && fieldMatches(f[1], port) && fieldMatches(f[2], p.database)
            && fieldMatches(f[3], p.user))
            return true;
    }
    return false;
}

Outcome switchEdition(Database& db, const Actor& actor, int dbType)
{
    const bool network = dbType == kEditionNetwork;
    const QString refused = Rights::refusal(db, actor, network ? QStringLiteral("N3") : QStringLiteral("N4"));
    if (!refused.isEmpty())
        return Outcome::refused(refused);
    QString why;
    if (!SysSet::writeInt(QStringLiteral("SysSet"), QStringLiteral("DBType"), network ? kEditionNetwork : kEditionSingle, &why))
        return Outcome::failed(why);
    return Outcome::done(network ? QStringLiteral("已成功升级到网络版，请重新启动软件。")
                                 : QStringLiteral("已成功转换为单机版，请重新启动软件。"));
}

}
