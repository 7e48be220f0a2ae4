#pragma once

#include "base/Actor.h"
#include "base/Notice.h"
#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace nv {

// The login check: who may enter, against ZlUserInfo. The password typed is verified
// against the stored hash and then forgotten; the application state keeps only the
// operator's code and name. There is no limit on attempts.

enum class LoginField { None, Code, Name, Password };

struct LoginOutcome
{
    bool ok = false;
    LoginField focus = LoginField::None;
    QString userCode;   // of the row that passed the check
    QString userName;
    Notice notice;      // why it failed (a login warning, or the database's error)
};

struct OperatorKey
{
    QString code;
    QString name;
};

namespace Login {

// Every operator name in the order the database returns them (disabled ones too).
QStringList operatorNames(Database& db, QString* error = nullptr);
// The operator with this code, or with this name (the first when several share it).
std::optional<OperatorKey> lookupByCode(Database& db, const QString& code, QString* error = nullptr);
std::optional<OperatorKey> lookupByName(Database& db, const QString& name, QString* error = nullptr);

// Whether the operator of this code would pass the login with an empty password (an
// enabled operator whose stored password is the empty one): what the hint "默认密码空"
// states. False for an unknown or disabled operator, a null password and any error.
bool hasEmptyPassword(Database& db, const QString& code);

// "登陆(&L)": the checks in their fixed order; the first that fails gives its message (a
// login warning: caption "提示", warning icon) for the dialog to show, and says where the
// focus goes.
LoginOutcome check(Database& db, const QString& code, const QString& name, const QString& password);

// The command line's operator proves who he is as at the login window: `who` is his code or
// his name (a code wins over a name; a name several operators share is refused), then the
// login's checks and texts with his password. Fills *actor and returns an empty notice
// when he passed.
Notice authenticate(Database& db, const QString& who, const QString& password, Actor* actor);

// After a successful check: CurrentUserCode/CurrentUserName, and the code remembered as
// LastLoginUser in SysSet.ini. False with the reason when the file could not be written
// (the operator is logged in all the same).
bool apply(const LoginOutcome& outcome, QString* error = nullptr);

}

}
