#include "framework/ui/InputDialog.h"

#include "base/Prompt.h"
#include "framework/ui/FormUtil.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

InputDialog::InputDialog(QWidget* parent) : FrmBase(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_add = new QPushButton(QStringLiteral("新增(&A)"), this);
    m_add->setObjectName(QStringLiteral("btnAdd"));
    m_save = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {m_add, m_save, m_close}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(84);
    }
    m_content = new QVBoxLayout;
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_content, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

RecordInputDialog::RecordInputDialog(QWidget* parent) : InputDialog(parent)
{
    connect(btnAdd(), &QPushButton::clicked, this, &RecordInputDialog::newRecord);
    connect(btnSave(), &QPushButton::clicked, this, &RecordInputDialog::save);
}

QWidget* RecordInputDialog::codeBox() const { return findChild<QWidget*>(QStringLiteral("edtCode")); }

void RecordInputDialog::clearForNew() { ClearInputs(this); }

void RecordInputDialog::AddRecord()
{
    m_opt = 0;
    setWindowTitle(QStringLiteral("新增记录"));
    clearForNew();
    btnAdd()->setEnabled(true);
    btnSave()->setEnabled(true);
    markUnchanged();
}

void RecordInputDialog::EditRecord(const QString& code)
{
    Q_UNUSED(code);
    m_opt = 1;
    if (QWidget* c = codeBox())
        c->setEnabled(false);   // the code of a stored record cannot change
    btnAdd()->setEnabled(false);
    setWindowTitle(QStringLiteral("修改记录"));
}

void RecordInputDialog::ViewRecord(const QString& code)
{
    Q_UNUSED(code);
    SetViewOnly(this);
    m_opt = 2;
    setWindowTitle(QStringLiteral("查看记录"));
}

void RecordInputDialog::newRecord()
{
    if (inputChanged() && !AskDestructive(kDiscardInputQuestion))
        return;
    startNew();
}

void RecordInputDialog::startNew()
{
    m_opt = 0;
    setWindowTitle(QStringLiteral("新增记录"));
    clearForNew();
    if (QWidget* c = codeBox(); c && c->isEnabled() && !c->isHidden())
        c->setFocus();
    btnSave()->setEnabled(true);
    btnAdd()->setEnabled(false);
    markUnchanged();
}

QStringList RecordInputDialog::inputState() const
{
    // Every control a user types into or chooses in, in a fixed order; the buttons'
    // enabled states are no input.
    QStringList state;
    for (const QLineEdit* e : findChildren<QLineEdit*>()) {
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget()))
            continue;
        state << e->text();
    }
    for (const QPlainTextEdit* e : findChildren<QPlainTextEdit*>())
        state << e->toPlainText();
    for (const QTextEdit* e : findChildren<QTextEdit*>())
        state << e->toPlainText();
    for (const QComboBox* c : findChildren<QComboBox*>())
        state << c->currentText();
    for (const QDateTimeEdit* d : findChildren<QDateTimeEdit*>())
        state << d->dateTime().toString(Qt::ISODate);
    for (const QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b->isCheckable())
            state << (b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return state;
}

void RecordInputDialog::markUnchanged() { m_unchanged = inputState(); }

bool RecordInputDialog::inputChanged() const { return m_opt != 2 && inputState() != m_unchanged; }

void RecordInputDialog::reject()
{
    if (inputChanged() && !AskDestructive(kDiscardInputQuestion))
        return;
    InputDialog::reject();
}

void RecordInputDialog::save()
{
    if (!CheckInput())
        return;
    switch (m_opt) {
    case 0:
        if (SaveNewRecord()) {
            ShowInfo(kSavedContinueText);
            startNew();
        }
        return;
    case 1:
        if (SaveEditRecord()) {
            ShowInfo(kSavedClosingText);
            markUnchanged();
            accept();
        }
        return;
    default:
        ShowError(kSaveWrongModeText);
        return;
    }
}

}
