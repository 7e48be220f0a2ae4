/*
 * Form for adding one operator or editing an existing one. The static addOperator and editOperator
 * build it and run it modally; editOperator first looks the operator up and calls loadForEdit,
 * which switches m_adding off. save() gathers every field into an OperatorInput and leaves all
 * checking to Operators::add or edit; on a refusal the focus moves to the field the outcome names.
 * The event filter refuses characters outside the allowed sets as they are typed into the code and
 * password fields.
 */
#include "admin/ui/OperatorDialog.h"

#include "admin/ui/AdminUi.h"
#include "base/Actor.h"
#include "base/AppState.h"
#include "base/Notice.h"
#include "base/Prompt.h"
#include "ui_OperatorDialog.h"

#include <QKeyEvent>

namespace nv {

namespace {
constexpr int kNoteMaxLength = 255;
}

OperatorDialog::OperatorDialog(Database& db, QWidget* parent)
    : FrmBase(parent), ui(std::make_unique<Ui::OperatorDialog>()), m_db(db)
{
    ui->setupUi(this);
    showStars(ui->edtPwd1);
    showStars(ui->edtPwd2);
    ui->cbbWen->addItems(hintQuestions());
    // No question is preselected: index -1 and empty edit text leave the combo blank.
    ui->cbbWen->setCurrentIndex(-1);
    ui->cbbWen->setEditText({});
    // Index 0 is in use and 1 disabled; loadForEdit relies on this order.
    ui->cbbState->addItems({kStateInUse, kStateDisabled});
    ui->cbbState->setCurrentIndex(0);
    // The rules the save checks, said where they are typed.
    ui->edtCode->setToolTip(operatorCodeRule());
    ui->edtCode->setPlaceholderText(operatorCodeCharsText());
    for (QLineEdit* e : {ui->edtPwd1, ui->edtPwd2}) {
        e->setToolTip(passwordRule());
        e->setPlaceholderText(passwordCharsText());
    }
    fixDialogFrame(this);
    setWindowTitle(QStringLiteral("新增用户"));
    // Text longer than 255 characters, say a paste making 300, is cut back to its first 255; the
    // signal blocker keeps setPlainText from re-entering this handler, and the cursor goes back to
    // the end.
    connect(ui->mmNote, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = ui->mmNote->toPlainText();
        if (t.size() > kNoteMaxLength) {
            QSignalBlocker block(ui->mmNote);
            ui->mmNote->setPlainText(t.left(kNoteMaxLength));
            ui->mmNote->moveCursor(QTextCursor::End);
        }
    });
    connect(ui->btnSave, &QPushButton::clicked, this, &OperatorDialog::save);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    ui->edtCode->setFocus();
}

OperatorDialog::~OperatorDialog() = default;

void OperatorDialog::loadForEdit(const OperatorInfo& op)
{
    m_adding = false;
    setWindowTitle(QStringLiteral("修改用户"));
    ui->edtCode->setText(op.code);
    ui->edtCode->setReadOnly(true);
    ui->edtCode->setEnabled(false);
    ui->edtName->setText(op.name);
    ui->mmNote->setPlainText(op.note);
    // useState 1 selects in use; any other value selects disabled.
    ui->cbbState->setCurrentIndex(op.useState == 1 ? 0 : 1);
    ui->edtName->setFocus();
}

bool OperatorDialog::addOperator(Database& db, QWidget* parent)
{
    OperatorDialog dlg(db, parent);
    return dlg.exec() == QDialog::Accepted;
}

bool OperatorDialog::editOperator(Database& db, const QString& code, QWidget* parent)
{
    QString error;
    // A failed lookup and a missing operator are told apart: an error text is shown as an error,
    // an empty result as the warning.
    const auto op = Operators(db, currentActor()).find(code, &error);
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    if (!op) {
        ShowWarning(QStringLiteral("没有此用户信息。"));
        return false;
    }
    OperatorDialog dlg(db, parent);
    dlg.loadForEdit(*op);
    return dlg.exec() == QDialog::Accepted;
}

bool OperatorDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The code takes letters and digits only, the passwords also "!", ".", "_" and "~";
    // other characters are refused as they are typed.
    if (event->type() == QEvent::KeyPress
        && (watched == ui->edtCode || watched == ui->edtPwd1 || watched == ui->edtPwd2)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys with no text, a control character below 0x20 or DEL pass on untouched, so
        // Backspace, Enter and arrows still work.
        const bool control = text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7f;
        if (!control) {
            const bool isCode = watched == ui->edtCode;
            bool valid = true;
            for (QChar c : text)
                valid = valid && (isCode ? isValidCodeChar(c) : isValidPasswordChar(c));
            if (!valid) {
                ShowWarning(isCode ? QStringLiteral("非法的用户编号。") : QStringLiteral("非法的密码字符。"));
                // Returning true swallows the key, so the refused character never reaches the
                // field.
                return true;
            }
        }
    }
    return FrmBase::eventFilter(watched, event);
}

void OperatorDialog::save()
{
    OperatorInput in{ui->edtCode->text(), ui->edtName->text(), ui->edtPwd1->text(), ui->edtPwd2->text(),
                     ui->cbbWen->currentText(), ui->edtTi->text(), ui->cbbState->currentText(), ui->mmNote->toPlainText()};
    Operators ops(m_db, currentActor());
    // m_adding, set false only by loadForEdit, chooses between adding and editing.
    const OperatorOutcome out = m_adding ? ops.add(in) : ops.edit(in);
    ShowNotice(out.notice);
    if (out.ok()) {
        accept();
        return;
    }
    // Question and State also open their drop-down list, so the user sees the choices.
    switch (out.focus) {
    case OperatorField::Code: ui->edtCode->setFocus(); break;
    case OperatorField::Name: ui->edtName->setFocus(); break;
    case OperatorField::Question:
        ui->cbbWen->setFocus();
        ui->cbbWen->showPopup();
        break;
    case OperatorField::Answer: ui->edtTi->setFocus(); break;
    case OperatorField::Password1: ui->edtPwd1->setFocus(); break;
    case OperatorField::Password2: ui->edtPwd2->setFocus(); break;
    case OperatorField::State:
        ui->cbbState->setFocus();
        ui->cbbState->showPopup();
        break;
    case OperatorField::None: break;
    }
}

}
