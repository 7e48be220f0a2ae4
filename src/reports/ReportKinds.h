#pragma once

#include "bills/BillKinds.h"
#include "bills/print/PrintKind.h"
#include "framework/Columns.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace nv {

// The views and reports. Each is one row of reportKinds(): its page (form name, caption,
// menu item), the query family that builds its statement, its parameters (date range,
// choices, filters), its columns with formats and footer sums, its print kind, texts and
// chart. The page, `norvale report` and the benchmarks all run a report through
// ReportQuery, so they show the same figures.
enum class ReportKind {
    ViewStock, InOutDetail, YsGetCount, YfPayCount, BankDetail, ViewBankMoney,
    DaySale, MonthSale, YearSale, CustomSale, CountSpCos, CountCustomCos, CountEmpCos,
    CKJHDetail, CKTHDetail, SXCHDetail, SXTHDetail, SpRKDetail, SPCKDetail, KCPDDetail,
    SXSKDetail, JHFKDetail, SKDJDetail, FKDJDetail, SRDJDetail, ZCDJDetail,
    SpPriceHistory, PartnerLedger,
};

// How a report's statement is built (one builder per family in ReportQuery.cpp).
enum class ReportFamily {
    Stock,           // stock ledger rows with their goods
    InOut,           // signed stock movements of the bill lines
    Statement,       // open items of a partner side
    BankLedger,      // audited money movements
    BankBalance,     // accounts with their balances
    SalesPeriod,     // sales or returns grouped by day, month or year
    SalesPartner,    // net sales per partner and audit state
    Profit,          // gross profit per goods item, partner or employee
    BillDetail,      // lines (or headers) of one bill kind
    PriceHistory,    // the prices partners got for goods items on audited bills of one kind
    PartnerLedger,   // every entry of a partner side with the balance brought forward and run on
};

// What a page shows around the grid.
enum class PageShape { Plain, Dated, BankLedger };
// The range a page opens with.
enum class DateDefault { None, CurrentMonth, CurrentYear };

// A filter of a report: a check box (or a drop-down on the stock and bank pages) whose
// value narrows the rows. The value given to a filter is a key: a partner code, an
// employee name, a goods code (the name and 规格 filters read the item's name or
// 规格 by it), "已审核"/"未审核", a fee item name, a warehouse, bank account or
// class number, or a search text.
enum class FilterKind {
    Partner, Handler, GoodsCode, GoodsName, GoodsSpec, AuditState, FeeItem,
    Warehouse, BankAccount, GoodsClass, SearchText,
};

struct ReportFilter
{
    FilterKind kind;
    QString label;    // "往来单位": the check box, and the name `--filter` uses
    QString column;   // the column it compares (code constant), e.g. "a.UnitCode"
};

// A choice of a page: a group of options of which one is chosen ("统计已审核单据" …), a
// period list that sets the dates ("本月" …), or a single check box (Toggle: option 0 off,
// option 1 on).
enum class ChoiceRole { Variant, AuditOption, MonthPeriod, YearPeriod, Toggle };

struct ReportChoice
{
    ChoiceRole role;
    QString caption;          // group caption ("状态选项", "业务日期"), or the check box text
    QStringList options;      // captions; `--choose` picks one by caption
    int preset = 0;
};

// What "查看" opens for a row: nothing, the bill of the row's number in the kind's entry
// form, or the bill whose number's prefix names its kind (statements).
enum class ViewTarget { None, BillOfKind, BillByNumber };

// The chart beside the grid: bars of one value column labelled by the first column.
enum class ChartKind { None, PeriodBars, RankingBars };

struct ReportKindInfo
{
    ReportKind kind;
    QString key;               // menu item name, `norvale report KEY`: "mmMonthSaleReport"
    QString form;              // page object name: "TfrmMonthSale"
    QString caption;           // page caption: "月度销售报表"
    ReportFamily family;
    PageShape shape = PageShape::Dated;
    DateDefault dates = DateDefault::CurrentMonth;
    QStringList dateLabels;    // labels of dDate1 and dDate2 ("开始日期 ", "结束日期 ")
    QList<ReportChoice> choices;
    QList<ReportFilter> filters;
    QList<ColumnDef> columns;  // in result order; title = what the grid, CSV and print show;
                               // sum = summed in the footer ("合计" under the first column)
    TBillType printKind;
    QString errorPrefix;       // shown before the database's text when the query fails
    Prompt::Kind errorKind = Prompt::Kind::Error;   // the box of a failed query: Error or Warning
    QString noRowsToView;      // "查看" on an empty grid; empty: the framework's text
    bool viewButton = false;   // "查看" shown
    bool refreshPadded = false;// "    刷新    "
    ViewTarget view = ViewTarget::None;
    std::optional<BillKind> bill;   // BillDetail and BillOfKind: the bill kind read
    ChartKind chart = ChartKind::None;
    QString chartValue;        // field of the bars' values
    // Family specifics.
    QString variant;           // SalesPeriod: "day", "month", "year"; Profit: "goods", "partner", "employee";
                               // Statement: "sales", "purchase"; BillDetail: "lines", "headers"
    QString handlerColumn;     // BillDetail: the header's handler column

    const ReportChoice* choice(ChoiceRole role) const;
    int choiceIndex(ChoiceRole role) const;   // -1 when the page has none
    int filterIndex(const QString& label) const;
    QString titleOf(const QString& field) const;
    // The fields of the summed columns, in column order.
    QStringList sumFields() const { return sumFieldsOf(columns); }
    // One row per group (day, month, partner, goods item, account): a few thousand rows at
    // most, read whole when the report runs so that the footer sums the rows read instead
    // of running the grouping a second time.
    bool grouped() const;
};

const QList<ReportKindInfo>& reportKinds();
const ReportKindInfo& reportKind(ReportKind kind);
// By menu item name or form name, without regard to case.
const ReportKindInfo* findReportKind(const QString& keyOrForm);

// Column titles of the stock page's search field drop-down, and the column each searches.
struct StockSearchField
{
    QString caption;
    QString column;
};
const QList<StockSearchField>& stockSearchFields();

}
