// Setting up an installation and its account sets without a window:
//   norvale init                         the single-user files below ProgramDir
//   norvale server init [--host H] [--port P] [--user U] [--use]
//   norvale account create NAME [--note TEXT] [--password-stdin] [--network]
//   norvale account list [--network]
//   norvale account delete NAME --as OPERATOR [--network]
//         (standard input: the operator's password, then the account set's)
//   norvale account password NAME --as OPERATOR [--network]
//         (standard input: the operator's password, then old, new and new again)
// Deleting an account set or changing its password is for its administrator, who proves
// who he is with his password as at the login window.
// The server password comes from the PostgreSQL password file or PGPASSWORD, never from
// the command line.
#include "admin/AccountSetAdmin.h"
#include "admin/ServerConfig.h"
#include "cli/CliAccountSet.h"

#include "base/AppState.h"
#include "base/SysSet.h"
#include "db/AccountSetFiles.h"
#include "db/Connection.h"

#include <QTextStream>
#include <cstdio>
#include <functional>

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

// A server that could not be reached or refused the login: why, and the status of the cause.
int serverRefusal(Context& ctx, const DbError& refused)
{
    ctx.err << kServerConnectFailedText << "\n"
            << refused.connectMessage() << "\n";
    return exitStatusOf(Outcome::failed(refused, kServerConnectFailedText));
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
    const bool use = ctx.takeFlag(QStringLiteral("--use"));
    PgParams params;
    if (!serverParams(ctx, &params))
        return 2;
    if (!ctx.args.isEmpty()) {
        ctx.err << "用法: norvale server init [--host 地址] [--port 端口] [--user 用户] [--use]\n";
        return 2;
    }
    // The server password: typed unseen at a terminal, or the first line of standard input.
    // Empty when the server trusts this machine, or PGPASSWORD or the password file has it.
    const QString typed = readSecretLine(
        QStringLiteral("服务器用户 %1 的密码（服务器不要求密码或密码已保存时直接回车）：").arg(params.user));
    if (!typed.isEmpty())
        params.password = typed;
    {
        // A server that cannot be reached, or refuses the login, is told apart first.
        PgParams maintenance = params;
        maintenance.database = QStringLiteral("postgres");
        DbError refused;
        if (!Database::openPostgres(maintenance, &refused)) {
            return serverRefusal(ctx, refused);
        }
    }
    const int status = printReport(ctx, accountsets::initServer(params), "无需创建：所有数据库均已存在。");
    if (status != 0)
        return status;
    QString why;
    if (!typed.isEmpty()) {
        if (!ServerConfig::storePassword(params.host, QString::number(params.port), params.user, typed, &why)) {
            ctx.err << "保存服务器密码失败：" << why << "\n";
            return 1;
        }
        ctx.out << "服务器密码已保存在 " << ServerConfig::passwordFile() << "（只有本用户可以读取），程序和 pg_dump/pg_restore 从那里读取。\n";
    } else {
        ctx.out << "没有输入服务器密码：程序使用环境变量 PGPASSWORD 或 " << ServerConfig::passwordFile()
                << " 中保存的密码；服务器信任本机登录时不需要密码。\n";
    }
    // The program reaches the same server from now on; the password stays where libpq reads it.
    const bool local = params.host == QLatin1String("127.0.0.1") || params.host == QLatin1String("localhost");
    const bool written = SysSet::writeInt("Servercfg", "LinkFlag", local ? 1 : 2, &why)
                      && SysSet::writeString("Servercfg", "ServerIP", params.host, &why)
                      && SysSet::writeString("Servercfg", "ServerPort", QString::number(params.port), &why)
                      && SysSet::writeString("Servercfg", "LoginNetName", params.user, &why)
                      && (!use || SysSet::writeInt("SysSet", "DBType", kEditionNetwork, &why));
    if (!written) {
        ctx.err << "写入 SysSet.ini 失败：" << why << "\n";
        return 1;
    }
    ctx.out << "服务器配置信息已写入 SysSet.ini。" << (use ? "本机已转为网络版。" : "") << "\n";
    return 0;
}

namespace {

// The registry of the edition chosen by SysSet.ini or --network; the server is the one of
// [Servercfg] (written by `server init`).
std::unique_ptr<Database> registryFor(Context& ctx, bool* network, int* status)
{
    *network = networkWanted(ctx);
    *status = 0;
    Outcome failure;
    auto registry = AccountSetAdmin::openRegistry(*network ? kEditionNetwork : kEditionSingle, appState().ProgramDir, &failure);
    if (!registry) {
        ctx.err << failure.text() << "\n";
        *status = exitStatusOf(failure);
    }
    return registry;
}

int report(Context& ctx, const Outcome& r)
{
    (r.ok() ? ctx.out : ctx.err) << r.text() << "\n";
    return exitStatusOf(r);
}

// The account commands' shared start: the registry of the chosen edition and exactly one
// account-set name; then the action on the administration of that registry.
// With `who`, that account set's administrator must first prove who he is.
int withAccountAdmin(Context& ctx, const char* usage, const std::function<Outcome(AccountSetAdmin&, const QString&)>& action,
                     const QString& who = {})
{
    bool network = false;
    int status = 0;
    auto registry = registryFor(ctx, &network, &status);
    if (!registry)
        return status;
    if (ctx.args.size() != 1) {
        ctx.err << QString::fromUtf8(usage) << "\n";
        return 2;
    }
    if (!who.isEmpty()) {
        Context inSet = ctx;
        inSet.account = ctx.args.first().trimmed();
        inSet.edition = network ? kEditionNetwork : kEditionSingle;
        DataModule dm;
        if (const Outcome opened = openAccountSet(inSet, dm); !opened.ok())
            return exitStatusOf(opened);
        Actor actor;
        if (!actAs(ctx, DataModule::db(), who, QString(), QString(), &actor))
            return ExitFailed;
        if (!actor.admin) {
            ctx.err << QStringLiteral("操作员“%1”不是系统管理员，不能执行此操作。").arg(actor.code) << "\n";
            return ExitFailed;
        }
    }
    AccountSetAdmin admin(*registry, network ? kEditionNetwork : kEditionSingle, appState().ProgramDir);
    return report(ctx, action(admin, ctx.args.first()));
}

}

int accountCreateCommand(Context& ctx)
{
    const QString note = ctx.takeOption(QStringLiteral("--note"));
    QString password;
    if (ctx.takeFlag(QStringLiteral("--password-stdin")))
        password = readStdinLine().trimmed();
    return withAccountAdmin(ctx, "用法: norvale account create 账套名称 [--note 说明] [--password-stdin] [--network]",
                            [&](AccountSetAdmin& admin, const QString& name) { return admin.create(name, password, note); });
}

int accountDeleteCommand(Context& ctx)
{
    QString who;
    if (!takeActingOperator(ctx, &who))
        return ExitUsage;
    return withAccountAdmin(ctx, "用法: norvale account delete 账套名称 --as 操作员 [--network]   （标准输入：操作员密码、账套密码各一行）",
                            [](AccountSetAdmin& admin, const QString& name) { return admin.remove(name, readStdinLine()); }, who);
}

int accountPasswordCommand(Context& ctx)
{
    QString who;
    if (!takeActingOperator(ctx, &who))
        return ExitUsage;
    return withAccountAdmin(ctx, "用法: norvale account password 账套名称 --as 操作员 [--network]   （标准输入：操作员密码、旧密码、新密码、再次新密码各一行）",
                            [](AccountSetAdmin& admin, const QString& name) {
                                const QString oldPassword = readStdinLine();
                                const QString newPassword = readStdinLine();
                                const QString repeated = readStdinLine();
                                return admin.changePassword(name, oldPassword, newPassword, repeated);
                            },
                            who);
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
        DbError refused;
        registry = Database::openPostgres(params, &refused);
        if (!registry) {
            return serverRefusal(ctx, refused);
        }
    } else {
        registry = openRegistry(kEditionSingle, appState().ProgramDir, &why);
    }
    QList<accountsets::RegistryRow> rows;
    if (!registry || !accountsets::listRegistry(*registry, &rows, &why)) {
        ctx.err << "读取账套管理文件失败。" << why << "\n";
        return 1;
    }
    ctx.out << "账套名称\t建立时间\t账套说明\n";
    for (const auto& r : rows)
        ctx.out << r.name << "\t" << r.created << "\t" << r.note << "\n";
    return 0;
}

}
