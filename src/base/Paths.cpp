#include "base/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace nv {

QString withTrailingSeparator(const QString& folder)
{
    QString f = folder.trimmed();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

QString executableFolder()
{
    const QString home = qEnvironmentVariable("NORVALE_HOME");
    if (!home.trimmed().isEmpty())
        return withTrailingSeparator(QDir(home.trimmed()).absolutePath());
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString sysSetPath(const QString& programDir) { return withTrailingSeparator(programDir) + QStringLiteral("SysSet.ini"); }

QString dataFolder(const QString& programDir) { return withTrailingSeparator(programDir) + QStringLiteral("data/"); }

}

namespace nv {

bool makePrivateFolder(const QString& folder)
{
    const QDir dir(folder);
    if (dir.exists())
        return true;
    if (!QDir().mkpath(dir.absolutePath()))
        return false;
    return QFile::setPermissions(dir.absolutePath(),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}
