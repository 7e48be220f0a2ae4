// Subcommands for bills and the stock ledger:
//   norvale bill audit CODE --as OPERATOR       audit a bill as the list page does
//   norvale bill unaudit CODE --as OPERATOR     un-audit it (same refusals)
// The operator's password is the first line of standard input.
//   norvale ledger check [--full]               recompute StockInfo from the audited bills,
//                                               after a quick (--full: full) check of the file
// The account set is the one of SysSet.ini (edition) and --account (name), opened through
// the data module like the desktop program does.
#include "cli/CliAccountSet.h"

#include "base/AppState.h"
#include "db/DataModule.h"
#include "app/Startup.h"
#include "bills/Audit.h"
#include "bills/BillKinds.h"
#include "bills/LedgerCheck.h"
#include "db/Connection.h"

#include <QIODevice>
#include <QTextStream>

#include <termios.h>
#include <unistd.h>

namespace nv::cli {

namespace {

// One stream for the whole run: a stream reads ahead, so a new one per call would lose
// the lines the previous one had already taken in (the second and third password).
QTextStream& input()
{
    static QTextStream in(stdin);
    return in;
}

QString g_scripted;
bool g_useScripted = false;
QTextStream& scripted()
{
    static QTextStream in(&g_scripted, QIODevice::ReadOnly);
    return in;
}

}

QString readStdinLine()
{
    return g_useScripted ? scripted().readLine() : input().readLine();
}

QString readSecretLine(const QString& prompt)
{
    if (g_useScripted || !::isatty(STDIN_FILENO))
        return readStdinLine();
    QTextStream err(stderr);
    err << prompt;
    err.flush();
    termios saved{};
    const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios hidden = saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    const QString line = input().readLine();
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    err << "\n";
    return line;
}

void setInput(const QString& text)
{
    g_scripted = text;
    scripted().setString(&g_scripted, QIODevice::ReadOnly);
    g_useScripted = true;
}

namespace {

int auditCommand(Context& ctx, bool audit)
{
    QString who;
    if (!takeActingOperator(ctx, &who))
        return ExitUsage;
    const QString code = ctx.args.isEmpty() ? QString() : ctx.args.takeFirst().trimmed();
    if (code.isEmpty() || code.startsWith(QLatin1String("--"))) {
        ctx.err << QStringLiteral("用法: norvale bill %1 单据编号 --as 操作员").arg(audit ? "audit" : "unaudit") << "\n";
        return 2;
    }
    const auto kind = billKindOfNumber(code);
    if (!kind) {
        ctx.err << QStringLiteral("无法识别的单据编号：%1").arg(code) << "\n";
        return 1;
    }
    // The operator proves who he is here; the audit itself holds him to the page's right.
    DataModule dm;
    Actor actor;
    if (const int status = openAccountSetAs(ctx, dm, who, &actor); status != ExitOk)
        return status;
    const AuditResult r = audit ? auditBill(DataModule::db(), *kind, code, actor)
                                : unauditBill(DataModule::db(), *kind, code, actor);
    if (r.ok()) {
        ctx.out << r.text << "\n";
        return 0;
    }
    ctx.err << r.text << "\n";
    // A bill held by another workstation is busy whether or not the database said so.
    const DbErrorKind cause = r.dbKind == DbErrorKind::None && r.status == AuditStatus::Busy ? DbErrorKind::Busy : r.dbKind;
    return exitStatusOf(Outcome::failed(r.text, cause, r.detail));
}

}

int billAuditCommand(Context& ctx) { return auditCommand(ctx, true); }
int billUnauditCommand(Context& ctx) { return auditCommand(ctx, false); }

int ledgerCheckCommand(Context& ctx)
{
    const bool full = ctx.takeFlag(QStringLiteral("--full"));
    DataModule dm;
    if (const Outcome opened = openAccountSet(ctx, dm); !opened.ok())
        return exitStatusOf(opened);
    QString problem;
    if (!checkLedgerFile(DataModule::db(), full, &problem)) {
        ctx.err << kDamagedText << problem << "\n";
        return exitStatusOf(Outcome::failed(kDamagedText + problem, DbErrorKind::Damaged, problem));
    }
    const LedgerCheckResult r = checkLedger(DataModule::db());
    if (!r.ok) {
        ctx.err << QStringLiteral("核对库存账失败。") << r.error << "\n";
        return 1;
    }
    for (const LedgerDifference& d : r.differences)
        ctx.out << describeDifference(d) << "\n";
    if (r.differences.isEmpty()) {
        ctx.out << QStringLiteral("库存账核对无误（%1 行）。").arg(r.rowsChecked) << "\n";
        return 0;
    }
    ctx.out << QStringLiteral("库存账有 %1 处差异。").arg(r.differences.size()) << "\n";
    return 1;
}

}
