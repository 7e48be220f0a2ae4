// Maintenance of the open account set and the edition switch, without a window:
//   norvale backup [FILE]      a copy of the account set (default Backup/<name> <time>.db)
//   norvale restore FILE --as OPERATOR     the account set from a backup (the replaced content is kept)
//   norvale compact --as OPERATOR          compacts the account-set file (single-user edition)
//   norvale clear TABLE... --as OPERATOR   empties tables of the initialisation list
//   norvale edition network|single --as OPERATOR
// The same core routines and refusals as the menu items; the exit status of the cause on
// failure. The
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

// Whether this edition does the work here: ExitOk, or the status of the refusal it prints.
int workPossible(Context& ctx, Maintenance::Work work)
{
    const Outcome possible = Maintenance::precondition(work, appState().isNetwork());
    if (!possible.ok())
        ctx.err << possible.text() << "\n";
    return exitStatusOf(possible);
}

}

int backupCommand(Context& ctx)
{
    if (ctx.args.size() > 1) {
        ctx.err << "用法: norvale backup [备份文件]\n";
        return 2;
    }
    DataModule dm;
    if (const Outcome opened = openAccountSet(ctx, dm); !opened.ok())
        return exitStatusOf(opened);
    if (const int status = workPossible(ctx, Maintenance::Work::Backup); status != ExitOk)
        return status;
    const AppState& s = appState();
    const QString file = ctx.args.isEmpty() ? Maintenance::proposedBackupFile(s.ProgramDir, s.AccountSetName, s.isNetwork(), Clock::now())
                                            : Maintenance::withBackupExtension(ctx.args.first(), s.isNetwork());
    DbError why;
    if (!Maintenance::backup(DataModule::db(), file, &why)) {
        // A server that stopped answering is not a file of the same name.
        const QString heading = why.kind == DbErrorKind::NotAnswering
            ? QStringLiteral("数据备份失败。") : QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。");
        ctx.err << heading << "\n" << why.text << "\n";
        return exitStatusOf(Outcome::failed(why, heading));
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
    if (const int status = workPossible(ctx, Maintenance::Work::Restore); status != ExitOk)
        return status;
    const AppState& s = appState();
    const QString kept = Maintenance::keptBeforeRestoreFile(s.ProgramDir, s.AccountSetName, s.isNetwork(), Clock::now());
    if (const QString refused = Maintenance::restoreSourceRefusal(ctx.args.first()); !refused.isEmpty()) {
        ctx.err << refused << "\n";
        return 1;
    }
    if (const Outcome restored = Maintenance::restore(DataModule::db(), actor, ctx.args.first(), kept); !restored.ok()) {
        ctx.err << QStringLiteral("数据恢复失败。") << "\n" << restored.text() << "\n";
        return exitStatusOf(restored);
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
    if (const int status = workPossible(ctx, Maintenance::Work::Compact); status != ExitOk)
        return status;
    if (const Outcome compacted = Maintenance::compact(DataModule::db(), actor); !compacted.ok()) {
        ctx.err << "系统维护失败。" << "\n" << compacted.text() << "\n";
        return exitStatusOf(compacted);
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
    int status = ExitOk;
    for (const Maintenance::ClearResult& r : Maintenance::clearTables(DataModule::db(), actor, ctx.args)) {
        if (r.cleared) {
            ctx.out << r.table << "\t" << "已清除" << "\n";
        } else {
            ctx.err << r.table << "\t" << "已失败" << "\t" << r.why << "\n";
            // The first table that failed names the cause.
            if (status == ExitOk)
                status = exitStatusOf(Outcome::failed(r.why, r.dbKind));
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
    const Outcome done =
        ServerConfig::switchEdition(DataModule::db(), actor, which == QLatin1String("network") ? kEditionNetwork : kEditionSingle);
    (done.ok() ? ctx.out : ctx.err) << done.text() << "\n";
    return exitStatusOf(done);
}

}
