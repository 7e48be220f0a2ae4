#pragma once

#include "bills/BillKinds.h"
#include "bills/BillListQuery.h"
#include "db/SqlDialect.h"
#include "framework/Columns.h"
#include "framework/SqlCondition.h"
#include "framework/ui/ManagerPage.h"

#include <QDate>
#include <QHash>
#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolBar;
class QToolButton;

namespace nv {

class BillEntryForm;
class Database;
class DataGrid;
class PickList;
class SqlListModel;

// The list page of a bill kind (TfrmBaseDataManager with the left search panel of
// TfrmBaseDataLeftManager), built from the kind's row: tool bar, grid popup menu and
// shortcuts (each acting only while its button is usable), the year and month lists, the
// field search and the audit-state options; the eight bill operations. The grid reads
// the header table lazily; sorting re-queries; the footer sums come from one aggregate
// query over the same filter.
class BillListPage : public ManagerPage
{
public:
    BillListPage(Database& db, BillKind kind, QWidget* parent = nullptr);
    const BillKindInfo& info() const { return m_info; }
    Database& db() const { return m_db; }

    DataGrid* grid() const { return m_grid; }
    SqlListModel* model() const { return m_model; }
    QToolButton* button(const QString& name) const;
    QMenu* popupMenu() const { return m_popup; }
    QAction* menuAction(const QString& buttonName) const { return m_actions.value(buttonName); }
    QListWidget* lstYear() const { return m_years; }
    QListWidget* lstMonth() const { return m_months; }
    PickList* cbbField() const { return m_field; }
    QLineEdit* edtKey() const { return m_key; }
    QCheckBox* cbxExact() const { return m_exact; }
    QPushButton* btnSearch() const { return m_search; }
    QRadioButton* stateOption(TBillState state) const;
    const TSearchObj& searchState() const { return m_state; }

    // The eight operations.
    void AddRecord();
    void EditRecord();
    void DelRecord();
    void ViewRecord();
    void RefreshRecord();
    void PrintRecord();
    void ConfirRecord();
    void CancelRecord();
    void ExportRecord();

    // Left panel.
    QList<TFieldObj> FillComboBoxField() const;
    void SearchRecord(const TSearchObj& search);
    void yearChosen(const QString& item);
    void monthChosen(const QString& item);
    void stateChosen(TBillState state);
    void runSearch();   // "查询(&S)"

    // Navigation and the current bill.
    int currentRow() const;
    void setCurrentRow(int row);
    void moveFirst();
    void movePrior();
    void moveNext();
    void moveLast();
    bool hasRows() const;
    QString currentCode() const;
    bool currentAudited() const;
    // Selects the bill with this number among the fetched rows (the first row otherwise).
    void selectCode(const QString& code);

    // Runs a button's action only while the button is enabled and shown.
    void triggerIfUsable(const QString& buttonName);

    // The page's first show: rights, then the grid layout (done once).
    void showPage();
    // Replaces the entry form's modal loop in tests: called with the prepared form.
    static void setFormHook(std::function<void(BillEntryForm*)> hook);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar(QToolBar* bar);
    void buildPopup();
    QWidget* buildLeft();
    void requery(const QString& keepCode);
    void updateFooter();
    void openForm(int mode, const QString& code);
    bool refuseWithoutRow(const QString& text, bool info = false);

    Database& m_db;
    const BillKindInfo& m_info;
    TSearchObj m_state;
    DataGrid* m_grid;
    SqlListModel* m_model;
    QMenu* m_popup = nullptr;
    QHash<QString, QAction*> m_actions;
    QListWidget* m_years = nullptr;
    QListWidget* m_months = nullptr;
    PickList* m_field = nullptr;
    QLineEdit* m_key = nullptr;
    QCheckBox* m_exact = nullptr;
    QPushButton* m_search = nullptr;
    QHash<int, QRadioButton*> m_options;
    bool m_shown = false;
};

}
