// Subcommands for bills and the stock ledger:
//   norvale bill audit CODE [--as OPERATOR]     audit a bill as the list page does
//   norvale bill unaudit CODE [--as OPERATOR]   un-audit it (same refusals)
//   norvale ledger check                        recompute StockInfo from the audited bills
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

#include <QTextStream>

namespace nv::cli {

QString readStdinLine()
{
    // One stream for the whole run: a stream reads ahead, so a new one per call would lose
    // the lines the previous one had already taken in (the second and third password).
    static QTextStream in(stdin);
    return in.readLine();
}

namespace {

int auditCommand(Context& ctx, bool audit)
{
    const QString who = ctx.takeOption(QStringLiteral("--as"));
    const QString code = ctx.args.isEmpty() ? QString() : ctx.args.takeFirst().trimmed();
    if (code.isEmpty() || code.startsWith(QLatin1String("--"))) {
        ctx.err << QStringLiteral("用法: norvale bill %1 单据编号 [--as 操作员]").arg(audit ? "audit" : "unaudit") << "\n";
        return 2;
    }
    const auto kind = billKindOfNumber(code);
    if (!kind) {
        ctx.err << QStringLiteral("无法识别的单据编号：%1").arg(code) << "\n";
        return 1;
    }
    DataModule dm;
    if (!openAccountSet(ctx, dm))
        return ctx.failureStatus;
    // The same operator and rights rules as the list page's buttons.
    OperatorInfo op;
    if (!actAs(ctx, who, billKind(*kind).moduleKey, audit ? QStringLiteral("btnSh") : QStringLiteral("btnNoSh"), &op))
        return 1;
    const AuditResult r = audit ? auditBill(DataModule::db(), *kind, code, op.name)
                                : unauditBill(DataModule::db(), *kind, code, op.name);
    if (r.ok()) {
        ctx.out << r.text << "\n";
        return 0;
    }
    ctx.err << r.text << "\n";
    return r.status == AuditStatus::Busy ? ExitBusy : ExitFailed;
}

}

int billAuditCommand(Context& ctx) { return auditCommand(ctx, true); }
int billUnauditCommand(Context& ctx) { return auditCommand(ctx, false); }

int ledgerCheckCommand(Context& ctx)
{
    DataModule dm;
    if (!openAccountSet(ctx, dm))
        return ctx.failureStatus;
    // A ledger compared in a damaged file proves nothing.
    QString problem;
    if (!DataModule::db().checkIntegrity(&problem)) {
        ctx.err << kDamagedText << problem << "\n";
        return ExitDamaged;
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
