// Maintenance of the open account set and the edition switch, without a window:
//   norvale backup [FILE]      a copy of the account set (default Backup/<name> <time>.db)
//   norvale restore FILE --as OPERATOR     the account set from a backup (the replaced content is kept)
//   norvale compact --as OPERATOR          compacts the account-set file (single-user edition)
//   norvale clear TABLE... --as OPERATOR   empties tables of the initialisation list
//   norvale edition network|single --as OPERATOR
// The same core routines and refusals as the menu items; exit status 1 on failure. The
// commands that change the account set act as an operator who gives his password (the
// first line of standard input) and holds the right of the menu item.
#include "admin/Maintenance.h"
#include "admin/ServerConfig.h"
#include "base/AppState.h"
#include "base/Clock.h"
#include "base/SysSet.h"
#include "cli/CliAccountSet.h"

namespace nv::cli {

namespace {

bool networkToolsReady(Context& ctx, const QString& notice)
{
    if (!appState().isNetwork() || Maintenance::serverToolsAvailable())
        return true;
    ctx.err << notice << "\n";
    return false;
}

}

int backupCommand(Context& ctx)
{
    if (ctx.args.size() > 1) {
        ctx.err << "用法: norvale backup [备份文件]\n";
        return 2;
    }
    DataModule dm;
    if (!openAccountSet(ctx, dm))
        return ctx.failureStatus;
    if (!networkToolsReady(ctx, QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中备份帐套信息。")))
        return 1;
    const AppState& s = appState();
    const QString file = ctx.args.isEmpty() ? Maintenance::proposedBackupFile(s.ProgramDir, s.AccountSetName, s.isNetwork(), Clock::now())
                                            : Maintenance::withBackupExtension(ctx.args.first(), s.isNetwork());
    DbError why;
    if (!Maintenance::backup(DataModule::db(), file, &why)) {
        if (why.kind == DbErrorKind::NotAnswering) {
            ctx.err << "数据备份失败。" << "\n" << why.text << "\n";
            return exitStatusOf(why.kind);
        }
        ctx.err << "数据备份失败，可能指定目录下已存在相同文件名的数据文件。" << "\n" << why.text << "\n";
        return 1;
    }
    ctx.out << "已成功备份当前账套。" << "\n" << file << "\n";
    return 0;
}

int restoreCommand(Context& ctx)
{
    QString who;
    if (!takeActingOperator(ctx, &who))
        return ExitUsage;
    if (ctx.args.size() != 1) {
        ctx.err << "用法: norvale restore 备份文件 --as 操作员\n";
        return 2;
    }
    DataModule dm;
    Actor actor;
    if (const int status = openAccountSetAs(ctx, dm, who, &actor); status != ExitOk)
        return status;
    if (!networkToolsReady(ctx, QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中做帐套恢复。")))
        return 1;
    const AppState& s = appState();
    const QString kept = Maintenance::keptBeforeRestoreFile(s.ProgramDir, s.AccountSetName, s.isNetwork(), Clock::now());
    if (const QString refused = Maintenance::restoreSourceRefusal(ctx.args.first()); !refused.isEmpty()) {
        ctx.err << refused << "\n";
        return 1;
    }
    QString why;
    if (!Maintenance::restore(DataModule::db(), actor, ctx.args.first(), kept, &why)) {
        ctx.err << QStringLiteral("数据恢复失败。") << "\n" << why << "\n";
        return 1;
    }
    ctx.out << "数据恢复成功。" << "\n" << "原账套数据已保存为：" << kept << "\n";
    return 0;
}

int compactCommand(Context& ctx)
{
    QString who;
    if (!takeActingOperator(ctx, &who))
        return ExitUsage;
    if (!ctx.args.isEmpty()) {
        ctx.err << "用法: norvale compact --as 操作员\n";
        return 2;
    }
    DataModule dm;
    Actor actor;
    if (const int status = openAccountSetAs(ctx, dm, who, &actor); status != ExitOk)
        return status;
    if (appState().isNetwork()) {
        ctx.err << "提示：网络版请联系管理员在服务器端的帐套管理程序中做帐套优化。" << "\n";
        return 1;
    }
    QString why;
    if (!Maintenance::compact(DataModule::db(), actor, &why)) {
        ctx.err << "系统维护失败。" << "\n" << why << "\n";
        return 1;
    }
    ctx.out << "系统维护成功。" << "\n";
    return 0;
}

int clearCommand(Context& ctx)
{
    QString who;
    if (!takeActingOperator(ctx, &who))
        return ExitUsage;
    if (ctx.args.isEmpty()) {
        ctx.err << "用法: norvale clear 表名... --as 操作员\n可清除的表：";
        for (const auto& r : Maintenance::initialisationRows())
            ctx.err << " " << r.table;
        ctx.err << "\n";
        return 2;
    }
    DataModule dm;
    Actor actor;
    if (const int status = openAccountSetAs(ctx, dm, who, &actor); status != ExitOk)
        return status;
    int status = 0;
    for (const Maintenance::ClearResult& r : Maintenance::clearTables(DataModule::db(), actor, ctx.args)) {
        if (r.cleared) {
            ctx.out << r.table << "\t" << "已清除" << "\n";
        } else {
            ctx.err << r.table << "\t" << "已失败" << "\t" << r.why << "\n";
            status = 1;
        }
    }
    return status;
}

int editionCommand(Context& ctx)
{
    QString who;
    if (!takeActingOperator(ctx, &who))
        return ExitUsage;
    const QString which = ctx.args.size() == 1 ? ctx.args.first() : QString();
    if (which != QLatin1String("network") && which != QLatin1String("single")) {
        ctx.err << "用法: norvale edition network|single --as 操作员\n";
        return 2;
    }
    // The operator of the account set the installation opens now, with the menu item's right.
    DataModule dm;
    Actor actor;
    if (const int status = openAccountSetAs(ctx, dm, who, &actor); status != ExitOk)
        return status;
    const Notice done =
        ServerConfig::switchEdition(DataModule::db(), actor, which == QLatin1String("network") ? kEditionNetwork : kEditionSingle);
    if (done.kind != Prompt::Kind::Info) {
        ctx.err << done.text << "\n";
        return ExitFailed;
    }
    ctx.out << done.text << "\n";
    return 0;
}

}
