/*
 * Holds the command table that run() matches against; each row gives the command words, the
 * handler and a one-line usage text. The handlers are declared here and defined beside their
 * subsystems; only version is defined in this file. table() is a function-local static, so
 * addCommand appends to the same list that commands() returns.
 */
#include "cli/Cli.h"

#include "base/AppState.h"
#include "base/Version.h"

namespace nv::cli {

static int versionCommand(Context& ctx)
{
    // Prints the application title and version text and always succeeds.
    ctx.out << kApplicationTitle << " " << kVersionText << "\n";
    return 0;
}

// These declarations must match the handlers' definitions in nv::cli exactly, or the table will
// not link.
int billAuditCommand(Context& ctx);
int billUnauditCommand(Context& ctx);
int ledgerCheckCommand(Context& ctx);
int initCommand(Context& ctx);
int serverInitCommand(Context& ctx);
int accountCreateCommand(Context& ctx);
int accountListCommand(Context& ctx);
int importCommand(Context& ctx);
int accountDeleteCommand(Context& ctx);
int accountPasswordCommand(Context& ctx);
int backupCommand(Context& ctx);
int restoreCommand(Context& ctx);
int compactCommand(Context& ctx);
int clearCommand(Context& ctx);
int editionCommand(Context& ctx);
int reportCommand(Context& ctx);

// Command handlers live beside the subsystem they drive; the table lists them all.
static QList<Command>& table()
{
    // Each usage text does two jobs: printUsage prints it, and optionsOf takes the command's
    // accepted options from it. An option left out of a row's usage is rejected as unknown; for
    // example, "restore" accepts only "--as". Row order is the order of the help listing.
    static QList<Command> rows = {
        {{QStringLiteral("version")}, versionCommand, "version                 显示版本"},
        {{QStringLiteral("init")}, initCommand, "init                    建立配置文件、账套模板、账套管理文件和默认账套"},
        {{QStringLiteral("server"), QStringLiteral("init")}, serverInitCommand, "server init [--host 地址] [--port 端口] [--user 用户] [--use]  在服务器上建立 MutilDB 和默认账套，并把服务器写入 SysSet.ini（--use 同时转为网络版）"},
        {{QStringLiteral("account"), QStringLiteral("create")}, accountCreateCommand, "account create 账套名称 [--note 说明] [--password-stdin] [--network]  建立新的账套"},
        {{QStringLiteral("account"), QStringLiteral("list")}, accountListCommand, "account list [--network]  列出账套"},
        {{QStringLiteral("account"), QStringLiteral("delete")}, accountDeleteCommand, "account delete 账套名称 --as 操作员 [--network]  删除账套（标准输入：操作员密码、账套密码各一行）"},
        {{QStringLiteral("account"), QStringLiteral("password")}, accountPasswordCommand, "account password 账套名称 --as 操作员 [--network]  修改账套密码（标准输入：操作员密码、旧密码、新密码、再次新密码各一行）"},
        {{QStringLiteral("backup")}, backupCommand, "backup [备份文件]        备份当前账套（默认 Backup/账套名称 日期 时间.db；网络版用 pg_dump）"},
        {{QStringLiteral("restore")}, restoreCommand, "restore 备份文件 --as 操作员  用备份恢复当前账套（先检查备份，原数据另存到 Backup/；只恢复账套的表和数据）"},
        {{QStringLiteral("compact")}, compactCommand, "compact --as 操作员      整理（压缩）当前账套文件（单机版）"},
        {{QStringLiteral("clear")}, clearCommand, "clear 表名... --as 操作员  清除系统初始化列表中的表（单据连同明细）"},
        {{QStringLiteral("edition")}, editionCommand, "edition network|single --as 操作员  升级到网络版或转换到单机版（下次启动生效）"},
        {{QStringLiteral("bill"), QStringLiteral("audit")}, billAuditCommand, "bill audit 单据编号 --as 操作员    审核单据（操作员密码为标准输入的第一行，下同）"},
        {{QStringLiteral("bill"), QStringLiteral("unaudit")}, billUnauditCommand, "bill unaudit 单据编号 --as 操作员  去审单据"},
        {{QStringLiteral("ledger"), QStringLiteral("check")}, ledgerCheckCommand, "ledger check [--full]   核对库存账（先快速检查账套文件；--full 完整检查，大账套较慢）"},
        {{QStringLiteral("import")}, importCommand, "import goods|partners|employees 文件 [--sheet 工作表] [--class 类别编号] [--state 启用|停用|在职|离职] [--sex 男性|女性|未知] [--map 字段=列 …] --as 操作员  从EXCEL文件导入商品、往来单位或职员"},
        {{QStringLiteral("report")}, reportCommand, "report list | report 报表名 [--from 日期] [--to 日期] [--choose 选项 …] [--filter 条件=值 …] [--xlsx 文件]  列出或生成报表"},
    };
    return rows;
}

const QList<Command>& commands()
{
    return table();
}

void addCommand(const Command& command)
{
    // match keeps a pointer into this list, and appending may move its storage, so rows are added
    // before run() is called.
    table().append(command);
}

}
