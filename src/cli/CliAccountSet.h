#pragma once

#include "cli/Cli.h"
#include "db/DataModule.h"

#include <QString>

namespace nv::cli {

// One line of standard input (a password: never taken from the command line).
QString readStdinLine();
// The lines that follow are read from text instead of standard input (a test feeds the
// passwords a user would type this way).
void setInput(const QString& text);

}
