#pragma once

#include "base/Actor.h"
#include "db/DataModule.h"
#include "db/Database.h"
#include "db/Outcome.h"

#include <QStringList>
#include <QTextStream>

namespace nv::cli {

// The subcommands of `norvale` for administrators and automation:
//   norvale [--home DIR] [--account NAME] <command words> [arguments]
//   norvale --help | -h        the usage
//   norvale --version | -v     the version
// Without arguments (or with only the toolkit's display options) the desktop program
// starts; anything else is a command line, which never needs a display. An unknown
// command or option prints the usage on standard error with exit status 2.
// Messages go to standard output/error as the system's texts. Exit status, one per cause:
enum ExitStatus {
    ExitOk = 0,
    ExitFailed = 1,        // refused by the system's rules, or another failure
    ExitUsage = 2,         // unknown command or option, missing argument
    ExitBusy = 3,          // locked by another workstation, or the server timed out
    ExitDiskFull = 4,
    ExitReadOnly = 5,      // the installation or account set cannot be written
    ExitDamaged = 6,       // the account set (or SysSet.ini) is damaged or not what it should be
    ExitNoServer = 7,      // the server cannot be reached or the connection was lost
    ExitServerLogin = 8,   // the server refused the login (no password, a wrong one)
    ExitNoDatabase = 9,    // the server has no such database (not set up yet)
};

struct Context
{
    QStringList args;          // what follows the command words
    QString account;           // --account, default "默认账套"
    QTextStream& out;
    QTextStream& err;
    const struct Command* command = nullptr;   // the command being run
    int edition = 0;           // openAccountSet opens this edition; 0: the one of SysSet.ini
    // Removes "--name VALUE" from args and returns VALUE (empty when absent).
    QString takeOption(const QString& name);
    bool takeFlag(const QString& name);
};

// Opens the account set of SysSet.ini (edition) and --account (name) through the data
// module, as the desktop program does; prints the reason on failure. The outcome carries
// the cause (a damaged SysSet.ini is a damaged set): return exitStatusOf(it).
Outcome openAccountSet(Context& ctx, DataModule& dm);

// The "--as OPERATOR" of a command that acts as an operator (his code or name). Missing or
// blank, it is a usage error: prints the command's usage and returns false.
bool takeActingOperator(Context& ctx, QString* who);
// The operator of "--as" proves who he is in the open account set with his password, the
// first line of standard input (an empty line for an operator without one), as at the login
// window, and must hold the right of the page control the command stands for (menu item,
// control name; an empty control: the menu item itself; an empty item: a core action that
// checks the right itself). Prints the refusal and returns false when refused.
bool actAs(Context& ctx, Database& db, const QString& who, const QString& moduleKey, const QString& control, Actor* actor);
// The two together for a command that changes the account set: opens it (openAccountSet)
// and proves the operator on it (actAs). ExitOk, or the exit status of the first refusal.
int openAccountSetAs(Context& ctx, DataModule& dm, const QString& who, Actor* actor,
                     const QString& moduleKey = {}, const QString& control = {});

// The one mapping of how an action ended to the exit status: 0 when it was done, the
// status of its database cause when it has one (busy 3, disk full 4, read-only 5, damaged 6,
// no server 7, login refused 8, no database 9), else 1 (refused by the rules or failed).
int exitStatusOf(const Outcome& outcome);

using Handler = int (*)(Context&);

struct Command
{
    QStringList words;         // {"server", "init"}
    Handler handler;
    const char* usage;         // one line for the help text; the options it names ("--as")
                               // are the only ones the command accepts
};

// The command table (one row per command, in cli/Commands.cpp).
const QList<Command>& commands();
// Adds the row of a command that lives above the command line (the web view's `serve`);
// the program's entry adds it before run().
void addCommand(const Command& command);

// Whether the arguments name a command; only toolkit options and "--home DIR" start the
// desktop program.
bool isCliInvocation(const QStringList& args);
// The desktop program's "--home DIR": the folder it runs in.
void applyDesktopHome(const QStringList& args);
int run(const QStringList& args);

}
