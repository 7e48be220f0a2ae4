#include "cli/Cli.h"

#include "base/AppState.h"
#include "base/Paths.h"
#include "app/Startup.h"
#include "db/DataModule.h"

#include <QDir>

namespace nv::cli {

QString Context::takeOption(const QString& name)
{
    const int i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size())
        return {};
    const QString v = args.at(i + 1);
    args.remove(i, 2);
    return v;
}

bool openAccountSet(Context& ctx, DataModule& dm)
{
    readStartupChoice();
    AppState& s = appState();
    if (!s.ProgramDir.endsWith(QLatin1Char('/')))
        s.ProgramDir += QLatin1Char('/');
    s.AccountSetName = ctx.account;
    QString error;
    if (!dm.reopen(&error)) {
        ctx.err << error << "\n";
        return false;
    }
    return true;
}

bool Context::takeFlag(const QString& name)
{
    return args.removeAll(name) > 0;
}

static const Command* match(const QStringList& words, int* used)
{
    const Command* best = nullptr;
    for (const Command& c : commands()) {
        if (c.words.size() > words.size())
            continue;
        if (words.mid(0, c.words.size()) == c.words && (!best || c.words.size() > best->words.size()))
            best = &c;
    }
    if (best && used)
        *used = int(best->words.size());
    return best;
}

bool isCliInvocation(const QStringList& args)
{
    for (const QString& a : args)
        if (!a.startsWith(QLatin1String("-")) || a == QLatin1String("--help") || a == QLatin1String("-h"))
            return true;
    return args.contains(QLatin1String("--home")) || args.contains(QLatin1String("--account"));
}

static void printUsage(QTextStream& s)
{
    s << "用法: norvale [--home 目录] [--account 账套名称] 命令 [参数]\n";
    for (const Command& c : commands())
        s << "  norvale " << c.usage << "\n";
}

int run(const QStringList& input)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    Context ctx{input, kDefaultAccountSet, out, err};
    const QString home = ctx.takeOption(QStringLiteral("--home"));
    if (!home.isEmpty())
        qputenv("NORVALE_HOME", QDir(home).absolutePath().toLocal8Bit());
    const QString account = ctx.takeOption(QStringLiteral("--account"));
    if (!account.isEmpty())
        ctx.account = account.trimmed();
    if (ctx.takeFlag(QStringLiteral("--help")) || ctx.takeFlag(QStringLiteral("-h"))) {
        printUsage(out);
        return 0;
    }
    int used = 0;
    const Command* c = match(ctx.args, &used);
    if (!c) {
        printUsage(err);
        return 2;
    }
    ctx.args = ctx.args.mid(used);
    appState().ProgramDir = programFolder();
    return c->handler(ctx);
}

}
