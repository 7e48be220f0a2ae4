// norvale report list
// norvale report KEY [--from yyyy-mm-dd] [--to yyyy-mm-dd] [--choose CAPTION …]
//                    [--filter LABEL=VALUE …] [--xlsx FILE]
// Runs a report with its page's defaults, changed only where asked, through the same core
// query as the page; prints the grid as CSV (UTF-8, the page's column titles first, each row
// as it is read) or writes an .xlsx workbook.
#include "cli/Cli.h"

#include "base/Clock.h"
#include "base/SysSet.h"
#include "base/TextUtil.h"
#include "db/DataModule.h"
#include "framework/XlsxExport.h"
#include "reports/ReportExport.h"
#include "reports/ReportQuery.h"

#include <QFileInfo>

namespace nv::cli {

namespace {

QStringList takeAll(Context& ctx, const QString& option)
{
    QStringList values;
    for (;;) {
        const qsizetype i = ctx.args.indexOf(option);
        if (i < 0 || i + 1 >= ctx.args.size())
            break;
        values << ctx.args.at(i + 1);
        ctx.args.remove(i, 2);
    }
    return values;
}

int listReports(Context& ctx)
{
    for (const ReportKindInfo& r : reportKinds())
        ctx.out << r.key << "\t" << r.caption << "\n";
    return 0;
}

// Picks the option of a caption among the kind's choices; periods also set the dates.
bool choose(const ReportKindInfo& kind, const QString& caption, ReportParams* p, QString* message)
{
    const QString c = caption.trimmed();
    for (int i = 0; i < kind.choices.size(); ++i) {
        const ReportChoice& choice = kind.choices[i];
        for (int o = 0; o < choice.options.size(); ++o) {
            if (choice.options[o].trimmed().isEmpty() || choice.options[o].trimmed() != c)
                continue;
            p->chosen[i] = o;
            if (choice.role == ChoiceRole::MonthPeriod || choice.role == ChoiceRole::YearPeriod)
                periodRange(c, Clock::today(), p->to, &p->from, &p->to);
            return true;
        }
    }
    *message = QStringLiteral("报表“%1”没有选项“%2”。").arg(kind.key, c);
    return false;
}

bool readDate(const QString& option, const QString& text, QDate* out, QString* message)
{
    if (text.isNull())
        return true;
    const QDate d = ParseDate(text);
    if (!d.isValid()) {
        *message = QStringLiteral("%1 的日期“%2”不对，格式如：2026-01-31").arg(option, text);
        return false;
    }
    *out = d;
    return true;
}

}

int reportCommand(Context& ctx)
{
    if (ctx.args.value(0) == QLatin1String("list"))
        return listReports(ctx);
    const QString from = ctx.args.contains(QStringLiteral("--from")) ? ctx.takeOption(QStringLiteral("--from")) : QString();
    const QString to = ctx.args.contains(QStringLiteral("--to")) ? ctx.takeOption(QStringLiteral("--to")) : QString();
    const QStringList chosen = takeAll(ctx, QStringLiteral("--choose"));
    const QStringList filters = takeAll(ctx, QStringLiteral("--filter"));
    const QString xlsx = ctx.takeOption(QStringLiteral("--xlsx"));
    if (ctx.args.size() != 1 || ctx.args.first().startsWith(QLatin1String("--"))) {
        ctx.err << QStringLiteral("用法: norvale report list | norvale report 报表名 [--from 日期] [--to 日期] [--choose 选项] "
                                  "[--filter 条件=值] [--xlsx 文件]")
                << "\n";
        return 2;
    }
    const ReportKindInfo* kind = findReportKind(ctx.args.first());
    if (!kind) {
        ctx.err << QStringLiteral("没有报表“%1”（norvale report list 列出全部报表）。").arg(ctx.args.first()) << "\n";
        return 1;
    }

    ReportParams p = ReportParams::defaults(*kind, Clock::today());
    QString message;
    for (const QString& c : chosen)
        if (!choose(*kind, c, &p, &message)) {
            ctx.err << message << "\n";
            return 1;
        }
    if (!readDate(QStringLiteral("--from"), from, &p.from, &message) || !readDate(QStringLiteral("--to"), to, &p.to, &message)) {
        ctx.err << message << "\n";
        return 1;
    }
    // Filters name a label; checking their keys needs the account set.
    QList<QPair<int, QString>> wanted;
    for (const QString& f : filters) {
        const qsizetype eq = f.indexOf(QLatin1Char('='));
        const int i = eq < 0 ? -1 : kind->filterIndex(f.left(eq));
        if (i < 0) {
            ctx.err << QStringLiteral("报表“%1”没有条件“%2”。").arg(kind->key, eq < 0 ? f : f.left(eq)) << "\n";
            return 1;
        }
        wanted.append({i, f.mid(eq + 1)});
    }

    DataModule dm;
    if (const Outcome opened = openAccountSet(ctx, dm); !opened.ok())
        return exitStatusOf(opened);
    Database& db = DataModule::db();
    SysSet::loadDisplayPatterns();   // numbers as the page shows them
    for (const auto& w : wanted) {
        FilterValue v;
        if (!resolveFilter(db, kind->filters[w.first], w.second, &v, &message)) {
            ctx.err << message << "\n";
            return 1;
        }
        p.filters[w.first] = v.value;
    }

    ReportModel model(db, *kind);
    QString error;
    if (!model.run(p, &error)) {
        ctx.err << kind->errorPrefix << error << "\n";
        return 1;
    }
    if (!xlsx.isEmpty()) {
        const QString target = exportFileName(xlsx.trimmed());
        if (QFileInfo::exists(target)) {
            ctx.err << QStringLiteral("文件已经存在，请输入其它的文件名。") << " " << target << "\n";
            return 1;
        }
        QString written;
        if (!ReportExport::writeXlsx(model, target, &error, &written)) {
            if (!model.errorText().isEmpty())
                ctx.err << kind->errorPrefix << model.errorText() << "\n";
            else
                ctx.err << QStringLiteral("导出文件失败，请您重新试一下。") << error << "\n";
            return 1;
        }
        ctx.out << written << "\n";
        return 0;
    }
    // Each batch is written as it is read, so a year's detail takes the memory of one batch.
    ReportExport::writeCsv(model, ctx.out);
    if (!model.errorText().isEmpty()) {
        // Rows cut short by a failed read are no report: the status says so.
        ctx.out.flush();
        ctx.err << kind->errorPrefix << model.errorText() << "\n";
        return 1;
    }
    return 0;
}

}
