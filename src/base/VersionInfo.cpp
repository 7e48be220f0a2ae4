/*
 * Version texts for display, built from the constants of base/Version.h.
 */
#include "base/VersionInfo.h"

#include "base/Version.h"

namespace nv {

QString GetFileVersionText() { return QString::fromLatin1(kVersionText); }

QString GetVersionMajorMinor() { return QStringLiteral("%1.%2").arg(kVersionMajor).arg(kVersionMinor); }

}
