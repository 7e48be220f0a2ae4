#pragma once

#include "framework/ui/FrmBase.h"
#include "db/Database.h"

#include <memory>

namespace Ui {
class PasswordChangeDialog;
class HintQuestionDialog;
class PasswordRecoveryDialog;
}

namespace nv {

// "修改当前用户密码": the logged-in operator changes his own password.
class PasswordChangeDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit PasswordChangeDialog(Database& db, QWidget* parent = nullptr);
    ~PasswordChangeDialog() override;

private:
    void save();
    std::unique_ptr<Ui::PasswordChangeDialog> ui;
    Database& m_db;
};

// "修改当前操作员的密码提示问题": the logged-in operator changes his hint question and answer.
class HintQuestionDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit HintQuestionDialog(Database& db, QWidget* parent = nullptr);
    ~HintQuestionDialog() override;

private:
    void confirm();
    std::unique_ptr<Ui::HintQuestionDialog> ui;
    Database& m_db;
};

// "找回密码", from the login dialog: the right hint answer lets the operator set a new password.
class PasswordRecoveryDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit PasswordRecoveryDialog(Database& db, QWidget* parent = nullptr);
    ~PasswordRecoveryDialog() override;

protected:
    bool keepsEnter(QObject* watched) const override;

private:
    void lookUpQuestion();
    void submit();
    std::unique_ptr<Ui::PasswordRecoveryDialog> ui;
    Database& m_db;
};

}
