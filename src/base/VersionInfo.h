#pragma once

#include <QString>

namespace nv {

// The program's version as the main window and the about box show it, taken from the
// project version the build was made with.
QString GetFileVersionText();      // "1.0.0"
QString GetVersionMajorMinor();    // "1.0"

}
