#pragma once

#include "cli/Cli.h"
#include "db/DataModule.h"

#include <QString>

namespace nv::cli {

// One line of standard input (a password: never taken from the command line).
QString readStdinLine();
// The same, typed unseen after prompt when standard input is a terminal.
QString readSecretLine(const QString& prompt);
// The lines that follow are read from text instead of standard input (a test feeds the
// passwords a user would type this way).
void setInput(const QString& text);

}
