#include "basedata/ui/MasterListPage.h"

#include "base/Prompt.h"
#include "base/WaitNotice.h"
#include "framework/ui/DataGrid.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/ModalHook.h"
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

void MasterListPage::setDialogHook(std::function<void(MasterDialog*)> hook) { modalHook<MasterDialog>() = std::move(hook); }

MasterListPage::MasterListPage(Database& db, MasterKind kind, QWidget* parent)
    : RecordListPage(kindInfo(kind).hasClassTree ? Layout::WithLeft : Layout::NotLeft, parent), m_store(db, kind, currentActor())
{
    setObjectName(info().formName);
    setWindowTitle(info().pageCaption);
    auto* model = new SqlListModel(db, this);
    model->setBaseStatement(m_store.listStatement());
    model->setColumns(info().columns);
    model->setDefaultOrder(info().orderBy);
    setListModel(model, info().keyColumn);
    grid()->setSumFields(sumFieldsOf(info().columns));

    showButton(button(QStringLiteral("btnRefresh")), info().showRefresh);
    if (info().hasImport) {
        QToolButton* import = button(QStringLiteral("btnPrint"));
        import->setText(QStringLiteral("导入"));
        import->setToolTip(QStringLiteral("从EXCEL文件导入"));
        import->setEnabled(true);
        showButton(import, true);
    }
}

void MasterListPage::loadOnFirstShow()
{
    if (hasLeft())
        ReloadClassTree();   // selecting the root lists every row
    else
        RefreshRecord({});
}

void MasterListPage::ReloadClassTree()
{
    // Selecting the root lists every row; the list opens with them even when the tree could
    // not be read or its selection did not arrive.
    const bool loaded = LoadClassTree(m_store.db(), classKindInfo(info().classKind).table, tvClass());
    if (!loaded || !model()->isOpen())
        RefreshRecord({});
}

void MasterListPage::RefreshRecord(const SqlCondition& where)
{
    WaitNotice notice;
    reload(where, model()->isOpen() ? currentKey() : QString());
}

MasterRow MasterListPage::currentValues() const
{
    MasterRow r;
    const int row = currentRow();
    for (const auto& c : info().columns)
        r.insert(c.field, model()->rawValue(row, c.field));
    return r;
}

void MasterListPage::runDialog(int mode, const QString& key)
{
    MasterDialog dialog(m_store.db(), info().kind, this);
    connect(&dialog, &MasterDialog::saved, this, [this](const QVariant& saved) {
        RefreshRecord(model()->condition());
        selectKey(saved.toString());
    });
    bool ready = true;
    if (mode == 0)
        dialog.prepareAdd(hasLeft() && tvClass()->currentItem() ? classIdOf(tvClass()->currentItem()) : 0);
    else if (mode == 1)
        ready = dialog.prepareEdit(key);
    else
        ready = dialog.prepareView(key);
    if (!ready)
        return;
    execModal(dialog);
}

void MasterListPage::AddRecord() { runDialog(0, QString()); }

void MasterListPage::EditRecord() { openCurrent(1); }

void MasterListPage::ViewRecord() { openCurrent(2); }

void MasterListPage::openCurrent(int mode)
{
    if (refuseWithoutRow(info().emptyText))
        return;
    const QString key = currentKey();
    if (!key.isEmpty())
        runDialog(mode, key);
}

void MasterListPage::DelRecord()
{
    if (refuseWithoutRow(info().deleteEmptyText))
        return;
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
    if (!AskDestructive(info().deleteQuestion))
        return;
    // The store tests again inside its transaction: a bill saved since the question wins.
    const RemoveResult removed = m_store.remove(row.value(info().keyColumn));
    if (removed.outcome == RemoveResult::InUse || removed.outcome == RemoveResult::Missing) {
        ShowWarning(removed.message);
        RefreshRecord(model()->condition());
        return;
    }
    if (!removed.removed()) {
        ShowError(QStringLiteral("删除失败。错误信息：") + removed.message);
        return;
    }
    const int at = currentRow();
    RefreshRecord(model()->condition());
    setCurrentRow(qMin(at, model()->rowCount() - 1));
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
