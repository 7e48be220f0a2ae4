/*
 * Operator management page: a grid of operators beside a tree of the selected operator's module
 * rights. Changing the grid's current row calls loadRights, which loads the rights into m_nodes
 * and builds one tree item per node, each holding its index into m_nodes. saveRights copies those
 * nodes with the current ticks and hands them to ModuleRights::save. Toolbar buttons and popup
 * actions share object names and slots, and every change first asks Operators or ModuleRights for
 * a refusal before doing anything.
 */
#include "admin/ui/OperatorPage.h"

#include "admin/ui/OperatorDialog.h"
#include "base/Actor.h"
#include "base/AppState.h"
#include "base/Notice.h"
#include "base/Prompt.h"
#include "base/WaitNotice.h"
#include "framework/ui/DesktopSeams.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nv {

namespace {
// Role holding a tree item's index into m_nodes.
constexpr int kNodeRole = Qt::UserRole + 1;
}

OperatorPage::OperatorPage(Database& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("TfrmUserManager"));
    setWindowTitle(QStringLiteral("操作员权限管理"));

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(toolButton(QStringLiteral("btnAdd"), QStringLiteral("新建")));
    bar->addWidget(toolButton(QStringLiteral("btnMod"), QStringLiteral("修改")));
    bar->addWidget(toolButton(QStringLiteral("btnDel"), QStringLiteral("删除")));
    bar->addSeparator();
    bar->addWidget(toolButton(QStringLiteral("btnSave"), QStringLiteral("保存权限")));
    bar->addWidget(toolButton(QStringLiteral("btnSelectAll"), QStringLiteral("全选")));
    bar->addWidget(toolButton(QStringLiteral("btnClean"), QStringLiteral("全清")));
    bar->addSeparator();
    bar->addWidget(toolButton(QStringLiteral("btnClose"), QStringLiteral("退出")));

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("用户编码"), QStringLiteral("用户名称"), QStringLiteral("使用状态"),
                                        QStringLiteral("提示问题"), QStringLiteral("用户描述")});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("dbgUser"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each popup item carries the name of the button that does the same, so the page's
    // rights govern both alike.
    auto gridAction = [this](const QString& name, const QString& text, void (OperatorPage::*slot)()) {
        auto* a = new QAction(text, m_grid);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        m_grid->addAction(a);
    };
    gridAction(QStringLiteral("btnAdd"), QStringLiteral("新建用户"), &OperatorPage::addOperator);
    gridAction(QStringLiteral("btnMod"), QStringLiteral("修改用户"), &OperatorPage::modifyOperator);
    gridAction(QStringLiteral("btnDel"), QStringLiteral("删除用户"), &OperatorPage::deleteOperator);
    connect(m_grid, &QTableView::doubleClicked, this, &OperatorPage::modifyOperator);
    // A new current row reloads the rights tree; reloadOperators blocks this signal while
    // rebuilding and calls loadRights itself once.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &OperatorPage::loadRights);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvModule"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto treeAction = [this](const QString& name, const QString& text, void (OperatorPage::*slot)()) {
        auto* a = new QAction(text, m_tree);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        m_tree->addAction(a);
    };
    treeAction(QStringLiteral("btnSelectAll"), QStringLiteral("全选"), &OperatorPage::selectAll);
    treeAction(QStringLiteral("btnClean"), QStringLiteral("全清"), &OperatorPage::clearAll);
    treeAction(QStringLiteral("btnSave"), QStringLiteral("保存权限"), &OperatorPage::saveRights);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_grid);
    split->addWidget(m_tree);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    // findChild searches recursively, so it finds the buttons after the toolbar has reparented
    // them; the popup QActions of the same names are not QToolButtons and are not matched.
    connect(findChild<QToolButton*>(QStringLiteral("btnAdd")), &QToolButton::clicked, this, &OperatorPage::addOperator);
    connect(findChild<QToolButton*>(QStringLiteral("btnMod")), &QToolButton::clicked, this, &OperatorPage::modifyOperator);
    connect(findChild<QToolButton*>(QStringLiteral("btnDel")), &QToolButton::clicked, this, &OperatorPage::deleteOperator);
    connect(findChild<QToolButton*>(QStringLiteral("btnSave")), &QToolButton::clicked, this, &OperatorPage::saveRights);
    connect(findChild<QToolButton*>(QStringLiteral("btnSelectAll")), &QToolButton::clicked, this, &OperatorPage::selectAll);
    connect(findChild<QToolButton*>(QStringLiteral("btnClean")), &QToolButton::clicked, this, &OperatorPage::clearAll);
    setAttribute(Qt::WA_DeleteOnClose);   // closing the page frees it and its tab
    connect(findChild<QToolButton*>(QStringLiteral("btnClose")), &QToolButton::clicked, this, &QWidget::close);

    // Runs after every named button and action exists, so the rights hook can find them by name.
    if (desktopSeams().applyFormRights)
        desktopSeams().applyFormRights(QStringLiteral("mmOperMan"), this);
    reloadOperators();
}

QToolButton* OperatorPage::toolButton(const QString& name, const QString& text)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

void OperatorPage::reloadOperators(const QString& selectCode)
{
    QList<OperatorInfo> list;
    QString error;
    if (!Operators(m_db, currentActor()).list(&list, &error)) {
        ShowError(error);
        return;
    }
    // With no code asked for, the row selected now stays selected; an operator no longer listed
    // falls back to the first row.
    const QString keep = selectCode.isEmpty() && selectedOperator() ? selectedOperator()->code : selectCode;
    // Blocked so removing and appending rows does not reload the rights each time; loadRights runs
    // once at the end.
    QSignalBlocker block(m_grid->selectionModel());
    m_model->removeRows(0, m_model->rowCount());
    int select = 0;
    for (const OperatorInfo& op : list) {
        if (op.code == keep)
            select = m_model->rowCount();
        m_model->appendRow({new QStandardItem(op.code), new QStandardItem(op.name), new QStandardItem(op.stateText()),
                            new QStandardItem(op.question), new QStandardItem(op.note)});
    }
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(select, 0));
    m_grid->resizeColumnsToContents();
    // Fitting sized the last column too; it fills the rest of the grid again.
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    loadRights();
}

// Rebuilds the operator from the grid's cells, not from the database; the state is 1 only when the
// cell reads in use, otherwise 0.
std::optional<OperatorInfo> OperatorPage::selectedOperator() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    const int row = current.row();
    auto cell = [&](int col) { return m_model->item(row, col)->text(); };
    return OperatorInfo{cell(0), cell(1), cell(2) == kStateInUse ? 1 : 0, cell(3), cell(4)};
}

void OperatorPage::loadRights()
{
    // Cleared first, so a failed load or no selection leaves an empty tree and an empty
    // m_treeCode, which saveRights checks.
    m_tree->clear();
    m_nodes.clear();
    const auto op = selectedOperator();
    m_treeCode = op ? op->code : QString();
    if (m_treeCode.trimmed().isEmpty())
        return;
    QString error;
    {
        WaitNotice wait;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = ModuleRights::loadTree(m_db, m_treeCode, &m_nodes, &error);
        QApplication::restoreOverrideCursor();
        if (!ok) {
            ShowError(error);
            return;
        }
    }
    QList<QTreeWidgetItem*> items;
    items.reserve(m_nodes.size());
    for (int i = 0; i < m_nodes.size(); ++i) {
        const RightNode& n = m_nodes[i];
        // A node's parent index must be lower than its own, since items holds only the items
        // already built.
        auto* item = n.parent < 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(items[n.parent]);
        item->setText(0, n.chName);
        item->setData(0, kNodeRole, i);
        item->setCheckState(0, n.allowed ? Qt::Checked : Qt::Unchecked);
        // Only the administrator can tick; the save refuses everyone else in any case.
        item->setFlags(currentActor().admin ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                        : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        items.append(item);
    }
    m_tree->expandAll();
}

void OperatorPage::setAllChecked(bool checked)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        (*it)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void OperatorPage::selectAll()
{
    // Checked against the operator whose tree is shown, not the current row.
    const QString refused = ModuleRights::refusal(m_db, currentActor(), RightsAction::SelectAll, m_treeCode);
    if (!refused.isEmpty()) {
        ShowWarning(refused);
        return;
    }
    setAllChecked(true);
}

void OperatorPage::clearAll()
{
    const QString refused = ModuleRights::refusal(m_db, currentActor(), RightsAction::ClearAll, m_treeCode);
    if (!refused.isEmpty()) {
        ShowWarning(refused);
        return;
    }
    setAllChecked(false);
}

void OperatorPage::saveRights()
{
    const auto op = selectedOperator();
    if (!op || m_treeCode.isEmpty())
        return;
    QList<RightNode> nodes;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        // Each node is copied from m_nodes by the index stored in its item, so the tree may be
        // walked in any order.
        RightNode n = m_nodes.value((*it)->data(0, kNodeRole).toInt());
        n.allowed = (*it)->checkState(0) == Qt::Checked;
        nodes.append(n);
    }
    // On a refusal or a failure the ticks stay as the user left them; nothing was stored.
    const QString refused = ModuleRights::refusal(m_db, currentActor(), RightsAction::Save, m_treeCode);
    if (!refused.isEmpty()) {
        ShowWarning(refused);
        return;
    }
    // The name comes from the grid's row for the message.
    if (!AskYesNo(QStringLiteral("确定要更改用户：%1 的权限吗？").arg(op->name)))
        return;
    QString error;
    bool saved;
    {
        WaitNotice wait;
        saved = ModuleRights::save(m_db, currentActor(), m_treeCode, nodes, &error);
    }
    if (!saved) {
        ShowError(withErrorText(QStringLiteral("保存操作员权限失败，请重试。"), error));
        return;
    }
    ShowInfo(QStringLiteral("操作员权限已分配成功，该操作员下次登陆系统后新的权限才会生效。"));
}

void OperatorPage::addOperator()
{
    const Notice refused = Operators(m_db, currentActor()).addRefusal();
    if (!refused.isEmpty()) {
        ShowNotice(refused);
        return;
    }
    if (OperatorDialog::addOperator(m_db, this))
        reloadOperators();
}

void OperatorPage::modifyOperator()
{
    const auto op = selectedOperator();
    // An empty code is passed when no row is selected, and the refusal decides what happens then.
    const Notice refused = Operators(m_db, currentActor()).editRefusal(op ? op->code : QString());
    if (!refused.isEmpty()) {
        ShowNotice(refused);
        return;
    }
    // Reloading with the code keeps the edited operator selected.
    if (OperatorDialog::editOperator(m_db, op->code, this))
        reloadOperators(op->code);
}

void OperatorPage::deleteOperator()
{
    const auto op = selectedOperator();
    // The optional goes in as it is, so the refusal also covers no selection.
    const Notice refused = Operators(m_db, currentActor()).removalRefusal(op);
    if (!refused.isEmpty()) {
        ShowNotice(refused);
        return;
    }
    if (!AskDestructive(Operators::removalQuestion(*op)))
        return;
    const OperatorOutcome out = Operators(m_db, currentActor()).remove(*op);
    ShowNotice(out.notice);
    // After a removal the reload falls back to the first row, since the removed code is no longer
    // listed.
    if (out.ok())
        reloadOperators();
}

}
