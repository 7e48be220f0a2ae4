#include "cli/Cli.h"

#include "base/AppState.h"
#include "base/Version.h"

namespace nv::cli {

static int versionCommand(Context& ctx)
{
    ctx.out << kApplicationTitle << " " << kVersionText << "\n";
    return 0;
}

int billAuditCommand(Context& ctx);
int billUnauditCommand(Context& ctx);
int ledgerCheckCommand(Context& ctx);
int initCommand(Context& ctx);
int serverInitCommand(Context& ctx);
int accountCreateCommand(Context& ctx);
int accountListCommand(Context& ctx);
int importCommand(Context& ctx);
int reportCommand(Context& ctx);

// Command handlers live beside the subsystem they drive; the table lists them all.
const QList<Command>& commands()
{
    static const QList<Command> table = {
        {{QStringLiteral("version")}, versionCommand, "version                 显示版本"},
        {{QStringLiteral("init")}, initCommand, "init                    建立配置文件、账套模板、账套管理文件和默认账套"},
        {{QStringLiteral("server"), QStringLiteral("init")}, serverInitCommand, "server init [--host 地址] [--port 端口] [--user 用户]  在服务器上建立 MutilDB 和默认账套"},
        {{QStringLiteral("account"), QStringLiteral("create")}, accountCreateCommand, "account create 账套名称 [--note 说明] [--password-stdin] [--network]  建立新的账套"},
        {{QStringLiteral("account"), QStringLiteral("list")}, accountListCommand, "account list [--network]  列出账套"},
        {{QStringLiteral("bill"), QStringLiteral("audit")}, billAuditCommand, "bill audit 单据编号 [--as 操作员]    审核单据"},
        {{QStringLiteral("bill"), QStringLiteral("unaudit")}, billUnauditCommand, "bill unaudit 单据编号 [--as 操作员]  去审单据"},
        {{QStringLiteral("ledger"), QStringLiteral("check")}, ledgerCheckCommand, "ledger check            核对库存账"},
        {{QStringLiteral("import")}, importCommand, "import goods|partners|employees 文件 [--sheet 工作表] [--class 类别编号] [--state 启用|停用|在职|离职] [--sex 男性|女性|未知] [--map 字段=列 …] [--as 操作员]  从EXCEL文件导入商品、往来单位或职员"},
        {{QStringLiteral("report")}, reportCommand, "report list | report 报表名 [--from 日期] [--to 日期] [--choose 选项 …] [--filter 条件=值 …] [--xlsx 文件]  列出或生成报表"},
    };
    return table;
}

}
