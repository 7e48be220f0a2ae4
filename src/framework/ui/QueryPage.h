#pragma once

#include "framework/ui/ManagerPage.h"

class QDateEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace nv {

class DataGrid;

inline const QString kNothingToViewText = QStringLiteral("没有数据可查看。");
inline const QString kNothingToPrintText = QStringLiteral("没有数据可打印。");

// The query page (QueryPage): tool bar "查看", "刷新", "导出", "打印", "退出" over a
// read-only grid with a footer row. "查看", "导出" and "打印" refuse with a warning while the
// grid is empty; "刷新" and "退出" always act. A double-click on a row does nothing.
class QueryPage : public ManagerPage
{
    Q_OBJECT
public:
    explicit QueryPage(QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    QToolButton* button(const QString& name) const;

    virtual void ViewRecord() {}
    virtual void RefreshRecord() {}
    virtual void PrintRecord() {}

protected:
    // The area left of the grid (empty and hidden on this page).
    QWidget* leftArea() const { return m_left; }
    // A bar of controls between the tool bar and the grid.
    void addTopBar(QWidget* bar);
    // A widget beside the grid, on its right (a chart); the user can resize the two.
    void addBesideGrid(QWidget* widget, int gridShare, int widgetShare);

private:
    void guarded(const QString& refusal, const std::function<void()>& action);
    bool hasRows() const;

    DataGrid* m_grid;
    QWidget* m_left;
    QVBoxLayout* m_layout = nullptr;
    QSplitter* m_split = nullptr;
};

// The dated report page (QueryLeftPage): a left panel, tab "查询信息", with
// "开始日期 " dDate1, "结束日期 " dDate2 (the current month on creation) and "生成报表"
// btnCount, which runs RefreshRecord. Reports add their own filters with addFilterRow.
class QueryLeftPage : public QueryPage
{
    Q_OBJECT
public:
    explicit QueryLeftPage(QWidget* parent = nullptr);
    QDateEdit* dDate1() const { return m_date1; }
    QDateEdit* dDate2() const { return m_date2; }
    QPushButton* btnCount() const { return m_count; }

protected:
    void addFilterRow(const QString& label, QWidget* control);
    // A control of its own below the dates (a check box with its box, a group of options).
    void addFilterWidget(QWidget* control);

private:
    QDateEdit* m_date1;
    QDateEdit* m_date2;
    QPushButton* m_count;
    QVBoxLayout* m_filters;
};

// The query page without the left panel (QueryPlainPage).
class QueryPlainPage : public QueryPage
{
    Q_OBJECT
public:
    explicit QueryPlainPage(QWidget* parent = nullptr) : QueryPage(parent) {}
};

}
