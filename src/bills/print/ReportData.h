#pragma once

#include "framework/ColumnFormat.h"

#include "base/AppState.h"
#include "base/Money.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;

namespace nv {

class SqlQuery;

// The format a column of a bill or report gets by its name or alias ("单价", "SpMoney",
// "dDate"...); Text for names not known. Case-insensitive.
FormatKind formatOfColumn(const QString& name);
// Parses a template filter name: "price", "count", "money", "date", "datetime", "flag",
// "text". Returns false for anything else.
bool parseFormatKind(const QString& name, FormatKind* out);

struct ReportColumn
{
    QString name;        // what templates address: the column name or alias
    QString title;       // what a printed column header shows (the name unless given)
    FormatKind format = FormatKind::Text;
    bool visible = true; // the generic templates print visible columns only
    bool sum = false;    // the footer shows the column's sum
    bool rightAligned = false;   // numbers line up on the right
    QString footer;      // a footer given as text (a weighted average); shown instead of a sum
};

// A dataset handed to a template: named columns and rows of raw values. Looked up by
// column name without regard to case (PostgreSQL folds unquoted names to lower case).
class ReportTable
{
public:
    QList<ReportColumn> columns;
    QList<QVariantList> rows;
    // Set when the values are texts already formatted for display (a grid's cells);
    // numbers are then summed from their text and sums keep the column's decimals.
    bool displayTexts = false;

    int indexOf(const QString& name) const;   // -1 when absent
    int rowCount() const { return int(rows.size()); }
    QVariant value(int row, int column) const;
    // The indexes of the visible columns, in print order.
    QList<int> visibleColumns() const;
    // The exact sum of a numeric column over all rows.
    Money sum(int column) const;
    // The sum of a column formatted as the column is shown (grid texts keep their decimals).
    QString sumText(int column, const AppState& state) const;
    // The footer text of a column: its given footer, else its sum when the column is
    // summed, else empty.
    QString footerText(int column, const AppState& state) const;
    bool hasFooter() const;
};

// A report variable in its category ("Norvale软件变量", "企业信息").
struct ReportVariable
{
    QString category;
    QString name;
    QVariant value;
};

inline const QString kCategorySystem = QStringLiteral("Norvale软件变量");
inline const QString kCategoryCompany = QStringLiteral("企业信息");

// Everything one output of a report reads: the master row ("主表"), the detail rows
// ("从表"), the variables and the title.
struct ReportData
{
    QString title;
    ReportTable master;
    int masterRow = 0;   // the current row of the master dataset: the only one printed
    ReportTable detail;
    QList<ReportVariable> variables;
    QString parameters;   // a report's range and filters as one line ("Parameters")
    QString chartImage;   // a report's chart as a data: URL of a PNG image ("Chart"), or empty

    // Rebuilds the variables from the application state and the detail rows: SumRow 10,
    // RecordCount, the company details, and the title, operator and print date.
    void rebuildVariables(const AppState& state);
    const ReportVariable* variable(const QString& name) const;   // by name or category.name
};

// Reads every row of an executed query into a table; column formats follow the names.
ReportTable tableFromQuery(SqlQuery& query);

// What a list or report page hands over to print its grid.
struct GridPrintRequest
{
    const QAbstractItemModel* model = nullptr;
    QList<int> columns;        // the visible model columns in the order shown; empty = all
    QString title;
    QStringList sumTitles;     // column titles whose footer shows a sum ("单据金额,已付金额")
    QMap<QString, QString> footerTexts;   // by column title: footers computed elsewhere (averages)
    int currentRow = 0;        // the master row
};

// A table of the grid's display texts: column titles from the horizontal header, rows
// from the display role of each cell.
ReportTable tableFromModel(const GridPrintRequest& request);

// Formats one value as the column format asks, using the display patterns of state.
QString formatReportValue(const QVariant& value, FormatKind format, const AppState& state);
// A value's truth for template conditions: true flags, non-zero numbers, non-empty text.
bool isTruthy(const QVariant& value);

}
