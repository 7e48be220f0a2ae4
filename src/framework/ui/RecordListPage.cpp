#include "framework/ui/RecordListPage.h"

#include "base/Prompt.h"
#include "framework/ui/DataGrid.h"
#include "db/Database.h"
#include "db/DataModule.h"
#include "framework/SearchCondition.h"
#include "framework/ui/ClassTree.h"
#include "framework/ui/FieldSearch.h"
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

const RecordPageRows kRows = {
    {
        {"btnAdd"}, {"btnMod"}, {"btnDel"}, {"btnView"}, {"btnRefresh"}, {"btnExcel"}, {"btnPrint"},
        {"btnFirst", true}, {"btnUp"}, {"btnNext"}, {"btnLast"},
        {"btnClose", true},
    },
    {
        {"新增记录", "btnAdd", "Ctrl+A"},
        {"修改记录", "btnMod", "Ctrl+M"},
        {"删除记当", "btnDel", "Ctrl+D"},
        {"查看记录", "btnView"},
        {"刷新记录", "btnRefresh"},
        {""},
        {"导出EXCEL文件", "btnExcel", "Ctrl+E"},
        {"打印报表", "btnPrint"},
        {""},
        {"定位到首笔记录", "btnFirst"},
        {"定位到上笔记录", "btnUp"},
        {"定位到下笔记录", "btnNext"},
        {"定位到尾笔记录", "btnLast"},
        {""},
        {"关闭当前窗口", "btnClose"},
    },
    "dbgrdBaseInfo",
    "pmBaseInfo",
};

}

RecordListPage::RecordListPage(Layout layout, QWidget* parent) : RecordPage(kRows, parent), m_layout(layout)
{
    showButton(button(QStringLiteral("btnRefresh")), false);
    showButton(button(QStringLiteral("btnPrint")), false);
    button(QStringLiteral("btnPrint"))->setEnabled(false);
    menuAction(QStringLiteral("btnPrint"))->setVisible(false);

    bindButton(QStringLiteral("btnAdd"), [this] { AddRecord(); });
    bindButton(QStringLiteral("btnMod"), [this] { EditRecord(); });
    bindButton(QStringLiteral("btnDel"), [this] { DelRecord(); });
    bindButton(QStringLiteral("btnView"), [this] { ViewRecord(); });
    bindButton(QStringLiteral("btnRefresh"), [this] { RefreshRecord({}); });
    bindButton(QStringLiteral("btnPrint"), [this] { PrintRecord(); });
    setBody(layout == Layout::WithLeft ? buildLeft() : grid());
}

QWidget* RecordListPage::buildLeft()
{
    auto* host = new QWidget(this);
    auto* searchBar = new QWidget(host);
    searchBar->setObjectName(QStringLiteral("pnlSearch"));
    auto* s = new QHBoxLayout(searchBar);
    s->setContentsMargins(4, 2, 4, 2);
    m_search = new FieldSearch(searchBar, {"cbxLike", "精确查询", "查找(&S)"}, [this] { return FillSearchFields(); },
                               [this](const TFieldObj& f, const QString& key, bool exact) { SearchByField(f, key, exact); });
    m_search->field()->setMinimumWidth(130);
    m_search->key()->setMinimumWidth(180);
    s->addWidget(new QLabel(QStringLiteral("查询字段 "), searchBar));
    s->addWidget(m_search->field());
    s->addSpacing(8);
    s->addWidget(new QLabel(QStringLiteral("查询内容"), searchBar));
    s->addWidget(m_search->key());
    s->addWidget(m_search->exact());
    s->addWidget(m_search->button());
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
        // Loading the tree blocks this signal itself and then selects the root once.
        if (item)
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
    r->addWidget(grid(), 1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 900});
    auto* v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(split);

    return host;
}

void RecordListPage::runSearch()
{
    if (m_search)
        m_search->search();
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

}
