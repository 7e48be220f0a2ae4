#pragma once

#include "cli/Cli.h"
#include "db/DataModule.h"

#include <QString>

namespace nv::cli {

// One line of standard input (a password: never taken from the command line).
QString readStdinLine();

}
