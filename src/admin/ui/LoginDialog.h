#pragma once

#include "admin/Login.h"
#include "framework/ui/FrmBase.h"
#include "db/Database.h"

#include <memory>

namespace Ui { class LoginDialog; }

namespace nv {

// "系统登陆": identifies the operator once per run, before the main window exists. The
// result is read through canLogin() after the modal dialog closes; closing it by its close
// box or "退出(&E)" leaves it false.
class LoginDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit LoginDialog(Database& db, QWidget* parent = nullptr);
    ~LoginDialog() override;

    bool canLogin() const { return m_canLogin; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool keepsEnter(QObject* watched) const override;

private:
    void fillNames();
    void lookUpCode();
    void nameChosen(const QString& name);
    void setName(const QString& name);
    // Shows a lookup's error, or fills code and name from the operator found; true when found.
    bool takeFound(const std::optional<OperatorKey>& found, const QString& error);
    // "默认密码空" only while the operator in the code box really has the empty password.
    void showEmptyPasswordHint();
    void login();
    void openRecovery();

    std::unique_ptr<Ui::LoginDialog> ui;
    Database& m_db;
    bool m_canLogin = false;
    bool m_shown = false;
    bool m_hintPending = true;   // until the first paint
};

}
