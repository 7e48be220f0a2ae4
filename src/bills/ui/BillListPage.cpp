/*
 * Builds the list page of one bill kind on the shared record frame. It sets up a toolbar and popup
 * menu from kRows, a left panel of year and month lists, a field search and audit-state radio
 * buttons, and a grid over a BillListModel keyed by BillCode. Every filter change edits m_state
 * and goes through SearchRecord, which rebuilds the condition from the whole state and reloads the
 * grid. The operations check the current row and its audit flag, then open an entry form modally,
 * delete through BillStore, print, audit or unaudit. Each of them re-queries so the grid shows the
 * result.
 */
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
#include "framework/ui/FieldSearch.h"
#include "framework/ui/PickList.h"
#include "framework/ui/ModalHook.h"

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

// The first list holds the toolbar buttons and the second the menu entries, each entry naming the
// button it drives and optionally a shortcut; the last two strings name the grid and its popup
// menu.
const RecordPageRows kRows = {
    {
        {"btnAdd", false, "    新建    "}, {"btnMod"}, {"btnDel"}, {"btnView"}, {"btnRefresh"}, {"btnExcel"},
        {"btnPrint"}, {"btnSh"}, {"btnNoSh"}, {"btnClose"},
        {"btnFirst", true}, {"btnUp"}, {"btnNext"}, {"btnLast"},
    },
    {
        {"新增单据", "btnAdd", "Ctrl+A"},
        {"修改单据", "btnMod", "Ctrl+M"},
        {"删除单据", "btnDel", "Ctrl+D"},
        {"查看单据", "btnView"},
        {"刷新单据", "btnRefresh"},
        {""},
        {"导出EXCEL文件", "btnExcel"},
        {"打印报表", "btnPrint"},
        {""},
        {"定位到首笔单据", "btnFirst"},
        {"定位到上笔单据", "btnUp"},
        {"定位到下笔单据", "btnNext"},
        {"定位到尾笔单据", "btnLast"},
        {""},
        {"审核当前单据", "btnSh", "Ctrl+S"},
        {"去审当前单据", "btnNoSh", "Ctrl+O"},
        {""},
        {"关闭当前窗口", "btnClose"},
    },
    "dbgrdList",
    "pmBill",
};

// The year list's items, passed as text to yearRange when clicked; the constructor finds one of
// them by its text in order to mark it.
const char* const kYearItems[] = {"上一年", "下一年", "前年", "去年", "今年"};

}

// The hook goes into the shared slot for BillEntryForm, so it applies to every list page at once,
// not to a single instance.
void BillListPage::setFormHook(std::function<void(BillEntryForm*)> hook) { modalHook<BillEntryForm>() = std::move(hook); }

BillListPage::BillListPage(Database& db, BillKind kind, QWidget* parent)
    : RecordPage(kRows, parent), m_db(db), m_info(billKind(kind)), m_state(TSearchObj::initial())
{
    setObjectName(m_info.listForm);
    setWindowTitle(m_info.texts.listCaption);

    // BillCode is the key column, read back through currentCode.
    setListModel(new BillListModel(db, m_info, this), QStringLiteral("BillCode"));
    grid()->view()->setAlternatingRowColors(true);
    grid()->view()->setStyleSheet(QStringLiteral("QTableView { alternate-background-color: #F5F5F5; }"));

    bindButton(QStringLiteral("btnAdd"), [this] { AddRecord(); });
    bindButton(QStringLiteral("btnMod"), [this] { EditRecord(); });
    bindButton(QStringLiteral("btnDel"), [this] { DelRecord(); });
    bindButton(QStringLiteral("btnView"), [this] { ViewRecord(); });
    bindButton(QStringLiteral("btnRefresh"), [this] { RefreshRecord(); });
    bindButton(QStringLiteral("btnPrint"), [this] { PrintRecord(); });
    bindButton(QStringLiteral("btnSh"), [this] { ConfirRecord(); });
    bindButton(QStringLiteral("btnNoSh"), [this] { CancelRecord(); });

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splitLeft"));
    split->addWidget(buildLeft());
    split->addWidget(grid());
    // Only the grid takes extra width when the page is resized; the panel starts at 200 of 1200
    // pixels.
    split->setStretchFactor(1, 1);
    split->setSizes({200, 1000});
    setBody(split);

    // The page opens on the current month, all bills; "今年" and the month are marked.
    const QDate today = Clock::today();
    // Marking items only shows a selection; the search below uses m_state as it stands, not these
    // marks.
    for (int i = 0; i < m_years->count(); ++i)
        if (m_years->item(i)->text() == QStringLiteral("今年"))
            m_years->setCurrentRow(i);
    // The row index is the month minus one, so March selects row 2, the third item.
    m_months->setCurrentRow(today.month() - 1);
    // The first load runs only after the panel exists, because SearchRecord reloads the model.
    SearchRecord(m_state);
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
    // Rows 0 to 11 are the months in order, so the constructor's month-minus-one index lands on
    // the right item; the three whole-year and half-year items follow at rows 12 to 14.
    for (int m = 1; m <= 12; ++m)
        m_months->addItem(QStringLiteral("%1月份").arg(m));
    for (const char* s : {"全年", "上半年", "下半年"})
        m_months->addItem(QString::fromUtf8(s));
    m_years->setMaximumWidth(80);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_years);
    lists->addWidget(m_months);

    m_search = new FieldSearch(page, {"cbxExact", "精确查询", "查询(&S)"}, [this] { return FillComboBoxField(); },
                               [this](const TFieldObj& f, const QString& key, bool exact) {
                                   m_state.FFieldName = f.FEnName;
                                   m_state.FFieldValue = key;
                                   m_state.FLike = !exact;
                                   SearchRecord(m_state);
                               });

    auto* group = new QGroupBox(QStringLiteral("选项"), page);
    auto* g = new QVBoxLayout(group);
    const QList<QPair<TBillState, const char*>> options = {{TBillState::bsComfir, "查看已审核单据"},
                                                           {TBillState::bsCancel, "查看未审核单据"},
                                                           {TBillState::bsAll, "查看全部单据"}};
    // Object names pair with options by position, so both lists must keep the same order and
    // length.
    const char* names[] = {"rbComfir", "rbCancel", "rbAll"};
    int i = 0;
    for (const auto& o : options) {
        auto* rb = new QRadioButton(QString::fromUtf8(o.second), group);
        rb->setObjectName(QString::fromLatin1(names[i++]));
        g->addWidget(rb);
        // Radio buttons are found again by their state's int value in stateOption.
        m_options.insert(int(o.first), rb);
        const TBillState state = o.first;
        // state is copied into the lambda, because o changes on each iteration.
        connect(rb, &QRadioButton::clicked, this, [this, state] { stateChosen(state); });
    }

    auto* v = new QVBoxLayout(page);
    v->addLayout(lists, 1);
    v->addWidget(new QLabel(QStringLiteral("查询字段 "), page));
    v->addWidget(m_search->field());
    v->addWidget(new QLabel(QStringLiteral("查询内容"), page));
    v->addWidget(m_search->key());
    v->addWidget(m_search->exact());
    v->addWidget(m_search->button());
    v->addWidget(group);

    // itemClicked fires only on user clicks, not on setCurrentRow, so the constructor's marks
    // trigger no search.
    connect(m_years, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { yearChosen(it->text()); });
    connect(m_months, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { monthChosen(it->text()); });
    // Enter in the key field runs the same search as the button.
    connect(m_search->key(), &QLineEdit::returnPressed, m_search, &FieldSearch::search);
    tabs->setMinimumWidth(190);
    return tabs;
}

// Returns null for a state that has no radio button.
QRadioButton* BillListPage::stateOption(TBillState state) const { return m_options.value(int(state)); }

// ---- search ---------------------------------------------------------------------------

QList<TFieldObj> BillListPage::FillComboBoxField() const
{
    return m_info.searchFields;
}

void BillListPage::SearchRecord(const TSearchObj& search)
{
    // The whole state is replaced, and the empty keep code means no particular bill stays
    // selected.
    m_state = search;
    requery(QString());
}

// The condition is rebuilt from the full m_state each time, so the date range, the field search
// and the audit state always combine.
void BillListPage::requery(const QString& keepCode) { reload(billListCondition(m_db.dialect(), m_info, m_state), keepCode); }

void BillListPage::updateFooter()
{
    // Old footer values go first, so a failed sum leaves the footer empty rather than stale.
    grid()->clearFooterValues();
    const QStringList fields = sumFieldsOf(m_info.listColumns);
    grid()->setSumFields(fields);
    QList<int> columns;
    for (const QString& f : fields)
        columns << model()->columnOf(f);
    QMap<QString, Money> sums;
    // Without an open model, or when the aggregate fails, returns before refreshFooter.
    if (!model()->isOpen() || !model()->sums(fields, &sums))
        return;
    for (int i = 0; i < fields.size(); ++i)
        if (columns[i] >= 0)
            grid()->setFooterValue(columns[i], sums.value(fields[i]).format(appState().MoneyFormat));
    grid()->refreshFooter();
}

void BillListPage::yearChosen(const QString& item)
{
    QDate b, e;
    // A false return from yearRange leaves the range and the grid unchanged.
    if (!yearRange(item, m_state.FBeginDate.year(), Clock::today().year(), &b, &e))
        return;
    m_state.FBeginDate = b;
    m_state.FEndDate = e;
    SearchRecord(m_state);
}

void BillListPage::monthChosen(const QString& item)
{
    QDate b, e;
    // monthRange receives only the begin date's year, so a month choice stays within the year
    // already chosen.
    if (!monthRange(item, m_state.FBeginDate.year(), &b, &e))
        return;
    m_state.FBeginDate = b;
    m_state.FEndDate = e;
    SearchRecord(m_state);
}

void BillListPage::stateChosen(TBillState state)
{
    m_state.FBs = state;
    // Checks the matching button, so calls that do not come from a click still show the chosen
    // state.
    if (QRadioButton* rb = stateOption(state))
        rb->setChecked(true);
    SearchRecord(m_state);
}

void BillListPage::runSearch() { m_search->search(); }

void BillListPage::RefreshRecord()
{
    WaitNotice notice;
    // Only m_state is reset; the panel's lists, search fields and radio buttons are not changed
    // here.
    TSearchObj fresh = TSearchObj::initial();
    SearchRecord(fresh);
}

// ---- the current bill ------------------------------------------------------------------

bool BillListPage::currentAudited() const
{
    const int row = currentRow();
    // No current row counts as not audited; IsSH is read raw and converted by the dialect.
    return row >= 0 && SqlDialect::toBool(model()->rawValue(row, QStringLiteral("IsSH")));
}

// ---- operations ------------------------------------------------------------------------

void BillListPage::openForm(int mode, const QString& code)
{
    // The form lives on the stack for this call only; mode 0 adds, 1 edits and 2 views.
    BillEntryForm form(m_db, m_info.kind, this);
    bool ready;
    if (mode == 0)
        ready = form.prepareAdd();
    else if (mode == 1)
        ready = form.prepareEdit(code);
    else
        ready = form.prepareView(code);
    // A form whose prepare step failed is not shown, but the list is still re-queried below.
    if (ready)
        execModal(form);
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
    // An audited bill is refused before the form opens; viewing has no such check.
    if (currentAudited()) {
        ShowWarning(t.editAudited);
        return;
    }
    const QString code = currentCode();
    if (code.isEmpty()) {
        // An empty text means this kind returns silently when the number is empty.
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
    // Nothing is removed unless the user confirms; an empty code returns without asking.
    if (code.isEmpty() || !AskDestructive(t.deleteQuestion))
        return;
    // The row is remembered before the reload, so the selection can return near it.
    const int row = currentRow();
    BillStore store(m_db);
    const StoreResult r = store.remove(m_info.kind, code);
    if (!r.ok) {
        // Refused and busy results show the store's message alone, while other failures get the
        // delete-failure prefix; in both cases the list reloads with the failed bill kept
        // selected.
        if (r.refused || r.busy)
            ShowWarning(r.message);
        else
            ShowError(t.deleteFailPrefix + r.message);
        requery(code);
        return;
    }
    requery(QString());
    if (hasRows())
        setCurrentRow(qMin(row, model()->rowCount() - 1));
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
    // Printing works from the stored bill by its number, not from the grid row's values.
    printStoredBill(m_db, m_info.printKind, code, this);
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
    // The audit runs under the current operator, and the list is re-queried before the message, so
    // the grid already shows the new state when it appears.
    const AuditResult r = auditBill(m_db, m_info.kind, code, currentActor());
    requery(code);
    // The result's own severity picks the message kind, so both success and failure are reported
    // here.
    ShowMessage(r.severity, r.text);
}

void BillListPage::CancelRecord()
{
    const BillTexts& t = m_info.texts;
    if (refuseWithoutRow(t.unauditNoRow, true))
        return;
    // Unaudit needs an audited bill, the reverse of the audit check.
    if (!currentAudited()) {
        ShowWarning(t.unauditNotAudited);
        return;
    }
    const QString code = currentCode();
    const AuditResult r = unauditBill(m_db, m_info.kind, code, currentActor());
    requery(code);
    ShowMessage(r.severity, r.text);
}

}
