// The report pages of the web view: every row of the report table as a form of its date
// range, choices and filters, the grid a page at a time with its footer sums, the chart as
// SVG, and the CSV and .xlsx downloads written by the same code as `norvale report`.
#include "serve/WebPages.h"

#include "base/Clock.h"
#include "base/TextUtil.h"
#include "framework/ColumnFormat.h"
#include "reports/ReportExport.h"
#include "serve/ReportChart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace nv::serve {

namespace {

// Turns a UTF-8 literal into a QString.
QString S(const char* s) { return QString::fromUtf8(s); }

// Rows shown on one page of the grid.
constexpr qsizetype kPageRows = 200;

QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The query value for key, fully decoded; empty when absent.
QString item(const QUrlQuery& q, const QString& key) { return q.queryItemValue(key, QUrl::FullyDecoded); }

bool isPeriod(const ReportChoice& c) { return c.role == ChoiceRole::MonthPeriod || c.role == ChoiceRole::YearPeriod; }

// The report's parameters from the query: the page's defaults, a chosen period (which sets
// the dates), then the dates and the other choices and filters as given. The texts of the
// filters are kept to show them again.
struct Asked
{
    // The report's defaults with the query's choices, dates and resolved filters applied.
    ReportParams params;
    // The filter texts as typed, keyed by filter index, so the form can show them again.
    QMap<int, QString> filterTexts;
    // The first problem found; when set, params is only partly filled.
    QString error;
};

// The first bad value stops the reading and returns with error set. Because period choices are
// read before from and to, dates given explicitly in the query override the dates a period sets.
Asked readParams(Database& db, const ReportKindInfo& kind, const QUrlQuery& q)
{
    Asked a;
    a.params = ReportParams::defaults(kind, Clock::today());
    for (int i = 0; i < kind.choices.size(); ++i) {
        const QString v = item(q, QStringLiteral("c%1").arg(i));
        if (v.isEmpty())
            continue;
        bool ok = false;
        const int option = v.toInt(&ok);
        // Rejects a value that is not an integer, lies outside the option list, or names an option
        // entry that is null.
        if (!ok || option < 0 || option >= kind.choices[i].options.size() || kind.choices[i].options[option].isNull()) {
            a.error = S("报表“%1”没有选项“%2”。").arg(kind.key, v);
            return a;
        }
        a.params.chosen[i] = option;
        if (isPeriod(kind.choices[i]))
            periodRange(kind.choices[i].options[option], Clock::today(), a.params.to, &a.params.from, &a.params.to);
    }
    // Reports of the Plain shape take no dates, so from and to in the query are ignored.
    if (kind.shape != PageShape::Plain) {
        // Each pair holds the query key and a pointer to the date it sets, so one body handles
        // both dates.
        for (const auto& [key, target] : {std::pair{QStringLiteral("from"), &a.params.from}, std::pair{QStringLiteral("to"), &a.params.to}}) {
            const QString v = item(q, key).trimmed();
            if (v.isEmpty())
                continue;
            const QDate d = ParseDate(v);
            if (!d.isValid()) {
                a.error = S("日期“%1”不对，格式如：2026-01-31").arg(v);
                return a;
            }
            *target = d;
        }
    }
    for (int i = 0; i < kind.filters.size(); ++i) {
        const QString v = item(q, QStringLiteral("f%1").arg(i)).trimmed();
        if (v.isEmpty())
            continue;
        // Kept before it is resolved, so a rejected text still shows in the form beside the error.
        a.filterTexts[i] = v;
        FilterValue value;
        QString message;
        if (!resolveFilter(db, kind.filters[i], v, &value, &message)) {
            a.error = message;
            return a;
        }
        // The resolved value goes into params; the typed text stays in filterTexts.
        a.params.filters[i] = value.value;
    }
    return a;
}

// The query of the parameters asked, for the download links and the pages.
QList<QPair<QString, QString>> queryOf(const ReportKindInfo& kind, const Asked& a)
{
    // Period choices are left out because their effect is already in from and to, and filters are
    // passed as the typed text, so the link reruns the same resolution. The page number is not
    // included; callers add it.
    QList<QPair<QString, QString>> q;
    if (kind.shape != PageShape::Plain)
        q << QPair{QStringLiteral("from"), dayText(a.params.from)} << QPair{QStringLiteral("to"), dayText(a.params.to)};
    for (int i = 0; i < kind.choices.size(); ++i)
        if (!isPeriod(kind.choices[i]) && a.params.chosen.contains(i))
            q << QPair{QStringLiteral("c%1").arg(i), QString::number(a.params.chosen.value(i))};
    for (auto it = a.filterTexts.cbegin(); it != a.filterTexts.cend(); ++it)
        q << QPair{QStringLiteral("f%1").arg(it.key()), it.value()};
    return q;
}

QString paramsForm(const ReportKindInfo& kind, const Asked& a)
{
    // A GET form, so the parameters end up in the query that readParams reads.
    QString h = QStringLiteral("<form method=\"get\" action=\"%1\" class=\"params\">").arg(Html::link(QStringLiteral("/report/") + kind.key));
    if (kind.shape != PageShape::Plain) {
        h += QStringLiteral("<label>%1<input type=\"date\" name=\"from\" value=\"%2\"></label>")
                 .arg(Html::html(kind.dateLabels.value(0).trimmed()), Html::html(dayText(a.params.from)));
        h += QStringLiteral("<label>%1<input type=\"date\" name=\"to\" value=\"%2\"></label>")
                 .arg(Html::html(kind.dateLabels.value(1).trimmed()), Html::html(dayText(a.params.to)));
    }
    for (int i = 0; i < kind.choices.size(); ++i) {
        const ReportChoice& c = kind.choices[i];
        if (isPeriod(c))
            continue;
        // Falls back to the choice's preset when the query did not set it.
        const int chosen = a.params.chosen.value(i, c.preset);
        // A Toggle always shows exactly the values 0 and 1, whatever its option list holds.
        if (c.role == ChoiceRole::Toggle) {
            h += QStringLiteral("<label>%1<select name=\"c%2\"><option value=\"0\"%3>否</option><option value=\"1\"%4>是</option></select></label>")
                     .arg(Html::html(c.caption.trimmed()))
                     .arg(i)
                     .arg(chosen == 0 ? QStringLiteral(" selected") : QString(), chosen == 1 ? QStringLiteral(" selected") : QString());
            continue;
        }
        h += QStringLiteral("<label>%1<select name=\"c%2\">").arg(Html::html(c.caption.trimmed())).arg(i);
        for (int o = 0; o < c.options.size(); ++o)
            h += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                     .arg(o)
                     .arg(o == chosen ? QStringLiteral(" selected") : QString(), Html::html(c.options[o].trimmed()));
        h += QStringLiteral("</select></label>");
    }
    for (int i = 0; i < kind.filters.size(); ++i)
        h += QStringLiteral("<label>%1<input name=\"f%2\" value=\"%3\"></label>")
                 .arg(Html::html(kind.filters[i].label))
                 .arg(i)
                 .arg(Html::html(a.filterTexts.value(i)));
    h += QStringLiteral("<button type=\"submit\">查询</button></form>");
    // The period lists set the dates, as on the desktop page: one link per period.
    for (int i = 0; i < kind.choices.size(); ++i) {
        const ReportChoice& c = kind.choices[i];
        if (!isPeriod(c))
            continue;
        h += QStringLiteral("<p class=\"links\">%1：").arg(Html::html(c.caption.trimmed()));
        for (int o = 0; o < c.options.size(); ++o) {
            // The link drops from and to so the period alone sets the dates, while keeping the
            // other choices and filters.
            QList<QPair<QString, QString>> q = queryOf(kind, a);
            q.removeIf([](const auto& p) { return p.first == QLatin1String("from") || p.first == QLatin1String("to"); });
            q << QPair{QStringLiteral("c%1").arg(i), QString::number(o)};
            h += QStringLiteral("<a href=\"%1\">%2</a>").arg(Html::link(QStringLiteral("/report/") + kind.key, q), Html::html(c.options[o]));
        }
        h += QStringLiteral("</p>");
    }
    return h;
}

// Builds the Content-Disposition header value with an ASCII fallback name and the real name
// percent-encoded.
QByteArray contentDisposition(const QString& fileName)
{
    // The plain name for old browsers is ASCII only; the UTF-8 form carries the caption.
    return "attachment; filename=\"report\"; filename*=UTF-8''" + QUrl::toPercentEncoding(fileName);
}

// A format of "csv" gives CSV; any other format gives .xlsx. Export failures return a 500
// plain-text error.
WebResponse download(const ReportKindInfo& kind, ReportRun& run, const QString& format)
{
    WebResponse r;
    if (format == QLatin1String("csv")) {
        QByteArray bytes;
        {
            // The stream lives in its own block so its destructor flushes into bytes before bytes
            // is used.
            QTextStream out(&bytes, QIODevice::WriteOnly);
            if (!ReportExport::writeCsv(*run.model, out))
                return plainError(500, kind.errorPrefix + run.model->errorText());
        }
        r.contentType = "text/csv; charset=utf-8";
        r.body = bytes;
    } else {
        // The temporary directory and the file in it are removed when dir goes out of scope, which
        // is after the file has been read into the body.
        QTemporaryDir dir;
        QString error;
        QString written;
        // The model's own error text comes first when it has one; otherwise the export error is
        // shown.
        if (!dir.isValid() || !ReportExport::writeXlsx(*run.model, dir.filePath(QStringLiteral("report.xlsx")), &error, &written))
            return plainError(500, run.model->errorText().isEmpty() ? S("导出文件失败，请您重新试一下。") + error
                                                                    : kind.errorPrefix + run.model->errorText());
        QFile file(written);
        if (!file.open(QIODevice::ReadOnly))
            return plainError(500, S("导出文件失败，请您重新试一下。") + file.errorString());
        r.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
        r.body = file.readAll();
    }
    r.headers.append({"Content-Disposition", contentDisposition(kind.caption + QLatin1Char('.') + format)});
    return r;
}

}

// Runs the report, then fetches the footer sums. Either failure stores the error, prefixed with
// the report's errorPrefix, and returns at once. The sums are stored under lowercase keys.
ReportRun runReport(Database& db, const ReportKindInfo& kind, const ReportParams& params)
{
    ReportRun run;
    run.model = std::make_unique<ReportModel>(db, kind);
    QString error;
    if (!run.model->run(params, &error)) {
        run.error = kind.errorPrefix + error;
        return run;
    }
    QMap<QString, QString> sums;
    if (!run.model->footerSums(&sums, &error)) {
        run.error = kind.errorPrefix + error;
        return run;
    }
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        run.footers.insert(it.key().toLower(), it.value());
    return run;
}

// Reads the model batch by batch until an empty batch comes, skipping the first rows and keeping
// up to count rows; a negative count keeps all of them. With first 200 and count 200, rows 0–199
// are skipped and 200–399 kept. If row 400 exists it sets more and stops the reading there.
ReportRows takeRows(ReportModel& model, qsizetype first, qsizetype count)
{
    ReportRows out;
    out.columns = model.visibleColumns();
    for (int c : out.columns) {
        out.titles << model.headerData(c, Qt::Horizontal).toString();
        out.fields << model.headerData(c, Qt::Horizontal, ColumnFieldRole).toString();
        // Records per column whether its format is numeric, so the table can right-align it.
        out.numeric << isNumericKind(model.formatOf(c));
    }
    qsizetype at = 0;
    for (QList<QVariantList> batch = model.takeRows(); !batch.isEmpty(); batch = model.takeRows()) {
        for (const QVariantList& row : std::as_const(batch)) {
            if (count >= 0 && at >= first + count) {
                out.more = true;
                return out;
            }
            if (at++ < first)
                continue;
            QStringList cells;
            for (int c : out.columns)
                cells << SqlListModel::formatValue(row.value(c), model.formatOf(c));
            out.cells << cells;
            // The unformatted values are kept beside the text so the chart can use real numbers.
            out.raw << row;
        }
    }
    return out;
}

// An empty format answers with the HTML page. Any other format is a download, whose errors are
// plain text with a status code.
WebResponse reportPage(PageContext& ctx, const QString& key, const QString& format)
{
    const ReportKindInfo* kind = findReportKind(key);
    // A non-empty refusal means the operator has no right to this report.
    const QString noRight = ctx.grants.refusal(kind->key);
    if (!noRight.isEmpty())
        return format.isEmpty() ? ctx.refused(kind->caption, noRight) : plainError(403, noRight);
    const Asked asked = readParams(ctx.db, *kind, ctx.request.query);
    if (!asked.error.isEmpty()) {
        if (!format.isEmpty())
            return plainError(400, asked.error);
        // The form is shown again with the error under it, and the status is set to 400.
        WebResponse r = ctx.page(kind->caption, paramsForm(*kind, asked) + Html::notice(asked.error, true), QStringLiteral("/reports"));
        r.status = 400;
        return r;
    }
    ReportRun run = runReport(ctx.db, *kind, asked.params);
    if (!run.ok()) {
        if (!format.isEmpty())
            return plainError(500, run.error);
        return ctx.page(kind->caption, paramsForm(*kind, asked) + Html::notice(run.error, true), QStringLiteral("/reports"));
    }
    if (!format.isEmpty())
        return download(*kind, run, format);

    bool ok = false;
    // A missing, non-numeric, zero or negative page becomes page 1.
    const qsizetype pageNo = std::max<qsizetype>(1, item(ctx.request.query, QStringLiteral("page")).toLongLong(&ok));
    // A chart shows every row; only grouped reports have one, and they are read whole anyway.
    const bool chart = kind->chart != ChartKind::None;
    // Chart reports read every row so the chart covers them all, and the grid page is cut out at
    // t.rows. Other reports read only the current page plus one row to learn whether more follow.
    const ReportRows rows = takeRows(*run.model, chart ? 0 : (pageNo - 1) * kPageRows, chart ? -1 : kPageRows);

    QString body = paramsForm(*kind, asked);
    const QList<QPair<QString, QString>> query = queryOf(*kind, asked);
    body += QStringLiteral("<p class=\"links\"><a href=\"%1\">下载 CSV</a><a href=\"%2\">下载 Excel (.xlsx)</a></p>")
                .arg(Html::link(QStringLiteral("/report/") + kind->key + QStringLiteral(".csv"), query),
                     Html::link(QStringLiteral("/report/") + kind->key + QStringLiteral(".xlsx"), query));
    Html::Table t;
    t.titles = rows.titles;
    t.numeric = rows.numeric;
    t.rows = chart ? rows.cells.mid((pageNo - 1) * kPageRows, kPageRows) : rows.cells;
    bool anySum = false;
    // One foot cell per visible field, from the sums keyed by field name; the footer is shown only
    // if at least one sum is non-empty.
    for (const QString& f : rows.fields) {
        t.foot << run.footer(f);
        anySum = anySum || !t.foot.last().isEmpty();
    }
    // An empty first foot cell gets the caption "合计" when any column has a sum.
    if (anySum && !t.foot.isEmpty() && t.foot.first().isEmpty())
        t.foot.first() = S("合计");
    if (!anySum)
        t.foot.clear();
    body += t.render();
    // For chart reports all rows are in memory, so more is decided by counting: 450 rows on page 2
    // means 450 > 400, so a next link appears.
    const bool more = chart ? rows.cells.size() > pageNo * kPageRows : rows.more;
    if (pageNo > 1 || more) {
        body += QStringLiteral("<p class=\"links\">");
        if (pageNo > 1)
            body += QStringLiteral("<a href=\"%1\">上一页</a>")
                        .arg(Html::link(QStringLiteral("/report/") + kind->key, query + QList<QPair<QString, QString>>{{QStringLiteral("page"), QString::number(pageNo - 1)}}));
        body += S("第%1页").arg(pageNo);
        if (more)
            body += QStringLiteral("<a href=\"%1\">下一页</a>")
                        .arg(Html::link(QStringLiteral("/report/") + kind->key, query + QList<QPair<QString, QString>>{{QStringLiteral("page"), QString::number(pageNo + 1)}}));
        body += QStringLiteral("</p>");
    }
    if (chart) {
        // The label column is the first visible column and the value column is the kind's
        // chartValue; the chart is drawn only when the model finds both.
        const int labelAt = run.model->columnOf(run.model->headerData(rows.columns.value(0), Qt::Horizontal, ColumnFieldRole).toString());
        const int valueAt = run.model->columnOf(kind->chartValue);
        QList<ChartBar> bars;
        for (qsizetype r = 0; r < rows.raw.size(); ++r)
            bars.append({rows.cells[r].value(0), Money::fromVariant(rows.raw[r].value(valueAt)).toDouble()});
        if (labelAt >= 0 && valueAt >= 0)
            body += chartSvg(bars, kind->chart == ChartKind::RankingBars, kind->titleOf(kind->chartValue));
    }
    return ctx.page(kind->caption, body, QStringLiteral("/reports"));
}

}
