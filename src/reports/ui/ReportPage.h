#pragma once

#include "basedata/PickerKinds.h"
#include "framework/ui/QueryPage.h"
#include "reports/ReportQuery.h"

#include <QPointer>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace nv {

class Database;
class ReportChart;
class ReportViewModel;

// A report or view page built from its kind's row: the date panel (or the bar of the stock
// and bank pages), one check box and box per filter, the choices, the grid with its footer
// sums, and a chart for the sales and profit reports. "生成报表" and "刷新" run the kind's
// query through ReportModel; "查看" opens the row's bill read-only; "打印" prints the grid
// with the kind's template; "导出" writes the grid to a workbook.
class ReportPage : public QueryLeftPage
{
    Q_OBJECT
public:
    ReportPage(Database& db, const ReportKindInfo& kind, QWidget* parent = nullptr);
    const ReportKindInfo& kind() const { return m_kind; }
    ReportModel* model() const { return m_model; }
    ReportChart* chart() const { return m_chart; }

    void RefreshRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;

    // The parameters the page's controls hold now.
    ReportParams currentParams() const;
    // Runs the report with these parameters (the stock page's tree, warehouse and search
    // actions pass their own).
    bool runWith(const ReportParams& params);

    // The filter's check box and box, by label.
    QCheckBox* filterBox(const QString& label) const;
    QComboBox* filterValue(const QString& label) const;
    // Sets a filter as a pick would (the key as a user gives it; see resolveFilter).
    bool pickFilter(const QString& label, const QString& key);
    // The option buttons or list of a choice.
    QAbstractButton* optionButton(const QString& caption) const;
    QComboBox* periodList() const { return m_period; }

    // Stock page.
    QTreeWidget* tvSpClass() const { return m_tree; }
    void searchStock();                  // "查询(&S)"
    void chooseWarehouse(int index);     // a warehouse chosen in cbbStock
    void chooseClass(qint64 classId);    // a tree node (-1: the root)
    bool isMarkedRow(int row) const;     // red marking

    // Replaces the pickers in tests: gets the picker kind, returns what was chosen.
    static void setPickerHook(std::function<PickerResult(PickerKind)> hook);
    // Replaces opening a bill read-only in tests: gets the kind and number.
    static void setViewHook(std::function<void(BillKind, const QString&)> hook);
    // Replaces the report window in tests: gets the print kind and the data printed.
    static void setPrintHook(std::function<void(TBillType, const struct ReportData&)> hook);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildFilters();
    void buildChoices();
    void buildStockBar();
    void buildBankBar();
    void onPick(int filter);
    void showFooter();
    void updateChart();
    QString currentBillCode() const;

    Database& m_db;
    const ReportKindInfo& m_kind;
    ReportModel* m_model;
    ReportViewModel* m_view;
    ReportChart* m_chart = nullptr;
    QList<QCheckBox*> m_filterBoxes;
    QList<QComboBox*> m_filterValues;
    QMap<int, QList<QAbstractButton*>> m_optionButtons;
    QMap<int, QComboBox*> m_optionLists;
    QComboBox* m_period = nullptr;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_key = nullptr;
    QLineEdit* m_count = nullptr;
    QCheckBox* m_mark = nullptr;
    bool m_shown = false;
};

}
