#include "bills/ui/BillEntryForm.h"

#include "base/AppState.h"
#include "base/Clock.h"
#include "base/Prompt.h"
#include "base/TextUtil.h"
#include "framework/ui/DesktopSeams.h"
#include "bills/Audit.h"
#include "bills/ui/BillPrint.h"
#include "basedata/ui/Pickers.h"
#include "db/DataServices.h"
#include "db/Database.h"
#include "framework/ui/PickList.h"

#include <QApplication>
#include <QClipboard>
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
#include <QTableWidget>
#include <QVBoxLayout>

namespace nv {

namespace {

std::function<PickerResult(PickerKind)>& pickerHook()
{
    static std::function<PickerResult(PickerKind)> hook;
    return hook;
}

// Columns of the trade grid.
enum Col { cNo = 0, cCode, cName, cColor, cKg, cDw, cQty, cPrice, cJK, cJKPrice, cMoney, cNote };

// A number without trailing zeros ("3", "0.95").
QString plainNumber(Money m)
{
    QString s = m.toString(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// Cell editors of the number columns accept digits and one decimal point only.
class NumberDelegate : public QStyledItemDelegate
{
public:
    NumberDelegate(QList<int> numberColumns, QObject* parent)
        : QStyledItemDelegate(parent), m_columns(std::move(numberColumns)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(w); e && m_columns.contains(index.column()))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), e));
        return w;
    }

private:
    QList<int> m_columns;
};

}

void BillEntryForm::setPickerHook(std::function<PickerResult(PickerKind)> hook) { pickerHook() = std::move(hook); }

BillEntryForm::BillEntryForm(Database& db, BillKind kind, QWidget* parent)
    : FrmBase(parent), m_db(db), m_info(billKind(kind)), m_store(db)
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

    m_money = new QLineEdit(this);
    m_money->setObjectName(QStringLiteral("edtMoney"));
    m_money->setReadOnly(true);
    m_money->setAlignment(Qt::AlignRight);
    m_money->setMaximumWidth(160);
    m_money->setStyleSheet(QStringLiteral("QLineEdit { background: #F0F0F0; font-weight: bold; }"));
    m_money->setText(QStringLiteral("0"));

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
    bottom->addWidget(new QLabel(m_info.texts.moneyCaption.isEmpty() ? QStringLiteral("合计金额") : m_info.texts.moneyCaption, this));
    bottom->addWidget(m_money);
    bottom->addStretch(1);
    for (QPushButton* b : {m_add, m_save, m_print, m_sh, m_close})
        bottom->addWidget(b);

    auto* v = new QVBoxLayout(this);
    v->addLayout(header);
    v->addWidget(m_grid, 1);
    v->addLayout(bottom);

    setTabOrder(m_code, m_date);
    setTabOrder(m_date, m_emp);
    setTabOrder(m_emp, m_ck);
    setTabOrder(m_ck, m_cus);
    setTabOrder(m_cus, m_order);
    setTabOrder(m_order, m_fp);
    setTabOrder(m_fp, m_remark);
    setTabOrder(m_remark, m_grid);
    setTabOrder(m_grid, m_save);
    setTabOrder(m_save, m_add);
    setTabOrder(m_add, m_close);
    setTabOrder(m_close, m_print);
    setTabOrder(m_print, m_sh);

    connect(m_add, &QPushButton::clicked, this, &BillEntryForm::newBill);
    connect(m_save, &QPushButton::clicked, this, &BillEntryForm::save);
    connect(m_print, &QPushButton::clicked, this, &BillEntryForm::PrintBill);
    connect(m_sh, &QPushButton::clicked, this, &BillEntryForm::audit);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto markDirty = [this] {
        if (!m_loading)
            m_dirty = true;
    };
    for (QLineEdit* e : {m_emp, m_cus, m_order, m_fp, m_remark})
        connect(e, &QLineEdit::textChanged, this, markDirty);
    connect(m_date, &QDateEdit::dateChanged, this, markDirty);
    connect(m_ck, &QComboBox::currentIndexChanged, this, markDirty);

    m_date->setDate(Clock::today());
    fillWarehouses();
    resetGrid(1);
}

void BillEntryForm::buildHeader(QGridLayout* g)
{
    const BillTexts& t = m_info.texts;
    auto edit = [this](const char* name, bool readOnly = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        if (readOnly)
            e->setStyleSheet(QStringLiteral("QLineEdit { background: #F0F0F0; }"));
        return e;
    };
    auto pickButton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto withButton = [this](QLineEdit* e, QPushButton* b) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(e, 1);
        h->addWidget(b);
        return w;
    };
    m_code = edit("edtCode", true);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_emp = edit("edtEmp", true);
    m_selectEmp = pickButton("btnSelectEmp", QStringLiteral(">>"));
    m_cus = edit("edtCus", true);
    m_selectCus = pickButton("btnSelectCus", m_info.kind == BillKind::SXTH ? QStringLiteral("...") : QStringLiteral(">>"));
    m_ck = new PickList(this);
    m_ck->setObjectName(QStringLiteral("cbbCK"));
    m_order = edit("edtDBillCode");
    m_fp = edit("edtFpCode");
    m_remark = edit("edtRemark");

    g->addWidget(new QLabel(QStringLiteral("单据编号"), this), 0, 0);
    g->addWidget(m_code, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("业务日期 "), this), 0, 2);
    g->addWidget(m_date, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("经手人"), this), 0, 4);
    g->addWidget(withButton(m_emp, m_selectEmp), 0, 5);
    g->addWidget(new QLabel(t.warehouseCaption, this), 1, 0);
    g->addWidget(m_ck, 1, 1);
    g->addWidget(new QLabel(t.partyCaption, this), 1, 2);
    g->addWidget(withButton(m_cus, m_selectCus), 1, 3, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("订单号"), this), 2, 0);
    g->addWidget(m_order, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("开票号码"), this), 2, 2);
    g->addWidget(m_fp, 2, 3);
    g->addWidget(new QLabel(t.remarkCaption, this), 3, 0);
    g->addWidget(m_remark, 3, 1, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    connect(m_selectEmp, &QPushButton::clicked, this, &BillEntryForm::pickHandler);
    connect(m_selectCus, &QPushButton::clicked, this, &BillEntryForm::pickPartner);
    connect(m_ck, &PickList::aboutToShowPopup, this, &BillEntryForm::fillWarehouses);
}

void BillEntryForm::buildGrid()
{
    m_grid = new QTableWidget(kLineRows, m_info.lineColumns.size(), this);
    m_grid->setObjectName(QStringLiteral("strGrid"));
    QStringList headings;
    for (const ColumnDef& c : m_info.lineColumns)
        headings << c.title;
    m_grid->setHorizontalHeaderLabels(headings);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->setFixedHeight(30);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->setAlternatingRowColors(true);
    m_grid->setStyleSheet(QStringLiteral("QTableWidget { alternate-background-color: #FFFFFF; background: #F9F9F9; }"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setItemDelegate(new NumberDelegate({cQty, cPrice, cJK, cJKPrice}, m_grid));
    const int widths[] = {40, 80, 140, 50, 80, 45, 65, 75, 50, 75, 85, 100};
    for (int c = 0; c < m_grid->columnCount() && c < 12; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_selectSp = new QPushButton(QStringLiteral(">>"), m_grid->viewport());
    m_selectSp->setObjectName(QStringLiteral("btnSelectSP"));
    m_selectSp->setFixedSize(22, 20);
    m_selectSp->setFocusPolicy(Qt::NoFocus);
    m_selectSp->hide();

    connect(m_selectSp, &QPushButton::clicked, this, &BillEntryForm::pickGoods);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { placeGoodsButton(); });
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeGoodsButton(); });
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeGoodsButton(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == cCode && m_opt != 2)
            pickGoods();
    });
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_loading || item->column() == cNo)
            return;
        m_dirty = true;
        recompute();
    });
    connect(m_grid, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
}

void BillEntryForm::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmGrid"));
    m_miAddInfo = m_menu->addAction(QStringLiteral("增加信息"), this, &BillEntryForm::pickGoods);
    m_menu->addAction(QStringLiteral("打印单据"), this, &BillEntryForm::PrintBill);
    m_miDeleteLine = m_menu->addAction(QStringLiteral("删除选中行"), this, [this] {
        const int row = m_grid->currentRow();
        if (row < 0 || !AskYesNo(kDeleteLineQuestion))
            return;
        deleteSelectedLine();
    });
    m_menu->addAction(QStringLiteral("复制表格信息"), this, &BillEntryForm::copyGrid);
    m_menu->addSeparator();
    m_miAddRow = m_menu->addAction(QStringLiteral("增加表格行"), this, &BillEntryForm::addGridRow);
    m_miClear = m_menu->addAction(QStringLiteral("清除表格数据"), this, [this] {
        if (AskYesNo(kClearGridQuestion))
            clearGrid();
    });
    m_miAddInfo->setObjectName(QStringLiteral("miAddInfo"));
    m_miDeleteLine->setObjectName(QStringLiteral("miDeleteLine"));
    m_miAddRow->setObjectName(QStringLiteral("miAddRow"));
    m_miClear->setObjectName(QStringLiteral("miClear"));
}

int BillEntryForm::priceDecimals() const { return decimalsOfPattern(appState().PriceFormat); }
int BillEntryForm::moneyDecimals() const { return decimalsOfPattern(appState().MoneyFormat); }

int BillEntryForm::gridRowCount() const { return m_grid->rowCount(); }

QString BillEntryForm::cell(int row, int column) const
{
    const QTableWidgetItem* it = m_grid->item(row, column);
    return it ? it->text().trimmed() : QString();
}

void BillEntryForm::setCell(int row, int column, const QString& text)
{
    QTableWidgetItem* it = m_grid->item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        const bool editable = m_opt != 2 && m_info.lineColumns.value(column).editable;
        it->setFlags(editable ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable)
                              : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        if (column >= cQty && column <= cMoney)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, column, it);
    }
    it->setText(text);
}

int BillEntryForm::lineNumber(int row) const { return cell(row, cNo).toInt(); }

void BillEntryForm::resetGrid(int firstNumber)
{
    const bool was = m_loading;
    m_loading = true;
    m_grid->clearContents();
    m_grid->setRowCount(kLineRows);
    for (int r = 0; r < kLineRows; ++r)
        for (int c = 0; c < m_grid->columnCount(); ++c)
            setCell(r, c, c == cNo ? QString::number(firstNumber + r) : QString());
    m_loading = was;
}

void BillEntryForm::fillWarehouses()
{
    const QString keep = m_ck->currentText();
    const bool was = m_loading;
    m_loading = true;
    m_ck->clear();
    SqlQuery q(m_db, QStringLiteral("SELECT ID, CKName FROM ZlCKInfo ORDER BY ID"));
    if (q.exec())   // a list that cannot be read stays empty
        while (q.next())
            m_ck->addItem(KeyAndName(q.intValue(QStringLiteral("ID")), q.text(QStringLiteral("CKName"))),
                          q.intValue(QStringLiteral("ID")));
    m_ck->setCurrentIndex(keep.isEmpty() ? -1 : m_ck->findText(keep));
    m_loading = was;
}

// ---- modes ---------------------------------------------------------------------------

bool BillEntryForm::prepareAdd()
{
    m_opt = 0;
    setWindowTitle(m_info.texts.addCaption);
    setButtonsForMode();
    return NewBill();
}

bool BillEntryForm::prepareEdit(const QString& billCode)
{
    QString error;
    const std::optional<Bill> b = m_store.load(m_info.kind, billCode, &error);
    if (!b) {
        ShowError(kOpenFormFailedText + (error.isEmpty() ? kBillMissingText : error));
        return false;
    }
    m_opt = 1;
    setWindowTitle(m_info.texts.editCaption);
    setButtonsForMode();
    loadBill(*b);
    // The discount for new lines: the partner's rate, 1 when the partner is gone.
    m_jk = Money::fromInt(1);
    SaveCusInfo(b->header.unitCode);
    m_cusAddr = b->header.unitAddr;
    m_cusPhone = b->header.unitPhone;
    m_cusMan = b->header.unitMan;
    return true;
}

bool BillEntryForm::prepareView(const QString& billCode)
{
    QString error;
    const std::optional<Bill> b = m_store.load(m_info.kind, billCode, &error);
    if (!b) {
        ShowError(kOpenFormFailedText + (error.isEmpty() ? kBillMissingText : error));
        return false;
    }
    m_opt = 2;
    setWindowTitle(m_info.texts.viewCaption);
    loadBill(*b);
    setButtonsForMode();
    return true;
}

void BillEntryForm::showModal()
{
    exec();
}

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
    m_selectCus->setEnabled(!view);
    m_selectSp->setEnabled(!view);
    m_ck->setEnabled(!view);
    m_date->setEnabled(!view);
    for (QLineEdit* e : {m_order, m_fp, m_remark})
        e->setReadOnly(view);
    m_miAddInfo->setEnabled(!view);
    m_miAddRow->setEnabled(!view);
    m_miDeleteLine->setEnabled(!view);
    m_miClear->setEnabled(m_opt == 0);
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
    if (m_opt != 2)
        m_cus->setFocus();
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
    m_cusAddr.clear();
    m_cusPhone.clear();
    m_cusMan.clear();
    m_date->setDate(Clock::today());
    for (QLineEdit* e : {m_emp, m_cus, m_order, m_remark, m_fp})
        e->clear();
    m_ck->setCurrentIndex(-1);
    m_money->setText(QStringLiteral("0"));
    m_total = Money();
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
    const BillHeader& h = bill.header;
    m_code->setText(h.billCode);
    m_date->setDate(h.date.isValid() ? h.date : Clock::today());
    m_emp->setText(h.handler);
    m_order->setText(h.dBillCode);
    m_cus->setText(h.unitCode.isEmpty() && h.theUnit.isEmpty() ? QString() : h.unitCode + QStringLiteral(")") + h.theUnit);
    fillWarehouses();
    const QString ck = h.ckId ? GetCKInfo(m_db, h.ckId) : QString();
    if (!ck.isEmpty())
        m_ck->setCurrentValue(ck);
    else if (h.ckId)
        m_ck->setCurrentValue(QString::number(h.ckId) + QStringLiteral(")"));
    m_remark->setText(h.note);
    m_fp->setText(h.fpCode);
    m_cusAddr = h.unitAddr;
    m_cusPhone = h.unitPhone;
    m_cusMan = h.unitMan;

    int highest = 0;
    for (const BillLine& l : bill.lines)
        highest = qMax(highest, l.sh);
    // Rows below the stored lines continue after the highest stored line number.
    resetGrid(highest + 1);
    const int needed = bill.lines.size() + 1;
    if (m_grid->rowCount() < needed)
        m_grid->setRowCount(needed);
    int r = 0;
    for (const BillLine& l : bill.lines) {
        setCell(r, cNo, QString::number(l.sh));
        setCell(r, cCode, l.spCode);
        setCell(r, cName, l.spName);
        setCell(r, cColor, l.spColor);
        setCell(r, cKg, l.spKg);
        setCell(r, cDw, l.spDw);
        setCell(r, cQty, plainNumber(l.qty));
        setCell(r, cPrice, l.price.toDecimalText());
        setCell(r, cJK, plainNumber(l.jk));
        setCell(r, cJKPrice, l.jkPrice.toDecimalText());
        setCell(r, cMoney, l.amount.toDecimalText());
        setCell(r, cNote, l.spNote);
        ++r;
    }
    for (int row = r, n = highest + 1; row < m_grid->rowCount(); ++row, ++n)
        setCell(row, cNo, QString::number(n));
    m_total = h.billMoney;
    m_money->setText(h.billMoney.format(appState().MoneyFormat));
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
    focusNextChild();
}

void BillEntryForm::pickPartner()
{
    if (m_opt == 2)
        return;
    const PickerResult r = pick(PickerKind::Partner);
    if (r.isEmpty())
        return;
    m_cus->setText(r.text);
    SaveCusInfo(TextBefore(r.text, QStringLiteral(")")));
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

void BillEntryForm::pickGoods()
{
    if (m_opt == 2)
        return;
    int row = m_grid->currentRow();
    if (row < 0)
        row = 0;
    const PickerResult r = pick(PickerKind::Goods);
    if (r.isEmpty())
        return;
    m_grid->setCurrentCell(row, cCode);
    FillSpToGrid(r.text, m_info.lookupKind);
    if (cell(row, cCode) == r.text.trimmed())
        moveToCell(row, cQty, true);
}

void BillEntryForm::FillSpToGrid(const QString& spCode, const QString& kind)
{
    const QString code = spCode.trimmed();
    if (code.isEmpty())
        return;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (cell(r, cCode) == code) {
            ShowWarning(kSameGoodsText);
            return;
        }
    const QString k = kind.toUpper();
    QString priceColumn;
    if (k == QLatin1String("JH") || k == QLatin1String("TH"))
        priceColumn = QStringLiteral("SpPrice");
    else if (k == QLatin1String("SX") || k == QLatin1String("ST"))
        priceColumn = QStringLiteral("SpOutPrice");
    else
        return;
    const int row = m_grid->currentRow() < 0 ? 0 : m_grid->currentRow();
    SqlQuery q(m_db, QStringLiteral("SELECT SpCode, SpName, SpColor, SpKg, SpDw, %1 AS Spprice FROM ZlSpInfo WHERE SpCode=:sCode")
                         .arg(priceColumn));
    q.bindText(QStringLiteral(":sCode"), code);
    if (!q.exec()) {
        ShowError(q.errorText());
        return;
    }
    if (!q.next())
        return;
    m_loading = true;
    setCell(row, cCode, q.text(QStringLiteral("SpCode")));
    setCell(row, cName, q.text(QStringLiteral("SpName")));
    setCell(row, cColor, q.text(QStringLiteral("SpColor")));
    setCell(row, cKg, q.text(QStringLiteral("SpKg")));
    setCell(row, cDw, q.text(QStringLiteral("SpDw")));
    setCell(row, cQty, QStringLiteral("1"));
    setCell(row, cPrice, q.money(QStringLiteral("Spprice")).format(appState().PriceFormat));
    setCell(row, cJK, plainNumber(m_jk));
    m_loading = false;
    m_dirty = true;
    recompute();
}

void BillEntryForm::FillSpToRow(int row, const QString& spCode)
{
    m_grid->setCurrentCell(row, cCode);
    FillSpToGrid(spCode, m_info.lookupKind);
}

// ---- line arithmetic -------------------------------------------------------------------

void BillEntryForm::recompute()
{
    const bool was = m_loading;
    m_loading = true;
    Money total;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (cell(r, cCode).isEmpty())
            continue;
        const QString qtyText = cell(r, cQty), priceText = cell(r, cPrice), jkText = cell(r, cJK);
        if (qtyText.isEmpty() || priceText.isEmpty() || jkText.isEmpty())
            continue;
        const Money qty = Money::parse(qtyText).value_or(Money());
        const Money price = Money::parse(priceText).value_or(Money());
        const Money jk = Money::parse(jkText).value_or(Money());
        const TradeLineAmounts a = tradeLineAmounts(qty, price, jk, priceDecimals(), moneyDecimals());
        setCell(r, cJKPrice, a.jkPrice.format(appState().PriceFormat));
        setCell(r, cMoney, a.amount.format(appState().MoneyFormat));
        total += a.amount;
    }
    m_total = total;
    m_money->setText(total.format(appState().MoneyFormat));
    m_loading = was;
}

// ---- grid rows ---------------------------------------------------------------------------

void BillEntryForm::deleteSelectedLine()
{
    const int row = m_grid->currentRow();
    if (row < 0 || m_opt == 2)
        return;
    // The stored line leaves the account set with the next save, in its transaction.
    m_grid->removeRow(row);
    m_dirty = true;
    recompute();
    placeGoodsButton();
}

void BillEntryForm::addGridRow()
{
    if (m_opt == 2)
        return;
    int highest = 0;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        highest = qMax(highest, lineNumber(r));
    for (const BillLine& l : m_loaded.lines)
        highest = qMax(highest, l.sh);
    const int row = m_grid->rowCount();
    m_loading = true;
    m_grid->insertRow(row);
    for (int c = 0; c < m_grid->columnCount(); ++c)
        setCell(row, c, c == cNo ? QString::number(highest + 1) : QString());
    m_loading = false;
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
    recompute();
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
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (cell(r, cCode).isEmpty())
            continue;
        QStringList cells;
        for (int c = 1; c < m_grid->columnCount(); ++c)
            cells << cell(r, c);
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

void BillEntryForm::moveToCell(int row, int column, bool edit)
{
    m_grid->setFocus();
    m_grid->setCurrentCell(row, column);
    if (edit && m_opt != 2 && m_info.lineColumns.value(column).editable)
        m_grid->editItem(m_grid->item(row, column));
}

void BillEntryForm::gridEnter()
{
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    if (row < 0 || m_opt == 2)
        return;
    if (column == cCode) {
        pickGoods();
        return;
    }
    for (const auto& step : m_info.enterWalk) {
        if (columnIndexOf(m_info.lineColumns, step.first) != column)
            continue;
        if (!step.second.isEmpty()) {
            moveToCell(row, columnIndexOf(m_info.lineColumns, step.second), true);
        } else if (row + 1 < m_grid->rowCount()) {
            moveToCell(row + 1, cCode, false);
        } else {
            save();
        }
        return;
    }
}

bool BillEntryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && w && w->window() == this && key->modifiers() == Qt::NoModifier) {
            if (w == m_grid || m_grid->isAncestorOf(w)) {
                if (w != m_grid) {
                    // The open cell editor: keep its text, then walk on.
                    m_grid->setFocus();
                }
                gridEnter();
                return true;
            }
            if (w == m_cus) {
                pickPartner();
                return true;
            }
            if (w == m_emp) {
                pickHandler();
                return true;
            }
            if (w == m_order) {
                m_remark->setFocus();
                return true;
            }
            if (w == m_remark) {
                moveToCell(0, cCode, false);
                return true;
            }
            return true;   // nothing else reacts to Enter
        }
    }
    return FrmBase::eventFilter(watched, event);
}

void BillEntryForm::placeGoodsButton()
{
    const int row = m_grid->currentRow();
    if (m_opt == 2 || row < 0 || m_grid->currentColumn() != cCode) {
        m_selectSp->hide();
        return;
    }
    const QRect r = m_grid->visualRect(m_grid->model()->index(row, cCode));
    m_selectSp->setFixedHeight(qMax(16, r.height() - 2));
    m_selectSp->move(r.right() - m_selectSp->width() + 1, r.top() + 1);
    m_selectSp->show();
    m_selectSp->raise();
}

// ---- checks, save, audit -----------------------------------------------------------------

bool BillEntryForm::fail(const QString& text, QWidget* focus)
{
    ShowWarning(text);
    if (focus)
        focus->setFocus();
    return false;
}

Bill BillEntryForm::billFromForm(bool* readable) const
{
    bool ok = true;
    Bill b;
    b.kind = m_info.kind;
    b.header = m_loaded.header;
    BillHeader& h = b.header;
    h.billCode = m_code->text().trimmed();
    h.date = m_date->date();
    h.handler = m_emp->text().trimmed();
    const QString cus = m_cus->text().trimmed();
    h.unitCode = TextBefore(cus, QStringLiteral(")")).trimmed();
    h.theUnit = TextAfter(cus, QStringLiteral(")")).trimmed();
    h.unitAddr = m_cusAddr;
    h.unitPhone = m_cusPhone;
    h.unitMan = m_cusMan;
    const QVariant key = m_ck->currentData();
    h.ckId = key.isValid() ? key.toLongLong() : KeyOf(m_ck->currentText());
    h.dBillCode = m_order->text().trimmed();
    h.note = m_remark->text().trimmed();
    h.fpCode = m_fp->text().trimmed();
    h.isFp = !h.fpCode.isEmpty();
    auto number = [&ok](const QString& text) {
        const std::optional<Money> m = Money::parse(text);
        if (!m)
            ok = false;
        return m.value_or(Money());
    };
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (cell(r, cCode).isEmpty())
            continue;
        BillLine l;
        l.sh = lineNumber(r);
        l.spCode = cell(r, cCode);
        l.spName = cell(r, cName);
        l.spColor = cell(r, cColor);
        l.spKg = cell(r, cKg);
        l.spDw = cell(r, cDw);
        l.qty = number(cell(r, cQty));
        l.price = number(cell(r, cPrice));
        l.jk = number(cell(r, cJK));
        const TradeLineAmounts a = tradeLineAmounts(l.qty, l.price, l.jk, priceDecimals(), moneyDecimals());
        l.jkPrice = a.jkPrice;
        l.amount = a.amount;
        l.spNote = cell(r, cNote);
        b.lines << l;
    }
    h.billMoney = billTotal(m_info, b.lines);
    if (readable)
        *readable = ok;
    return b;
}

bool BillEntryForm::CheckInput()
{
    const BillTexts& t = m_info.texts;
    if (m_code->text().trimmed().isEmpty())
        return fail(kEmptyNumberText, m_code);
    if (m_emp->text().trimmed().isEmpty()) {
        fail(kChooseHandlerText, m_emp);
        pickHandler();
        return false;
    }
    if (m_cus->text().trimmed().isEmpty()) {
        fail(t.checkParty, m_cus);
        pickPartner();
        return false;
    }
    if (m_ck->currentIndex() < 0 || m_ck->currentText().trimmed().isEmpty()) {
        fail(t.checkWarehouse, m_ck);
        m_ck->showPopup();
        return false;
    }
    if (m_opt == 0 && !m_stored) {
        QString error;
        const bool exists = HaveValue(m_db, m_info.headerTable, QStringLiteral("BillCode"), m_code->text().trimmed(), &error);
        if (!error.isEmpty()) {
            ShowError(kSaveErrorPrefix + error);
            return false;
        }
        if (exists)
            return fail(kAlreadySavedText, nullptr);
    }
    // Every row with a goods code needs a name and readable quantity, price and discount.
    bool any = false;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (cell(r, cCode).isEmpty())
            continue;
        any = true;
        bool complete = !cell(r, cName).isEmpty();
        for (int c : {int(cQty), int(cPrice), int(cJK), int(cJKPrice), int(cMoney)})
            complete = complete && Money::parse(cell(r, c)).has_value();
        if (!complete) {
            moveToCell(r, cQty, false);
            return fail(t.checkGrid, nullptr);
        }
    }
    if (!any)
        return fail(t.checkGrid, m_grid);
    return true;
}

bool BillEntryForm::SaveBill()
{
    Bill b = billFromForm();
    const QString op = appState().CurrentUserName;
    StoreResult r = m_stored ? m_store.saveEdit(b, op) : m_store.saveNew(b, op);
    if (!r.ok) {
        ShowWarning(kSaveErrorPrefix + r.message);
        return false;
    }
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
        if (!SaveBill()) {
            ShowError(t.formSaveFailure);
            return false;
        }
    }
    const AuditResult r = auditBill(m_db, m_info.kind, m_code->text().trimmed(), appState().CurrentUserName);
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
        ShowWarning(r.text);
        return false;
    case AuditStatus::Failed:
        if (t.formErrorCaption == kCaptionError)
            ShowError(t.formErrorPrefix + r.detail, t.formErrorCaption);
        else
            ShowWarning(t.formErrorPrefix + r.detail, t.formErrorCaption);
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
    if (!SaveBill()) {
        ShowError(kSaveFailedText);
        return;
    }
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
    } else {
        if (m_opt == 0) {
            m_add->setEnabled(true);
            m_save->setEnabled(false);
        }
        ShowError(kFormAuditFailText);
    }
}

void BillEntryForm::newBill()
{
    if (m_opt != 0)
        return;
    if (!NewBill())
        return;
    m_add->setEnabled(false);
    m_save->setEnabled(true);
    m_sh->setEnabled(m_canAudit);
    m_cus->setFocus();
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
    } else {
        ShowError(kFormAuditFailText);
    }
}

void BillEntryForm::PrintBill()
{
    printFormBill(m_info.printKind, m_code->text().trimmed(), this);
}

}
