#include "framework/ui/ClassTree.h"

#include "base/Prompt.h"
#include "db/Database.h"
#include "framework/ClassStore.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nv {

namespace {
constexpr int kClassIdRole = Qt::UserRole + 1;
constexpr int kRootRole = Qt::UserRole + 2;

QTreeWidgetItem* selectedNode(QTreeWidget* tree)
{
    QTreeWidgetItem* item = tree->currentItem();
    return item && !item->text(0).isEmpty() ? item : nullptr;
}

bool askName(const QString& caption, const QString& prompt, QString* value)
{
    return Prompt::instance().inputText(caption, prompt, value, false);
}

void insertUnder(Database& db, const QString& table, int parentId)
{
    QString answer;
    if (!askName(QStringLiteral("增加分类"), QStringLiteral("请输入该级别下不同名称的分类："), &answer))
        return;
    if (answer.trimmed().isEmpty())
        return;
    QString error;
    if (InsertClassRow(db, table, parentId, answer, &error))
        ShowInfo(QStringLiteral("保存成功。"));
    else
        ShowError(QStringLiteral("保存失败：") + error);
}
}

int classIdOf(const QTreeWidgetItem* item) { return item ? item->data(0, kClassIdRole).toInt() : 0; }

bool isRootNode(const QTreeWidgetItem* item) { return item && item->data(0, kRootRole).toBool(); }

bool LoadClassTree(Database& db, const QString& table, QTreeWidget* tree)
{
    QList<ClassRow> rows;
    QString error;
    if (!LoadClassRows(db, table, &rows, &error)) {
        ShowError(error);
        return false;
    }
    tree->setUpdatesEnabled(false);
    const QSignalBlocker block(tree);
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {kClassRootText});
    root->setData(0, kRootRole, true);
    root->setIcon(0, tree->style()->standardIcon(QStyle::SP_DirHomeIcon));
    QHash<int, QTreeWidgetItem*> nodes;
    for (const ClassRow& r : rows) {
        QTreeWidgetItem* parent = r.parentId == 0 ? root : nodes.value(r.parentId, root);
        auto* node = new QTreeWidgetItem(parent, {r.name});
        node->setData(0, kClassIdRole, r.id);
        node->setIcon(0, tree->style()->standardIcon(QStyle::SP_DirIcon));
        nodes.insert(r.id, node);
    }
    tree->expandAll();
    tree->setUpdatesEnabled(true);
    tree->setCurrentItem(nullptr);
    // Selecting the root is a selection change the lists react to (they show every row).
    tree->blockSignals(false);
    tree->setCurrentItem(root);
    return true;
}

void InsertSiblingClass(Database& db, const QString& table, QTreeWidget* tree)
{
    QTreeWidgetItem* node = selectedNode(tree);
    if (!node) {
        ShowInfo(QStringLiteral("请选中一个同级的分类。"));
        return;
    }
    if (isRootNode(node)) {
        ShowInfo(QStringLiteral("当前选中的已是顶级分类…请新增下级分类"));
        return;
    }
    insertUnder(db, table, isRootNode(node->parent()) ? 0 : classIdOf(node->parent()));
}

void InsertChildClass(Database& db, const QString& table, QTreeWidget* tree)
{
    QTreeWidgetItem* node = selectedNode(tree);
    if (!node) {
        ShowInfo(QStringLiteral("请选中一个分类。"));
        return;
    }
    insertUnder(db, table, isRootNode(node) ? 0 : classIdOf(node));
}

void RenameClass(Database& db, const QString& table, QTreeWidget* tree)
{
    QTreeWidgetItem* node = selectedNode(tree);
    if (!node) {
        ShowInfo(QStringLiteral("请选择一个要修改的分类"));
        return;
    }
    if (isRootNode(node)) {
        ShowInfo(QStringLiteral("顶级分类，不能修改。。。"));
        return;
    }
    QString answer = node->text(0);
    if (!askName(QStringLiteral("分类修改"), QStringLiteral("请输入分类名称："), &answer))
        return;
    if (answer.trimmed().isEmpty() || answer.trimmed() == node->text(0).trimmed())
        return;
    QString error;
    if (RenameClassRow(db, table, classIdOf(node), answer, &error))
        ShowInfo(QStringLiteral("修改成功"));
    else
        ShowError(QStringLiteral("保存失败：") + error);
}

void DeleteClass(Database& db, const QString& table, const QString& masterTable, QTreeWidget* tree)
{
    QTreeWidgetItem* node = selectedNode(tree);
    if (!node) {
        ShowInfo(QStringLiteral("请选中一个待删除的分类。"));
        return;
    }
    if (isRootNode(node)) {
        ShowInfo(QStringLiteral("顶级分类不能删除。"));
        return;
    }
    QString error;
    switch (DeleteClassRow(db, table, masterTable, classIdOf(node), &error)) {
    case ClassDeleteResult::HasChildren: ShowInfo(kClassHasChildrenText); return;
    case ClassDeleteResult::InUse: ShowInfo(kClassInUseText); return;
    case ClassDeleteResult::Deleted: ShowInfo(QStringLiteral("删除成功。")); return;
    case ClassDeleteResult::Missing: ShowWarning(kRecordMissingText); return;
    case ClassDeleteResult::Failed: ShowError(QStringLiteral("删除失败：") + error); return;
    }
}

// ---- class page ----

ClassPage::ClassPage(Database& db, const QString& table, const QString& masterTable,
                                     const QString& formName, const QString& caption, const QString& moduleKey,
                                     QWidget* parent)
    : ManagerPage(parent), m_db(db), m_table(table), m_masterTable(masterTable), m_moduleKey(moduleKey)
{
    setObjectName(formName);
    setWindowTitle(caption);
    QToolBar* bar = makeToolBar();
    struct Row { const char* name; const char* caption; const char* menu; QStyle::StandardPixmap icon; std::function<void()> act; };
    const QList<Row> rows = {
        {"btnAdd", "新建同级", "新增同级分类", QStyle::SP_FileDialogNewFolder, [this] { AddSameLevelClass(); }},
        {"btnAddSub", "新建下级", "新增下级分类", QStyle::SP_FileDialogNewFolder, [this] { AddSubClass(); }},
        {"btnMod", "修改", "修改当前分类", QStyle::SP_FileDialogDetailedView, [this] { EditClass(); }},
        {"btnDel", "删除", "删除当前分类", QStyle::SP_TrashIcon, [this] { DeleteClass(); }},
        {"btnRefresh", "刷新", "刷新分类信息", QStyle::SP_BrowserReload, [this] { ReloadClasses(); }},
    };
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvClass"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(m_tree);
    for (const Row& r : rows) {
        QToolButton* b = addToolButton(bar, QString::fromLatin1(r.name), QString::fromUtf8(r.caption), QString::fromUtf8(r.menu), r.icon);
        connect(b, &QToolButton::clicked, this, r.act);
        QAction* a = menu->addAction(QString::fromUtf8(r.menu));
        const QString name = QString::fromLatin1(r.name);
        connect(a, &QAction::triggered, this, [this, name] {
            if (QToolButton* btn = button(name); isButtonUsable(btn))
                btn->click();
        });
    }
    // The list buttons of other pages have no use here.
    for (const char* n : {"btnView", "btnExcel", "btnPrint", "btnFirst", "btnUp", "btnNext", "btnLast"}) {
        QToolButton* b = addToolButton(bar, QString::fromLatin1(n), QString(), QString(), QStyle::SP_CustomBase);
        b->setEnabled(false);
        showButton(b, false);
    }
    bar->addSeparator();
    QToolButton* closeButton = addToolButton(bar, QStringLiteral("btnClose"), QStringLiteral("退出"),
                                             QStringLiteral("退出当前窗体"), QStyle::SP_DialogCloseButton);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(m_tree->viewport()->mapToGlobal(p)); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(m_tree, 1);
}

QToolButton* ClassPage::button(const QString& name) const { return findChild<QToolButton*>(name); }

void ClassPage::showEvent(QShowEvent* event)
{
    ManagerPage::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ReloadClasses();
}

void ClassPage::AddSameLevelClass()
{
    InsertSiblingClass(m_db, m_table, m_tree);
    ReloadClasses();
}

void ClassPage::AddSubClass()
{
    InsertChildClass(m_db, m_table, m_tree);
    ReloadClasses();
}

void ClassPage::EditClass()
{
    RenameClass(m_db, m_table, m_tree);
    ReloadClasses();
}

void ClassPage::DeleteClass()
{
    if (!AskDestructive(QStringLiteral("是否真的要删除该类别？")))
        return;
    nv::DeleteClass(m_db, m_table, m_masterTable, m_tree);
    ReloadClasses();
}

void ClassPage::ReloadClasses() { LoadClassTree(m_db, m_table, m_tree); }

// ---- class chooser ----

ClassSelectDialog::ClassSelectDialog(Database& db, QWidget* parent) : FrmBase(parent), m_db(db)
{
    setObjectName(QStringLiteral("TfrmClassSelect"));
    setWindowTitle(QStringLiteral("类别选择"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvClass"));
    m_tree->setHeaderHidden(true);
    auto* ok = new QPushButton(QStringLiteral("确定(&Y)"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("关闭(&C)"), this);
    cancel->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(300, 380);
    connect(ok, &QPushButton::clicked, this, &ClassSelectDialog::choose);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ClassSelectDialog::choose);
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_class.clear();
        m_classId = 0;
        reject();
    });
}

bool ClassSelectDialog::load(const QString& table) { return LoadClassTree(m_db, table, m_tree); }

int ClassSelectDialog::ShowMe(const QString& table)
{
    load(table);
    return exec();
}

void ClassSelectDialog::choose()
{
    QTreeWidgetItem* node = selectedNode(m_tree);
    if (!node) {
        ShowInfo(QStringLiteral("请选择。"));
        return;
    }
    if (isRootNode(node)) {
        ShowInfo(QStringLiteral("顶级分类不能选择。"));
        return;
    }
    m_classId = classIdOf(node);
    m_class = QString::number(m_classId) + QLatin1Char(')') + node->text(0);
    accept();
}

}
