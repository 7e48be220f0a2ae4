/*
 * Parses the tool's command line, picks the command table row with the longest matching word
 * prefix, and passes the remaining arguments to its handler. run handles the global --home and
 * --account options and --help and --version first, then rejects any option the command's usage
 * line does not name. Helpers open the account set through the data module and authenticate the
 * --as operator with a line of standard input. They also check the operator's rights and map an
 * outcome's database cause to the exit status.
 */
#include "cli/Cli.h"

#include "admin/AccountSetAdmin.h"
#include "admin/Login.h"
#include "admin/Rights.h"
#include "cli/CliAccountSet.h"
#include "base/AppState.h"
#include "base/Paths.h"
#include "app/Startup.h"
#include "db/Connection.h"
#include "db/DataModule.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

namespace nv::cli {

// Only the first occurrence is taken. For example, {"--sheet","S1","x"} gives "S1" and leaves
// {"x"}. A name given last, with no value, returns empty and stays in args.
QString Context::takeOption(const QString& name)
{
    const qsizetype i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size())
        return {};
    const QString v = args.at(i + 1);
    args.remove(i, 2);
    return v;
}

Outcome openAccountSet(Context& ctx, DataModule& dm)
{
    const StartupChoice choice = readStartupChoice();
    // A startup-choice error from reading SysSet.ini counts as a damaged account set, so it maps
    // to exit status 6.
    if (!choice.error.isEmpty()) {
        ctx.err << choice.error << "\n";
        return Outcome::failed(choice.error, DbErrorKind::Damaged);
    }
    AppState& s = appState();
    // Edition 0 leaves DBType as it already is.
    if (ctx.edition != 0)
        s.DBType = ctx.edition;
    if (!s.ProgramDir.endsWith(QLatin1Char('/')))
        s.ProgramDir += QLatin1Char('/');
    s.AccountSetName = ctx.account;
    // On failure the reason is printed here; the outcome is returned either way so the caller can
    // map it with exitStatusOf.
    if (!dm.reopen(nullptr))
        ctx.err << dm.outcome().text() << "\n";
    return dm.outcome();
}

bool Context::takeFlag(const QString& name)
{
    // Removes every occurrence of the flag and is true if there was at least one.
    return args.removeAll(name) > 0;
}

// A longer matching row beats a shorter one; with equal lengths the first row in table order wins,
// because the test is strictly greater. used receives the number of words matched, so run can drop
// them from args.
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

bool takeActingOperator(Context& ctx, QString* who)
{
    // Only the first "--as" is looked at; its value is removed from args together with it.
    const int at = int(ctx.args.indexOf(QStringLiteral("--as")));
    who->clear();
    if (at >= 0 && at + 1 < ctx.args.size()) {
        *who = ctx.args.at(at + 1).trimmed();
        ctx.args.remove(at, 2);
    } else if (at >= 0) {
        ctx.args.removeAt(at);   // "--as" given last, without a value
    }
    // A value starting with "--" counts as missing. For example, "--as --network" is refused, and
    // "--network" has already been removed from args along with "--as".
    if (!who->isEmpty() && !who->startsWith(QLatin1String("--")))
        return true;
    ctx.err << QStringLiteral("必须用 --as 指定操作员（其密码为标准输入的第一行）。") << "\n";
    if (ctx.command)
        ctx.err << "用法: norvale " << QString::fromUtf8(ctx.command->usage) << "\n";
    return false;
}

bool actAs(Context& ctx, Database& db, const QString& who, const QString& moduleKey, const QString& control, Actor* actor)
{
    // The password is read from standard input only now, after the account set is open; an
    // operator without a password gets an empty line.
    const Notice refused = Login::authenticate(db, who, readStdinLine(), actor);
    if (!refused.isEmpty()) {
        ctx.err << refused.text << "\n";
        return false;
    }
    // An empty moduleKey skips the rights check entirely.
    const QString noRight = moduleKey.isEmpty() ? QString() : Rights::refusal(db, *actor, moduleKey, control);
    if (noRight.isEmpty())
        return true;
    ctx.err << noRight << "\n";
    return false;
}

int openAccountSetAs(Context& ctx, DataModule& dm, const QString& who, Actor* actor, const QString& moduleKey,
                     const QString& control)
{
    if (const Outcome opened = openAccountSet(ctx, dm); !opened.ok())
        return exitStatusOf(opened);
    // Any refusal by actAs, whether login or right, gives ExitFailed.
    return actAs(ctx, DataModule::db(), who, moduleKey, control, actor) ? int(ExitOk) : int(ExitFailed);
}

int exitStatusOf(const Outcome& outcome)
{
    if (outcome.ok())
        return ExitOk;
    // Busy and Timeout share status 3, and ConnectionLost and NotAnswering share 7. None,
    // UniqueViolation and Other fall through to ExitFailed.
    switch (outcome.dbKind) {
    case DbErrorKind::Busy:
    case DbErrorKind::Timeout: return ExitBusy;
    case DbErrorKind::DiskFull: return ExitDiskFull;
    case DbErrorKind::ReadOnly: return ExitReadOnly;
    case DbErrorKind::Damaged: return ExitDamaged;
    case DbErrorKind::ConnectionLost:
    case DbErrorKind::NotAnswering: return ExitNoServer;
    case DbErrorKind::LoginRefused: return ExitServerLogin;
    case DbErrorKind::NoDatabase: return ExitNoDatabase;
    case DbErrorKind::None:
    case DbErrorKind::UniqueViolation:
    case DbErrorKind::Other: break;
    }
    return ExitFailed;   // refused by the rules, or a failure of no database cause: never success
}

namespace {

// Options of the GUI toolkit that may start the desktop program, with whether each takes a value.
const QHash<QString, bool>& desktopOptions()
{
    static const QHash<QString, bool> options = {
        {QStringLiteral("-platform"), true}, {QStringLiteral("-style"), true}, {QStringLiteral("-stylesheet"), true},
        {QStringLiteral("-display"), true}, {QStringLiteral("-geometry"), true}, {QStringLiteral("-qwindowgeometry"), true},
        {QStringLiteral("-qwindowtitle"), true}, {QStringLiteral("-reverse"), false}, {QStringLiteral("-session"), true},
        // The program's own folder option starts the desktop there when no command follows.
        {QStringLiteral("--home"), true},
    };
    return options;
}

// The options a command accepts: those its usage line names.
QStringList optionsOf(const Command& c)
{
    // Every "--word" in the usage text is an accepted option. For example, "bill audit 单据编号 --as
    // 操作员" yields {"--as"}.
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    QStringList r;
    auto it = option.globalMatch(QString::fromUtf8(c.usage));
    while (it.hasNext())
        r << it.next().captured(0);
    return r;
}

void printUsage(QTextStream& s)
{
    s << "用法: norvale [--home 目录] [--account 账套名称] 命令 [参数]\n";
    s << "      norvale --help | --version\n";
    s << "不带参数（或只带 --home 目录）时启动桌面程序。命令：\n";
    for (const Command& c : commands())
        s << "  norvale " << c.usage << "\n";
    s << "退出状态：0 成功，1 被拒绝或失败，2 用法错误，3 系统正忙或超时，4 磁盘空间不足，"
         "5 只读，6 账套或配置文件损坏，7 连接不到服务器或服务器没有应答，\n"
         "8 服务器拒绝登录（没有密码或密码不对），9 服务器上没有该数据库（请先运行 server init）\n";
}

int usageError(QTextStream& err, const QString& why)
{
    if (!why.isEmpty())
        err << why << "\n";
    printUsage(err);
    return ExitUsage;
}

}

bool isCliInvocation(const QStringList& args)
{
    // The first argument not in the desktop table makes this a command line. Options that take a
    // value skip the next argument. For example, {"-platform","offscreen"} gives false, while
    // {"--home","/d","backup"} gives true at "backup". An empty list gives false.
    for (int i = 0; i < args.size(); ++i) {
        const auto it = desktopOptions().constFind(args.at(i));
        if (it == desktopOptions().constEnd())
            return true;
        if (it.value())
            ++i;
    }
    return false;
}

void applyDesktopHome(const QStringList& args)
{
    const qsizetype at = args.indexOf(QStringLiteral("--home"));
    // A "--home" with no following value is ignored here.
    if (at >= 0 && at + 1 < args.size())
        qputenv("NORVALE_HOME", QDir(args.at(at + 1)).absolutePath().toLocal8Bit());
}

int run(const QStringList& input)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    Context ctx{input, kDefaultAccountSet, out, err};
    // Each global option must be followed by a value that does not start with "--". This is
    // checked before either option is taken out of args.
    for (const QString& global : {QStringLiteral("--home"), QStringLiteral("--account")}) {
        const qsizetype at = ctx.args.indexOf(global);
        if (at >= 0 && (at + 1 >= ctx.args.size() || ctx.args.at(at + 1).startsWith(QLatin1String("--"))))
            return usageError(err, QStringLiteral("选项 %1 缺少参数。").arg(global));
    }
    const QString home = ctx.takeOption(QStringLiteral("--home"));
    if (!home.isEmpty())
        qputenv("NORVALE_HOME", QDir(home).absolutePath().toLocal8Bit());
    const QString account = ctx.takeOption(QStringLiteral("--account"));
    if (!account.isEmpty())
        ctx.account = account.trimmed();
    if (ctx.takeFlag(QStringLiteral("--help")) || ctx.takeFlag(QStringLiteral("-h"))) {
        printUsage(out);
        return ExitOk;
    }
    // "--version" and "-v" count only when they are the sole remaining argument; they become the
    // "version" command.
    if (ctx.args.size() == 1 && (ctx.args.first() == QLatin1String("--version") || ctx.args.first() == QLatin1String("-v")))
        ctx.args = {QStringLiteral("version")};
    int used = 0;
    const Command* c = match(ctx.args, &used);
    // With no arguments left, the usage is printed without a reason line.
    if (!c)
        return usageError(err, ctx.args.isEmpty() ? QString() : QStringLiteral("无法识别的命令：%1").arg(ctx.args.join(QLatin1Char(' '))));
    ctx.args = ctx.args.mid(used);
    ctx.command = c;
    const QStringList accepted = optionsOf(*c);
    // Every remaining argument that starts with '-' and is longer than one character must be named
    // in the command's usage line; a lone "-" passes.
    for (const QString& a : std::as_const(ctx.args))
        if (a.startsWith(QLatin1Char('-')) && a.size() > 1 && !accepted.contains(a))
            return usageError(err, QStringLiteral("无法识别的选项：%1").arg(a));
    // The program folder is set, and interrupted account-set work is recovered, only after parsing
    // has succeeded and just before any handler runs.
    appState().ProgramDir = programFolder();
    AccountSetAdmin::recoverInterrupted(appState().ProgramDir);
    return c->handler(ctx);

}

}
