#pragma once

#include "framework/Columns.h"
#include "framework/SqlCondition.h"
#include "framework/ui/FieldSearch.h"
#include "framework/ui/RecordPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace nv {

class PickList;

// The master-data list page (RecordListPage) on the shared record frame: tool bar, grid
// popup menu and shortcuts, navigation (RecordPage), and the six record operations.
//
// With the left layout (ClassedRecordListPage) the page also has the search bar
// above the grid and the class tree tvClass at the left: choosing the root "所有类别" shows
// every row, choosing a class only the rows of exactly that class; a search replaces the
// class filter and the other way round.
class RecordListPage : public RecordPage
{
    Q_OBJECT
public:
    enum class Layout { WithLeft, NotLeft };
    explicit RecordListPage(Layout layout, QWidget* parent = nullptr);

    bool hasLeft() const { return m_layout == Layout::WithLeft; }

    // Search bar and tree (left layout only; null otherwise).
    PickList* cbbField() const { return m_search ? m_search->field() : nullptr; }
    QLineEdit* edtKey() const { return m_search ? m_search->key() : nullptr; }
    QCheckBox* cbxLike() const { return m_search ? m_search->exact() : nullptr; }
    QPushButton* btnSearch() const { return m_search ? m_search->button() : nullptr; }
    QTreeWidget* tvClass() const { return m_tree; }

    // The six record operations; the base versions do nothing.
    virtual void AddRecord() {}
    virtual void EditRecord() {}
    virtual void DelRecord() {}
    virtual void ViewRecord() {}
    virtual void RefreshRecord(const SqlCondition& where) { Q_UNUSED(where); }
    virtual void PrintRecord() {}

    // Left layout: the search fields offered by the drop-down (refilled each time it opens).
    virtual QList<TFieldObj> FillSearchFields() { return {}; }
    // Builds the condition of a field search and refreshes with it; an empty key shows all.
    virtual void SearchByField(const TFieldObj& field, const QString& key, bool exact);
    // "刷新类别".
    virtual void ReloadClassTree() {}
    // Tree selection: 0 for the root.
    virtual void ClassSelected(int classId);

    // The search button's action (tests and the button).
    void runSearch();

private:
    QWidget* buildLeft();

    Layout m_layout;
    FieldSearch* m_search = nullptr;
    QTreeWidget* m_tree = nullptr;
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
