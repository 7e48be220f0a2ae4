/*
 * Builds the web view's HTML pages from report runs. Each page checks the operator's grants held
 * in PageContext, runs a report through runReport, takes rows with takeRows and lays chosen fields
 * into an Html::Table. isKnownPath and renderPage share the /report/ prefix and the .csv/.xlsx
 * suffixes, so a path the first accepts is sent on by the second to reportPage. Page parameters
 * come only from the request's query.
 */
#include "serve/WebPages.h"

#include "base/Clock.h"
#include "base/TextUtil.h"
#include "db/DataServices.h"
#include "db/Database.h"
#include "framework/ColumnFormat.h"

#include <algorithm>

namespace nv::serve {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Rights keys: the stock page needs the first, and the balances page needs either of the other
// two.
const QString kStockKey = QStringLiteral("mmViewStock");
const QString kReceivableKey = QStringLiteral("mmYSCount");
const QString kPayableKey = QStringLiteral("mmYfCount");

QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The money text for zero, shown where a footer comes back empty.
QString zero(FormatKind kind) { return formatValue(kind, QVariant(0.0)); }

}

QList<Html::NavItem> PageContext::nav() const
{
    // The overview and report-list entries are shown to everyone, and each page still checks the
    // rights it needs.
    QList<Html::NavItem> items = {{QStringLiteral("/"), S("今日概况")}};
    if (grants.allows(kStockKey))
        items.append({QStringLiteral("/stock"), S("库存查询")});
    if (grants.allows(kReceivableKey) || grants.allows(kPayableKey))
        items.append({QStringLiteral("/balances"), S("往来余额")});
    items.append({QStringLiteral("/reports"), S("报表")});
    return items;
}

WebResponse PageContext::page(const QString& title, const QString& body, const QString& current) const
{
    WebResponse r;
    r.body = Html::page(title, body, actor.recordedName(), nav(), current);
    return r;
}

WebResponse PageContext::refused(const QString& title, const QString& why) const
{
    WebResponse r = page(title, Html::notice(why, true), {});
    r.status = 403;
    return r;
}

bool isKnownPath(const QString& path)
{
    static const QStringList pages = {QStringLiteral("/"), QStringLiteral("/stock"), QStringLiteral("/balances"),
                                      QStringLiteral("/reports")};
    if (pages.contains(path))
        return true;
    if (!path.startsWith(QLatin1String("/report/")))
        return false;
    // mid(8) drops "/report/", so "/report/X.csv" leaves the key X. The kind found must carry
    // exactly that key, or the path is 404.
    QString key = path.mid(8);
    for (const char* ext : {".csv", ".xlsx"})
        if (key.endsWith(QLatin1String(ext)))
            key.chop(qsizetype(qstrlen(ext)));
    const ReportKindInfo* kind = findReportKind(key);
    return kind && kind->key == key;
}

WebResponse renderPage(PageContext& ctx)
{
    const QString& path = ctx.request.path;
    if (path == QLatin1String("/"))
        return overviewPage(ctx);
    if (path == QLatin1String("/stock"))
        return stockPage(ctx);
    if (path == QLatin1String("/balances"))
        return balancesPage(ctx);
    if (path == QLatin1String("/reports"))
        return reportListPage(ctx);
    // Only /report/ paths reach this point, because isKnownPath let nothing else through.
    // "/report/X.xlsx" gives key X and download "xlsx", while a plain "/report/X" gives an empty
    // download, which means the page itself.
    QString key = path.mid(8);
    QString download;
    for (const char* ext : {"csv", "xlsx"})
        if (key.endsWith(QLatin1Char('.') + QLatin1String(ext))) {
            download = QLatin1String(ext);
            key.chop(download.size() + 1);
        }
    return reportPage(ctx, key, download);
}

WebResponse overviewPage(PageContext& ctx)
{
    const QString title = S("今日概况");
    QDate day = Clock::today();
    // An empty date keeps today. An unparsable date also keeps today but adds a notice, so the
    // page still renders.
    const QString asked = ctx.request.query.queryItemValue(QStringLiteral("date"), QUrl::FullyDecoded).trimmed();
    QString body;
    if (!asked.isEmpty()) {
        const QDate d = ParseDate(asked);
        if (d.isValid())
            day = d;
        else
            body += Html::notice(S("日期“%1”不对，格式如：2026-01-31").arg(asked), true);
    }
    body += QStringLiteral("<form method=\"get\" action=\"/\" class=\"params\"><label>日期<input type=\"date\" name=\"date\" "
                           "value=\"%1\"></label><button type=\"submit\">查询</button></form>")
                .arg(Html::html(dayText(day)));

    // Each figure is the footer of the report that lists it, for the one day.
    struct Figure
    {
        ReportKind kind;
        int variant;          // option of the report's variant choice; -1 none
        const char* label;
        const char* field;
    };
    // The two DaySale cards read the same footer field and differ only in the variant option, 0 or
    // 1.
    const Figure figures[] = {
        {ReportKind::DaySale, 0, "销售金额", "总销售金额"},    {ReportKind::DaySale, 1, "销售退货金额", "总销售金额"},
        {ReportKind::SKDJDetail, -1, "收款金额", "GetedMoney"}, {ReportKind::FKDJDetail, -1, "付款金额", "GetedMoney"},
        {ReportKind::SRDJDetail, -1, "收入金额", "FeeMoney"},   {ReportKind::ZCDJDetail, -1, "支出金额", "FeeMoney"},
    };
    QString cards;
    for (const Figure& f : figures) {
        const ReportKindInfo& kind = reportKind(f.kind);
        if (!ctx.grants.allows(kind.key))
            continue;
        ReportParams p = ReportParams::defaults(kind, day);
        // Both ends are pinned to the chosen day, whatever range the defaults hold.
        p.from = p.to = day;
        // The card links to the full report with the same parameters, from, to and cN for the
        // variant choice at index N, so the figure and the report it opens agree.
        QList<QPair<QString, QString>> query = {{QStringLiteral("from"), dayText(day)}, {QStringLiteral("to"), dayText(day)}};
        const int variant = kind.choiceIndex(ChoiceRole::Variant);
        // The variant is set only when the figure names one and the report has a variant choice;
        // otherwise the report keeps its default.
        if (f.variant >= 0 && variant >= 0) {
            p.chosen[variant] = f.variant;
            query.append({QStringLiteral("c%1").arg(variant), QString::number(f.variant)});
        }
        const ReportRun run = runReport(ctx.db, kind, p);
        // A failed run shows its error in the card in place of a figure, and a run with no footer
        // value shows zero money.
        QString value = run.ok() ? run.footer(S(f.field)) : run.error;
        if (run.ok() && value.isEmpty())
            value = zero(FormatKind::Money);
        // data-figure names each card by report key and variant, such as key:1 for the second
        // DaySale card and key:-1 for figures without a variant.
        cards += QStringLiteral("<div class=\"card\"><a href=\"%1\">%2<b data-figure=\"%3\">%4</b></a></div>")
                     .arg(Html::link(QStringLiteral("/report/") + kind.key, query), Html::html(S(f.label)),
                          Html::html(kind.key + QLatin1Char(':') + QString::number(f.variant)), Html::html(value));
    }
    if (ctx.grants.allows(kStockKey)) {
        QString error;
        // Only the number of warning rows is shown, and an error text replaces it.
        const qsizetype warnings = stockWarningRows(ctx.db, &error).size();
        cards += QStringLiteral("<div class=\"card\"><a href=\"/stock\">库存报警<b data-figure=\"warnings\">%1</b></a></div>")
                     .arg(error.isEmpty() ? QString::number(warnings) : Html::html(error));
    }
    if (!cards.isEmpty())
        body += QStringLiteral("<div class=\"cards\">") + cards + QStringLiteral("</div>");

    const ReportKindInfo& banks = reportKind(ReportKind::ViewBankMoney);
    if (ctx.grants.allows(banks.key)) {
        body += QStringLiteral("<h2>银行帐户余额</h2>");
        const ReportRun run = runReport(ctx.db, banks, ReportParams::defaults(banks, day));
        if (!run.ok()) {
            body += Html::notice(run.error, true);
        } else {
            const ReportRows rows = takeRows(*run.model, 0, -1);
            Html::Table t;
            const QStringList fields = {QStringLiteral("BankName"), QStringLiteral("BankCode"), QStringLiteral("BMoney")};
            // at holds each wanted field's column in the taken rows. A missing field gives -1, and
            // row.value(-1) yields an empty cell instead of failing.
            QList<qsizetype> at;
            for (const QString& f : fields) {
                at << rows.fields.indexOf(f);
                t.titles << banks.titleOf(f);
                t.numeric << (f == QLatin1String("BMoney"));
            }
            for (const QStringList& row : rows.cells) {
                QStringList cells;
                for (qsizetype i : at)
                    cells << row.value(i);
                t.rows << cells;
            }
            const QString total = run.footer(QStringLiteral("BMoney"));
            // Three footer cells match the three columns: the label, a blank under the code, and
            // the total.
            t.foot = {S("合计"), QString(), total.isEmpty() ? zero(FormatKind::Money) : total};
            body += t.render();
        }
    }
    return ctx.page(title, body, QStringLiteral("/"));
}

WebResponse stockPage(PageContext& ctx)
{
    const QString title = S("库存查询");
    const QString noRight = ctx.grants.refusal(kStockKey);
    if (!noRight.isEmpty())
        return ctx.refused(title, noRight);
    const ReportKindInfo& kind = reportKind(ReportKind::ViewStock);
    const QUrlQuery& q = ctx.request.query;
    const QString by = q.queryItemValue(QStringLiteral("by"), QUrl::FullyDecoded);
    const QString text = q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
    struct Way
    {
        const char* key;
        const char* caption;
    };
    const Way ways[] = {{"code", "商品编码"}, {"name", "商品名称"}, {"barcode", "条码"}};
    QString body = QStringLiteral("<form method=\"get\" action=\"/stock\" class=\"params\"><label>查询字段<select name=\"by\">");
    for (const Way& w : ways)
        body += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                    .arg(QLatin1String(w.key), by == QLatin1String(w.key) ? QStringLiteral(" selected") : QString(), S(w.caption));
    body += QStringLiteral("</select></label><label>查询内容<input name=\"q\" value=\"%1\"></label><button type=\"submit\">查询</button></form>")
                .arg(Html::html(text));

    ReportParams p = ReportParams::defaults(kind, Clock::today());
    const int field = kind.choiceIndex(ChoiceRole::Variant);
    const int exact = kind.choiceIndex(ChoiceRole::Toggle);
    // Indexes of the stock report's field choice, its exact-match toggle and its search-text
    // filter, used only when a search text is given.
    const int search = kind.filterIndex(S("查询内容"));
    if (!text.isEmpty()) {
        QString wanted = text;
        // A barcode search becomes an exact code search: the lowest SpCode whose SpSN equals the
        // text is looked up, and the exact toggle is set to 1.
        if (by == QLatin1String("barcode")) {
            // A barcode names one goods item: its stock is that of the item's code.
            SqlQuery find(ctx.db, QStringLiteral("SELECT SpCode FROM ZlSpInfo WHERE SpSN = :sn ORDER BY SpCode"));
            find.bindText(QStringLiteral(":sn"), text);
            if (!find.exec())
                return ctx.page(title, body + Html::notice(kind.errorPrefix + find.errorText(), true), QStringLiteral("/stock"));
            wanted = find.next() ? find.text(QStringLiteral("SpCode")) : QString();
            if (wanted.isEmpty())
                return ctx.page(title, body + Html::notice(S("没有条码为“%1”的商品。").arg(text)), QStringLiteral("/stock"));
            p.chosen[exact] = 1;
        }
        // Option 1 of the field choice searches by name and option 0 by code. Barcode falls on 0
        // because its lookup has yielded a code.
        p.chosen[field] = by == QLatin1String("name") ? 1 : 0;
        p.filters[search] = wanted;
    }
    const ReportRun run = runReport(ctx.db, kind, p);
    if (!run.ok())
        return ctx.page(title, body + Html::notice(run.error, true), QStringLiteral("/stock"));
    // At most 500 rows are taken. rows.more tells whether any were left over, which adds the
    // notice asking for a narrower search.
    const ReportRows rows = takeRows(*run.model, 0, 500);
    const QStringList fields = {QStringLiteral("CKName"), QStringLiteral("SpCode"), QStringLiteral("SpName"), QStringLiteral("SpKg"),
                                QStringLiteral("SpDw"),   QStringLiteral("SpCount"), QStringLiteral("SpAgvPrice"), QStringLiteral("SpMoney")};
    Html::Table t;
    QList<qsizetype> at;
    for (const QString& f : fields) {
        const qsizetype i = rows.fields.indexOf(f);
        at << i;
        t.titles << kind.titleOf(f);
        // numeric.value(i) gives false for a missing field, so an absent column is shown as text.
        t.numeric << rows.numeric.value(i);
    }
    for (const QStringList& row : rows.cells) {
        QStringList cells;
        for (qsizetype i : at)
            cells << row.value(i);
        t.rows << cells;
    }
    // Eight footer cells line up with the eight fields, with sums under SpCount and SpMoney and
    // blanks elsewhere.
    t.foot = {S("合计"), QString(), QString(), QString(), QString(), run.footer(QStringLiteral("SpCount")), QString(),
              run.footer(QStringLiteral("SpMoney"))};
    body += t.render();
    if (rows.more)
        body += Html::notice(S("只列出前500行，请输入更具体的查询内容。"));
    return ctx.page(title, body, QStringLiteral("/stock"));
}

WebResponse balancesPage(PageContext& ctx)
{
    const QString title = S("往来余额");
    const bool receivable = ctx.grants.allows(kReceivableKey);
    const bool payable = ctx.grants.allows(kPayableKey);
    // The page needs either right. With neither, the refusal shown is the one for the receivable
    // key.
    if (!receivable && !payable)
        return ctx.refused(title, ctx.grants.refusal(kReceivableKey));
    const QDate today = Clock::today();
    const ReportKindInfo& ledger = reportKind(ReportKind::PartnerLedger);
    const bool statements = ctx.grants.allows(ledger.key);
    QString body;
    struct Side
    {
        ReportKind kind;
        bool shown;
        const char* heading;
        const char* openField;
        int ledgerOption;     // the partner ledger's 往来类型
    };
    const Side sides[] = {{ReportKind::YsGetCount, receivable, "应收余额", "应收余额", 0},
                          {ReportKind::YfPayCount, payable, "应付余额", "应付余额", 1}};
    for (const Side& side : sides) {
        if (!side.shown)
            continue;
        const ReportKindInfo& kind = reportKind(side.kind);
        body += QStringLiteral("<h2>%1</h2>").arg(Html::html(S(side.heading)));
        // Every open item up to today, whatever its date.
        ReportParams p = ReportParams::defaults(kind, today);
        p.from = QDate(1900, 1, 1);
        p.to = today;
        const ReportRun run = runReport(ctx.db, kind, p);
        if (!run.ok()) {
            body += Html::notice(run.error, true);
            continue;
        }
        const ReportRows rows = takeRows(*run.model, 0, -1);
        const int codeAt = run.model->columnOf(S("往来单位简码"));
        const int nameAt = run.model->columnOf(S("往来单位"));
        const int openAt = run.model->columnOf(S(side.openField));
        QStringList order;
        QHash<QString, QPair<QString, Money>> byPartner;
        // The report may list several open items per partner. They are summed by trimmed code,
        // keeping the name from the first row seen, so two rows of code A with 100 and 50 become
        // one row A of 150.
        for (const QVariantList& row : rows.raw) {
            const QString code = row.value(codeAt).toString().trimmed();
            if (!byPartner.contains(code)) {
                order << code;
                byPartner.insert(code, {row.value(nameAt).toString(), Money()});
            }
            byPartner[code].second += Money::fromVariant(row.value(openAt));
        }
        // Partners are listed by code in string order, not in the order the report returned them.
        std::sort(order.begin(), order.end());
        Html::Table t;
        t.titles = {kind.titleOf(S("往来单位简码")), kind.titleOf(S("往来单位")), S(side.openField)};
        t.numeric = {false, false, true};
        // The statement link runs from January 1 of this year to today. It sets the partner
        // ledger's choice c0 to the side's ledgerOption (0 for receivable, 1 for payable) and
        // filter f0 to the partner's code.
        const QString from = dayText(QDate(today.year(), 1, 1));
        for (const QString& code : order) {
            const auto& [name, open] = byPartner[code];
            t.rows << QStringList{code, name, formatValue(FormatKind::Money, open.toDouble())};
            // Without the ledger right the link cell is empty, and the hint below the tables is
            // left out.
            t.links << QStringList{statements ? Html::link(QStringLiteral("/report/") + ledger.key,
                                                           {{QStringLiteral("c0"), QString::number(side.ledgerOption)},
                                                            {QStringLiteral("f0"), code},
                                                            {QStringLiteral("from"), from},
                                                            {QStringLiteral("to"), dayText(today)}})
                                              : QString()};
        }
        // The total comes from the report's own footer, not from adding up the grouped rows.
        const QString total = run.footer(S(side.openField));
        t.foot = {S("合计"), QString(), total.isEmpty() ? zero(FormatKind::Money) : total};
        body += t.render();
    }
    if (statements)
        body += Html::notice(S("点往来单位简码查看其往来对账明细。"));
    return ctx.page(title, body, QStringLiteral("/balances"));
}

WebResponse reportListPage(PageContext& ctx)
{
    QString body = QStringLiteral("<ul class=\"reports\">");
    int shown = 0;
    // Only the reports the operator may see are listed. If there are none, a notice replaces the
    // whole list.
    for (const ReportKindInfo& kind : reportKinds()) {
        if (!ctx.grants.allows(kind.key))
            continue;
        ++shown;
        body += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(Html::link(QStringLiteral("/report/") + kind.key), Html::html(kind.caption));
    }
    body += QStringLiteral("</ul>");
    if (shown == 0)
        body = Html::notice(S("您没有查看报表的权限。"));
    return ctx.page(S("报表"), body, QStringLiteral("/reports"));
}

}
