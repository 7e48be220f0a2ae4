#pragma once

#include "framework/ui/FrmBase.h"
#include "db/Database.h"

#include <memory>

namespace Ui {
class TfrmModPWD;
class TfrmModWenTi;
class TfrmGetPassWord;
}

namespace nv {

// "修改当前用户密码": the logged-in operator changes his own password.
class TfrmModPWD : public FrmBase
{
    Q_OBJECT
public:
    explicit TfrmModPWD(Database& db, QWidget* parent = nullptr);
    ~TfrmModPWD() override;

private:
    void save();
    std::unique_ptr<Ui::TfrmModPWD> ui;
    Database& m_db;
};

// "修改当前操作员的密码提示问题": the logged-in operator changes his hint question and answer.
class TfrmModWenTi : public FrmBase
{
    Q_OBJECT
public:
    explicit TfrmModWenTi(Database& db, QWidget* parent = nullptr);
    ~TfrmModWenTi() override;

private:
    void confirm();
    std::unique_ptr<Ui::TfrmModWenTi> ui;
    Database& m_db;
};

// "找回密码", from the login dialog: the right hint answer lets the operator set a new password.
class TfrmGetPassWord : public FrmBase
{
    Q_OBJECT
public:
    explicit TfrmGetPassWord(Database& db, QWidget* parent = nullptr);
    ~TfrmGetPassWord() override;

protected:
    bool keepsEnter(QObject* watched) const override;

private:
    void lookUpQuestion();
    void submit();
    std::unique_ptr<Ui::TfrmGetPassWord> ui;
    Database& m_db;
};

}
