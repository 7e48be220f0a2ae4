#pragma once

#include <QStringList>
#include <QTextStream>

namespace nv {
class DataModule;
}

namespace nv::cli {

// The subcommands of `norvale` for administrators and automation:
//   norvale [--home DIR] [--account NAME] [--network] <command words> [arguments]
// Messages go to standard output/error as the system's texts; exit status 0 on success,
// 1 when the action was refused or failed, 2 for a usage error.

struct Context
{
    QStringList args;          // what follows the command words
    QString account;           // --account, default "默认账套"
    QTextStream& out;
    QTextStream& err;
    // Removes "--name VALUE" from args and returns VALUE (empty when absent).
    QString takeOption(const QString& name);
    bool takeFlag(const QString& name);
};

// Opens the account set of SysSet.ini (edition) and --account (name) through the data
// module, as the desktop program does; prints the reason and returns false on failure.
bool openAccountSet(Context& ctx, DataModule& dm);

using Handler = int (*)(Context&);

struct Command
{
    QStringList words;         // {"server", "init"}
    Handler handler;
    const char* usage;         // one line for the help text
};

// The command table (one row per command, in cli/Commands.cpp).
const QList<Command>& commands();

bool isCliInvocation(const QStringList& args);
int run(const QStringList& args);

}
