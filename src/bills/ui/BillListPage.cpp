#include "bills/ui/BillListPage.h"

#include "bills/BillListQuery.h"

#include "base/AppState.h"
#include "base/Clock.h"
#include "framework/GridLayoutStore.h"
#include "base/Money.h"
#include "base/Prompt.h"
#include "base/TextUtil.h"
#include "base/WaitNotice.h"
#include "framework/ui/DataGrid.h"
#include "framework/ui/DesktopSeams.h"
#include "bills/Audit.h"
#include "bills/BillStore.h"
#include "bills/ui/BillPrint.h"
#include "bills/ui/BillEntryForm.h"
#include "db/Database.h"
#include "framework/SearchCondition.h"
#include "framework/SqlListModel.h"
#include "framework/ui/RecordListPage.h"
#include "framework/ui/PickList.h"

#include <QApplication>
#include <QSqlRecord>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

std::function<void(BillEntryForm*)>& formHook()
{
    static std::function<void(BillEntryForm*)> hook;
    return hook;
}

struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The outcome of an audit or un-audit, in the box its caption names.
void showAuditResult(const AuditResult& r)
{
    if (r.caption == kCaptionError)
        ShowError(r.text, r.caption);
    else if (r.caption == kCaptionWarning)
        ShowWarning(r.text, r.caption);
    else
        ShowInfo(r.text, r.caption);
}

struct ButtonRow
{
    const char* name;
    const char* caption;
    const char* hint;
    QStyle::StandardPixmap icon;
};

const ButtonRow kButtons[] = {
    {"btnAdd", "    新建    ", "打开新增记录窗体", QStyle::SP_FileDialogNewFolder},
    {"btnMod", "修改", "打开修改当前记录的窗体", QStyle::SP_FileDialogDetailedView},
    {"btnDel", "删除", "删除记录选中的记录", QStyle::SP_TrashIcon},
    {"btnView", "查看", "打开查看当前记录的窗体", QStyle::SP_FileDialogContentsView},
    {"btnRefresh", "刷新", "刷新当前数据列表", QStyle::SP_BrowserReload},
    {"btnExcel", "导出", "把当前数据列表中的所有记录导出到EXCEL文件", QStyle::SP_DialogSaveButton},
    {"btnPrint", "打印", "打印当前数据列表中的所有记录", QStyle::SP_FileIcon},
    {"btnSh", "审核", "过帐(审核)当前记录", QStyle::SP_DialogApplyButton},
    {"btnNoSh", "去审", "出帐(去审)当前记录", QStyle::SP_DialogCancelButton},
    {"btnClose", "退出", "退出当前窗体", QStyle::SP_DialogCloseButton},
    {"btnFirst", "首笔", "定位到第一条记录", QStyle::SP_MediaSkipBackward},
    {"btnUp", "上笔", "当前记录的上一条记录", QStyle::SP_ArrowUp},
    {"btnNext", "下笔", "当前记录的下一条记录", QStyle::SP_ArrowDown},
    {"btnLast", "尾笔", "定位到最后一条记录", QStyle::SP_MediaSkipForward},
};

const char* const kYearItems[] = {"上一年", "下一年", "前年", "去年", "今年"};

}

void BillListPage::setFormHook(std::function<void(BillEntryForm*)> hook) { formHook() = std::move(hook); }

BillListPage::BillListPage(Database& db, BillKind kind, QWidget* parent)
    : ManagerPage(parent), m_db(db), m_info(billKind(kind)), m_state(TSearchObj::initial())
{
    setObjectName(m_info.listForm);
    setWindowTitle(m_info.texts.listCaption);

    m_model = new BillListModel(db, m_info, this);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("dbgrdList"));
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->view()->setAlternatingRowColors(true);
    m_grid->view()->setStyleSheet(QStringLiteral("QTableView { alternate-background-color: #F5F5F5; }"));
    m_grid->setModel(m_model);
    m_grid->setFooterVisible(true);
    setLayoutGrid(m_grid);

    QToolBar* bar = makeToolBar();
    buildToolBar(bar);
    buildPopup();

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splitLeft"));
    split->addWidget(buildLeft());
    split->addWidget(m_grid);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 1000});

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    outer->addWidget(bar);
    outer->addWidget(split, 1);

    connect(m_grid->view(), &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { m_popup->popup(m_grid->view()->viewport()->mapToGlobal(p)); });
    connect(m_grid->view(), &QTableView::doubleClicked, this, [this] { triggerIfUsable(QStringLiteral("btnView")); });
    connect(m_grid, &DataGrid::sortRequested, this, [this](int column, Qt::SortOrder order) {
        const QString code = currentCode();
        m_model->sort(column, order);
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_grid->view()->setColumnHidden(c, m_model->isHiddenColumn(c));
        selectCode(code);
    });

    // The page opens on the current month, all bills; "今年" and the month are marked.
    const QDate today = Clock::today();
    for (int i = 0; i < m_years->count(); ++i)
        if (m_years->item(i)->text() == QStringLiteral("今年"))
            m_years->setCurrentRow(i);
    m_months->setCurrentRow(today.month() - 1);
    SearchRecord(m_state);
}

void BillListPage::buildToolBar(QToolBar* bar)
{
    for (const ButtonRow& r : kButtons) {
        if (QLatin1String(r.name) == QLatin1String("btnFirst"))
            bar->addSeparator();
        addToolButton(bar, QString::fromLatin1(r.name), QString::fromUtf8(r.caption), QString::fromUtf8(r.hint), r.icon);
    }
    auto bind = [this](const char* name, std::function<void()> action) {
        connect(button(QString::fromLatin1(name)), &QToolButton::clicked, this, std::move(action));
    };
    bind("btnAdd", [this] { AddRecord(); });
    bind("btnMod", [this] { EditRecord(); });
    bind("btnDel", [this] { DelRecord(); });
    bind("btnView", [this] { ViewRecord(); });
    bind("btnRefresh", [this] { RefreshRecord(); });
    bind("btnExcel", [this] { ExportRecord(); });
    bind("btnPrint", [this] { PrintRecord(); });
    bind("btnSh", [this] { ConfirRecord(); });
    bind("btnNoSh", [this] { CancelRecord(); });
    bind("btnClose", [this] { close(); });
    bind("btnFirst", [this] { moveFirst(); });
    bind("btnUp", [this] { movePrior(); });
    bind("btnNext", [this] { moveNext(); });
    bind("btnLast", [this] { moveLast(); });
}

void BillListPage::buildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmBill"));
    auto add = [this](const QString& text, const QString& buttonName, const QString& keys = {}) {
        QAction* a = m_popup->addAction(text);
        a->setObjectName(QStringLiteral("mi") + buttonName.mid(3));
        if (!keys.isEmpty()) {
            a->setShortcut(QKeySequence(keys));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);   // the shortcut works anywhere on the page
        }
        connect(a, &QAction::triggered, this, [this, buttonName] { triggerIfUsable(buttonName); });
        m_actions.insert(buttonName, a);
    };
    add(QStringLiteral("新增单据"), QStringLiteral("btnAdd"), QStringLiteral("Ctrl+A"));
    add(QStringLiteral("修改单据"), QStringLiteral("btnMod"), QStringLiteral("Ctrl+M"));
    add(QStringLiteral("删除单据"), QStringLiteral("btnDel"), QStringLiteral("Ctrl+D"));
    add(QStringLiteral("查看单据"), QStringLiteral("btnView"));
    add(QStringLiteral("刷新单据"), QStringLiteral("btnRefresh"));
    m_popup->addSeparator();
    add(QStringLiteral("导出EXCEL文件"), QStringLiteral("btnExcel"));
    add(QStringLiteral("打印报表"), QStringLiteral("btnPrint"));
    m_popup->addSeparator();
    add(QStringLiteral("定位到首笔单据"), QStringLiteral("btnFirst"));
    add(QStringLiteral("定位到上笔单据"), QStringLiteral("btnUp"));
    add(QStringLiteral("定位到下笔单据"), QStringLiteral("btnNext"));
    add(QStringLiteral("定位到尾笔单据"), QStringLiteral("btnLast"));
    m_popup->addSeparator();
    add(QStringLiteral("审核当前单据"), QStringLiteral("btnSh"), QStringLiteral("Ctrl+S"));
    add(QStringLiteral("去审当前单据"), QStringLiteral("btnNoSh"), QStringLiteral("Ctrl+O"));
    m_popup->addSeparator();
    add(QStringLiteral("关闭当前窗口"), QStringLiteral("btnClose"));
    connect(m_popup, &QMenu::aboutToShow, this, [this] {
        for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it)
            it.value()->setEnabled(isButtonUsable(button(it.key())));
    });
}

QWidget* BillListPage::buildLeft()
{
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("pcLeft"));
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("查询信息"));

    m_years = new QListWidget(page);
    m_years->setObjectName(QStringLiteral("lstYear"));
    for (const char* y : kYearItems)
        m_years->addItem(QString::fromUtf8(y));
    m_months = new QListWidget(page);
    m_months->setObjectName(QStringLiteral("lstMonth"));
    for (int m = 1; m <= 12; ++m)
        m_months->addItem(QStringLiteral("%1月份").arg(m));
    for (const char* s : {"全年", "上半年", "下半年"})
        m_months->addItem(QString::fromUtf8(s));
    m_years->setMaximumWidth(80);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_years);
    lists->addWidget(m_months);

    m_field = new PickList(page);
    m_field->setObjectName(QStringLiteral("cbbField"));
    m_key = new QLineEdit(page);
    m_key->setObjectName(QStringLiteral("edtKey"));
    m_exact = new QCheckBox(QStringLiteral("确精查询"), page);
    m_exact->setObjectName(QStringLiteral("cbxExact"));
    m_search = new QPushButton(QStringLiteral("查询(&S)"), page);
    m_search->setObjectName(QStringLiteral("btnSearch"));
    m_search->setAutoDefault(false);

    auto* group = new QGroupBox(QStringLiteral("选项"), page);
    auto* g = new QVBoxLayout(group);
    const QList<QPair<TBillState, const char*>> options = {{TBillState::bsComfir, "查看已审核单据"},
                                                           {TBillState::bsCancel, "查看未审核单据"},
                                                           {TBillState::bsAll, "查看全部单据"}};
    const char* names[] = {"rbComfir", "rbCancel", "rbAll"};
    int i = 0;
    for (const auto& o : options) {
        auto* rb = new QRadioButton(QString::fromUtf8(o.second), group);
        rb->setObjectName(QString::fromLatin1(names[i++]));
        g->addWidget(rb);
        m_options.insert(int(o.first), rb);
        const TBillState state = o.first;
        connect(rb, &QRadioButton::clicked, this, [this, state] { stateChosen(state); });
    }

    auto* v = new QVBoxLayout(page);
    v->addLayout(lists, 1);
    v->addWidget(new QLabel(QStringLiteral("查询字段 "), page));
    v->addWidget(m_field);
    v->addWidget(new QLabel(QStringLiteral("查询内容"), page));
    v->addWidget(m_key);
    v->addWidget(m_exact);
    v->addWidget(m_search);
    v->addWidget(group);

    connect(m_years, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { yearChosen(it->text()); });
    connect(m_months, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { monthChosen(it->text()); });
    connect(m_field, &PickList::aboutToShowPopup, this, [this] {
        const QString keep = m_field->currentText();
        m_field->clear();
        for (const TFieldObj& f : FillComboBoxField())
            m_field->addItem(f.FChName, f.FEnName);
        m_field->setCurrentIndex(m_field->findText(keep));
    });
    connect(m_search, &QPushButton::clicked, this, [this] { runSearch(); });
    connect(m_key, &QLineEdit::returnPressed, this, [this] { runSearch(); });
    tabs->setMinimumWidth(190);
    return tabs;
}

QToolButton* BillListPage::button(const QString& name) const { return findChild<QToolButton*>(name); }

QRadioButton* BillListPage::stateOption(TBillState state) const { return m_options.value(int(state)); }

void BillListPage::triggerIfUsable(const QString& buttonName)
{
    QToolButton* b = button(buttonName);
    if (isButtonUsable(b))
        b->click();
}

void BillListPage::showEvent(QShowEvent* event)
{
    ManagerPage::showEvent(event);
    showPage();
}

void BillListPage::showPage()
{
    if (m_shown)
        return;
    m_shown = true;
    if (desktopSeams().applyFormRights)
        desktopSeams().applyFormRights(m_info.moduleKey, this);
    restoreLayout();
    if (GridLayoutStore().load(objectName()).isEmpty())
        FitColumnWidths(m_grid);   // until the user keeps a layout of his own
}

// ---- search ---------------------------------------------------------------------------

QList<TFieldObj> BillListPage::FillComboBoxField() const
{
    return m_info.searchFields;
}

void BillListPage::SearchRecord(const TSearchObj& search)
{
    m_state = search;
    requery(QString());
}

void BillListPage::requery(const QString& keepCode)
{
    QString error;
    bool ok;
    {
        WaitCursor cursor;
        ok = m_model->refresh(billListCondition(m_db.dialect(), m_info, m_state), &error);
    }
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->view()->setColumnHidden(c, m_model->isHiddenColumn(c));
    updateFooter();
    if (!ok) {
        ShowError(error);
        return;
    }
    selectCode(keepCode);
}

void BillListPage::updateFooter()
{
    m_grid->clearFooterValues();
    const QStringList fields = sumFieldsOf(m_info.listColumns);
    m_grid->setSumFields(fields);
    QList<int> columns;
    for (const QString& f : fields)
        columns << m_model->columnOf(f);
    QMap<QString, Money> sums;
    if (!m_model->isOpen() || !m_model->sums(fields, &sums))
        return;
    for (int i = 0; i < fields.size(); ++i)
        if (columns[i] >= 0)
            m_grid->setFooterValue(columns[i], sums.value(fields[i]).format(appState().MoneyFormat));
    m_grid->refreshFooter();
}

void BillListPage::yearChosen(const QString& item)
{
    QDate b, e;
    if (!yearRange(item, m_state.FBeginDate.year(), Clock::today().year(), &b, &e))
        return;
    m_state.FBeginDate = b;
    m_state.FEndDate = e;
    SearchRecord(m_state);
}

void BillListPage::monthChosen(const QString& item)
{
    QDate b, e;
    if (!monthRange(item, m_state.FBeginDate.year(), &b, &e))
        return;
    m_state.FBeginDate = b;
    m_state.FEndDate = e;
    SearchRecord(m_state);
}

void BillListPage::stateChosen(TBillState state)
{
    m_state.FBs = state;
    if (QRadioButton* rb = stateOption(state))
        rb->setChecked(true);
    SearchRecord(m_state);
}

void BillListPage::runSearch()
{
    if (m_field->currentText().trimmed().isEmpty() || m_field->currentIndex() < 0) {
        ShowInfo(kChooseSearchFieldText);
        m_field->showPopup();
        return;
    }
    m_state.FFieldName = m_field->currentData().toString().trimmed();
    m_state.FFieldValue = m_key->text().trimmed();
    m_state.FLike = !m_exact->isChecked();
    SearchRecord(m_state);
}

void BillListPage::RefreshRecord()
{
    WaitNotice notice;
    TSearchObj fresh = TSearchObj::initial();
    SearchRecord(fresh);
}

// ---- current row and navigation --------------------------------------------------------

bool BillListPage::hasRows() const { return m_model->isOpen() && m_model->rowCount() > 0; }

int BillListPage::currentRow() const
{
    const QModelIndex i = m_grid->view()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void BillListPage::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    int col = m_grid->view()->currentIndex().isValid() ? m_grid->view()->currentIndex().column() : 0;
    const QList<int> visible = m_grid->visibleColumns();
    if (!visible.contains(col) && !visible.isEmpty())
        col = visible.first();
    const QModelIndex idx = m_model->index(row, col);
    m_grid->view()->setCurrentIndex(idx);
    m_grid->view()->scrollTo(idx);
}

void BillListPage::moveFirst()
{
    if (hasRows())
        setCurrentRow(0);
}

void BillListPage::movePrior()
{
    if (hasRows() && currentRow() > 0)
        setCurrentRow(currentRow() - 1);
}

void BillListPage::moveNext()
{
    if (!hasRows())
        return;
    const int next = currentRow() + 1;
    if (next >= m_model->rowCount() && m_model->canFetchMore({}))
        m_model->fetchMore({});
    if (next < m_model->rowCount())
        setCurrentRow(next);
}

void BillListPage::moveLast()
{
    if (!hasRows())
        return;
    while (m_model->canFetchMore({}))
        m_model->fetchMore({});
    setCurrentRow(m_model->rowCount() - 1);
}

QString BillListPage::currentCode() const
{
    const int row = currentRow();
    return row < 0 ? QString() : m_model->rawValue(row, QStringLiteral("BillCode")).toString().trimmed();
}

bool BillListPage::currentAudited() const
{
    const int row = currentRow();
    return row >= 0 && SqlDialect::toBool(m_model->rawValue(row, QStringLiteral("IsSH")));
}

void BillListPage::selectCode(const QString& code)
{
    if (!hasRows())
        return;
    if (!code.isEmpty())
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->rawValue(row, QStringLiteral("BillCode")).toString().trimmed() == code) {
                setCurrentRow(row);
                return;
            }
    setCurrentRow(0);
}

// ---- operations ------------------------------------------------------------------------

bool BillListPage::refuseWithoutRow(const QString& text, bool info)
{
    if (hasRows() && currentRow() >= 0)
        return false;
    if (info)
        ShowInfo(text);
    else
        ShowWarning(text);
    return true;
}

void BillListPage::openForm(int mode, const QString& code)
{
    BillEntryForm form(m_db, m_info.kind, this);
    bool ready;
    if (mode == 0)
        ready = form.prepareAdd();
    else if (mode == 1)
        ready = form.prepareEdit(code);
    else
        ready = form.prepareView(code);
    if (ready) {
        if (formHook())
            formHook()(&form);
        else
            form.exec();
    }
    // Saved and audited bills show at once; the form's last stored number is selected.
    const QString shown = form.isStored() ? form.edtCode()->text().trimmed() : code;
    requery(shown.isEmpty() ? currentCode() : shown);
}

void BillListPage::AddRecord() { openForm(0, QString()); }

void BillListPage::EditRecord()
{
    const BillTexts& t = m_info.texts;
    if (refuseWithoutRow(t.editNoRow))
        return;
    if (currentAudited()) {
        ShowWarning(t.editAudited);
        return;
    }
    const QString code = currentCode();
    if (code.isEmpty()) {
        if (!t.editEmptyNumber.isEmpty())
            ShowWarning(t.editEmptyNumber);
        return;
    }
    openForm(1, code);
}

void BillListPage::ViewRecord()
{
    const BillTexts& t = m_info.texts;
    if (refuseWithoutRow(t.viewNoRow))
        return;
    const QString code = currentCode();
    if (code.isEmpty()) {
        if (!t.viewEmptyNumber.isEmpty())
            ShowWarning(t.viewEmptyNumber);
        return;
    }
    openForm(2, code);
}

void BillListPage::DelRecord()
{
    const BillTexts& t = m_info.texts;
    if (refuseWithoutRow(t.deleteNoRow))
        return;
    if (currentAudited()) {
        ShowWarning(t.deleteAudited);
        return;
    }
    const QString code = currentCode();
    if (code.isEmpty() || !AskYesNo(t.deleteQuestion))
        return;
    const int row = currentRow();
    BillStore store(m_db);
    const StoreResult r = store.remove(m_info.kind, code);
    if (!r.ok) {
        if (r.refused || r.busy)
            ShowWarning(r.message);
        else
            ShowError(t.deleteFailPrefix + r.message);
        requery(code);
        return;
    }
    requery(QString());
    if (hasRows())
        setCurrentRow(qMin(row, m_model->rowCount() - 1));
    ShowInfo(kDeleteDoneText);
}

void BillListPage::PrintRecord()
{
    if (!hasRows()) {
        ShowWarning(kPrintNoRowText);
        return;
    }
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    printStoredBill(m_info.printKind, code, this);
}

void BillListPage::ConfirRecord()
{
    const BillTexts& t = m_info.texts;
    if (refuseWithoutRow(t.auditNoRow, true))
        return;
    if (currentAudited()) {
        ShowWarning(t.auditAlready);
        return;
    }
    const QString code = currentCode();
    const AuditResult r = auditBill(m_db, m_info.kind, code, appState().CurrentUserName);
    requery(code);
    showAuditResult(r);
}

void BillListPage::CancelRecord()
{
    const BillTexts& t = m_info.texts;
    if (refuseWithoutRow(t.unauditNoRow, true))
        return;
    if (!currentAudited()) {
        ShowWarning(t.unauditNotAudited);
        return;
    }
    const QString code = currentCode();
    const AuditResult r = unauditBill(m_db, m_info.kind, code, appState().CurrentUserName);
    requery(code);
    showAuditResult(r);
}

void BillListPage::ExportRecord() { ToExcel(m_grid, windowTitle().trimmed()); }

}
