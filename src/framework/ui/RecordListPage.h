#pragma once

#include "framework/Columns.h"
#include "framework/SqlCondition.h"
#include "framework/ui/ManagerPage.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace nv {

class DataGrid;
class PickList;

inline const QString kChooseSearchFieldText = QStringLiteral("请选择查询字段。");

// The master-data list page (RecordListPage): tool bar, read-only grid with a
// footer row, the grid's popup menu and the six record operations. Menu items and their
// shortcuts act only while their tool button is enabled (operator rights) and shown, and
// a double-click opens the row only under the same condition for "查看".
//
// With the left layout (ClassedRecordListPage) the page also has the search bar
// above the grid and the class tree tvClass at the left: choosing the root "所有类别" shows
// every row, choosing a class only the rows of exactly that class; a search replaces the
// class filter and the other way round.
class RecordListPage : public ManagerPage
{
    Q_OBJECT
public:
    enum class Layout { WithLeft, NotLeft };
    explicit RecordListPage(Layout layout, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    QToolButton* button(const QString& name) const;
    QMenu* popupMenu() const { return m_popup; }
    QAction* menuAction(const QString& buttonName) const;
    bool hasLeft() const { return m_layout == Layout::WithLeft; }

    // Search bar and tree (left layout only; null otherwise).
    PickList* cbbField() const { return m_field; }
    QLineEdit* edtKey() const { return m_key; }
    QCheckBox* cbxLike() const { return m_like; }
    QPushButton* btnSearch() const { return m_search; }
    QTreeWidget* tvClass() const { return m_tree; }

    // The six record operations; the base versions do nothing.
    virtual void AddRecord() {}
    virtual void EditRecord() {}
    virtual void DelRecord() {}
    virtual void ViewRecord() {}
    virtual void RefreshRecord(const SqlCondition& where) { Q_UNUSED(where); }
    virtual void PrintRecord() {}
    // "导出": the grid's rows to a spreadsheet, the page caption as sheet name.
    void ExportGrid();

    // Left layout: the search fields offered by the drop-down (refilled each time it opens).
    virtual QList<TFieldObj> FillSearchFields() { return {}; }
    // Builds the condition of a field search and refreshes with it; an empty key shows all.
    virtual void SearchByField(const TFieldObj& field, const QString& key, bool exact);
    // "刷新类别".
    virtual void ReloadClassTree() {}
    // Tree selection: 0 for the root.
    virtual void ClassSelected(int classId);

    // The current row of the grid, -1 when none.
    int currentRow() const;
    void setCurrentRow(int row);
    void moveFirst();
    void movePrior();
    void moveNext();
    void moveLast();
    bool gridHasRows() const;

    // The search button's action (tests and the button).
    void runSearch();

protected:
    // The action of a tool button, run only while the button is usable.
    void bindButton(const QString& name, const std::function<void()>& action);
    void triggerIfUsable(const QString& buttonName);

private:
    void buildToolBar();
    void buildPopup();
    void buildLeft(QWidget* host);

    Layout m_layout;
    DataGrid* m_grid;
    QMenu* m_popup;
    QHash<QString, QAction*> m_actions;
    PickList* m_field = nullptr;
    QLineEdit* m_key = nullptr;
    QCheckBox* m_like = nullptr;
    QPushButton* m_search = nullptr;
    QTreeWidget* m_tree = nullptr;
    QList<TFieldObj> m_fields;
};

// The two layouts as classes of their own, for pages that derive from one of them.
class ClassedRecordListPage : public RecordListPage
{
    Q_OBJECT
public:
    explicit ClassedRecordListPage(QWidget* parent = nullptr) : RecordListPage(Layout::WithLeft, parent) {}
};

class PlainRecordListPage : public RecordListPage
{
    Q_OBJECT
public:
    explicit PlainRecordListPage(QWidget* parent = nullptr) : RecordListPage(Layout::NotLeft, parent) {}
};

}
