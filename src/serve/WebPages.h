#pragma once

#include "admin/Rights.h"
#include "serve/Html.h"
#include "serve/WebApp.h"

namespace nv::serve {

// What a page is rendered for: the account set, the logged-in operator with his rights
// (read once per request from the rights service) and the request.
struct PageContext
{
    Database& db;
    Actor actor;
    const WebRequest& request;
    Rights::Grants grants;

    // The navigation entries this operator may open.
    QList<Html::NavItem> nav() const;
    WebResponse page(const QString& title, const QString& body, const QString& current) const;
    // 403 with the rights service's refusal.
    WebResponse refused(const QString& title, const QString& why) const;
};

// Whether a path names a page or download of the web view (its pages answer 404 for
// anything else, before any login is asked for).
bool isKnownPath(const QString& path);
// The page or download of the request's path; the caller has checked path and method.
WebResponse renderPage(PageContext& ctx);

// Pages, each checking the operator's rights first.
WebResponse overviewPage(PageContext& ctx);     // /          今日概况
WebResponse stockPage(PageContext& ctx);        // /stock     库存查询
WebResponse balancesPage(PageContext& ctx);     // /balances  往来余额
WebResponse reportListPage(PageContext& ctx);   // /reports   报表
// /report/KEY, /report/KEY.csv, /report/KEY.xlsx
WebResponse reportPage(PageContext& ctx, const QString& key, const QString& download);

}

#include "reports/ReportQuery.h"

#include <QMap>

namespace nv::serve {

// A report run for a page: the model with its rows still to be taken, the footer sums by
// field (lower-cased), or the error to show (the kind's prefix and the database's text).
struct ReportRun
{
    std::unique_ptr<ReportModel> model;
    QMap<QString, QString> footers;
    QString error;
    bool ok() const { return error.isEmpty(); }
    QString footer(const QString& field) const { return footers.value(field.toLower()); }
};
ReportRun runReport(Database& db, const ReportKindInfo& kind, const ReportParams& params);

// The shown rows of a run: each visible cell as the grid shows it, and the raw values.
struct ReportRows
{
    QList<int> columns;            // model columns shown
    QStringList titles;
    QStringList fields;
    QList<bool> numeric;
    QList<QStringList> cells;      // rows first..first+count
    QList<QVariantList> raw;       // the same rows, every model column
    bool more = false;             // rows beyond those taken
};
// Takes rows first..first+count-1 (count < 0: every row) out of the run's model.
ReportRows takeRows(ReportModel& model, qsizetype first, qsizetype count);

}
