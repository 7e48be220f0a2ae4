#pragma once

#include "bills/BillKinds.h"
#include "bills/BillListQuery.h"
#include "db/SqlDialect.h"
#include "framework/Columns.h"
#include "framework/SqlCondition.h"
#include "framework/ui/FieldSearch.h"
#include "framework/ui/RecordPage.h"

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
// TfrmBaseDataLeftManager), built from the kind's row on the shared record frame (tool
// bar, grid popup menu and shortcuts, navigation: RecordPage): the year and month lists,
// the field search and the audit-state options; the eight bill operations. The grid reads
// the header table lazily; sorting re-queries; the footer sums come from one aggregate
// query over the same filter.
class BillListPage : public RecordPage
{
public:
    BillListPage(Database& db, BillKind kind, QWidget* parent = nullptr);
    const BillKindInfo& info() const { return m_info; }
    Database& db() const { return m_db; }

    QListWidget* lstYear() const { return m_years; }
    QListWidget* lstMonth() const { return m_months; }
    PickList* cbbField() const { return m_search->field(); }
    QLineEdit* edtKey() const { return m_search->key(); }
    QCheckBox* cbxExact() const { return m_search->exact(); }
    QPushButton* btnSearch() const { return m_search->button(); }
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

    // Left panel.
    QList<TFieldObj> FillComboBoxField() const;
    void SearchRecord(const TSearchObj& search);
    void yearChosen(const QString& item);
    void monthChosen(const QString& item);
    void stateChosen(TBillState state);
    void runSearch();   // "查询(&S)"

    // The current bill.
    QString currentCode() const { return currentKey(); }
    bool currentAudited() const;

    // Replaces the entry form's modal loop in tests: called with the prepared form.
    static void setFormHook(std::function<void(BillEntryForm*)> hook);

protected:
    QString moduleKey() const override { return m_info.moduleKey; }
    void updateFooter() override;

private:
    QWidget* buildLeft();
    void requery(const QString& keepCode);
    void openForm(int mode, const QString& code);

    Database& m_db;
    const BillKindInfo& m_info;
    TSearchObj m_state;
    QListWidget* m_years = nullptr;
    QListWidget* m_months = nullptr;
    FieldSearch* m_search = nullptr;
    QHash<int, QRadioButton*> m_options;
};

}
