#include "basedata/ui/OpeningBalancePage.h"

#include "base/Prompt.h"
#include "base/WaitNotice.h"
#include "basedata/ui/OpeningBalanceDialog.h"
#include "framework/SqlListModel.h"
#include "framework/ui/DataGrid.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/ModalHook.h"

namespace nv {

void OpeningBalancePage::setDialogHook(std::function<void(OpeningBalanceDialog*)> hook) { modalHook<OpeningBalanceDialog>() = std::move(hook); }

OpeningBalancePage::OpeningBalancePage(Database& db, OpeningSide side, QWidget* parent)
    : PlainRecordListPage(parent), m_store(db, side)
{
    setObjectName(info().formName);
    setWindowTitle(info().pageCaption);
    auto* model = new SqlListModel(db, this);
    model->setBaseStatement(OpeningBalanceStore::listStatement());
    model->setColumns(info().columns);
    model->setDefaultOrder(QStringLiteral("BillCode"));
    setListModel(model, QStringLiteral("BillCode"));
    grid()->setFooterVisible(true);
    grid()->setSumFields(sumFieldsOf(info().columns));
}

void OpeningBalancePage::RefreshRecord(const SqlCondition& where)
{
    Q_UNUSED(where);   // the page always lists its own side
    reload(SqlCondition{m_store.sideCondition(), {}}, model()->isOpen() ? currentKey() : QString());
}

void OpeningBalancePage::runDialog(int mode, const QString& code)
{
    OpeningBalanceDialog dialog(m_store.db(), info().side, this);
    connect(&dialog, &OpeningBalanceDialog::saved, this, [this](const QString& saved) {
        reload(SqlCondition{m_store.sideCondition(), {}}, saved);
    });
    bool ready = true;
    if (mode == 0)
        dialog.prepareAdd();
    else if (mode == 1)
        ready = dialog.prepareEdit(code);
    else
        ready = dialog.prepareView(code);
    if (!ready)
        return;
    execModal(dialog);
}

bool OpeningBalancePage::refuseInUse(const QString& inUseText, const QString& errorPrefix)
{
    QString error;
    if (!m_store.inUse(currentCode(), &error))
        return false;
    if (error.isEmpty())
        ShowWarning(inUseText);
    else
        ShowError(errorPrefix + error);
    return true;
}

void OpeningBalancePage::AddRecord() { runDialog(0, QString()); }

void OpeningBalancePage::EditRecord()
{
    if (!refuseWithoutRow(kOpeningNoRowText) && !refuseInUse(info().editInUseText, QString()))
        runDialog(1, currentCode());
}

void OpeningBalancePage::ViewRecord()
{
    if (!refuseWithoutRow(kOpeningNoRowText))
        runDialog(2, currentCode());
}

void OpeningBalancePage::DelRecord()
{
    if (refuseWithoutRow(kOpeningNoRowText) || refuseInUse(info().deleteInUseText, QStringLiteral("删除失败。错误信息：")))
        return;
    const QString code = currentCode();
    if (!AskDestructive(kOpeningDeleteQuestion))
        return;
    // The store tests again in the statement that deletes.
    const OpeningResult r = m_store.remove(code);
    if (!r.ok) {
        if (r.refused)
            ShowWarning(r.text);
        else
            ShowError(r.text);
        return;
    }
    const int at = currentRow();
    RefreshRecord({});
    if (hasRows())
        setCurrentRow(qMin(at, model()->rowCount() - 1));
    ShowInfo(QStringLiteral("删除成功。"));
}

}
