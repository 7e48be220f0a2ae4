#include "bills/ui/BillEntryForm.h"

#include "base/AppState.h"
#include "base/MoneyText.h"
#include "base/Clock.h"
#include "base/Prompt.h"
#include "base/TextUtil.h"
#include "basedata/MasterKinds.h"
#include "basedata/ui/Pickers.h"
#include "bills/Audit.h"
#include "bills/BillLinesModel.h"
#include "bills/GoodsLookup.h"
#include "bills/PriceHistory.h"
#include "bills/ui/PriceHistoryDialog.h"
#include "framework/ui/ModalHook.h"
#include "basedata/ui/ChoiceBox.h"
#include "bills/ui/BillPrint.h"
#include "db/DataServices.h"
#include "db/Database.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/PickList.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

namespace {

std::function<PickerResult(PickerKind)>& pickerHook()
{
    static std::function<PickerResult(PickerKind)> hook;
    return hook;
}

QHash<int, EntryHooks>& entryHooks()
{
    static QHash<int, EntryHooks> hooks;
    return hooks;
}

// Cell editors of the typed number columns accept digits and one decimal point; a minus
// sign only where the family allows one (a counted quantity may be negative).
class NumberDelegate : public QStyledItemDelegate
{
public:
    NumberDelegate(QList<int> numberColumns, bool minus, QObject* parent)
        : QStyledItemDelegate(parent), m_columns(std::move(numberColumns)), m_minus(minus) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(w); e && m_columns.contains(index.column())) {
            const QString re = m_minus ? QStringLiteral("-?[0-9]*\\.?[0-9]*") : QStringLiteral("[0-9]*\\.?[0-9]*");
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(re), e));
        }
        return w;
    }

private:
    QList<int> m_columns;
    bool m_minus;
};

}

void setEntryHooks(BillFamily family, EntryHooks hooks) { entryHooks()[int(family)] = std::move(hooks); }

void BillEntryForm::setPickerHook(std::function<PickerResult(PickerKind)> hook) { pickerHook() = std::move(hook); }

const EntryHooks& BillEntryForm::hooks() const
{
    static const EntryHooks none;
    const auto it = entryHooks().constFind(int(m_info.family));
    return it == entryHooks().constEnd() ? none : *it;
}

BillEntryForm::BillEntryForm(Database& db, BillKind kind, QWidget* parent)
    : FrmBase(parent), m_db(db), m_info(billKind(kind)), m_family(lineFamily(billKind(kind).family)), m_store(db)
{
    setObjectName(m_info.entryForm);
    setWindowTitle(m_info.texts.addCaption);
    setModal(true);
    resize(980, 640);

    auto* header = new QGridLayout;
    header->setHorizontalSpacing(8);
    buildHeader(header);
    buildGrid();
    buildMenu();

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
    if (!m_info.totalColumn.isEmpty()) {
        m_money = new QLineEdit(this);
        m_money->setObjectName(QStringLiteral("edtMoney"));
        m_money->setReadOnly(true);
        m_money->setAlignment(Qt::AlignRight);
        m_money->setMaximumWidth(160);
        m_money->setStyleSheet(QStringLiteral("QLineEdit { background: #F0F0F0; font-weight: bold; }"));
        m_money->setText(QStringLiteral("0"));
        bottom->addWidget(new QLabel(m_info.texts.moneyCaption.isEmpty() ? QStringLiteral("合计金额") : m_info.texts.moneyCaption, this));
        bottom->addWidget(m_money);
    }
    bottom->addStretch(1);
    for (QPushButton* b : {m_add, m_save, m_print, m_sh, m_close})
        bottom->addWidget(b);

    auto* v = new QVBoxLayout(this);
    v->addLayout(header);
    v->addWidget(m_grid, 1);
    v->addLayout(bottom);

    // Tab walks the header in the order of its rows, then the grid and the buttons.
    QWidget* previous = m_emp;
    setTabOrder(m_code, m_date);
    setTabOrder(m_date, m_emp);
    for (const EntryControl& c : m_info.entryControls)
        if (QWidget* w = control(c.objectName)) {
            setTabOrder(previous, w);
            previous = w;
        }
    setTabOrder(previous, m_grid);
    setTabOrder(m_grid, m_save);
    setTabOrder(m_save, m_add);
    setTabOrder(m_add, m_close);
    setTabOrder(m_close, m_print);
    setTabOrder(m_print, m_sh);

    connect(m_add, &QPushButton::clicked, this, &BillEntryForm::newBill);
    connect(m_save, &QPushButton::clicked, this, &BillEntryForm::save);
    connect(m_print, &QPushButton::clicked, this, &BillEntryForm::PrintBill);
    connect(m_sh, &QPushButton::clicked, this, &BillEntryForm::audit);
    connect(m_close, &QPushButton::clicked, this, &BillEntryForm::reject);
    connect(m_emp, &QLineEdit::textChanged, this, &BillEntryForm::markDirty);
    connect(m_date, &QDateEdit::dateChanged, this, &BillEntryForm::markDirty);

    m_date->setDate(Clock::today());
    for (const EntryControl& c : m_info.entryControls) {
        if (c.kind == EntryControlKind::Warehouse)
            fillWarehouses(pickList(c.objectName));
        // A choice taken from a list that Enter opened moves on to the next field.
        if (PickList* list = pickList(c.objectName))
            connect(list, &QComboBox::activated, this, [this, list] {
                if (m_walkList != list)
                    return;
                m_walkList = nullptr;
                moveOnFrom(list);
            });
    }
    resetGrid(1);
}

void BillEntryForm::markDirty()
{
    if (!m_loading)
        m_dirty = true;
}

// ---- header ------------------------------------------------------------------------------

QWidget* BillEntryForm::buildControl(const EntryControl& c)
{
    auto lineEdit = [this](const QString& name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        if (readOnly)
            e->setStyleSheet(QStringLiteral("QLineEdit { background: #F0F0F0; }"));
        connect(e, &QLineEdit::textChanged, this, &BillEntryForm::markDirty);
        return e;
    };
    switch (c.kind) {
    case EntryControlKind::Party: {
        QLineEdit* e = lineEdit(c.objectName, true);
        m_controls.insert(c.objectName, e);
        auto* b = new QPushButton(c.buttonCaption.isEmpty() ? QStringLiteral(">>") : c.buttonCaption, this);
        b->setObjectName(QStringLiteral("btnSelectCus"));
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, &BillEntryForm::pickPartner);
        m_controlButtons << b;
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(e, 1);
        h->addWidget(b);
        return w;
    }
    case EntryControlKind::Warehouse:
    case EntryControlKind::InOutType: {
        auto* list = new PickList(this);
        list->setObjectName(c.objectName);
        m_controls.insert(c.objectName, list);
        const bool warehouse = c.kind == EntryControlKind::Warehouse;
        connect(list, &PickList::aboutToShowPopup, this, [this, list, warehouse] {
            refillChoices(list, m_db, warehouse ? ChoiceList::Warehouses : ChoiceList::InOutTypes, !warehouse);
        });
        connect(list, &QComboBox::currentIndexChanged, this, &BillEntryForm::markDirty);
        return list;
    }
    case EntryControlKind::Text: {
        QLineEdit* e = lineEdit(c.objectName, false);
        m_controls.insert(c.objectName, e);
        return e;
    }
    case EntryControlKind::Bank:
        break;
    }
    // Controls the form does not build come from the family's hooks.
    QWidget* w = hooks().createControl ? hooks().createControl(*this, c) : nullptr;
    if (!w) {
        w = new QLineEdit(this);   // without hooks the box shows, read-only, what is stored
        static_cast<QLineEdit*>(w)->setReadOnly(true);
    }
    w->setObjectName(c.objectName);
    m_controls.insert(c.objectName, w);
    return w;
}

void BillEntryForm::buildHeader(QGridLayout* g)
{
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edtCode"));
    m_code->setReadOnly(true);
    m_code->setStyleSheet(QStringLiteral("QLineEdit { background: #F0F0F0; }"));
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_emp = new QLineEdit(this);
    m_emp->setObjectName(QStringLiteral("edtEmp"));
    m_emp->setReadOnly(true);
    m_emp->setStyleSheet(QStringLiteral("QLineEdit { background: #F0F0F0; }"));
    m_selectEmp = new QPushButton(QStringLiteral(">>"), this);
    m_selectEmp->setObjectName(QStringLiteral("btnSelectEmp"));
    m_selectEmp->setAutoDefault(false);
    m_selectEmp->setFixedWidth(32);
    m_selectEmp->setFocusPolicy(Qt::NoFocus);
    auto* emp = new QWidget(this);
    auto* eh = new QHBoxLayout(emp);
    eh->setContentsMargins(0, 0, 0, 0);
    eh->setSpacing(2);
    eh->addWidget(m_emp, 1);
    eh->addWidget(m_selectEmp);

    g->addWidget(new QLabel(QStringLiteral("单据编号"), this), 0, 0);
    g->addWidget(m_code, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("业务日期 "), this), 0, 2);
    g->addWidget(m_date, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("经手人"), this), 0, 4);
    g->addWidget(emp, 0, 5);

    // The kind's rows: two to a line, a wide row on a line of its own.
    int row = 1, slot = 0;
    for (const EntryControl& c : m_info.entryControls) {
        QWidget* w = buildControl(c);
        if (c.wide && slot > 0) {
            ++row;
            slot = 0;
        }
        g->addWidget(new QLabel(c.caption, this), row, slot * 2);
        if (c.wide) {
            g->addWidget(w, row, 1, 1, 5);
            ++row;
            continue;
        }
        g->addWidget(w, row, slot * 2 + 1, 1, slot == 1 ? 3 : 1);
        if (++slot == 2) {
            ++row;
            slot = 0;
        }
    }
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    connect(m_selectEmp, &QPushButton::clicked, this, &BillEntryForm::pickHandler);

    // The fields a save requires say so where they are filled, in the words of the save's check.
    auto required = [](QWidget* w, const QString& rule) {
        w->setToolTip(rule);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setPlaceholderText(kRequiredPlaceholder);
    };
    required(m_emp, kChooseHandlerText);
    for (const EntryControl& c : m_info.entryControls)
        if (QWidget* w = m_controls.value(c.objectName); w && !c.check.isEmpty())
            required(w, c.check);
}

QLineEdit* BillEntryForm::edit(const QString& objectName) const { return qobject_cast<QLineEdit*>(control(objectName)); }

PickList* BillEntryForm::pickList(const QString& objectName) const { return qobject_cast<PickList*>(control(objectName)); }

PickList* BillEntryForm::cbbCK() const
{
    for (const EntryControl& c : m_info.entryControls)
        if (c.kind == EntryControlKind::Warehouse)
            return pickList(c.objectName);
    return nullptr;
}

qint64 BillEntryForm::warehouseOf(const QString& objectName) const
{
    const PickList* list = pickList(objectName);
    if (!list || list->currentIndex() < 0 || list->currentText().trimmed().isEmpty())
        return 0;
    const QVariant key = list->currentData();
    return key.isValid() ? key.toLongLong() : KeyOf(list->currentText());
}

void BillEntryForm::fillWarehouses(PickList* list)
{
    refillChoices(list, m_db, ChoiceList::Warehouses);
}

void BillEntryForm::readHeader(BillHeader& h) const
{
    h.billCode = m_code->text().trimmed();
    h.date = m_date->date();
    h.handler = m_emp->text().trimmed();
    for (const EntryControl& c : m_info.entryControls) {
        switch (c.kind) {
        case EntryControlKind::Party: {
            const QString cus = edit(c.objectName)->text().trimmed();
            h.unitCode = TextBefore(cus, QStringLiteral(")")).trimmed();
            h.theUnit = TextAfter(cus, QStringLiteral(")")).trimmed();
            h.unitAddr = m_cusAddr;
            h.unitPhone = m_cusPhone;
            h.unitMan = m_cusMan;
            break;
        }
        case EntryControlKind::Warehouse: {
            const qint64 id = warehouseOf(c.objectName);
            const QString name = TextAfter(pickList(c.objectName)->currentText(), QStringLiteral(")")).trimmed();
            if (c.field == HeaderField::OutCK) {
                h.outCk = id;
                h.outCkName = name;
            } else if (c.field == HeaderField::InCK) {
                h.inCk = id;
                h.inCkName = name;
            } else {
                h.ckId = id;
            }
            break;
        }
        case EntryControlKind::InOutType:
            h.inOutType = pickList(c.objectName)->currentText().trimmed();
            break;
        case EntryControlKind::Text: {
            const QString t = edit(c.objectName)->text().trimmed();
            switch (c.field) {
            case HeaderField::Note: h.note = t; break;
            case HeaderField::Remark: h.remark = t; break;
            case HeaderField::DBillCode: h.dBillCode = t; break;
            case HeaderField::FpCode: h.fpCode = t; h.isFp = !t.isEmpty(); break;
            default: break;
            }
            break;
        }
        case EntryControlKind::Bank:
            if (hooks().readControl)
                hooks().readControl(*this, c, h);
            break;
        }
    }
}

void BillEntryForm::loadHeader(const BillHeader& h)
{
    m_code->setText(h.billCode);
    m_date->setDate(h.date.isValid() ? h.date : Clock::today());
    m_emp->setText(h.handler);
    for (const EntryControl& c : m_info.entryControls) {
        switch (c.kind) {
        case EntryControlKind::Party:
            edit(c.objectName)->setText(h.unitCode.isEmpty() && h.theUnit.isEmpty() ? QString()
                                                                                   : h.unitCode + QStringLiteral(")") + h.theUnit);
            m_cusAddr = h.unitAddr;
            m_cusPhone = h.unitPhone;
            m_cusMan = h.unitMan;
            break;
        case EntryControlKind::Warehouse: {
            PickList* list = pickList(c.objectName);
            fillWarehouses(list);
            const qint64 id = c.field == HeaderField::OutCK ? h.outCk : c.field == HeaderField::InCK ? h.inCk : h.ckId;
            // The current name of the warehouse; the stored one when it has gone.
            QString text = id ? GetCKInfo(m_db, id) : QString();
            if (text.isEmpty() && id) {
                const QString stored = c.field == HeaderField::OutCK ? h.outCkName
                                       : c.field == HeaderField::InCK ? h.inCkName : QString();
                text = QString::number(id) + QStringLiteral(")") + stored;
            }
            if (!text.isEmpty())
                list->setCurrentValue(text);
            break;
        }
        case EntryControlKind::InOutType:
            if (!h.inOutType.isEmpty())
                pickList(c.objectName)->setCurrentValue(h.inOutType);
            break;
        case EntryControlKind::Text: {
            QString t;
            switch (c.field) {
            case HeaderField::Note: t = h.note; break;
            case HeaderField::Remark: t = h.remark; break;
            case HeaderField::DBillCode: t = h.dBillCode; break;
            case HeaderField::FpCode: t = h.fpCode; break;
            default: break;
            }
            edit(c.objectName)->setText(t);
            break;
        }
        case EntryControlKind::Bank:
            if (hooks().loadControl)
                hooks().loadControl(*this, c, h);
            break;
        }
    }
}

void BillEntryForm::clearHeader()
{
    m_emp->clear();
    m_cusAddr.clear();
    m_cusPhone.clear();
    m_cusMan.clear();
    for (const EntryControl& c : m_info.entryControls) {
        if (QLineEdit* e = edit(c.objectName))
            e->clear();
        else if (PickList* list = pickList(c.objectName))
            list->setCurrentIndex(-1);
        else if (hooks().loadControl)
            hooks().loadControl(*this, c, BillHeader{});
    }
}

// ---- grid --------------------------------------------------------------------------------

void BillEntryForm::buildGrid()
{
    const QList<ColumnDef>& cols = m_info.lineColumns;
    m_lines = new BillLinesModel(m_info, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("strGrid"));
    m_grid->setModel(m_lines);
    QList<int> numbers;
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].editable && isNumericKind(cols[c].format))
            numbers << c;
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->setFixedHeight(30);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->setAlternatingRowColors(true);
    m_grid->setStyleSheet(QStringLiteral("QTableView { alternate-background-color: #FFFFFF; background: #F9F9F9; }"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setItemDelegate(new NumberDelegate(numbers, m_info.family == BillFamily::StockCount, m_grid));
    // Width hints in characters; the line number and the goods texts get fixed defaults.
    const QFontMetrics fm(font());
    for (int c = 0; c < cols.size(); ++c) {
        int chars = cols[c].width;
        if (chars <= 0)
            chars = c == 0 ? 4 : cols[c].field == QLatin1String("SpName") ? 16 : isNumericKind(cols[c].format) ? 9 : 10;
        m_grid->setColumnWidth(c, fm.horizontalAdvance(QLatin1Char('0')) * chars + 12);
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_selectSp = new QPushButton(QStringLiteral(">>"), m_grid->viewport());
    m_selectSp->setObjectName(QStringLiteral("btnSelectSP"));
    m_selectSp->setFixedSize(22, 20);
    m_selectSp->setFocusPolicy(Qt::NoFocus);
    m_selectSp->hide();

    connect(m_selectSp, &QPushButton::clicked, this, &BillEntryForm::pickKey);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { placeKeyButton(); });
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeKeyButton(); });
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeKeyButton(); });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() == 1 && m_opt != 2)
            pickKey();
    });
    // Every edit of a cell has computed its line already: the form is changed, the total follows.
    connect(m_lines, &BillLinesModel::edited, this, &BillEntryForm::markDirty);
    connect(m_lines, &BillLinesModel::edited, this, &BillEntryForm::showTotal);
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
}

void BillEntryForm::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmGrid"));
    m_miAddInfo = m_menu->addAction(QStringLiteral("增加信息"), this, &BillEntryForm::pickKey);
    m_menu->addAction(QStringLiteral("打印单据"), this, &BillEntryForm::PrintBill);
    m_miDeleteLine = m_menu->addAction(QStringLiteral("删除选中行"), this, [this] {
        if (currentRow() < 0 || !AskDestructive(kDeleteLineQuestion))
            return;
        deleteSelectedLine();
    });
    m_menu->addAction(QStringLiteral("复制表格信息"), this, &BillEntryForm::copyGrid);
    m_menu->addSeparator();
    m_miAddRow = m_menu->addAction(QStringLiteral("增加表格行"), this, &BillEntryForm::addGridRow);
    m_miClear = m_menu->addAction(QStringLiteral("清除表格数据"), this, [this] {
        if (AskDestructive(kClearGridQuestion))
            clearGrid();
    });
    m_miAddInfo->setObjectName(QStringLiteral("miAddInfo"));
    m_miDeleteLine->setObjectName(QStringLiteral("miDeleteLine"));
    m_miAddRow->setObjectName(QStringLiteral("miAddRow"));
    m_miClear->setObjectName(QStringLiteral("miClear"));
}

int BillEntryForm::columnOf(const QString& field) const { return columnIndexOf(m_info.lineColumns, field); }

QString BillEntryForm::cell(int row, const QString& field) const { return m_lines->text(row, field); }

void BillEntryForm::setCell(int row, const QString& field, const QString& text) { m_lines->setText(row, field, text); }

int BillEntryForm::lineNumber(int row) const { return m_lines->lineNumber(row); }

int BillEntryForm::currentRow() const { return m_grid->currentIndex().row(); }

QString BillEntryForm::currentField() const { return m_lines->fieldOf(m_grid->currentIndex().column()); }

void BillEntryForm::setCurrentCell(int row, const QString& field) { m_grid->setCurrentIndex(m_lines->index(row, columnOf(field))); }

Money BillEntryForm::total() const { return m_lines->total(); }

void BillEntryForm::resetGrid(int firstNumber)
{
    m_lines->setRounding(LineRounding::read(m_db));
    m_lines->reset(kLineRows, firstNumber);
    showTotal();
}

// ---- modes ---------------------------------------------------------------------------

bool BillEntryForm::prepareAdd()
{
    m_opt = 0;
    setWindowTitle(m_info.texts.addCaption);
    setButtonsForMode();
    return NewBill();
}

std::optional<Bill> BillEntryForm::loadStored(const QString& billCode)
{
    QString error;
    std::optional<Bill> b = m_store.load(m_info.kind, billCode, &error);
    if (!b)
        ShowError(kOpenFormFailedText + (error.isEmpty() ? kBillMissingText : error));
    return b;
}

bool BillEntryForm::prepareEdit(const QString& billCode)
{
    const std::optional<Bill> b = loadStored(billCode);
    if (!b)
        return false;
    m_opt = 1;
    setWindowTitle(m_info.texts.editCaption);
    setButtonsForMode();
    loadBill(*b);
    // The discount for new lines: the partner's rate, 1 when the partner is gone.
    m_jk = Money::fromInt(1);
    if (!b->header.unitCode.isEmpty()) {
        SaveCusInfo(b->header.unitCode);
        m_cusAddr = b->header.unitAddr;
        m_cusPhone = b->header.unitPhone;
        m_cusMan = b->header.unitMan;
    }
    return true;
}

bool BillEntryForm::prepareView(const QString& billCode)
{
    const std::optional<Bill> b = loadStored(billCode);
    if (!b)
        return false;
    m_opt = 2;
    setWindowTitle(m_info.texts.viewCaption);
    loadBill(*b);
    setButtonsForMode();
    return true;
}

void BillEntryForm::showModal() { exec(); }

void BillEntryForm::AddRecord()
{
    if (prepareAdd())
        showModal();
}

void BillEntryForm::EditRecord(const QString& billCode)
{
    if (prepareEdit(billCode))
        showModal();
}

void BillEntryForm::ViewRecord(const QString& billCode)
{
    if (prepareView(billCode))
        showModal();
}

void BillEntryForm::setButtonsForMode()
{
    const bool view = m_opt == 2;
    m_add->setVisible(!view);
    m_save->setVisible(!view);
    m_sh->setVisible(!view);
    m_add->setEnabled(false);
    m_save->setEnabled(!view);
    m_sh->setEnabled(!view);
    m_selectEmp->setEnabled(!view);
    m_selectSp->setEnabled(!view);
    for (QPushButton* b : m_controlButtons)
        b->setEnabled(!view);
    m_date->setEnabled(!view);
    for (const EntryControl& c : m_info.entryControls) {
        QWidget* w = control(c.objectName);
        if (c.kind == EntryControlKind::Text)
            edit(c.objectName)->setReadOnly(view);
        else if (c.kind != EntryControlKind::Party && w)
            w->setEnabled(!view);
    }
    m_miAddInfo->setEnabled(!view);
    m_miAddRow->setEnabled(!view);
    m_miDeleteLine->setEnabled(!view);
    m_miClear->setEnabled(m_opt == 0);
    m_lines->setReadOnly(view);
    m_grid->setEditTriggers(view ? QAbstractItemView::NoEditTriggers
                                 : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                       | QAbstractItemView::AnyKeyPressed);
}

void BillEntryForm::applyRights()
{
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
    if (m_opt == 2)
        return;
    // The walk starts at the first field a clerk fills, so Enter passes every header field
    // in order (the handler and the warehouses before the partner too).
    m_date->setFocus();
}

bool BillEntryForm::NewBill()
{
    QString error;
    const QString code = GetBillCode(m_db, m_info.headerTable, QStringLiteral("BillCode"), m_info.prefix, &error);
    if (code.isEmpty()) {
        ShowError(error);
        return false;
    }
    m_loading = true;
    m_code->setText(code);
    m_jk = Money::fromInt(1);
    m_date->setDate(Clock::today());
    clearHeader();
    resetGrid(1);
    m_loaded = Bill{};
    m_loaded.kind = m_info.kind;
    m_loading = false;
    m_dirty = false;
    m_stored = false;
    return true;
}

void BillEntryForm::loadBill(const Bill& bill)
{
    m_loading = true;
    m_loaded = bill;
    m_stored = true;
    loadHeader(bill.header);

    m_lines->setRounding(LineRounding::read(m_db));
    m_lines->load(bill.lines, kLineRows);
    if (hooks().loadLines)
        hooks().loadLines(*this, bill);
    showTotal();
    m_loading = false;
    m_dirty = false;
}

// ---- pickers and lookups -----------------------------------------------------------------

PickerResult BillEntryForm::pick(PickerKind kind)
{
    if (pickerHook())
        return pickerHook()(kind);
    return runPicker(m_db, kind, this);
}

void BillEntryForm::pickHandler()
{
    if (m_opt == 2)
        return;
    const PickerResult r = pick(PickerKind::Employee);
    if (!r.isEmpty())
        m_emp->setText(r.text.trimmed());
    moveOnFrom(m_emp);
}

void BillEntryForm::pickPartner()
{
    QLineEdit* cus = edtCus();
    if (m_opt == 2 || !cus)
        return;
    const PickerResult r = pick(PickerKind::Partner);
    if (r.isEmpty())
        return;
    cus->setText(r.text);
    SaveCusInfo(TextBefore(r.text, QStringLiteral(")")));
    // The partner is chosen: Enter now belongs to the next field, not to the picker again.
    moveOnFrom(cus);
}

void BillEntryForm::SaveCusInfo(const QString& cusCode)
{
    SqlQuery q(m_db, QStringLiteral("SELECT CusAddr, CusPrice, CusPhone, CusMan FROM ZlCustom WHERE CusCode=:sCode"));
    q.bindText(QStringLiteral(":sCode"), cusCode.trimmed());
    if (!q.exec() || !q.next())
        return;
    m_cusAddr = q.text(QStringLiteral("CusAddr"));
    m_cusPhone = q.text(QStringLiteral("CusPhone"));
    m_cusMan = q.text(QStringLiteral("CusMan"));
    m_jk = q.money(QStringLiteral("CusPrice"));
}

void BillEntryForm::pickKey()
{
    if (m_opt == 2)
        return;
    const int row = qMax(0, currentRow());
    m_grid->setCurrentIndex(m_lines->index(row, 1));
    bool filled = false;
    if (hooks().pickKey) {
        filled = hooks().pickKey(*this, row);
    } else if (m_family.goods) {
        // The count reads the ledger of its warehouse: the warehouse comes first.
        if (m_info.family == BillFamily::StockCount && warehouseOf(cbbCK()->objectName()) == 0) {
            fail(m_info.texts.checkWarehouse, cbbCK());
            cbbCK()->showPopup();
            return;
        }
        const PickerResult r = pick(PickerKind::Goods);
        if (r.isEmpty())
            return;
        filled = fillGoodsRow(row, r.text);
    }
    if (!filled || m_info.enterWalk.isEmpty())
        return;
    moveToCell(row, columnOf(m_info.enterWalk.first().second), true);
}

bool BillEntryForm::goodsAlreadyInGrid(const QString& code) const
{
    if (m_lines->rowOfKey(code) < 0)
        return false;
    ShowWarning(keyTwiceText(m_info, code));
    return true;
}

// The switch "当商品库存小于等于零时不允许出库": an item the warehouse does not hold is not put
// into a bill that takes stock out; the audit checks it again.
bool BillEntryForm::refusedOutOfStock(const QString& code, const QString& name)
{
    const std::optional<HeaderField> side = stockOutWarehouseField(m_info);
    if (!side || !BookkeepingRules::read(m_db).noOutOfStock)
        return false;
    QString list;
    for (const EntryControl& c : m_info.entryControls)
        if (c.kind == EntryControlKind::Warehouse && c.field == *side)
            list = c.objectName;
    const qint64 warehouse = warehouseOf(list);
    if (warehouse == 0) {
        const EntryControl* c = nullptr;
        for (const EntryControl& e : m_info.entryControls)
            if (e.objectName == list)
                c = &e;
        fail(c ? c->check : m_info.texts.checkWarehouse, control(list));
        return true;
    }
    QString error;
    const QString refusal = outOfStockRefusal(m_db, warehouse, code, name, &error);
    if (refusal.isEmpty())
        return false;
    if (!error.isEmpty())
        ShowError(error);
    else
        ShowWarning(refusal);
    return true;
}

bool BillEntryForm::fillGoodsRow(int row, const QString& spCode)
{
    const QString code = spCode.trimmed();
    if (code.isEmpty() || goodsAlreadyInGrid(code))
        return false;
    // The count reads the warehouse's ledger quantity; the other goods kinds read a price.
    const bool counting = m_info.family == BillFamily::StockCount;
    const GoodsLookupResult r = counting ? lookupCountedGoods(m_db, code, warehouseOf(cbbCK()->objectName()))
                                         : lookupGoods(m_db, m_info.lookupKind, code);
    if (r.outcome == LookupOutcome::Failed) {
        ShowError(r.error);
        return false;
    }
    if (r.outcome == LookupOutcome::NoLedgerRow) {
        ShowWarning(kNoLedgerRowText);
        return false;
    }
    if (r.outcome != LookupOutcome::Found || (!counting && refusedOutOfStock(r.row.spCode, r.row.spName)))
        return false;
    QList<QPair<QString, QString>> cells = {
        {QStringLiteral("SpCode"), r.row.spCode}, {QStringLiteral("SpName"), r.row.spName},
        {QStringLiteral("SpColor"), r.row.spColor}, {QStringLiteral("SpKg"), r.row.spKg},
        {QStringLiteral("SpDw"), r.row.spDw},
    };
    if (counting) {
        cells.append({QStringLiteral("SpSysQty"), plainMoneyText(r.row.ledgerQty)});
    } else {
        cells.append({QStringLiteral("SpQty"), QStringLiteral("1")});
        Money price = r.row.price;
        Money jk = m_jk;
        // Price memory: what the partner last got for the item on an audited bill of this kind.
        QList<PriceHistoryRow> last;
        if (m_info.family == BillFamily::Trade && priceMemoryOn() && !partnerCode().isEmpty()
            && priceHistory(m_db, m_info.kind, partnerCode(), r.row.spCode, 1, &last, nullptr) && !last.isEmpty()) {
            price = last.first().price;
            jk = last.first().jk;
        }
        if (r.row.hasPrice)
            cells.append({QStringLiteral("SpPrice"), price.format(appState().PriceFormat)});
        cells.append({QStringLiteral("JK"), plainMoneyText(jk)});
    }
    m_loading = true;
    for (const auto& [field, value] : cells)
        setCell(row, field, value);
    m_loading = false;
    m_dirty = true;
    return true;
}

QString BillEntryForm::partnerCode() const
{
    const QLineEdit* cus = edtCus();
    return cus ? TextBefore(cus->text(), QStringLiteral(")")).trimmed() : QString();
}

void BillEntryForm::showPriceHistory(int row)
{
    const QString code = cell(row, QStringLiteral("SpCode")).trimmed();
    if (m_opt == 2 || code.isEmpty() || partnerCode().isEmpty())
        return;
    QList<PriceHistoryRow> rows;
    QString error;
    if (!priceHistory(m_db, m_info.kind, partnerCode(), code, kPriceHistoryRows, &rows, &error)) {
        ShowError(error);
        return;
    }
    if (rows.isEmpty()) {
        ShowInfo(kNoPriceHistoryText);
        return;
    }
    PriceHistoryDialog dialog(rows, QStringLiteral("历史价格：%1").arg(cell(row, QStringLiteral("SpName"))), this);
    execModal(dialog);
    if (dialog.result() != QDialog::Accepted || dialog.chosen() < 0)
        return;
    const PriceHistoryRow& taken = rows[dialog.chosen()];
    m_loading = true;
    setCell(row, QStringLiteral("SpPrice"), taken.price.format(appState().PriceFormat));
    setCell(row, QStringLiteral("JK"), plainMoneyText(taken.jk));
    m_loading = false;
    m_dirty = true;
    setCurrentCell(row, QStringLiteral("SpPrice"));
    m_grid->setFocus();
}

void BillEntryForm::FillSpToGrid(const QString& spCode, const QString& kind)
{
    const int row = qMax(0, currentRow());
    if (kind.compare(m_info.lookupKind, Qt::CaseInsensitive) == 0)
        fillGoodsRow(row, spCode);
}

void BillEntryForm::FillSpToRow(int row, const QString& spCode)
{
    m_grid->setCurrentIndex(m_lines->index(row, 1));
    FillSpToGrid(spCode, m_info.lookupKind);
}

// ---- line arithmetic -------------------------------------------------------------------

void BillEntryForm::showTotal()
{
    if (m_money)
        m_money->setText(m_lines->total().format(appState().MoneyFormat));
}

void BillEntryForm::recompute() { showTotal(); }

// ---- grid rows ---------------------------------------------------------------------------

void BillEntryForm::deleteSelectedLine()
{
    const int row = currentRow();
    if (row < 0 || m_opt == 2)
        return;
    // The stored line leaves the account set with the next save, in its transaction.
    m_lines->removeRow(row);
    m_dirty = true;
    showTotal();
    placeKeyButton();
}

void BillEntryForm::addGridRow()
{
    if (m_opt == 2)
        return;
    int highest = 0;
    for (const BillLine& l : m_loaded.lines)
        highest = qMax(highest, l.sh);
    m_lines->appendRow(highest);
}

void BillEntryForm::clearGrid()
{
    if (m_opt == 2)
        return;
    int first = 1;
    // A stored bill keeps its line numbers unique: new rows follow the highest stored one.
    for (const BillLine& l : m_loaded.lines)
        first = qMax(first, l.sh + 1);
    resetGrid(m_stored ? first : 1);
    m_dirty = true;
}

void BillEntryForm::copyGrid()
{
    QStringList lines;
    auto rowText = [](const QStringList& cells) {
        QString s;
        for (const QString& c : cells)
            s += c.trimmed() + QLatin1Char('\t');
        return s;
    };
    QStringList heads;
    for (int c = 1; c < m_info.lineColumns.size(); ++c)
        heads << m_info.lineColumns[c].title;
    lines << rowText(heads);
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        if (cell(r, m_family.keyField).isEmpty())
            continue;
        QStringList cells;
        for (int c = 1; c < m_info.lineColumns.size(); ++c)
            cells << cell(r, m_info.lineColumns[c].field);
        lines << rowText(cells);
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// ---- keyboard ----------------------------------------------------------------------------

bool BillEntryForm::keepsEnter(QObject*) const
{
    // Only the fields below react to Enter in a bill form.
    return true;
}

QList<QWidget*> BillEntryForm::headerWalk() const
{
    QList<QWidget*> fields{m_code, m_date, m_emp};
    for (const EntryControl& c : m_info.entryControls)
        if (QWidget* w = control(c.objectName))
            fields << w;
    return fields;
}

void BillEntryForm::moveOnFrom(QWidget* field)
{
    const QList<QWidget*> fields = headerWalk();
    for (qsizetype i = fields.indexOf(field) + 1; i > 0 && i < fields.size(); ++i)
        if (fields[i]->isVisibleTo(this) && fields[i]->isEnabled()) {
            fields[i]->setFocus();
            return;
        }
    moveToCell(0, 1, false);
}

void BillEntryForm::enterInHeader(QWidget* field)
{
    if (m_opt == 2) {   // a bill only looked at: Enter just moves on
        moveOnFrom(field);
        return;
    }
    if (field == m_emp) {
        pickHandler();
        return;
    }
    for (const EntryControl& c : m_info.entryControls) {
        if (control(c.objectName) != field)
            continue;
        if (c.kind == EntryControlKind::Party) {
            pickPartner();
        } else if (auto* list = qobject_cast<PickList*>(field); list && list->currentIndex() < 0) {
            // Nothing chosen yet: the list opens, and the choice taken from it moves on.
            m_walkList = list;
            list->showPopup();
        } else if (c.enterTo == kEnterToGrid) {
            moveToCell(0, 1, false);
        } else if (QWidget* to = control(c.enterTo)) {
            to->setFocus();
        } else {
            moveOnFrom(field);
        }
        return;
    }
    moveOnFrom(field);   // the number and the date
}

void BillEntryForm::moveToCell(int row, int column, bool edit)
{
    if (column < 0)
        return;
    m_grid->setFocus();
    const QModelIndex index = m_lines->index(row, column);
    m_grid->setCurrentIndex(index);
    if (edit && m_opt != 2 && m_info.lineColumns.value(column).editable) {
        m_grid->edit(index);
        // What the clerk types replaces the proposed value (the quantity 1, the price).
        if (auto* editor = qobject_cast<QLineEdit*>(m_grid->indexWidget(index)))
            editor->selectAll();
    }
}

void BillEntryForm::gridEnter()
{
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
            moveToCell(row, columnOf(step.second), true);
        else if (row + 1 < m_lines->rowCount())
            moveToCell(row + 1, 1, false);
        else
            save();
        return;
    }
}

bool BillEntryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // F8 in the price cell of a trade bill: the partner's last prices of the item.
        if (key->key() == Qt::Key_F8 && w && w->window() == this && (w == m_grid || m_grid->isAncestorOf(w))
            && m_info.family == BillFamily::Trade && currentField() == QLatin1String("SpPrice")) {
            if (w != m_grid)
                m_grid->setFocus();   // the open cell editor keeps its text
            showPriceHistory(currentRow());
            return true;
        }
        if (enter && w && w->window() == this && key->modifiers() == Qt::NoModifier) {
            if (w == m_grid || m_grid->isAncestorOf(w)) {
                if (w != m_grid) {
                    // The open cell editor: keep its text, then walk on.
                    m_grid->setFocus();
                }
                gridEnter();
                return true;
            }
            // A header field walks on (a picker field after its picker); the date's spin
            // box and the like count as the field they belong to.
            for (QWidget* field : headerWalk())
                if (w == field || field->isAncestorOf(w)) {
                    enterInHeader(field);
                    return true;
                }
            return true;   // nothing else reacts to Enter
        }
    }
    return FrmBase::eventFilter(watched, event);
}

void BillEntryForm::placeKeyButton()
{
    const int row = currentRow();
    if (m_opt == 2 || row < 0 || m_grid->currentIndex().column() != 1) {
        m_selectSp->hide();
        return;
    }
    const QRect r = m_grid->visualRect(m_lines->index(row, 1));
    m_selectSp->setFixedHeight(qMax(16, r.height() - 2));
    m_selectSp->move(r.right() - m_selectSp->width() + 1, r.top() + 1);
    m_selectSp->show();
    m_selectSp->raise();
}

// ---- closing -----------------------------------------------------------------------------

bool BillEntryForm::confirmDiscard()
{
    if (m_opt == 2 || !m_dirty)
        return true;
    return AskDestructive(kDiscardChangesQuestion);
}

void BillEntryForm::reject()
{
    // Escape, "关闭(&C)" and the close box all end here: unsaved changes are asked about.
    if (m_closing)
        return;
    if (!confirmDiscard())
        return;
    m_closing = true;
    FrmBase::reject();
    m_closing = false;
}

void BillEntryForm::closeEvent(QCloseEvent* event)
{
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

Bill BillEntryForm::billFromForm(QList<int>* rows) const
{
    Bill b;
    b.kind = m_info.kind;
    b.header = m_loaded.header;
    readHeader(b.header);
    // The draft judges completeness: the model marks which required cells are empty or did
    // not read as numbers (a settled item's amounts are cells of the grid, not the line).
    m_lines->setRounding(LineRounding::read(m_db));
    b.lines = m_lines->lines(rows);
    b.header.billMoney = billTotal(m_info, b.lines);
    return b;
}

bool BillEntryForm::CheckInput()
{
    QList<int> rows;
    const QList<DraftProblem> problems = BillDraft(billFromForm(&rows), m_stored).validate();
    if (problems.isEmpty())
        return true;
    showProblem(problems.first(), rows);
    return false;
}

void BillEntryForm::showProblem(const DraftProblem& p, const QList<int>& rows)
{
    if (p.line >= 0) {
        moveToCell(rows.value(p.line), columnOf(p.lineField), false);
        fail(p.text, nullptr);
        return;
    }
    if (p.rule == DraftRule::NoLines) {
        fail(p.text, m_grid);
        return;
    }
    if (p.control == m_code->objectName()) {
        fail(p.text, m_code);
        return;
    }
    if (p.control == m_emp->objectName()) {
        fail(p.text, m_emp);
        pickHandler();
        return;
    }
    fail(p.text, p.control.isEmpty() ? nullptr : control(p.control));
    if (p.rule != DraftRule::HeaderControl)
        return;
    // An empty control opens its picker or list, as Enter on it would.
    for (const EntryControl& c : m_info.entryControls)
        if (c.objectName == p.control && c.kind == EntryControlKind::Party) {
            pickPartner();
            return;
        }
    if (PickList* list = pickList(p.control))
        list->showPopup();
}

bool BillEntryForm::SaveBill()
{
    Bill b = billFromForm();
    const QString provisional = m_code->text().trimmed();
    const bool wasNew = !m_stored;
    StoreResult r = m_stored ? m_store.saveEdit(b, currentActor()) : m_store.saveNew(b, currentActor());
    if (!r.ok) {
        ShowWarning(kSaveErrorPrefix + r.message);
        return false;
    }
    // The number shown was provisional; another workstation may have taken it meanwhile.
    if (wasNew && r.code != provisional)
        ShowInfo(renumberedText(r.code));
    // The form shows what is stored now: the issued number, the line numbers, the edit token.
    QString error;
    std::optional<Bill> stored = m_store.load(m_info.kind, b.header.billCode, &error);
    if (stored) {
        const bool was = m_loading;
        m_loading = true;
        m_loaded = *stored;
        m_code->setText(stored->header.billCode);
        m_loading = was;
    } else {
        m_loaded = b;
    }
    m_stored = true;
    m_dirty = false;
    return true;
}

bool BillEntryForm::AuditBill()
{
    const BillTexts& t = m_info.texts;
    if (!m_stored || m_dirty) {
        // Pending changes are saved first, so the audit moves what the form shows.
        if (!CheckInput())
            return false;
        if (!SaveBill())
            return false;   // its reason was shown; the entry stays as typed
    }
    const AuditResult r = auditBill(m_db, m_info.kind, m_code->text().trimmed(), currentActor());
    switch (r.status) {
    case AuditStatus::Done:
        if (auto stored = m_store.load(m_info.kind, m_code->text().trimmed()))
            m_loaded = *stored;
        return true;
    case AuditStatus::NoBill:
        ShowWarning(t.formNotSaved);
        return false;
    case AuditStatus::Busy:
        ShowWarning(t.formBusy);
        return false;
    case AuditStatus::AlreadyInState:
    case AuditStatus::Referenced:
    case AuditStatus::Refused:
        ShowWarning(r.text.isEmpty() ? r.detail : r.text);
        return false;
    case AuditStatus::Failed:
        ShowMessage(t.formErrorKind, t.formErrorPrefix + r.detail);
        return false;
    }
    return false;
}

void BillEntryForm::save()
{
    if (m_opt == 2)
        return;
    if (!CheckInput())
        return;
    // Every failure is told once, with its reason, where it is found.
    if (!SaveBill())
        return;
    if (!m_canAudit || !AskYesNo(kAuditQuestion)) {
        if (m_opt == 0) {
            m_add->setEnabled(true);
            m_save->setEnabled(false);
        }
        ShowInfo(kDraftSavedText);
        return;
    }
    if (AuditBill()) {
        if (m_opt == 0)
            m_add->setEnabled(true);
        m_save->setEnabled(false);
        m_sh->setEnabled(false);
        ShowInfo(kFormAuditDoneText);
    } else if (m_opt == 0) {
        m_add->setEnabled(true);
        m_save->setEnabled(false);
    }
}

void BillEntryForm::newBill()
{
    if (m_opt != 0)
        return;
    if (!confirmDiscard())
        return;
    if (!NewBill())
        return;
    m_add->setEnabled(false);
    m_save->setEnabled(true);
    m_sh->setEnabled(m_canAudit);
    for (const EntryControl& c : m_info.entryControls)
        if (c.checkOrder == 1)
            if (QWidget* w = control(c.objectName))
                w->setFocus();
}

void BillEntryForm::audit()
{
    if (m_opt == 2 || !m_sh->isEnabled())
        return;
    if (AuditBill()) {
        m_sh->setEnabled(false);
        m_save->setEnabled(false);
        if (m_opt == 0)
            m_add->setEnabled(true);
        ShowInfo(kFormAuditDoneText);
    }
}

void BillEntryForm::PrintBill()
{
    printFormBill(m_db, m_info.printKind, m_code->text().trimmed(), this);
}

}
