#pragma once

#include <QString>

namespace nv {

// The folder beside the executable, or NORVALE_HOME when it is set; always ends in "/".
QString executableFolder();
// Adds the trailing "/" when missing, after trimming blanks.
QString withTrailingSeparator(const QString& folder);

// Paths of the things kept below ProgramDir.
QString sysSetPath(const QString& programDir);
QString dataFolder(const QString& programDir);

// Creates a folder (and its parents) when missing; a folder created here is the owner's
// alone (mode 0700) whatever the umask, since it holds account sets.
bool makePrivateFolder(const QString& folder);

}
