#include "basedata/ui/MasterListPage.h"

#include "base/Prompt.h"
#include "base/WaitNotice.h"
#include "framework/ui/DataGrid.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/MenuRegistry.h"
#include "basedata/ui/ImportDialog.h"
#include "basedata/ui/MasterDialog.h"
#include "framework/SqlListModel.h"
#include "framework/ui/ClassTree.h"

#include <QApplication>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace nv {

namespace {
std::function<void(MasterDialog*)>& dialogHook()
{
    static std::function<void(MasterDialog*)> hook;
    return hook;
}

// Restores the cursor also when a refresh fails.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}

void MasterListPage::setDialogHook(std::function<void(MasterDialog*)> hook) { dialogHook() = std::move(hook); }

MasterListPage::MasterListPage(Database& db, MasterKind kind, QWidget* parent)
    : RecordListPage(kindInfo(kind).hasClassTree ? Layout::WithLeft : Layout::NotLeft, parent), m_store(db, kind)
{
    setObjectName(info().formName);
    setWindowTitle(info().pageCaption);
    m_model = new SqlListModel(db, this);
    m_model->setBaseStatement(m_store.listStatement());
    m_model->setColumns(info().columns);
    m_model->setDefaultOrder(info().orderBy);
    grid()->setModel(m_model);
    grid()->setFooterVisible(true);
    grid()->setSumFields(sumFieldsOf(info().columns));
    connect(grid(), &DataGrid::sortRequested, this, [this](int column, Qt::SortOrder order) {
        const QString key = currentKey();
        m_model->sort(column, order);
        for (int c = 0; c < m_model->columnCount(); ++c)
            grid()->view()->setColumnHidden(c, m_model->isHiddenColumn(c));
        selectKey(key);
    });

    showButton(button(QStringLiteral("btnRefresh")), info().showRefresh);
    if (info().hasImport) {
        QToolButton* import = button(QStringLiteral("btnPrint"));
        import->setText(QStringLiteral("导入"));
        import->setToolTip(QStringLiteral("从EXCEL文件导入"));
        import->setEnabled(true);
        showButton(import, true);
    }
}

void MasterListPage::showEvent(QShowEvent* event)
{
    RecordListPage::showEvent(event);
    showPage();
}

void MasterListPage::showPage()
{
    if (m_shown)
        return;
    m_shown = true;
    if (desktopSeams().applyFormRights)
        desktopSeams().applyFormRights(info().moduleKey, this);
    if (hasLeft())
        ReloadClassTree();   // selecting the root lists every row
    else
        RefreshRecord({});
    restoreLayout();
}

void MasterListPage::ReloadClassTree()
{
    if (!LoadClassTree(m_store.db(), classKindInfo(info().classKind).table, tvClass()) && !m_model->isOpen())
        RefreshRecord({});
}

void MasterListPage::RefreshRecord(const SqlCondition& where)
{
    const QString key = m_model->isOpen() ? currentKey() : QString();
    QString error;
    bool ok;
    {
        WaitNotice notice;
        WaitCursor cursor;
        ok = m_model->refresh(where, &error);
    }
    for (int c = 0; c < m_model->columnCount(); ++c)
        grid()->view()->setColumnHidden(c, m_model->isHiddenColumn(c));
    grid()->refreshFooter();
    if (!ok) {
        ShowError(error);
        return;
    }
    selectKey(key);
}

QString MasterListPage::currentKey() const
{
    const int row = currentRow();
    return row < 0 ? QString() : m_model->rawValue(row, info().keyColumn).toString().trimmed();
}

MasterRow MasterListPage::currentValues() const
{
    MasterRow r;
    const int row = currentRow();
    for (const auto& c : info().columns)
        r.insert(c.field, m_model->rawValue(row, c.field));
    return r;
}

void MasterListPage::selectKey(const QVariant& key)
{
    if (!gridHasRows())
        return;
    const QString k = key.toString().trimmed();
    if (!k.isEmpty()) {
        // Look among the fetched rows only: a big list is not read to its end for this.
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->rawValue(row, info().keyColumn).toString().trimmed() == k) {
                setCurrentRow(row);
                return;
            }
    }
    setCurrentRow(0);
}

void MasterListPage::runDialog(int mode, const QString& key)
{
    MasterDialog dialog(m_store.db(), info().kind, this);
    connect(&dialog, &MasterDialog::saved, this, [this](const QVariant& saved) {
        RefreshRecord(m_model->condition());
        selectKey(saved);
    });
    bool ready = true;
    if (mode == 0)
        dialog.prepareAdd();
    else if (mode == 1)
        ready = dialog.prepareEdit(key);
    else
        ready = dialog.prepareView(key);
    if (!ready)
        return;
    if (dialogHook())
        dialogHook()(&dialog);
    else
        dialog.exec();
}

void MasterListPage::AddRecord() { runDialog(0, QString()); }

void MasterListPage::EditRecord() { openCurrent(1); }

void MasterListPage::ViewRecord() { openCurrent(2); }

void MasterListPage::openCurrent(int mode)
{
    if (!gridHasRows() || currentRow() < 0) {
        ShowWarning(info().emptyText);
        return;
    }
    const QString key = currentKey();
    if (!key.isEmpty())
        runDialog(mode, key);
}

void MasterListPage::DelRecord()
{
    if (!gridHasRows() || currentRow() < 0) {
        ShowWarning(info().deleteEmptyText);
        return;
    }
    const MasterRow row = currentValues();
    QString refusal, error;
    if (!m_store.inUse(row, &refusal, &error)) {
        ShowError(QStringLiteral("删除失败。错误信息：") + error);
        return;
    }
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    if (!AskYesNo(info().deleteQuestion))
        return;
    // The store tests again inside its transaction: a bill saved since the question wins.
    const RemoveResult removed = m_store.remove(row.value(info().keyColumn));
    if (removed.outcome == RemoveResult::InUse || removed.outcome == RemoveResult::Missing) {
        ShowWarning(removed.message);
        RefreshRecord(m_model->condition());
        return;
    }
    if (!removed.removed()) {
        ShowError(QStringLiteral("删除失败。错误信息：") + removed.message);
        return;
    }
    const int at = currentRow();
    RefreshRecord(m_model->condition());
    setCurrentRow(qMin(at, m_model->rowCount() - 1));
    ShowInfo(QStringLiteral("删除成功。"));
}

void MasterListPage::PrintRecord()
{
    if (info().hasImport)
        importRows();
}

void MasterListPage::importRows()
{
    ImportKind kind;
    if (!importKindForMaster(info().kind, &kind))
        return;
    ImportDialog dialog(m_store.db(), kind, this);
    dialog.run();
    RefreshRecord({});
}

}
