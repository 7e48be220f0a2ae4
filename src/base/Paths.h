#pragma once

#include <QString>

namespace nv {

// Where the program keeps things. Two kinds of folder:
//  - ProgramDir, writable: SysSet.ini, data/, Backup/, GridDB/ and the templates the firm
//    edited. NORVALE_HOME when set; else the executable's folder when the program runs from
//    a folder of its own (a build tree or a portable copy, recognised by nav/ beside the
//    executable) and that folder is writable; else the user's data folder
//    (~/.local/share/Norvale/norvale). An installed program never writes beside its
//    executable.
//  - The shipped folder, read-only: nav/, Reports/, Help/, Excel/ as the program came.
//    Beside the executable in a build tree or a portable copy, ../share/norvale/ when
//    installed.
// A resource is looked up in ProgramDir first (a firm's own copy wins), then in the shipped
// folder.

// ProgramDir as the start-up sequence and the command line fix it; always ends in "/".
QString programFolder();
// The shipped resources; always ends in "/".
QString shippedFolder();
// Tests point the shipped folder at the source tree's resources; empty restores the default.
void setShippedFolder(const QString& folder);
// The file relative (for example "nav/index.html") from ProgramDir when the firm keeps its
// own, otherwise from the shipped folder; names the shipped place when neither has it.
QString resourceFile(const QString& relative, const QString& programDir);
// The first folder, ProgramDir or shipped, holding relative (a folder such as "Reports");
// "" when neither does.
QString resourceFolder(const QString& relative, const QString& programDir);

// Adds the trailing "/" when missing, after trimming blanks.
QString withTrailingSeparator(const QString& folder);

// Paths of the things kept below ProgramDir.
QString sysSetPath(const QString& programDir);
QString dataFolder(const QString& programDir);

// Creates a folder (and its parents) when missing; a folder created here is the owner's
// alone (mode 0700) whatever the umask, since it holds account sets.
bool makePrivateFolder(const QString& folder);

// The program's identity for the desktop: application and organisation names, version,
// desktop entry. Set once by main before anything asks for a standard folder.
inline const QString kOrganisationName = QStringLiteral("Norvale");
inline const QString kOrganisationDomain = QStringLiteral("norvale.cn");
inline const QString kApplicationName = QStringLiteral("norvale");
inline const QString kDesktopFileName = QStringLiteral("cn.norvale.Norvale");
void setApplicationIdentity();

}
