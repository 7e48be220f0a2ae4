#include "admin/Login.h"

#include "base/PasswordHash.h"
#include "base/AppState.h"
#include "base/SysSet.h"

namespace nv::Login {

namespace {

LoginOutcome refuse(const QString& text, LoginField focus)
{
    return {false, focus, {}, {}, {Prompt::Kind::LoginWarning, text}};
}

std::optional<OperatorKey> lookup(Database& db, const QString& column, const QString& value, QString* error)
{
    // column is one of two code constants.
    SqlQuery q(db, QStringLiteral("SELECT UserCode, UserName FROM ZlUserInfo WHERE %1=:sValue ORDER BY UserCode").arg(column));
    q.bindText(QStringLiteral(":sValue"), value.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return OperatorKey{q.text(QStringLiteral("UserCode")), q.text(QStringLiteral("UserName"))};
}

}

QStringList operatorNames(Database& db, QString* error)
{
    QStringList names;
    SqlQuery q(db, QStringLiteral("SELECT UserName FROM ZlUserInfo ORDER BY UserCode"));
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return names;
    }
    while (q.next())
        names.append(q.text(QStringLiteral("UserName")));
    return names;
}

std::optional<OperatorKey> lookupByCode(Database& db, const QString& code, QString* error)
{
    return lookup(db, QStringLiteral("UserCode"), code, error);
}

std::optional<OperatorKey> lookupByName(Database& db, const QString& name, QString* error)
{
    return lookup(db, QStringLiteral("UserName"), name, error);
}

bool hasEmptyPassword(Database& db, const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return false;
    SqlQuery q(db, QStringLiteral("SELECT UserPassWord, UseState FROM ZlUserInfo WHERE UserCode=:sCode")
                       + db.dialect().firstRowOnly());
    q.bindText(QStringLiteral(":sCode"), c);
    if (!q.exec() || !q.next())
        return false;
    return q.intValue(QStringLiteral("UseState")) == 1
           && PasswordHash::verify(q.value(QStringLiteral("UserPassWord")).toString(), QString());
}

LoginOutcome check(Database& db, const QString& code, const QString& name, const QString& password)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return refuse(QStringLiteral("请键入用户编码。"), LoginField::Code);
    if (name.trimmed().isEmpty())
        return refuse(QStringLiteral("用户名称不能为空。"), LoginField::Name);
    SqlQuery q(db, QStringLiteral("SELECT UserCode, UserName, UserPassWord, UseState FROM ZlUserInfo WHERE UserCode=:sCode")
                       + db.dialect().firstRowOnly());
    q.bindText(QStringLiteral(":sCode"), c);
    if (!q.exec())
        return {false, LoginField::None, {}, {}, {Prompt::Kind::Error, q.errorText()}};
    if (!q.next())
        return refuse(QStringLiteral("此用户编码不存在。"), LoginField::Code);
    const qint64 state = q.intValue(QStringLiteral("UseState"));
    if (state == 0)
        return refuse(QStringLiteral("该用户已经被停用，请您联系管理员开通用户。"), LoginField::None);
    // The stored value is read raw: a hash is never trimmed, and null stays distinguishable.
    const QString stored = q.value(QStringLiteral("UserPassWord")).toString();
    if (state != 1 || !PasswordHash::verify(stored, password.trimmed()))
        return refuse(QStringLiteral("登陆失败，验证用户和密码错误，请重新输入您的密码。"), LoginField::Password);
    return {true, LoginField::None, q.text(QStringLiteral("UserCode")), q.text(QStringLiteral("UserName")), {}};
}

Notice authenticate(Database& db, const QString& who, const QString& password, Actor* actor)
{
    const QString key = who.trimmed();
    if (key.isEmpty())
        return {Prompt::Kind::LoginWarning, QStringLiteral("请键入用户编码。")};
    SqlQuery q(db, QStringLiteral("SELECT UserCode, UserName FROM ZlUserInfo WHERE UserCode=:who OR UserName=:who2 ORDER BY UserCode"));
    q.bindText(QStringLiteral(":who"), key).bindText(QStringLiteral(":who2"), key);
    if (!q.exec())
        return {Prompt::Kind::Error, q.errorText()};
    QList<OperatorKey> found;
    while (q.next())
        found.append({q.text(QStringLiteral("UserCode")), q.text(QStringLiteral("UserName"))});
    const OperatorKey* hit = nullptr;
    for (const OperatorKey& o : found)
        if (o.code == key)
            hit = &o;
    if (!hit && found.size() == 1)
        hit = &found.first();
    if (!hit) {
        if (found.isEmpty())
            return {Prompt::Kind::LoginWarning, QStringLiteral("此用户编码不存在。")};
        return {Prompt::Kind::LoginWarning, QStringLiteral("有多个操作员名为“%1”，请用操作员编码。").arg(key)};
    }
    // The login window requires a name; an operator stored without one still proves himself by code.
    const LoginOutcome out = check(db, hit->code, hit->name.trimmed().isEmpty() ? hit->code : hit->name, password);
    if (!out.ok)
        return out.notice;
    *actor = Actor::of(out.userCode, out.userName);
    return {};
}

bool apply(const LoginOutcome& outcome, QString* error)
{
    AppState& s = appState();
    s.CurrentUserCode = outcome.userCode;
    s.CurrentUserName = outcome.userName;
    s.LastLoginUser = outcome.userCode;
    return SysSet::writeString(QStringLiteral("SysSet"), QStringLiteral("LastLoginUser"), outcome.userCode, error);
}

}
