// Setting up an installation and its account sets without a window:
//   norvale init                         the single-user files below ProgramDir
//   norvale server init [--host H] [--port P] [--user U]
//   norvale account create NAME [--note TEXT] [--password-stdin] [--network]
//   norvale account list [--network]
// The server password comes from the PostgreSQL password file or PGPASSWORD, never from
// the command line.
#include "cli/Cli.h"

#include "base/AppState.h"
#include "base/SysSet.h"
#include "db/AccountSetFiles.h"
#include "db/Connection.h"

#include <QTextStream>
#include <cstdio>

namespace nv::cli {

namespace {

int printReport(Context& ctx, const accountsets::InitReport& report, const char* nothingToDo)
{
    for (const QString& c : report.created)
        ctx.out << "已创建：" << c << "\n";
    if (report.created.isEmpty() && report.ok())
        ctx.out << nothingToDo << "\n";
    for (const QString& p : report.problems)
        ctx.err << p << "\n";
    ctx.out.flush();
    ctx.err.flush();
    return report.ok() ? 0 : 1;
}

bool networkWanted(Context& ctx)
{
    const bool flag = ctx.takeFlag(QStringLiteral("--network"));
    return flag || SysSet::readInt(QStringLiteral("SysSet"), QStringLiteral("DBType"), kEditionSingle) == kEditionNetwork;
}

// The server of SysSet.ini [Servercfg], with --host/--port/--user taking precedence.
bool serverParams(Context& ctx, PgParams* params)
{
    ServerSettings s = ServerSettings::read();
    const QString host = ctx.takeOption(QStringLiteral("--host"));
    const QString port = ctx.takeOption(QStringLiteral("--port"));
    const QString user = ctx.takeOption(QStringLiteral("--user"));
    if (!host.isEmpty())
        s.serverIP = host.trimmed();
    if (!port.isEmpty())
        s.serverPort = port.trimmed();
    if (!user.isEmpty())
        s.loginNetName = user.trimmed();
    *params = s.params(QString());
    if (params->port <= 0 || params->port > 65535) {
        ctx.err << "服务器端口无效：\"" << s.serverPort << "\"\n";
        return false;
    }
    return true;
}

}

int initCommand(Context& ctx)
{
    if (!ctx.args.isEmpty()) {
        ctx.err << "用法: norvale init\n";
        return 2;
    }
    return printReport(ctx, accountsets::initLocalHome(appState().ProgramDir), "无需创建：所有文件均已存在。");
}

int serverInitCommand(Context& ctx)
{
    PgParams params;
    if (!serverParams(ctx, &params))
        return 2;
    if (!ctx.args.isEmpty()) {
        ctx.err << "用法: norvale server init [--host 地址] [--port 端口] [--user 用户]\n";
        return 2;
    }
    return printReport(ctx, accountsets::initServer(params), "无需创建：所有数据库均已存在。");
}

int accountCreateCommand(Context& ctx)
{
    const bool network = networkWanted(ctx);
    const QString note = ctx.takeOption(QStringLiteral("--note"));
    QString password;
    if (ctx.takeFlag(QStringLiteral("--password-stdin"))) {
        QTextStream in(stdin);
        password = in.readLine().trimmed();
    }
    PgParams params;
    if (network && !serverParams(ctx, &params))
        return 2;
    if (ctx.args.size() != 1) {
        ctx.err << "用法: norvale account create 账套名称 [--note 说明] [--password-stdin] [--network]\n";
        return 2;
    }
    const QString name = ctx.args.first().trimmed();
    QString why;
    std::unique_ptr<Database> registry;
    if (network) {
        if (!accountsets::createServerAccountSet(params, name, &why)) {
            ctx.err << why << "\n";
            return 1;
        }
        params.database = kRegistryDatabase;
        registry = Database::openPostgres(params, &why);
    } else {
        if (!accountsets::createLocalAccountSet(appState().ProgramDir, name, &why)) {
            ctx.err << why << "\n";
            return 1;
        }
        registry = openRegistry(kEditionSingle, appState().ProgramDir, &why);
    }
    // The account set exists from here on; a registry failure leaves it unregistered.
    if (!registry || !accountsets::addRegistryRow(*registry, name, note, password, &why)) {
        ctx.err << "建立账套失败。" << "\r\n" << why << "\n";
        return 1;
    }
    ctx.out << "建立账套成功。" << "\n";
    return 0;
}

int accountListCommand(Context& ctx)
{
    const bool network = networkWanted(ctx);
    PgParams params;
    if (network && !serverParams(ctx, &params))
        return 2;
    QString why;
    std::unique_ptr<Database> registry;
    if (network) {
        params.database = kRegistryDatabase;
        registry = Database::openPostgres(params, &why);
    } else {
        registry = openRegistry(kEditionSingle, appState().ProgramDir, &why);
    }
    QList<accountsets::RegistryRow> rows;
    if (!registry || !accountsets::listRegistry(*registry, &rows, &why)) {
        ctx.err << "读取账套管理文件失败。" << why << "\n";
        return 1;
    }
    ctx.out << "账套名称\t建日时间\t账套说明\n";
    for (const auto& r : rows)
        ctx.out << r.name << "\t" << r.created << "\t" << r.note << "\n";
    return 0;
}

}
