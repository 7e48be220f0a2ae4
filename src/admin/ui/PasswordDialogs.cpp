#include "admin/ui/PasswordDialogs.h"

#include "admin/Operators.h"
#include "admin/Passwords.h"
#include "admin/ui/AdminUi.h"
#include "base/AppState.h"
#include "base/Notice.h"
#include "base/Prompt.h"
#include "ui_PasswordRecoveryDialog.h"
#include "ui_PasswordChangeDialog.h"
#include "ui_HintQuestionDialog.h"

namespace nv {

PasswordChangeDialog::PasswordChangeDialog(Database& db, QWidget* parent) : FrmBase(parent), ui(std::make_unique<Ui::PasswordChangeDialog>()), m_db(db)
{
    ui->setupUi(this);
    for (QLineEdit* e : {ui->edtOldPWD, ui->edtNewPWD, ui->edtNewPWD2})
        showStars(e);
    fixDialogFrame(this);
    ui->edtCurUser->setText(appState().CurrentUserCode.trimmed());
    ui->edtUserName->setText(appState().CurrentUserName.trimmed());
    connect(ui->btnSave, &QPushButton::clicked, this, &PasswordChangeDialog::save);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    ui->edtOldPWD->setFocus();
}

PasswordChangeDialog::~PasswordChangeDialog() = default;

void PasswordChangeDialog::save()
{
    const PasswordOutcome out = Passwords::changePassword(m_db, ui->edtCurUser->text(), ui->edtOldPWD->text(),
                                                          ui->edtNewPWD->text(), ui->edtNewPWD2->text());
    ShowNotice(out.notice);
    if (out.ok()) {
        accept();
        return;
    }
    if (out.focus == PasswordField::OldPassword) {
        ui->edtOldPWD->setFocus();
    } else if (out.focus == PasswordField::NewPassword2) {
        ui->edtNewPWD2->selectAll();
        ui->edtNewPWD2->setFocus();
    }
}

HintQuestionDialog::HintQuestionDialog(Database& db, QWidget* parent)
    : FrmBase(parent), ui(std::make_unique<Ui::HintQuestionDialog>()), m_db(db)
{
    ui->setupUi(this);
    showStars(ui->edtPassword);
    for (QComboBox* c : {ui->cbbOldWenTi, ui->cbbNewWenTi}) {
        c->addItems(hintQuestions());
        c->setCurrentIndex(-1);
        c->setEditText({});
    }
    fixDialogFrame(this);
    const AppState& s = appState();
    ui->edtCode->setText(s.CurrentUserCode + QLatin1Char(')') + s.CurrentUserName);
    ui->cbbOldWenTi->setEditText(Passwords::storedQuestion(m_db, ui->edtCode->text().section(QLatin1Char(')'), 0, 0)));
    connect(ui->btnYes, &QPushButton::clicked, this, &HintQuestionDialog::confirm);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ui->edtPassword->setFocus();
}

HintQuestionDialog::~HintQuestionDialog() = default;

void HintQuestionDialog::confirm()
{
    const PasswordOutcome out = Passwords::changeHint(m_db, ui->edtCode->text(), ui->edtPassword->text(),
                                                      ui->cbbOldWenTi->currentText(), ui->edtOldDaan->text(),
                                                      ui->cbbNewWenTi->currentText(), ui->edtNewDaan->text());
    ShowNotice(out.notice);
    if (out.ok())
        accept();
}

PasswordRecoveryDialog::PasswordRecoveryDialog(Database& db, QWidget* parent)
    : FrmBase(parent), ui(std::make_unique<Ui::PasswordRecoveryDialog>()), m_db(db)
{
    ui->setupUi(this);
    fixDialogFrame(this);
    connect(ui->edtUserCode, &QLineEdit::editingFinished, this, &PasswordRecoveryDialog::lookUpQuestion);
    connect(ui->edtUserCode, &QLineEdit::returnPressed, this, [this] { ui->edtTi->setFocus(); });
    connect(ui->edtTi, &QLineEdit::returnPressed, this, &PasswordRecoveryDialog::submit);
    connect(ui->btnYes, &QPushButton::clicked, this, &PasswordRecoveryDialog::submit);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    ui->edtUserCode->setFocus();
}

PasswordRecoveryDialog::~PasswordRecoveryDialog() = default;

bool PasswordRecoveryDialog::keepsEnter(QObject* watched) const
{
    return watched == ui->edtUserCode || watched == ui->edtTi || FrmBase::keepsEnter(watched);
}

void PasswordRecoveryDialog::lookUpQuestion()
{
    if (ui->edtUserCode->text().trimmed().isEmpty())
        return;
    QString error;
    const auto question = Passwords::recoveryQuestion(m_db, ui->edtUserCode->text(), &error);
    if (!error.isEmpty())
        ShowError(error);
    else if (question)
        ui->edtWen->setText(*question);
}

void PasswordRecoveryDialog::submit()
{
    const QString code = ui->edtUserCode->text(), question = ui->edtWen->text(), answer = ui->edtTi->text();
    PasswordOutcome out = Passwords::verifyRecovery(m_db, code, question, answer);
    if (out.ok()) {
        // Only a right answer earns the question for a new password, asked twice.
        const QString caption = QStringLiteral("找回密码");
        QString first, second;
        if (!Prompt::instance().inputText(caption, QStringLiteral("请输入新密码："), &first, true)
            || !Prompt::instance().inputText(caption, QStringLiteral("请再次输入新密码："), &second, true))
            return;
        out = Passwords::recover(m_db, code, question, answer, first, second);
    }
    ShowNotice(out.notice);
    switch (out.focus) {
    case PasswordField::Code: ui->edtUserCode->setFocus(); break;
    case PasswordField::Question: ui->edtWen->setFocus(); break;
    case PasswordField::Answer: ui->edtTi->setFocus(); break;
    default: break;
    }
    if (out.ok())
        ui->edtTi->clear();   // the dialog stays open, as after a failed attempt
}

}
