#include "cli/Cli.h"

#include "app/AppState.h"
#include "app/Version.h"

namespace nv::cli {

static int versionCommand(Context& ctx)
{
    ctx.out << kApplicationTitle << " " << kVersionText << "\n";
    return 0;
}

int initCommand(Context& ctx);
int serverInitCommand(Context& ctx);
int accountCreateCommand(Context& ctx);
int accountListCommand(Context& ctx);

// Command handlers live beside the subsystem they drive; the table lists them all.
const QList<Command>& commands()
{
    static const QList<Command> table = {
        {{QStringLiteral("version")}, versionCommand, "version                 显示版本"},
        {{QStringLiteral("init")}, initCommand, "init                    建立配置文件、账套模板、账套管理文件和默认账套"},
        {{QStringLiteral("server"), QStringLiteral("init")}, serverInitCommand, "server init [--host 地址] [--port 端口] [--user 用户]  在服务器上建立 MutilDB 和默认账套"},
        {{QStringLiteral("account"), QStringLiteral("create")}, accountCreateCommand, "account create 账套名称 [--note 说明] [--password-stdin] [--network]  建立新的账套"},
        {{QStringLiteral("account"), QStringLiteral("list")}, accountListCommand, "account list [--network]  列出账套"},
    };
    return table;
}

}
