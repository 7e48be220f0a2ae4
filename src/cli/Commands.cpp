#include "cli/Cli.h"

#include "app/AppState.h"
#include "app/Version.h"

namespace nv::cli {

static int versionCommand(Context& ctx)
{
    ctx.out << kApplicationTitle << " " << kVersionText << "\n";
    return 0;
}

// Command handlers live beside the subsystem they drive; the table lists them all.
const QList<Command>& commands()
{
    static const QList<Command> table = {
        {{QStringLiteral("version")}, versionCommand, "version                 显示版本"},
    };
    return table;
}

}
