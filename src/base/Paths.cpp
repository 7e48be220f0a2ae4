/*
 * Finds the writable program folder and the read-only shipped folder, looks resources up in the
 * first before the second, and creates folders only their owner can use. exeFolder and
 * runsFromOwnFolder tell a build tree or portable copy (nav/ beside the executable) from an
 * installed layout, and both programFolder and shippedFolder choose by them. A process-wide
 * override, written by setShippedFolder, is checked first by shippedFolder. Folder paths are
 * passed through withTrailingSeparator, so callers add relative names to them directly.
 */
#include "base/Paths.h"

#include "base/VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace nv {

namespace {

// A function-local static, built on first call, so it exists before any other static code reads
// it.
QString& shippedOverride()
{
    static QString folder;
    return folder;
}

QString exeFolder() { return withTrailingSeparator(QCoreApplication::applicationDirPath()); }

// A build tree and a portable copy carry the start page beside the executable.
bool runsFromOwnFolder() { return QFileInfo(exeFolder() + QStringLiteral("nav")).isDir(); }

QString userDataFolder()
{
    // AppDataLocation spelt out, so the command line finds the same folder whatever
    // names its application object carries.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The generic data location, then the organisation and application folders, each followed by a
    // separator.
    return withTrailingSeparator(base + QLatin1Char('/') + kOrganisationName + QLatin1Char('/') + kApplicationName);
}

bool isWritableFolder(const QString& folder)
{
    const QFileInfo fi(folder);
    return fi.isDir() && fi.isWritable();
}

}

QString withTrailingSeparator(const QString& folder)
{
    // Surrounding blanks are trimmed, and an empty input becomes "/".
    QString f = folder.trimmed();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

QString programFolder()
{
    // The environment variable wins over everything else; a relative value is made absolute
    // against the current directory.
    const QString home = qEnvironmentVariable("NORVALE_HOME").trimmed();
    if (!home.isEmpty())
        return withTrailingSeparator(QDir(home).absolutePath());
    // An own folder that is not writable falls through to the user's data folder.
    if (runsFromOwnFolder() && isWritableFolder(exeFolder()))
        return exeFolder();
    return userDataFolder();
}

QString shippedFolder()
{
    if (!shippedOverride().isEmpty())
        return shippedOverride();
    if (runsFromOwnFolder())
        return exeFolder();
    // In the installed layout cleanPath folds the "..": /usr/bin/ becomes /usr/share/norvale/.
    return withTrailingSeparator(QDir::cleanPath(exeFolder() + QStringLiteral("../share/norvale")));
}

void setShippedFolder(const QString& folder)
{
    // Blank text clears the override, and shippedFolder then chooses by layout again.
    shippedOverride() = folder.trimmed().isEmpty() ? QString() : withTrailingSeparator(QDir(folder).absolutePath());
}

QString resourceFile(const QString& relative, const QString& programDir)
{
    // A blank programDir skips the firm's own copy.
    if (!programDir.trimmed().isEmpty()) {
        const QString own = withTrailingSeparator(programDir) + relative;
        if (QFileInfo::exists(own))
            return own;
    }
    // Returned even when the shipped file is missing too, so the caller's open fails on the
    // shipped path.
    return shippedFolder() + relative;
}

QString resourceFolder(const QString& relative, const QString& programDir)
{
    // ProgramDir is tried first, then the shipped folder; a blank programDir becomes an empty base
    // and is skipped.
    for (const QString& base : {programDir.trimmed().isEmpty() ? QString() : withTrailingSeparator(programDir), shippedFolder()})
        if (!base.isEmpty() && QFileInfo(base + relative).isDir())
            return withTrailingSeparator(base + relative);
    return QString();
}

QString sysSetPath(const QString& programDir) { return withTrailingSeparator(programDir) + QStringLiteral("SysSet.ini"); }

QString dataFolder(const QString& programDir) { return withTrailingSeparator(programDir) + QStringLiteral("data/"); }

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(kOrganisationName);
    QCoreApplication::setOrganizationDomain(kOrganisationDomain);
    QCoreApplication::setApplicationName(kApplicationName);
    QCoreApplication::setApplicationVersion(GetFileVersionText());
}

}

namespace nv {

bool makePrivateFolder(const QString& folder)
{
    // Each missing level is made 0700 and set so explicitly: mkpath would give the parents
    // the umask's mode (0777 under umask 000), and a folder another user may write lets him
    // swap the files in it.
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(path).isDir())
        return true;
    QStringList missing;
    QString at = path;
    // Walks up until it finds an existing ancestor and collects the missing levels outermost
    // first: for /a/b/c with /a present, the list is /a/b, /a/b/c.
    while (!at.isEmpty() && !QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        // At the root, path() returns the same text, which ends the walk.
        if (up == at)
            break;
        at = up;
    }
    for (const QString& dir : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0) {
            // A level someone else has just made is left as it is.
            if (errno == EEXIST)
                continue;   // made meanwhile by another process
            return false;
        }
        // mkdir's 0700 is masked by the umask, so the mode is set again explicitly.
        if (!QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return false;
    }
    return QFileInfo(path).isDir();
}

}
