#include "basedata/ui/OpeningBalancePage.h"

#include "base/Prompt.h"
#include "base/WaitNotice.h"
#include "basedata/ui/OpeningBalanceDialog.h"
#include "framework/SqlListModel.h"
#include "framework/ui/DataGrid.h"
#include "framework/ui/DesktopSeams.h"

#include <QTableView>

namespace nv {

namespace {
std::function<void(OpeningBalanceDialog*)>& dialogHook()
{
    static std::function<void(OpeningBalanceDialog*)> hook;
    return hook;
}
}

void OpeningBalancePage::setDialogHook(std::function<void(OpeningBalanceDialog*)> hook) { dialogHook() = std::move(hook); }

OpeningBalancePage::OpeningBalancePage(Database& db, OpeningSide side, QWidget* parent)
    : PlainRecordListPage(parent), m_store(db, side)
{
    setObjectName(info().formName);
    setWindowTitle(info().pageCaption);
    m_model = new SqlListModel(db, this);
    m_model->setBaseStatement(OpeningBalanceStore::listStatement());
    m_model->setColumns(info().columns);
    m_model->setDefaultOrder(QStringLiteral("BillCode"));
    grid()->setModel(m_model);
    grid()->setFooterVisible(true);
    grid()->setSumFields(sumFieldsOf(info().columns));
    connect(grid(), &DataGrid::sortRequested, this, [this](int column, Qt::SortOrder order) {
        const QString code = currentCode();
        m_model->sort(column, order);
        for (int c = 0; c < m_model->columnCount(); ++c)
            grid()->view()->setColumnHidden(c, m_model->isHiddenColumn(c));
        selectCode(code);
    });
}

void OpeningBalancePage::showEvent(QShowEvent* event)
{
    PlainRecordListPage::showEvent(event);
    showPage();
}

void OpeningBalancePage::showPage()
{
    if (m_shown)
        return;
    m_shown = true;
    if (desktopSeams().applyFormRights)
        desktopSeams().applyFormRights(info().menuName, this);
    RefreshRecord({});
    restoreLayout();
}

void OpeningBalancePage::RefreshRecord(const SqlCondition& where)
{
    Q_UNUSED(where);   // the page always lists its own side
    const QString code = m_model->isOpen() ? currentCode() : QString();
    QString error;
    bool ok;
    {
        WaitNotice notice;
        ok = m_model->refresh(SqlCondition{m_store.sideCondition(), {}}, &error);
    }
    for (int c = 0; c < m_model->columnCount(); ++c)
        grid()->view()->setColumnHidden(c, m_model->isHiddenColumn(c));
    grid()->refreshFooter();
    if (!ok) {
        ShowError(error);
        return;
    }
    selectCode(code);
}

QString OpeningBalancePage::currentCode() const
{
    const int row = currentRow();
    return row < 0 ? QString() : m_model->rawValue(row, QStringLiteral("BillCode")).toString().trimmed();
}

void OpeningBalancePage::selectCode(const QString& code)
{
    if (!gridHasRows())
        return;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (!code.isEmpty() && m_model->rawValue(row, QStringLiteral("BillCode")).toString().trimmed() == code) {
            setCurrentRow(row);
            return;
        }
    setCurrentRow(0);
}

bool OpeningBalancePage::refuseWithoutRow()
{
    if (gridHasRows() && currentRow() >= 0 && !currentCode().isEmpty())
        return false;
    ShowWarning(kOpeningNoRowText);
    return true;
}

void OpeningBalancePage::runDialog(int mode, const QString& code)
{
    OpeningBalanceDialog dialog(m_store.db(), info().side, this);
    connect(&dialog, &OpeningBalanceDialog::saved, this, [this](const QString& saved) {
        RefreshRecord({});
        selectCode(saved);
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
    if (dialogHook())
        dialogHook()(&dialog);
    else
        dialog.exec();
}

void OpeningBalancePage::AddRecord() { runDialog(0, QString()); }

void OpeningBalancePage::EditRecord()
{
    if (refuseWithoutRow())
        return;
    const QString code = currentCode();
    QString error;
    if (m_store.inUse(code, &error)) {
        if (error.isEmpty())
            ShowWarning(info().editInUseText);
        else
            ShowError(error);
        return;
    }
    runDialog(1, code);
}

void OpeningBalancePage::ViewRecord()
{
    if (!refuseWithoutRow())
        runDialog(2, currentCode());
}

void OpeningBalancePage::DelRecord()
{
    if (refuseWithoutRow())
        return;
    const QString code = currentCode();
    QString error;
    if (m_store.inUse(code, &error)) {
        if (error.isEmpty())
            ShowWarning(info().deleteInUseText);
        else
            ShowError(QStringLiteral("删除失败。错误信息：") + error);
        return;
    }
    if (!AskYesNo(kOpeningDeleteQuestion))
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
    if (gridHasRows())
        setCurrentRow(qMin(at, m_model->rowCount() - 1));
    ShowInfo(QStringLiteral("删除成功。"));
}

}
