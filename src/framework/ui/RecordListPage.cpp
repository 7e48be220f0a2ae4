#include "framework/ui/RecordListPage.h"

#include "base/Prompt.h"
#include "framework/ui/DataGrid.h"
#include "db/Database.h"
#include "db/DataModule.h"
#include "framework/SearchCondition.h"
#include "framework/ui/ClassTree.h"
#include "framework/ui/PickList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nv {

namespace {

struct ButtonRow
{
    const char* name;
    const char* caption;
    const char* hint;
    QStyle::StandardPixmap icon;
};

const ButtonRow kButtons[] = {
    {"btnAdd", "    新增    ", "打开新增记录窗体", QStyle::SP_FileDialogNewFolder},
    {"btnMod", "修改", "打开修改当前记录的窗体", QStyle::SP_FileDialogDetailedView},
    {"btnDel", "删除", "删除记录选中的记录", QStyle::SP_TrashIcon},
    {"btnView", "查看", "打开查看当前记录的窗体", QStyle::SP_FileDialogContentsView},
    {"btnRefresh", "刷新", "刷新当前数据列表", QStyle::SP_BrowserReload},
    {"btnExcel", "导出", "把当前数据列表中的所有记录导出到EXCEL文件", QStyle::SP_DialogSaveButton},
    {"btnPrint", "打印", "打印当前数据列表中的所有记录", QStyle::SP_FileIcon},
    {"btnFirst", "首笔", "定位到第一条记录", QStyle::SP_MediaSkipBackward},
    {"btnUp", "上笔", "当前记录的上一条记录", QStyle::SP_ArrowUp},
    {"btnNext", "下笔", "当前记录的下一条记录", QStyle::SP_ArrowDown},
    {"btnLast", "尾笔", "定位到最后一条记录", QStyle::SP_MediaSkipForward},
    {"btnClose", "退出", "退出当前窗体", QStyle::SP_DialogCloseButton},
};

}

RecordListPage::RecordListPage(Layout layout, QWidget* parent)
    : ManagerPage(parent), m_layout(layout)
{
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("dbgrdBaseInfo"));
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    setLayoutGrid(m_grid);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    buildToolBar();
    outer->addWidget(findChild<QToolBar*>(QStringLiteral("ToolBar1")));
    if (layout == Layout::WithLeft) {
        auto* host = new QWidget(this);
        buildLeft(host);
        outer->addWidget(host, 1);
    } else {
        outer->addWidget(m_grid, 1);
    }
    buildPopup();

    connect(m_grid->view(), &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { m_popup->popup(m_grid->view()->viewport()->mapToGlobal(p)); });
    connect(m_grid->view(), &QTableView::doubleClicked, this, [this] { triggerIfUsable(QStringLiteral("btnView")); });
}

void RecordListPage::buildToolBar()
{
    QToolBar* bar = makeToolBar();
    for (const ButtonRow& r : kButtons) {
        if (QLatin1String(r.name) == QLatin1String("btnFirst") || QLatin1String(r.name) == QLatin1String("btnClose"))
            bar->addSeparator();
        addToolButton(bar, QString::fromLatin1(r.name), QString::fromUtf8(r.caption), QString::fromUtf8(r.hint), r.icon);
    }
    showButton(button(QStringLiteral("btnRefresh")), false);
    showButton(button(QStringLiteral("btnPrint")), false);
    button(QStringLiteral("btnPrint"))->setEnabled(false);

    bindButton(QStringLiteral("btnAdd"), [this] { AddRecord(); });
    bindButton(QStringLiteral("btnMod"), [this] { EditRecord(); });
    bindButton(QStringLiteral("btnDel"), [this] { DelRecord(); });
    bindButton(QStringLiteral("btnView"), [this] { ViewRecord(); });
    bindButton(QStringLiteral("btnRefresh"), [this] { RefreshRecord({}); });
    bindButton(QStringLiteral("btnExcel"), [this] { ExportGrid(); });
    bindButton(QStringLiteral("btnPrint"), [this] { PrintRecord(); });
    bindButton(QStringLiteral("btnFirst"), [this] { moveFirst(); });
    bindButton(QStringLiteral("btnUp"), [this] { movePrior(); });
    bindButton(QStringLiteral("btnNext"), [this] { moveNext(); });
    bindButton(QStringLiteral("btnLast"), [this] { moveLast(); });
    bindButton(QStringLiteral("btnClose"), [this] { close(); });
}

void RecordListPage::bindButton(const QString& name, const std::function<void()>& action)
{
    connect(button(name), &QToolButton::clicked, this, action);
}

void RecordListPage::buildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmBaseInfo"));
    auto add = [this](const QString& text, const QString& buttonName, const QKeySequence& keys = {}) {
        QAction* a = m_popup->addAction(text);
        a->setObjectName(QStringLiteral("mi") + buttonName.mid(3));
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);   // the shortcut works anywhere on the page
        }
        connect(a, &QAction::triggered, this, [this, buttonName] { triggerIfUsable(buttonName); });
        m_actions.insert(buttonName, a);
        return a;
    };
    add(QStringLiteral("新增记录"), QStringLiteral("btnAdd"), QKeySequence(QStringLiteral("Ctrl+A")));
    add(QStringLiteral("修改记录"), QStringLiteral("btnMod"), QKeySequence(QStringLiteral("Ctrl+M")));
    add(QStringLiteral("删除记当"), QStringLiteral("btnDel"), QKeySequence(QStringLiteral("Ctrl+D")));
    add(QStringLiteral("查看记录"), QStringLiteral("btnView"));
    add(QStringLiteral("刷新记录"), QStringLiteral("btnRefresh"));
    m_popup->addSeparator();
    add(QStringLiteral("导出EXCEL文件"), QStringLiteral("btnExcel"), QKeySequence(QStringLiteral("Ctrl+E")));
    add(QStringLiteral("打印报表"), QStringLiteral("btnPrint"))->setVisible(false);
    m_popup->addSeparator();
    add(QStringLiteral("定位到首笔记录"), QStringLiteral("btnFirst"));
    add(QStringLiteral("定位到上笔记录"), QStringLiteral("btnUp"));
    add(QStringLiteral("定位到下笔记录"), QStringLiteral("btnNext"));
    add(QStringLiteral("定位到尾笔记录"), QStringLiteral("btnLast"));
    m_popup->addSeparator();
    add(QStringLiteral("关闭当前窗口"), QStringLiteral("btnClose"));
    // Items follow their buttons' state each time the menu opens.
    connect(m_popup, &QMenu::aboutToShow, this, [this] {
        for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it)
            it.value()->setEnabled(isButtonUsable(button(it.key())));
    });
}

void RecordListPage::buildLeft(QWidget* host)
{
    auto* searchBar = new QWidget(host);
    searchBar->setObjectName(QStringLiteral("pnlSearch"));
    auto* s = new QHBoxLayout(searchBar);
    s->setContentsMargins(4, 2, 4, 2);
    m_field = new PickList(searchBar);
    m_field->setObjectName(QStringLiteral("cbbField"));
    m_field->setMinimumWidth(130);
    m_key = new QLineEdit(searchBar);
    m_key->setObjectName(QStringLiteral("edtKey"));
    m_key->setMinimumWidth(180);
    m_like = new QCheckBox(QStringLiteral("精确查询"), searchBar);
    m_like->setObjectName(QStringLiteral("cbxLike"));
    m_search = new QPushButton(QStringLiteral("查找(&S)"), searchBar);
    m_search->setObjectName(QStringLiteral("btnSearch"));
    m_search->setAutoDefault(false);
    s->addWidget(new QLabel(QStringLiteral("查询字段 "), searchBar));
    s->addWidget(m_field);
    s->addSpacing(8);
    s->addWidget(new QLabel(QStringLiteral("查询内容"), searchBar));
    s->addWidget(m_key);
    s->addWidget(m_like);
    s->addWidget(m_search);
    s->addStretch(1);

    m_tree = new QTreeWidget(host);
    m_tree->setObjectName(QStringLiteral("tvClass"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* treeMenu = new QMenu(m_tree);
    QAction* reload = treeMenu->addAction(QStringLiteral("刷新类别"));
    reload->setObjectName(QStringLiteral("miRefreshClass"));
    connect(reload, &QAction::triggered, this, [this] { ReloadClassTree(); });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this,
            [this, treeMenu](const QPoint& p) { treeMenu->popup(m_tree->viewport()->mapToGlobal(p)); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && m_tree->updatesEnabled())
            ClassSelected(classIdOf(item));
    });

    auto* split = new QSplitter(Qt::Horizontal, host);
    split->setObjectName(QStringLiteral("splitClass"));
    split->addWidget(m_tree);
    auto* right = new QWidget(split);
    auto* r = new QVBoxLayout(right);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(2);
    r->addWidget(searchBar);
    r->addWidget(m_grid, 1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 900});
    auto* v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(split);

    connect(m_field, &PickList::aboutToShowPopup, this, [this] {
        m_fields = FillSearchFields();
        const QString keep = m_field->currentText();
        m_field->clear();
        for (const auto& f : m_fields)
            m_field->addItem(f.FChName);
        m_field->setCurrentIndex(m_field->findText(keep));
    });
    connect(m_search, &QPushButton::clicked, this, [this] { runSearch(); });
}

QToolButton* RecordListPage::button(const QString& name) const { return findChild<QToolButton*>(name); }

QAction* RecordListPage::menuAction(const QString& buttonName) const { return m_actions.value(buttonName); }

void RecordListPage::triggerIfUsable(const QString& buttonName)
{
    QToolButton* b = button(buttonName);
    if (isButtonUsable(b))
        b->click();
}

void RecordListPage::ExportGrid() { ToExcel(m_grid, windowTitle().trimmed()); }

void RecordListPage::runSearch()
{
    if (!m_field)
        return;
    if (m_field->currentText().trimmed().isEmpty() || m_field->currentIndex() < 0) {
        ShowInfo(kChooseSearchFieldText);
        m_field->showPopup();
        return;
    }
    if (m_fields.isEmpty())
        m_fields = FillSearchFields();
    const int i = m_field->currentIndex();
    TFieldObj f = i < m_fields.size() ? m_fields[i] : TFieldObj{};
    f.FEnName = f.FEnName.trimmed();
    SearchByField(f, m_key->text().trimmed(), m_like->isChecked());
}

void RecordListPage::SearchByField(const TFieldObj& field, const QString& key, bool exact)
{
    Database* db = DataModule::instance() ? DataModule::instance()->connection() : nullptr;
    const SqlDialect dialect = db ? db->dialect() : SqlDialect(Engine::Sqlite);
    const SearchResult r = buildFieldSearch(dialect, field, key, exact);
    if (r.outcome == SearchOutcome::InvalidDate) {
        ShowWarning(kInvalidDateText);
        return;
    }
    RefreshRecord(r.condition);
}

void RecordListPage::ClassSelected(int classId)
{
    if (classId <= 0) {
        RefreshRecord({});
        return;
    }
    SqlCondition c;
    c.andAlso(QStringLiteral("ClassID = :iClass"), {{QStringLiteral(":iClass"), classId}});
    RefreshRecord(c);
}

bool RecordListPage::gridHasRows() const { return m_grid->model() && m_grid->model()->rowCount() > 0; }

int RecordListPage::currentRow() const
{
    const QModelIndex i = m_grid->view()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void RecordListPage::setCurrentRow(int row)
{
    QAbstractItemModel* m = m_grid->model();
    if (!m || row < 0 || row >= m->rowCount())
        return;
    int col = m_grid->view()->currentIndex().isValid() ? m_grid->view()->currentIndex().column() : 0;
    const QList<int> visible = m_grid->visibleColumns();
    if (!visible.contains(col) && !visible.isEmpty())
        col = visible.first();
    const QModelIndex idx = m->index(row, col);
    m_grid->view()->setCurrentIndex(idx);
    m_grid->view()->scrollTo(idx);
}

void RecordListPage::moveFirst()
{
    if (gridHasRows() && currentRow() != 0)
        setCurrentRow(0);
}

void RecordListPage::movePrior()
{
    if (gridHasRows() && currentRow() > 0)
        setCurrentRow(currentRow() - 1);
}

void RecordListPage::moveNext()
{
    QAbstractItemModel* m = m_grid->model();
    if (!gridHasRows())
        return;
    const int next = currentRow() + 1;
    if (next >= m->rowCount() && m->canFetchMore({}))
        m->fetchMore({});
    if (next < m->rowCount())
        setCurrentRow(next);
}

void RecordListPage::moveLast()
{
    QAbstractItemModel* m = m_grid->model();
    if (!gridHasRows())
        return;
    while (m->canFetchMore({}))
        m->fetchMore({});
    setCurrentRow(m->rowCount() - 1);
}

}
