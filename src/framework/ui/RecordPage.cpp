#include "framework/ui/RecordPage.h"

#include "base/Prompt.h"
#include "framework/SqlListModel.h"
#include "framework/ui/DataGrid.h"
#include "framework/ui/DesktopSeams.h"

#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

struct ButtonLook
{
    const char* name;
    const char* caption;
    const char* hint;
    QStyle::StandardPixmap icon;
};

const ButtonLook kButtons[] = {
    {"btnAdd", "    新增    ", "打开新增记录窗体", QStyle::SP_FileDialogNewFolder},
    {"btnMod", "修改", "打开修改当前记录的窗体", QStyle::SP_FileDialogDetailedView},
    {"btnDel", "删除", "删除记录选中的记录", QStyle::SP_TrashIcon},
    {"btnView", "查看", "打开查看当前记录的窗体", QStyle::SP_FileDialogContentsView},
    {"btnRefresh", "刷新", "刷新当前数据列表", QStyle::SP_BrowserReload},
    {"btnExcel", "导出", "把当前数据列表中的所有记录导出到EXCEL文件", QStyle::SP_DialogSaveButton},
    {"btnPrint", "打印", "打印当前数据列表中的所有记录", QStyle::SP_FileIcon},
    {"btnSh", "审核", "过帐(审核)当前记录", QStyle::SP_DialogApplyButton},
    {"btnNoSh", "去审", "出帐(去审)当前记录", QStyle::SP_DialogCancelButton},
    {"btnFirst", "首笔", "定位到第一条记录", QStyle::SP_MediaSkipBackward},
    {"btnUp", "上笔", "当前记录的上一条记录", QStyle::SP_ArrowUp},
    {"btnNext", "下笔", "当前记录的下一条记录", QStyle::SP_ArrowDown},
    {"btnLast", "尾笔", "定位到最后一条记录", QStyle::SP_MediaSkipForward},
    {"btnClose", "退出", "退出当前窗体", QStyle::SP_DialogCloseButton},
};

const ButtonLook& lookOf(const char* name)
{
    for (const ButtonLook& b : kButtons)
        if (qstrcmp(b.name, name) == 0)
            return b;
    Q_ASSERT_X(false, "RecordPage", name);
    return kButtons[0];
}

// Restores the cursor also when a query fails.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}

RecordPage::RecordPage(const RecordPageRows& rows, QWidget* parent) : ManagerPage(parent)
{
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QString::fromLatin1(rows.gridName));
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    setLayoutGrid(m_grid);

    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(2, 2, 2, 2);
    m_outer->setSpacing(2);
    buildToolBar(rows.tools);
    buildPopup(rows.popup, rows.popupName);

    connect(m_grid->view(), &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { m_popup->popup(m_grid->view()->viewport()->mapToGlobal(p)); });
    connect(m_grid->view(), &QTableView::doubleClicked, this, [this] { triggerIfUsable(QStringLiteral("btnView")); });
    connect(m_grid, &DataGrid::sortRequested, this, [this](int column, Qt::SortOrder order) {
        if (!m_model)
            return;
        const QString key = currentKey();
        m_model->sort(column, order);
        syncHiddenColumns();
        selectKey(key);
    });
}

void RecordPage::buildToolBar(const QList<ToolRow>& rows)
{
    QToolBar* bar = makeToolBar();
    for (const ToolRow& r : rows) {
        if (r.separatorBefore)
            bar->addSeparator();
        const ButtonLook& look = lookOf(r.name);
        addToolButton(bar, QString::fromLatin1(r.name), QString::fromUtf8(r.caption ? r.caption : look.caption),
                      QString::fromUtf8(look.hint), look.icon);
    }
    bindButton(QStringLiteral("btnFirst"), [this] { moveFirst(); });
    bindButton(QStringLiteral("btnUp"), [this] { movePrior(); });
    bindButton(QStringLiteral("btnNext"), [this] { moveNext(); });
    bindButton(QStringLiteral("btnLast"), [this] { moveLast(); });
    bindButton(QStringLiteral("btnExcel"), [this] { ToExcel(m_grid, windowTitle().trimmed()); });
    bindButton(QStringLiteral("btnClose"), [this] { close(); });
    m_outer->addWidget(bar);
}

void RecordPage::buildPopup(const QList<PopupRow>& rows, const char* name)
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QString::fromLatin1(name));
    for (const PopupRow& r : rows) {
        if (!*r.text) {
            m_popup->addSeparator();
            continue;
        }
        const QString buttonName = QString::fromLatin1(r.button);
        QAction* a = m_popup->addAction(QString::fromUtf8(r.text));
        a->setObjectName(QStringLiteral("mi") + buttonName.mid(3));
        if (*r.shortcut) {
            a->setShortcut(QKeySequence(QString::fromLatin1(r.shortcut)));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);   // the shortcut works anywhere on the page
        }
        connect(a, &QAction::triggered, this, [this, buttonName] { triggerIfUsable(buttonName); });
        m_actions.insert(buttonName, a);
    }
    // Items follow their buttons' state each time the menu opens.
    connect(m_popup, &QMenu::aboutToShow, this, [this] {
        for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it)
            it.value()->setEnabled(isButtonUsable(button(it.key())));
    });
}

void RecordPage::setBody(QWidget* body) { m_outer->addWidget(body, 1); }

void RecordPage::bindButton(const QString& name, const std::function<void()>& action)
{
    if (QToolButton* b = button(name))
        connect(b, &QToolButton::clicked, this, action);
}

QToolButton* RecordPage::button(const QString& name) const { return findChild<QToolButton*>(name); }

void RecordPage::triggerIfUsable(const QString& buttonName)
{
    QToolButton* b = button(buttonName);
    if (isButtonUsable(b))
        b->click();
}

void RecordPage::setListModel(SqlListModel* model, const QString& keyField)
{
    m_model = model;
    m_keyField = keyField;
    m_grid->setModel(model);
    m_grid->setFooterVisible(true);
}

void RecordPage::syncHiddenColumns() { hideModelColumns(m_grid, m_model); }

void RecordPage::updateFooter() { m_grid->refreshFooter(); }

bool RecordPage::reload(const SqlCondition& where, const QString& keepKey)
{
    QString error;
    bool ok;
    {
        WaitCursor cursor;
        ok = m_model->refresh(where, &error);
    }
    syncHiddenColumns();
    updateFooter();
    if (!ok) {
        ShowError(error);
        return false;
    }
    selectKey(keepKey);
    return true;
}

bool RecordPage::refuseWithoutRow(const QString& text, bool info)
{
    if (hasRows() && currentRow() >= 0)
        return false;
    if (info)
        ShowInfo(text);
    else
        ShowWarning(text);
    return true;
}

void RecordPage::showEvent(QShowEvent* event)
{
    ManagerPage::showEvent(event);
    showPage();
}

void RecordPage::showPage()
{
    if (m_shown)
        return;
    m_shown = true;
    if (desktopSeams().applyFormRights)
        desktopSeams().applyFormRights(moduleKey(), this);
    loadOnFirstShow();
    restoreLayout();
}

// ---- current row and navigation --------------------------------------------------------

bool RecordPage::hasRows() const { return m_model && m_model->isOpen() && m_model->rowCount() > 0; }

int RecordPage::currentRow() const
{
    const QModelIndex i = m_grid->view()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void RecordPage::setCurrentRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    int col = m_grid->view()->currentIndex().isValid() ? m_grid->view()->currentIndex().column() : 0;
    const QList<int> visible = m_grid->visibleColumns();
    if (!visible.contains(col) && !visible.isEmpty())
        col = visible.first();
    const QModelIndex idx = m_model->index(row, col);
    m_grid->view()->setCurrentIndex(idx);
    m_grid->view()->scrollTo(idx);
}

void RecordPage::moveFirst()
{
    if (hasRows() && currentRow() != 0)
        setCurrentRow(0);
}

void RecordPage::movePrior()
{
    if (hasRows() && currentRow() > 0)
        setCurrentRow(currentRow() - 1);
}

void RecordPage::moveNext()
{
    if (!hasRows())
        return;
    const int next = currentRow() + 1;
    if (next >= m_model->rowCount() && m_model->canFetchMore({}))
        m_model->fetchMore({});
    if (next < m_model->rowCount())
        setCurrentRow(next);
}

void RecordPage::moveLast()
{
    if (!hasRows())
        return;
    while (m_model->canFetchMore({}))
        m_model->fetchMore({});
    setCurrentRow(m_model->rowCount() - 1);
}

QString RecordPage::currentKey() const
{
    const int row = currentRow();
    return row < 0 || !m_model ? QString() : m_model->rawValue(row, m_keyField).toString().trimmed();
}

void RecordPage::selectKey(const QString& key)
{
    if (!hasRows())
        return;
    const QString k = key.trimmed();
    if (!k.isEmpty())
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->rawValue(row, m_keyField).toString().trimmed() == k) {
                setCurrentRow(row);
                return;
            }
    setCurrentRow(0);
}

}
