#pragma once

#include "reports/ReportKinds.h"

#include "framework/SqlCondition.h"
#include "framework/SqlListModel.h"

#include <QDate>
#include <QMap>
#include <QVariant>
#include <optional>

namespace nv {

class Database;
class SqlDialect;

// The parameters of one run of a report: the date range, the chosen option of each choice
// (by the choice's index in the kind row) and the values of the filters that are set (by
// the filter's index). A filter value is what the condition compares: a partner code, a
// handler name, a goods code, name or 规格, true/false for the audit state, a
// fee item name, a warehouse, account or class number, a search text.
struct ReportParams
{
    QDate from;
    QDate to;
    QMap<int, int> chosen;
    QMap<int, QVariant> filters;

    // The page's defaults on the given day: the kind's date range, every choice at its
    // preset, no filter.
    static ReportParams defaults(const ReportKindInfo& kind, const QDate& today);
    int chosenOption(const ReportKindInfo& kind, ChoiceRole role) const;
};

// The range of a period option of the month and year pages ("本月", "上月", "近6月",
// "下半年", "今年", "近3年" …). "上月" and "下月" step from the month of shownEnd; the
// others count from today. False for an option that is no period.
bool periodRange(const QString& option, const QDate& today, const QDate& shownEnd, QDate* from, QDate* to);

// A filter value from a key as the user gives it, checked against the account set:
//  - partner: "K1" or "K1)name" -> the code; display "K1)name";
//  - goods code/name/规格: a goods code -> the code, the item's SpName, its SpKg;
//  - audit state: "已审核" / "未审核" -> true / false;
//  - warehouse, bank account, class: a number that exists;
//  - handler, fee item, search text: the text itself.
// False with a message naming the key when it is not known.
struct FilterValue
{
    QVariant value;
    QString display;   // what the page's box shows
};
bool resolveFilter(Database& db, const ReportFilter& filter, const QString& key, FilterValue* out, QString* message);

// The statement of a report for the parameters: a complete SELECT whose result columns
// are the kind's columns, every value bound.
struct ReportStatement
{
    QString sql;
    QList<QPair<QString, QVariant>> binds;
};
ReportStatement buildReportStatement(const ReportKindInfo& kind, const ReportParams& params, const SqlDialect& dialect);

// A report's grid model: the kind's columns over its statement, fetched lazily, sortable
// by title, with footer sums from one aggregate query.
class ReportModel : public SqlListModel
{
    Q_OBJECT
public:
    ReportModel(Database& db, const ReportKindInfo& kind, QObject* parent = nullptr);
    const ReportKindInfo& kind() const { return m_kind; }
    // Runs the report; on failure *error holds the database's text. A grouped report's
    // rows are all read here and its footer sums taken from them.
    bool run(const ReportParams& params, QString* error = nullptr);
    const ReportParams& params() const { return m_params; }
    // The footers of the kind's summed and averaged columns, formatted as the grid shows
    // them, by field: from the rows of a grouped report (or of one with an averaged
    // column), else from one aggregate query.
    bool footerSums(QMap<QString, QString>* out, QString* error = nullptr) const;
    // The cell as the grid shows it.
    QString cellText(int row, int column) const;

private:
    const ReportKindInfo& m_kind;
    ReportParams m_params;
    std::optional<QMap<QString, Money>> m_rowSums;   // reports read whole: the footers of the rows read
};

// The parameters as one line for printed reports: "2026-03-01 至 2026-03-31  往来单位：K1 …".
QString describeParams(const ReportKindInfo& kind, const ReportParams& params);

}
