#pragma once

#include "framework/SqlCondition.h"
#include "framework/ui/ManagerPage.h"

#include <QHash>
#include <QList>
#include <functional>

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace nv {

class DataGrid;
class SqlListModel;

// One tool-bar button of a record page, by object name. Every record page gives its
// buttons the same hint and icon (kept once, with the usual caption); a page may caption
// a button its own way ("    新建    " on the bill lists).
struct ToolRow
{
    const char* name;
    bool separatorBefore = false;
    const char* caption = nullptr;
};

// One item of the grid's popup menu; it runs the tool button it names. A row without a
// text is a separator.
struct PopupRow
{
    const char* text;
    const char* button = "";
    const char* shortcut = "";
};

// What differs between the record pages' frames, as data.
struct RecordPageRows
{
    QList<ToolRow> tools;
    QList<PopupRow> popup;
    const char* gridName;
    const char* popupName;
};

// The frame every record list shares (the bill lists and the master-data lists): the tool
// bar built from its rows, the read-only grid over a lazily fetching list model, the grid's
// popup menu whose items and shortcuts act only while their tool button is usable (enabled
// by the operator's rights and shown), the row double-click as "查看", record navigation,
// title-click sorting that keeps the current record, and the first show: rights, the list,
// the kept column layout or, until the user keeps one, widths fitted to the content.
//
// A page names the field that identifies its rows (BillCode, SpCode, ...): the current
// record is found again by it after a refresh, a sort or a save.
class RecordPage : public ManagerPage
{
    Q_OBJECT
public:
    RecordPage(const RecordPageRows& rows, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    SqlListModel* model() const { return m_model; }
    QToolButton* button(const QString& name) const;
    QMenu* popupMenu() const { return m_popup; }
    QAction* menuAction(const QString& buttonName) const { return m_actions.value(buttonName); }

    // The current row of the grid, -1 when none; navigation as "首笔" to "尾笔" (each does
    // nothing on an empty list; "下笔" and "尾笔" fetch more rows where needed).
    bool hasRows() const;
    int currentRow() const;
    void setCurrentRow(int row);
    void moveFirst();
    void movePrior();
    void moveNext();
    void moveLast();
    // The key of the current row, trimmed; "" when none.
    QString currentKey() const;
    // Selects the row with this key among the fetched rows (a big list is not read to its
    // end for it), the first row otherwise.
    void selectKey(const QString& key);

    // Runs a button's action only while the button is usable.
    void triggerIfUsable(const QString& buttonName);

    // The page's first show (rights, list, layout); later calls do nothing.
    void showPage();

protected:
    // The page's list: the model the grid shows and the field that identifies a row.
    void setListModel(SqlListModel* model, const QString& keyField);
    // The page's body below the tool bar (the grid, or a splitter holding it).
    void setBody(QWidget* body);
    void bindButton(const QString& name, const std::function<void()>& action);
    // Requeries with this condition, keeping the record keepKey current; shows the error
    // and returns false when the query fails.
    bool reload(const SqlCondition& where, const QString& keepKey);
    // Warns with text (or informs) and returns true when there is no current record.
    bool refuseWithoutRow(const QString& text, bool info = false);

    // The module key whose rights govern the page's buttons.
    virtual QString moduleKey() const = 0;
    // Loads the list at the first show (pages that load at creation do nothing).
    virtual void loadOnFirstShow() {}
    // Fills the footer after a reload; the grid sums the fetched rows by default.
    virtual void updateFooter();

    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar(const QList<ToolRow>& rows);
    void buildPopup(const QList<PopupRow>& rows, const char* name);
    void syncHiddenColumns();

    DataGrid* m_grid;
    SqlListModel* m_model = nullptr;
    QString m_keyField;
    QMenu* m_popup = nullptr;
    QHash<QString, QAction*> m_actions;
    QVBoxLayout* m_outer;
    bool m_shown = false;
};

}
