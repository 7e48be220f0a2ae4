#include "admin/ui/LoginDialog.h"

#include "admin/Login.h"
#include "admin/Operators.h"
#include "admin/ui/AdminUi.h"
#include "admin/ui/PasswordDialogs.h"
#include "base/AppState.h"
#include "base/Prompt.h"
#include "ui_LoginDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace nv {

LoginDialog::LoginDialog(Database& db, QWidget* parent) : FrmBase(parent), ui(std::make_unique<Ui::LoginDialog>()), m_db(db)
{
    ui->setupUi(this);
    showStars(ui->edtPassWord);
    fixDialogFrame(this);
    ui->cbbName->setEditable(false);
    ui->lblDefault->hide();   // until the operator's password is known to be the empty one
    // cbbName and Label3 are watched through the dialog's application-wide filter.

    connect(ui->edtCode, &QLineEdit::editingFinished, this, &LoginDialog::lookUpCode);
    connect(ui->cbbName, &QComboBox::textActivated, this, &LoginDialog::nameChosen);
    connect(ui->btnLogin, &QPushButton::clicked, this, &LoginDialog::login);
    connect(ui->btnExit, &QPushButton::clicked, this, [this] {
        m_canLogin = false;
        reject();
    });
    ui->edtCode->setFocus();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::showEvent(QShowEvent* event)
{
    FrmBase::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    const AppState& s = appState();
    if (s.IfLogin == 1) {
        ui->edtCode->setText(s.LastLoginUser.trimmed());
    } else {
        fillNames();
        ui->edtCode->setText(kAdminCode);
    }
    lookUpCode();
    ui->edtPassWord->setFocus();
}

void LoginDialog::paintEvent(QPaintEvent* event)
{
    FrmBase::paintEvent(event);
    // The empty-password hint costs a password hash check (tens of milliseconds by design):
    // it is worked out once the window stands on the screen, not before.
    if (m_hintPending) {
        m_hintPending = false;
        QTimer::singleShot(0, this, &LoginDialog::showEmptyPasswordHint);
    }
}

bool LoginDialog::keepsEnter(QObject* watched) const
{
    // Enter in the code goes to the password; Enter in the password logs in.
    return watched == ui->edtCode || watched == ui->edtPassWord || FrmBase::keepsEnter(watched);
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == ui->edtCode || watched == ui->edtPassWord) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            // Taken here, before the dialog's default button sees the key: Enter in the code
            // walks to the password, Enter in the password logs in.
            if (watched == ui->edtCode) {
                ui->edtPassWord->setFocus();
                ui->edtPassWord->selectAll();
            } else {
                ui->btnLogin->click();
            }
            return true;
        }
    }
    if (watched == ui->cbbName) {
        if (event->type() == QEvent::MouseButtonPress) {
            fillNames();   // the list is read afresh each time it opens
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Return && key != Qt::Key_Enter) {
                // The name cannot be typed: any key opens the list instead.
                fillNames();
                ui->cbbName->showPopup();
                return true;
            }
        }
    } else if (watched == ui->Label3 && event->type() == QEvent::MouseButtonRelease) {
        openRecovery();
        return true;
    }
    return FrmBase::eventFilter(watched, event);
}

void LoginDialog::fillNames()
{
    QString error;
    const QStringList names = Login::operatorNames(m_db, &error);
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    const QString current = ui->cbbName->currentText();
    QSignalBlocker block(ui->cbbName);
    ui->cbbName->clear();
    ui->cbbName->addItems(names);
    ui->cbbName->setCurrentIndex(current.isEmpty() ? -1 : ui->cbbName->findText(current));
}

void LoginDialog::setName(const QString& name)
{
    QSignalBlocker block(ui->cbbName);
    int i = ui->cbbName->findText(name);
    if (i < 0) {
        ui->cbbName->addItem(name);
        i = ui->cbbName->count() - 1;
    }
    ui->cbbName->setCurrentIndex(i);
}

void LoginDialog::lookUpCode()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const auto found = Login::lookupByCode(m_db, ui->edtCode->text(), &error);
    QApplication::restoreOverrideCursor();
    takeFound(found, error);
}

bool LoginDialog::takeFound(const std::optional<OperatorKey>& found, const QString& error)
{
    if (!error.isEmpty())
        ShowError(error);
    else if (found) {
        ui->edtCode->setText(found->code);
        setName(found->name);
    }
    if (!m_hintPending)
        showEmptyPasswordHint();
    return error.isEmpty() && found;
}

void LoginDialog::showEmptyPasswordHint() { ui->lblDefault->setVisible(Login::hasEmptyPassword(m_db, ui->edtCode->text())); }

void LoginDialog::nameChosen(const QString& name)
{
    if (name.trimmed().isEmpty())
        return;
    QString error;
    const auto found = Login::lookupByName(m_db, name, &error);
    if (takeFound(found, error))
        ui->edtPassWord->setFocus();
}

void LoginDialog::login()
{
    const LoginOutcome out = Login::check(m_db, ui->edtCode->text(), ui->cbbName->currentText(), ui->edtPassWord->text());
    if (!out.ok) {
        ShowNotice(out.notice);
        switch (out.focus) {
        case LoginField::Code: ui->edtCode->setFocus(); break;
        case LoginField::Name: ui->cbbName->setFocus(); break;
        case LoginField::Password:
            ui->edtPassWord->selectAll();
            ui->edtPassWord->setFocus();
            break;
        case LoginField::None: break;
        }
        return;
    }
    ui->edtPassWord->clear();   // the password typed is not kept anywhere
    QString error;
    if (!Login::apply(out, &error))
        ShowWarning(withErrorText(QStringLiteral("记住登陆用户失败。"), error));
    m_canLogin = true;
    accept();
}

void LoginDialog::openRecovery()
{
    PasswordRecoveryDialog dlg(m_db, this);
    dlg.exec();
}

}
