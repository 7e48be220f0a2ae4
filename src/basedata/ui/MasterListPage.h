#pragma once

#include "basedata/MasterStore.h"
#include "framework/ui/RecordListPage.h"

namespace nv {

// The one list page of the six master-data kinds (TfrmZlSp, TfrmZlCustom, TfrmZlEmployee:
// with search bar and class tree; TfrmZlCKInfo, TfrmZlBank, TfrmZlFeeClass: without),
// driven by the kind's row. The grid reads the table lazily; sorting and filtering
// re-query. Saves in the dialog show in the list at once.
class MasterListPage : public RecordListPage
{
    Q_OBJECT
public:
    MasterListPage(Database& db, MasterKind kind, QWidget* parent = nullptr);
    const MasterKindInfo& info() const { return m_store.info(); }

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void RefreshRecord(const SqlCondition& where) override;
    // The goods, partner and employee lists show "导入" here.
    void PrintRecord() override;
    QList<TFieldObj> FillSearchFields() override { return info().searchFields; }
    void ReloadClassTree() override;

    // Replaces the dialog's modal loop in tests: called with the dialog before it opens.
    static void setDialogHook(std::function<void(class MasterDialog*)> hook);

protected:
    QString moduleKey() const override { return info().moduleKey; }
    // The tree selects its root, which lists every row; the plain lists refresh.
    void loadOnFirstShow() override;

private:
    MasterRow currentValues() const;
    void importRows();
    void runDialog(int mode, const QString& key);
    // Opens the dialog on the current row (1 edit, 2 view), or says the list is empty.
    void openCurrent(int mode);

    MasterStore m_store;
};

}
