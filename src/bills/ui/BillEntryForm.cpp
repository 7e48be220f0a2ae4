/*
 * Builds the entry form of one bill kind from its BillKindInfo: header controls, a grid over a
 * BillLinesModel, a BillEntrySession that holds both, and the five buttons. Callers pick a mode
 * first with prepareAdd, prepareEdit or prepareView (or AddRecord, EditRecord, ViewRecord, which
 * also exec), and m_opt then gates every editing action. m_dirty records unsaved changes and is
 * held off by m_loading while a bill is being filled in; confirmDiscard reads it on every close
 * path. An event filter takes plain Enter in the header and grid and walks focus along the
 * header's walk list and the kind's enterWalk. Saving validates the composed draft first and shows
 * only its first problem, at the control or cell it names.
 */
#include "bills/ui/BillEntryForm.h"

#include "base/AppState.h"
#include "base/Prompt.h"
#include "basedata/ui/Pickers.h"
#include "bills/BillLinesModel.h"
#include "bills/ui/BillEntrySession.h"
#include "bills/ui/BillGrid.h"
#include "bills/ui/BillPrint.h"
#include "bills/ui/EntryHeader.h"
#include "bills/ui/GoodsEntryHooks.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/PickList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

namespace {

// A function-local static shared by every form. It is empty until setPickerHook fills it, and
// while it is set, pick() calls it instead of the real pickers.
std::function<PickerResult(PickerKind)>& pickerHook()
{
    static std::function<PickerResult(PickerKind)> hook;
    return hook;
}
}

// Passing an empty function puts the real pickers back.
void BillEntryForm::setPickerHook(std::function<PickerResult(PickerKind)> hook) { pickerHook() = std::move(hook); }

// m_info is a reference, so the object billKind returns has to outlive the form.
BillEntryForm::BillEntryForm(Database& db, BillKind kind, QWidget* parent) : FrmBase(parent), m_db(db), m_info(billKind(kind))
{
    setObjectName(m_info.entryForm);
    setWindowTitle(m_info.texts.addCaption);
    setModal(true);
    resize(980, 640);

    auto* headerGrid = new QGridLayout;
    m_header = new EntryHeader(db, m_info, this);
    m_header->build(headerGrid);
    m_grid = new BillGrid(m_info, this);
    // The session takes references to the header and the grid's lines model, so it is created
    // after both.
    m_session = std::make_unique<BillEntrySession>(db, m_info, *m_header, *m_grid->lines());

    // With autoDefault off, a focused button does not turn into the dialog's default button, which
    // keeps Enter for the key handling in eventFilter.
    auto mkButton = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_add = mkButton("btnAdd", "新增(&A)");
    m_save = mkButton("btnSave", "保存(&S)");
    m_print = mkButton("btnPrint", "打印(&P)");
    m_sh = mkButton("btnSh", "审核(&Y)");
    m_close = mkButton("btnClose", "关闭(&C)");

    auto* bottom = new QHBoxLayout;
    // The total box exists only for kinds that name a total column. Otherwise m_money stays null,
    // which recompute checks.
    if (!m_info.totalColumn.isEmpty()) {
        m_money = new QLineEdit(QStringLiteral("0"), this);
        m_money->setObjectName(QStringLiteral("edtMoney"));
        m_money->setReadOnly(true);
        m_money->setAlignment(Qt::AlignRight);
        m_money->setMaximumWidth(160);
        m_money->setStyleSheet(QStringLiteral("QLineEdit { background: #F0F0F0; font-weight: bold; }"));
        bottom->addWidget(new QLabel(m_info.texts.moneyCaption.isEmpty() ? QStringLiteral("合计金额") : m_info.texts.moneyCaption, this));
        bottom->addWidget(m_money);
    }
    bottom->addStretch(1);
    for (QPushButton* b : {m_add, m_save, m_print, m_sh, m_close})
        bottom->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(headerGrid);
    v->addWidget(m_grid, 1);
    v->addLayout(bottom);

    // Tab walks the header in the order of its rows, then the grid and the buttons.
    QList<QWidget*> tabs = m_header->walk();
    // Consecutive pairs are chained: for [date, handler, grid], date tabs to handler and handler
    // tabs to grid.
    tabs << m_grid << m_save << m_add << m_close << m_print << m_sh;
    for (qsizetype i = 1; i < tabs.size(); ++i)
        setTabOrder(tabs[i - 1], tabs[i]);

    connect(m_add, &QPushButton::clicked, this, &BillEntryForm::newBill);
    connect(m_save, &QPushButton::clicked, this, &BillEntryForm::save);
    connect(m_print, &QPushButton::clicked, this, &BillEntryForm::PrintBill);
    connect(m_sh, &QPushButton::clicked, this, &BillEntryForm::audit);
    connect(m_close, &QPushButton::clicked, this, &BillEntryForm::reject);
    connect(m_header, &EntryHeader::changed, this, &BillEntryForm::markDirty);
    connect(m_header, &EntryHeader::handlerPickWanted, this, &BillEntryForm::pickHandler);
    connect(m_header, &EntryHeader::partnerPickWanted, this, &BillEntryForm::pickPartner);
    // Every edit of a cell has computed its line already: the form is changed, the total follows.
    connect(lines(), &BillLinesModel::edited, this, &BillEntryForm::markDirty);
    // markDirty is connected before recompute, so an edit is marked changed before the total is
    // shown.
    connect(lines(), &BillLinesModel::edited, this, &BillEntryForm::recompute);
    connect(m_grid, &BillGrid::keyPickWanted, this, &BillEntryForm::pickKey);
    connect(m_grid->addInfo(), &QAction::triggered, this, &BillEntryForm::pickKey);
    connect(m_grid->print(), &QAction::triggered, this, &BillEntryForm::PrintBill);
    connect(m_grid->copy(), &QAction::triggered, this, &BillEntryForm::copyGrid);
    connect(m_grid->addRow(), &QAction::triggered, this, &BillEntryForm::addGridRow);
    // The question is asked only when a row is current.
    connect(m_grid->deleteLine(), &QAction::triggered, this, [this] {
        if (currentRow() >= 0 && AskDestructive(kDeleteLineQuestion))
            deleteSelectedLine();
    });
    connect(m_grid->clear(), &QAction::triggered, this, [this] {
        if (AskDestructive(kClearGridQuestion))
            clearGrid();
    });
    // A choice taken from a list that Enter opened moves on to the next field.
    for (const EntryControl& c : m_info.entryControls)
        if (PickList* list = pickList(c.objectName))
            connect(list, &QComboBox::activated, this, [this, list] {
                // Only a list that enterInHeader opened moves focus on; a list the user opened
                // with the mouse leaves focus where it is. m_walkList is cleared first, so a
                // second activation does not move again.
                if (m_walkList != list)
                    return;
                m_walkList = nullptr;
                moveOnFrom(list);
            });
    // Starts with kLineRows empty rows, numbered from 1.
    resetGrid(1);
}

BillEntryForm::~BillEntryForm() = default;

// Skipped while a bill is loaded or started, so filling the controls from the store does not count
// as the user's change.
void BillEntryForm::markDirty()
{
    if (!m_loading)
        m_dirty = true;
}

QWidget* BillEntryForm::control(const QString& objectName) const { return m_header->control(objectName); }
QLineEdit* BillEntryForm::edit(const QString& objectName) const { return m_header->edit(objectName); }
PickList* BillEntryForm::pickList(const QString& objectName) const { return m_header->pickList(objectName); }
PickList* BillEntryForm::cbbCK() const { return m_header->firstWarehouse(); }
QLineEdit* BillEntryForm::edtCode() const { return m_header->code(); }
QDateEdit* BillEntryForm::dDate() const { return m_header->date(); }
QLineEdit* BillEntryForm::edtEmp() const { return m_header->handler(); }
QTableView* BillEntryForm::strGrid() const { return m_grid; }
QMenu* BillEntryForm::gridMenu() const { return m_grid->menu(); }
BillLinesModel* BillEntryForm::lines() const { return m_grid->lines(); }
QString BillEntryForm::cell(int row, const QString& field) const { return lines()->text(row, field); }
void BillEntryForm::setCell(int row, const QString& field, const QString& text) { lines()->setText(row, field, text); }
int BillEntryForm::columnOf(const QString& field) const { return lines()->columnOf(field); }
int BillEntryForm::lineNumber(int row) const { return lines()->lineNumber(row); }
int BillEntryForm::currentRow() const { return m_grid->currentRow(); }
QString BillEntryForm::currentField() const { return m_grid->currentField(); }
void BillEntryForm::setCurrentCell(int row, const QString& field) { m_grid->setCurrentCell(row, field); }
Money BillEntryForm::total() const { return lines()->total(); }
Money BillEntryForm::FJK() const { return m_header->discount(); }

// Shows the lines' total in the application's money format. Kinds without a total box show
// nothing.
void BillEntryForm::recompute()
{
    if (m_money)
        m_money->setText(total().format(appState().MoneyFormat));
}

void BillEntryForm::resetGrid(int firstNumber)
{
    // The rounding is read from the database again on each reset, before the rows are rebuilt from
    // firstNumber.
    lines()->setRounding(LineRounding::read(m_db));
    lines()->reset(kLineRows, firstNumber);
    recompute();
}

// ---- modes ---------------------------------------------------------------------------

bool BillEntryForm::prepareAdd() { return prepare(0, QString()); }
bool BillEntryForm::prepareEdit(const QString& billCode) { return prepare(1, billCode); }
bool BillEntryForm::prepareView(const QString& billCode) { return prepare(2, billCode); }

// The dialog is shown only when preparation succeeds.
void BillEntryForm::AddRecord()
{
    if (prepareAdd())
        exec();
}

void BillEntryForm::EditRecord(const QString& billCode)
{
    if (prepareEdit(billCode))
        exec();
}

void BillEntryForm::ViewRecord(const QString& billCode)
{
    if (prepareView(billCode))
        exec();
}

// For edit or view the bill is loaded first; a failed load returns false with m_opt and the title
// unchanged. m_opt is set before setButtonsForMode, which reads it. Add mode's result is whether
// NewBill could start a bill.
bool BillEntryForm::prepare(int opt, const QString& billCode)
{
    if (opt != 0 && !loadBill(billCode))
        return false;
    m_opt = opt;
    const BillTexts& t = m_info.texts;
    setWindowTitle(opt == 0 ? t.addCaption : opt == 1 ? t.editCaption : t.viewCaption);
    setButtonsForMode();
    return opt != 0 || NewBill();
}

void BillEntryForm::setButtonsForMode()
{
    // View mode hides add, save and audit. Add stays disabled in every mode until afterSave
    // enables it after a new bill's save. Clearing the grid is allowed only in add mode.
    const bool view = m_opt == 2;
    for (QPushButton* b : {m_add, m_save, m_sh})
        b->setVisible(!view);
    m_add->setEnabled(false);
    m_save->setEnabled(!view);
    m_sh->setEnabled(!view);
    m_header->setViewOnly(view);
    m_grid->setViewOnly(view);
    m_grid->clear()->setEnabled(m_opt == 0);
}

void BillEntryForm::applyRights()
{
    // Runs only on the first show. Rights may disable buttons, and m_canAudit is taken afterwards,
    // so an audit button disabled by rights means no audit question after a save. In view mode
    // rights are not applied and m_canAudit becomes false.
    if (m_rightsApplied)
        return;
    m_rightsApplied = true;
    if (m_opt != 2 && desktopSeams().applyFormRights)
        desktopSeams().applyFormRights(m_info.moduleKey, this);
    // Auditing is offered after a save only to an operator who may audit.
    m_canAudit = m_opt != 2 && m_sh->isEnabled();
}

void BillEntryForm::showEvent(QShowEvent* event)
{
    FrmBase::showEvent(event);
    applyRights();
    // The walk starts at the first field a clerk fills, so Enter passes every header field
    // in order (the handler and the warehouses before the partner too).
    if (m_opt != 2)
        dDate()->setFocus();
}

// m_loading covers the session's start, so the header values it sets do not mark the form changed.
// m_dirty is reset only when the start succeeds.
bool BillEntryForm::NewBill()
{
    m_loading = true;
    const bool started = m_session->start(kLineRows);
    m_loading = false;
    if (!started)
        return false;
    m_dirty = false;
    recompute();
    return true;
}

// The family's loadLines hook fills its cells while m_loading is still set. m_dirty is cleared and
// the total refreshed even when the open fails.
bool BillEntryForm::loadBill(const QString& billCode)
{
    m_loading = true;
    const bool opened = m_session->open(billCode, kLineRows);
    if (opened && hooks().loadLines)
        hooks().loadLines(*this, m_session->stored());
    m_loading = false;
    m_dirty = false;
    recompute();
    return opened;
}

// ---- pickers -----------------------------------------------------------------------------

PickerResult BillEntryForm::pick(PickerKind kind)
{
    // When the test hook is set it answers every picker kind, and runPicker is not called.
    if (pickerHook())
        return pickerHook()(kind);
    return runPicker(m_db, kind, this);
}

void BillEntryForm::pickHandler()
{
    // In view mode the handler field is never picked.
    if (m_opt == 2)
        return;
    const PickerResult r = pick(PickerKind::Employee);
    // An empty result keeps the typed handler, but focus still moves on.
    if (!r.isEmpty())
        edtEmp()->setText(r.text.trimmed());
    moveOnFrom(edtEmp());
}

void BillEntryForm::pickPartner()
{
    // Returns when the kind has no partner field. A cancelled picker leaves focus on the field.
    if (m_opt == 2 || !edtCus())
        return;
    const PickerResult r = pick(PickerKind::Partner);
    if (r.isEmpty())
        return;
    m_header->setPartner(r.text);
    // The partner is chosen: Enter now belongs to the next field, not to the picker again.
    moveOnFrom(edtCus());
}

void BillEntryForm::SaveCusInfo(const QString& cusCode) { m_header->takePartnerDefaults(cusCode); }

void BillEntryForm::FillSpToGrid(const QString& spCode, const QString& kind)
{
    // The kind names are compared case-insensitively. With no current row the goods go into row 0.
    if (kind.compare(m_info.lookupKind, Qt::CaseInsensitive) == 0)
        fillGoodsRow(*this, qMax(0, currentRow()), spCode);
}

void BillEntryForm::pickKey()
{
    if (m_opt == 2)
        return;
    // With no current row the pick goes to row 0, and column 1, the key column, is selected before
    // the hook runs.
    const int row = qMax(0, currentRow());
    m_grid->setCurrentIndex(lines()->index(row, 1));
    // After a successful pick the cursor moves to the column named by the second part of
    // enterWalk's first step.
    if (!hooks().pickKey || !hooks().pickKey(*this, row) || m_info.enterWalk.isEmpty())
        return;
    m_grid->moveTo(row, columnOf(m_info.enterWalk.first().second), true);
}

// ---- grid rows ---------------------------------------------------------------------------

void BillEntryForm::deleteSelectedLine()
{
    // m_dirty is set here directly and the total recomputed after the row goes.
    const int row = currentRow();
    if (row < 0 || m_opt == 2)
        return;
    // The stored line leaves the account set with the next save, in its transaction.
    lines()->removeRow(row);
    m_dirty = true;
    recompute();
}

void BillEntryForm::addGridRow()
{
    if (m_opt == 2)
        return;
    // The new row takes its number from the session's highest stored line.
    lines()->appendRow(m_session->highestStoredLine());
}

void BillEntryForm::clearGrid()
{
    if (m_opt == 2)
        return;
    // A stored bill keeps its line numbers unique: new rows follow the highest stored one.
    resetGrid(m_session->highestStoredLine() + 1);
    m_dirty = true;
}

void BillEntryForm::copyGrid() { QApplication::clipboard()->setText(m_grid->copyText()); }

// ---- keyboard ----------------------------------------------------------------------------

bool BillEntryForm::keepsEnter(QObject*) const
{
    // Only the fields below react to Enter in a bill form.
    return true;
}

// The search starts after field and skips hidden or disabled fields. A field not in the walk gives
// indexOf -1, so i starts at 0, the loop does not run and focus goes to the grid. Example: walk
// [code, date, handler] with the handler disabled, Enter on the date goes to row 0, column 1.
void BillEntryForm::moveOnFrom(QWidget* field)
{
    const QList<QWidget*> fields = m_header->walk();
    for (qsizetype i = fields.indexOf(field) + 1; i > 0 && i < fields.size(); ++i)
        if (fields[i]->isVisibleTo(this) && fields[i]->isEnabled()) {
            fields[i]->setFocus();
            return;
        }
    m_grid->moveTo(0, 1, false);
}

void BillEntryForm::enterInHeader(QWidget* field)
{
    const EntryControl* c = m_header->rowOf(field);
    // The branches are tried in order. A field that is not an entry control and is not the handler
    // (the number, the date) simply moves on, as does every field in view mode.
    if (m_opt == 2 || (!c && field != edtEmp())) {   // a bill only looked at, the number, the date
        moveOnFrom(field);
    } else if (!c) {
        pickHandler();
    } else if (c->kind == EntryControlKind::Party) {
        pickPartner();
    } else if (auto* list = qobject_cast<PickList*>(field); list && list->currentIndex() < 0) {
        // Nothing chosen yet: the list opens, and the choice taken from it moves on.
        m_walkList = list;
        list->showPopup();
    } else if (c->enterTo == kEnterToGrid) {
        // A control whose enterTo is kEnterToGrid sends Enter to row 0's key cell; another name
        // moves to that control, if the kind has it.
        m_grid->moveTo(0, 1, false);
    } else if (QWidget* to = control(c->enterTo)) {
        to->setFocus();
    } else {
        moveOnFrom(field);
    }
}

void BillEntryForm::gridEnter()
{
    // In the key column (1) Enter opens the picker.
    const int row = currentRow();
    const int column = m_grid->currentIndex().column();
    if (row < 0 || m_opt == 2)
        return;
    if (column == 1) {
        pickKey();
        return;
    }
    // The first step names where the key column's picker leads; the walk starts after it.
    for (qsizetype i = 1; i < m_info.enterWalk.size(); ++i) {
        const auto& step = m_info.enterWalk[i];
        if (columnOf(step.first) != column)
            continue;
        if (!step.second.isEmpty())
            m_grid->moveTo(row, columnOf(step.second), true);
        else if (row + 1 < lines()->rowCount())
            m_grid->moveTo(row + 1, 1, false);
        else
            save();
        return;
    }
}

bool BillEntryForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    // Only key presses in widgets of this form's own window are handled here; everything else goes
    // to the base filter.
    if (event->type() != QEvent::KeyPress || !w || w->window() != this)
        return FrmBase::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool inGrid = w == m_grid || m_grid->isAncestorOf(w);
    // A key the family takes in a cell (F8 in a trade bill's price cell).
    if (inGrid && currentRow() >= 0 && hooks().cellKey && hooks().cellKey(*this, currentRow(), currentField(), *key))
        return true;
    // Only plain Enter or Return goes further; Shift+Enter and other keys go to the base filter.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || key->modifiers() != Qt::NoModifier)
        return FrmBase::eventFilter(watched, event);
    if (inGrid) {
        if (w != m_grid)
            m_grid->setFocus();   // the open cell editor: keep its text, then walk on
        gridEnter();
        return true;
    }
    // A header field walks on (a picker field after its picker); the date's spin box and the
    // like count as the field they belong to.
    for (QWidget* field : m_header->walk())
        if (w == field || field->isAncestorOf(w)) {
            enterInHeader(field);
            return true;
        }
    // Enter on anything else, a button for example, is swallowed, so it presses nothing.
    return true;   // nothing else reacts to Enter
}

// ---- closing -----------------------------------------------------------------------------

bool BillEntryForm::confirmDiscard() { return m_opt == 2 || !m_dirty || AskDestructive(kDiscardChangesQuestion); }

void BillEntryForm::reject()
{
    // Escape, "关闭(&C)" and the close box all end here: unsaved changes are asked about.
    if (m_closing || !confirmDiscard())
        return;
    m_closing = true;
    FrmBase::reject();
    m_closing = false;
}

void BillEntryForm::closeEvent(QCloseEvent* event)
{
    // An ignored close event keeps the window open.
    if (!m_closing && !confirmDiscard()) {
        event->ignore();
        return;
    }
    FrmBase::closeEvent(event);
}

// ---- checks, save, audit -----------------------------------------------------------------

bool BillEntryForm::fail(const QString& text, QWidget* focus)
{
    ShowWarning(text);
    if (focus)
        focus->setFocus();
    return false;
}

Bill BillEntryForm::billFromForm(QList<int>* rows) const { return m_session->compose(rows); }

bool BillEntryForm::isStored() const { return m_session->isStored(); }

bool BillEntryForm::CheckInput()
{
    // rows maps each composed line to its grid row, so a line's problem can point to its cell.
    QList<int> rows;
    const QList<DraftProblem> problems = BillDraft(billFromForm(&rows), isStored()).validate();
    if (!problems.isEmpty())
        showProblem(problems.first(), rows);
    return problems.isEmpty();
}

void BillEntryForm::showProblem(const DraftProblem& p, const QList<int>& rows)
{
    if (p.line >= 0) {
        m_grid->moveTo(rows.value(p.line), columnOf(p.lineField), false);
        fail(p.text, nullptr);
    } else if (p.rule == DraftRule::NoLines) {
        fail(p.text, m_grid);
    } else if (p.control == edtEmp()->objectName()) {
        // The handler's problem opens the handler picker after the warning.
        fail(p.text, edtEmp());
        pickHandler();
    } else {
        QWidget* focus = p.control == edtCode()->objectName() ? edtCode() : control(p.control);
        fail(p.text, focus);
        // An empty control opens its picker or list, as Enter on it would.
        const EntryControl* c = m_header->rowOf(focus);
        if (p.rule != DraftRule::HeaderControl || !c)
            return;
        if (c->kind == EntryControlKind::Party)
            pickPartner();
        else if (PickList* list = pickList(p.control))
            list->showPopup();
    }
}

bool BillEntryForm::SaveBill()
{
    // m_dirty is cleared only when the session's save succeeds.
    if (!m_session->save())
        return false;
    m_dirty = false;
    return true;
}

bool BillEntryForm::AuditBill()
{
    // Pending changes are saved first, so the audit moves what the form shows.
    if ((!isStored() || m_dirty) && (!CheckInput() || !SaveBill()))
        return false;   // its reason was shown; the entry stays as typed
    return m_session->audit();
}

// After a save, audited or not, a new bill is done ("新增(&A)" starts the next one); an
// audited bill takes no further save or audit.
void BillEntryForm::afterSave(bool audited)
{
    // In add mode the saved bill is finished: save goes off and "新增(&A)" comes on to start the
    // next one.
    if (m_opt == 0) {
        m_add->setEnabled(true);
        m_save->setEnabled(false);
    }
    if (!audited)
        return;
    m_save->setEnabled(false);
    m_sh->setEnabled(false);
    ShowInfo(kFormAuditDoneText);
}

void BillEntryForm::save()
{
    // Every failure is told once, with its reason, where it is found.
    if (m_opt == 2 || !CheckInput() || !SaveBill())
        return;
    // Without audit rights, or when the clerk declines, the bill stays a saved draft. When the
    // clerk accepts, AuditBill finds the bill stored and clean and audits it without saving again.
    if (!m_canAudit || !AskYesNo(kAuditQuestion)) {
        afterSave(false);
        ShowInfo(kDraftSavedText);
        return;
    }
    afterSave(AuditBill());
}

void BillEntryForm::newBill()
{
    // Works only in add mode, and only after unsaved changes are confirmed away and a new bill has
    // started.
    if (m_opt != 0 || !confirmDiscard() || !NewBill())
        return;
    m_add->setEnabled(false);
    m_save->setEnabled(true);
    m_sh->setEnabled(m_canAudit);
    // Focus goes to the control with checkOrder 1; if several have it, the last one found keeps
    // focus.
    for (const EntryControl& c : m_info.entryControls)
        if (c.checkOrder == 1)
            if (QWidget* w = control(c.objectName))
                w->setFocus();
}

void BillEntryForm::audit()
{
    // The audit button's enabled state also covers rights applied on first show.
    if (m_opt != 2 && m_sh->isEnabled() && AuditBill())
        afterSave(true);
}

void BillEntryForm::PrintBill() { printFormBill(m_db, m_info.printKind, edtCode()->text().trimmed(), this); }
}
