#pragma once

#include "basedata/OpeningBalances.h"
#include "framework/ui/RecordListPage.h"

#include <functional>

namespace nv {

class OpeningBalanceDialog;

// The list page of opening receivables (TfrmYsMoney) or payables (TfrmYfMoney): the
// record list without search bar and tree, over the side's rows of ZlInitMoney, with the
// footer sums of the amount and settled columns. Edit and delete are refused while a
// receipt or payment line names the balance; printing does nothing.
class OpeningBalancePage : public PlainRecordListPage
{
    Q_OBJECT
public:
    OpeningBalancePage(Database& db, OpeningSide side, QWidget* parent = nullptr);
    const OpeningKindInfo& info() const { return m_store.info(); }

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void RefreshRecord(const SqlCondition& where) override;

    QString currentCode() const { return currentKey(); }
    // Replaces the dialog's modal loop in tests: called with the prepared dialog.
    static void setDialogHook(std::function<void(OpeningBalanceDialog*)> hook);

protected:
    // The menu item's name governs the buttons, as the rights catalogue names it.
    QString moduleKey() const override { return info().menuName; }
    void loadOnFirstShow() override { RefreshRecord({}); }

private:
    void runDialog(int mode, const QString& code);
    // Says so (or shows the error after the prefix) while a receipt or payment line names
    // the current balance.
    bool refuseInUse(const QString& inUseText, const QString& errorPrefix);

    OpeningBalanceStore m_store;
};

}
