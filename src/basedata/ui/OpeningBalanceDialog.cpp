#include "basedata/ui/OpeningBalanceDialog.h"

#include "base/MoneyText.h"
#include "base/AppState.h"
#include "base/Clock.h"
#include "base/Prompt.h"
#include "base/TextUtil.h"
#include "basedata/MasterKinds.h"
#include "basedata/ui/Pickers.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace nv {

namespace {

QToolButton* pickButton(const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral(">>"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* edit(const QString& name, QWidget* parent, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(50);
    e->setReadOnly(readOnly);
    e->setMinimumWidth(220);
    return e;
}

}

OpeningBalanceDialog::OpeningBalanceDialog(Database& db, OpeningSide side, QWidget* parent)
    : RecordInputDialog(parent), m_store(db, side)
{
    setObjectName(QStringLiteral("TfrmEditInitMoney"));
    m_code = edit(QStringLiteral("edtCode"), this, true);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setDate(Clock::today());
    m_unit = edit(QStringLiteral("edtUnit"), this, true);
    m_pickUnit = pickButton(QStringLiteral("btnUnit"), this);
    m_man = edit(QStringLiteral("edtMan"), this, true);
    m_pickMan = pickButton(QStringLiteral("btnMan"), this);
    m_money = edit(QStringLiteral("edtMoney"), this);
    // Digits and "." only: an opening balance is never negative.
    m_money->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_money));
    m_money->setAlignment(Qt::AlignRight);
    m_note = edit(QStringLiteral("edtNote"), this);
    // What the save demands, said where it is typed or picked.
    for (QLineEdit* e : {m_code, m_unit, m_man, m_money, m_note}) {
        const QString rule = openingInputRule(e->objectName());
        e->setToolTip(rule);
        if (!rule.isEmpty())
            e->setPlaceholderText(kRequiredPlaceholder);
    }

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    auto withButton = [this](QLineEdit* e, QToolButton* b) {
        auto* cell = new QWidget(this);
        auto* h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(e, 1);
        h->addWidget(b);
        return cell;
    };
    const QList<QPair<QString, QWidget*>> rows = {
        {QStringLiteral("单据编号"), m_code},
        {QStringLiteral("业务日期"), m_date},
        {QStringLiteral("往来单位"), withButton(m_unit, m_pickUnit)},
        {QStringLiteral("经办人"), withButton(m_man, m_pickMan)},
        {QStringLiteral("期初金额"), m_money},
        {QStringLiteral("备注"), m_note},
    };
    for (int r = 0; r < rows.size(); ++r) {
        g->addWidget(new QLabel(rows[r].first, this), r, 0);
        g->addWidget(rows[r].second, r, 1);
    }
    contentLayout()->addLayout(g);
    connect(m_pickUnit, &QToolButton::clicked, this, &OpeningBalanceDialog::pickPartner);
    connect(m_pickMan, &QToolButton::clicked, this, &OpeningBalanceDialog::pickHandler);
}

void OpeningBalanceDialog::clearForNew()
{
    RecordInputDialog::clearForNew();
    QString error;
    m_code->setText(m_store.proposedNumber(&error));
    if (!error.isEmpty())
        ShowError(error);
    m_date->setDate(Clock::today());
}

void OpeningBalanceDialog::prepareAdd()
{
    RecordInputDialog::AddRecord();
    btnSave()->setEnabled(true);
    btnAdd()->setEnabled(false);
}

bool OpeningBalanceDialog::prepareEdit(const QString& code)
{
    RecordInputDialog::EditRecord(code);
    return load(code);
}

bool OpeningBalanceDialog::prepareView(const QString& code)
{
    RecordInputDialog::ViewRecord(code);
    return load(code);
}

void OpeningBalanceDialog::AddRecord()
{
    prepareAdd();
    exec();
}

void OpeningBalanceDialog::EditRecord(const QString& code)
{
    if (prepareEdit(code))
        exec();
}

void OpeningBalanceDialog::ViewRecord(const QString& code)
{
    if (prepareView(code))
        exec();
}

bool OpeningBalanceDialog::load(const QString& code)
{
    QString error;
    const auto b = m_store.load(code, &error);
    if (!b) {
        ShowError(error.isEmpty() ? kOpeningMissingText : error);
        return false;
    }
    m_code->setText(b->billCode);
    m_date->setDate(b->date.isValid() ? b->date : Clock::today());
    m_unit->setText(b->unitCode + QStringLiteral(")") + b->theUnit);
    m_man->setText(b->inMan);
    m_money->setText(plainMoneyText(b->billMoney));
    m_note->setText(b->note);
    markUnchanged();
    return true;
}

OpeningBalance OpeningBalanceDialog::collect() const
{
    OpeningBalance b;
    b.billCode = m_code->text().trimmed();
    b.side = m_store.info().side;
    b.date = m_date->date();
    b.inMan = m_man->text().trimmed();
    b.unitCode = TextBefore(m_unit->text(), QStringLiteral(")")).trimmed();
    b.theUnit = TextAfter(m_unit->text(), QStringLiteral(")")).trimmed();
    b.billMoney = Money::parse(m_money->text()).value_or(Money());
    b.note = m_note->text().trimmed();
    return b;
}

bool OpeningBalanceDialog::CheckInput()
{
    const OpeningResult r = m_store.checkInput(FOpt() == 0, m_code->text(), m_unit->text(), m_man->text(), m_money->text());
    if (r.ok)
        return true;
    if (r.refused)
        ShowWarning(r.text);
    else
        ShowError(r.text);
    if (QWidget* w = r.control.isEmpty() ? nullptr : findChild<QWidget*>(r.control))
        w->setFocus();
    return false;
}

bool OpeningBalanceDialog::SaveNewRecord()
{
    const OpeningResult r = m_store.insert(collect(), appState().CurrentUserName);
    if (!r.ok) {
        ShowWarning(r.text);
        return false;
    }
    m_code->setText(r.code);   // the number actually stored, until the next entry is prepared
    emit saved(r.code);
    return true;
}

bool OpeningBalanceDialog::SaveEditRecord()
{
    const OpeningResult r = m_store.update(m_code->text(), collect(), appState().CurrentUserName);
    if (!r.ok) {
        ShowWarning(r.text);
        return false;
    }
    emit saved(r.code);
    return true;
}

void OpeningBalanceDialog::pickPartner()
{
    const PickerResult r = runPicker(m_store.db(), PickerKind::Partner, this);
    if (!r.isEmpty())
        m_unit->setText(r.text);
    m_man->setFocus();
}

void OpeningBalanceDialog::pickHandler()
{
    const PickerResult r = runPicker(m_store.db(), PickerKind::Employee, this);
    if (!r.isEmpty())
        m_man->setText(r.text);
    m_money->setFocus();
}

}
