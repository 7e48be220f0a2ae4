/*
 * Manages operator accounts in ZlUserInfo: listing, lookup, validation, adding, editing and
 * removal, and supplies the character rules and their texts for codes and passwords. Each change
 * first asks its refusal, where the actor's right to the mmOperMan page button comes from
 * Rights::refusal. Add and edit then run validate before writing. Add and remove change ZlUserInfo
 * and ZlUserModule together in one transaction. Passwords and hint answers are stored only as
 * PasswordHash hashes, and the select column list leaves both out.
 */
#include "admin/Operators.h"

#include "base/PasswordHash.h"
#include "admin/Rights.h"

namespace nv {

namespace {

// Returned by remove when the connection already has a transaction in progress, rather than
// opening a nested one.
const QString kBusyDeleteText = QStringLiteral("系统正忙。。。请稍后再试。");
const QString kNoSuchOperator = QStringLiteral("没有此用户信息。");

// The list's columns: never the password or the answer.
const QString kOperatorSelect = QStringLiteral("SELECT UserCode, UserName, UseState, UserWenTi, UserNote FROM ZlUserInfo ");

// The fields go in OperatorInfo's member order: code, name, state, question, note.
OperatorInfo operatorOf(const SqlQuery& q)
{
    return {q.text(QStringLiteral("UserCode")), q.text(QStringLiteral("UserName")), int(q.intValue(QStringLiteral("UseState"))),
            q.text(QStringLiteral("UserWenTi")), q.text(QStringLiteral("UserNote"))};
}

}

// Built once on first call and shared by every caller.
const QStringList& hintQuestions()
{
    static const QStringList q = {
        QStringLiteral("我最爱的人是谁"),     QStringLiteral("我爸爸的名字是什么"), QStringLiteral("我妈妈的名字是什么"),
        QStringLiteral("我的家乡在那里"),     QStringLiteral("我的生日是多少"),     QStringLiteral("我小学的名字是什么"),
        QStringLiteral("我大学的名字是什么"), QStringLiteral("我配偶的名字是什么"), QStringLiteral("我的小学老师是谁"),
        QStringLiteral("我的中学老师是谁"),
    };
    return q;
}

// Trims and uppercases, so " Admin " and "admin" both count as the administrator.
bool isAdminCode(const QString& code) { return code.trimmed().toUpper() == QLatin1String("ADMIN"); }

// Allows only ASCII letters and digits; full-width letters and Chinese characters fail.
bool isValidCodeChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

namespace {
// The signs a password may hold besides letters and digits.
const QString kPasswordSigns = QStringLiteral("!._~");

// Spaces the signs out for the messages, so "!._~" becomes "! . _ ~".
QString spacedSigns()
{
    QStringList signs;
    for (QChar c : kPasswordSigns)
        signs << QString(c);
    return signs.join(QLatin1Char(' '));
}
}

bool isValidPasswordChar(QChar c) { return isValidCodeChar(c) || kPasswordSigns.contains(c); }

QString operatorCodeRule() { return QStringLiteral("用户编码只能由英文字母（A-Z、a-z）和数字组成。"); }

QString operatorCodeCharsText() { return QStringLiteral("字母或数字"); }

QString passwordRule()
{
    return QStringLiteral("密码只能由英文字母、数字和 %1 组成，不能用汉字、空格或其它符号（如 #）。").arg(spacedSigns());
}

QString passwordCharsText() { return QStringLiteral("字母、数字或 %1").arg(spacedSigns()); }

// An empty code passes here; validate rejects an empty code separately.
bool isValidOperatorCode(const QString& code)
{
    for (QChar c : code)
        if (!isValidCodeChar(c))
            return false;
    return true;
}

// An empty password passes, which lets edit keep the stored password when the field is left blank.
bool isValidPasswordText(const QString& password)
{
    for (QChar c : password)
        if (!isValidPasswordChar(c))
            return false;
    return true;
}

// The database's text goes on its own line, and only when there is one.
QString withErrorText(const QString& fixed, const QString& error)
{
    return error.isEmpty() ? fixed : fixed + QLatin1Char('\n') + error;
}

// out is cleared first and filled in UserCode order.
bool Operators::list(QList<OperatorInfo>* out, QString* error) const
{
    out->clear();
    SqlQuery q(m_db, kOperatorSelect + QStringLiteral("ORDER BY UserCode"));
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    while (q.next())
        out->append(operatorOf(q));
    return true;
}

// Returns nullopt both when no row matches and when the query fails. Only a failure sets error, so
// the caller tells the two apart by the error text.
std::optional<OperatorInfo> Operators::find(const QString& code, QString* error) const
{
    SqlQuery q(m_db, kOperatorSelect + QStringLiteral("WHERE UserCode=:sCode"));
    q.bindText(QStringLiteral(":sCode"), code.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return operatorOf(q);
}

// The first failing check wins, and its field tells the page where to put the focus. The code's
// characters, the question, the answer and uniqueness are checked only when adding, because edit
// keeps the stored code. Both passwords are compared after trimming, and the admin account may
// never be set to the disabled state.
OperatorOutcome Operators::validate(const OperatorInput& in, bool adding)
{
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    if (code.isEmpty())
        return OperatorOutcome::refused(QStringLiteral("用户编码不能为空。"), OperatorField::Code);
    // The code field refuses other keys; pasted text is checked here as well.
    if (adding && !isValidOperatorCode(code))
        return OperatorOutcome::refused(QStringLiteral("非法的用户编号。"), OperatorField::Code);
    if (name.isEmpty())
        return OperatorOutcome::refused(QStringLiteral("用户名称不能为空。"), OperatorField::Name);
    if (adding) {
        if (in.question.trimmed().isEmpty())
            return OperatorOutcome::refused(QStringLiteral("请输入密码提示问题，用于找回密码。"), OperatorField::Question);
        if (in.answer.trimmed().isEmpty())
            return OperatorOutcome::refused(QStringLiteral("请输入密码提示问题的回答，用于找回客码。"), OperatorField::Answer);
    }
    if (in.password1.trimmed() != in.password2.trimmed())
        return OperatorOutcome::refused(QStringLiteral("两次输入的用户密码不一致，请重新输入。"), OperatorField::Password2);
    if (!isValidPasswordText(in.password1.trimmed()))
        return OperatorOutcome::refused(QStringLiteral("非法的密码字符。"), OperatorField::Password1);
    const QString state = in.state.trimmed();
    if (state != kStateInUse && state != kStateDisabled)
        return OperatorOutcome::refused(QStringLiteral("请选择该用户的状态。"), OperatorField::State);
    if (state == kStateDisabled && isAdminCode(code))
        return OperatorOutcome::refused(QStringLiteral("系统内置帐号，不能停用。"), OperatorField::State);
    // Uniqueness is checked before the built-in check, so an existing "admin" gets the duplicate
    // message. The name "超级管理员" is refused for any code.
    if (adding) {
        SqlQuery q(m_db, QStringLiteral("SELECT UserCode FROM ZlUserInfo WHERE UserCode=:sCode")
                             + m_db.dialect().firstRowOnly());
        q.bindText(QStringLiteral(":sCode"), code);
        if (!q.exec())
            return OperatorOutcome::failed(withErrorText(QStringLiteral("添加用户失败，请关闭该窗口重试。"), q.errorText()));
        if (q.next())
            return OperatorOutcome::refused(QStringLiteral("系统已存在相同的用户编码，请重新输入。"), OperatorField::Code);
        if (code.toLower() == kAdminCode || name == QStringLiteral("超级管理员"))
            return OperatorOutcome::refused(QStringLiteral("该用户为系统内置帐户，不能添加，请重新输入。"), OperatorField::Code);
    }
    return OperatorOutcome::done();
}

// The order is rights, then validate, then hashing, then writes. Hashes are computed before the
// transaction, so a hashing failure writes nothing.
OperatorOutcome Operators::add(const OperatorInput& in)
{
    const Notice refused = addRefusal();
    if (!refused.isEmpty())
        return OperatorOutcome::refused(refused.text);
    OperatorOutcome v = validate(in, true);
    if (!v.ok())
        return v;
    const QString failText = QStringLiteral("添加用户失败，请关闭该窗口重试。");
    const QString code = in.code.trimmed();
    const QString passwordHash = PasswordHash::hash(in.password1.trimmed());
    const QString answerHash = PasswordHash::hash(PasswordHash::normalizeAnswer(in.answer));
    if (passwordHash.isEmpty() || answerHash.isEmpty())
        return OperatorOutcome::failed(failText);

    QString error;
    Transaction tx(m_db);
    if (!tx.begin(&error))
        return OperatorOutcome::failed(withErrorText(failText, error));
    SqlQuery ins(m_db, QStringLiteral("INSERT INTO ZlUserInfo(UserCode, UserName, UserPassWord, UseState, UserWenTi, "
                                      "UserDaan, UserNote) VALUES(:sCode, :sName, :sPwd, :iState, :sWenTi, :sDaan, :sNote)"));
    ins.bindText(QStringLiteral(":sCode"), code)
        .bindText(QStringLiteral(":sName"), in.name.trimmed())
        .bindText(QStringLiteral(":sPwd"), passwordHash)
        .bindInt(QStringLiteral(":iState"), in.state.trimmed() == kStateInUse ? 1 : 0)
        .bindText(QStringLiteral(":sWenTi"), in.question.trimmed())
        .bindText(QStringLiteral(":sDaan"), answerHash)
        .bindText(QStringLiteral(":sNote"), in.note.trimmed());
    if (!ins.exec())
        return OperatorOutcome::failed(withErrorText(failText, ins.errorText()));
    // A new operator starts with every module of the catalogue forbidden.
    SqlQuery rights(m_db, QStringLiteral("INSERT INTO ZlUserModule(UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, "
                                         "IfForm, CanPop) SELECT :sUserCode, MainKey, UpKey, TRIM(ModuleEnName), "
                                         "TRIM(ModuleChName), IfForm, 0 FROM ZlFunModule"));
    rights.bindText(QStringLiteral(":sUserCode"), code);
    if (!rights.exec())
        return OperatorOutcome::failed(withErrorText(failText, rights.errorText()));
    if (!tx.commit(&error))
        return OperatorOutcome::failed(withErrorText(failText, error));
    return OperatorOutcome::done(QStringLiteral("添加用户成功，请返回用户帐户管理界面赋予该用户权限。"));
}

// Validation here skips the adding-only checks. The state is stored as 1 for kStateInUse and 0
// otherwise; validate has already limited it to the two known values.
OperatorOutcome Operators::edit(const OperatorInput& in)
{
    // The page asks first; the rule holds here too, whoever calls.
    const Notice refused = editRefusal(in.code);
    if (!refused.isEmpty())
        return OperatorOutcome::refused(refused.text);
    OperatorOutcome v = validate(in, false);
    if (!v.ok())
        return v;
    const QString failText = QStringLiteral("修改用户失败，请关闭该窗口重试");

    // Empty fields keep what is stored: the password, the question, the answer.
    QString sql = QStringLiteral("UPDATE ZlUserInfo SET UserName=:sName, UseState=:iState, UserNote=:sNote");
    const QString password = in.password1.trimmed();
    const QString question = in.question.trimmed();
    const QString answer = PasswordHash::normalizeAnswer(in.answer);
    QString passwordHash, answerHash;
    // The SET list grows with each non-empty field, and only those placeholders are bound below.
    // The question is stored as typed after trimming, while the answer is normalised and then
    // hashed.
    if (!password.isEmpty()) {
        passwordHash = PasswordHash::hash(password);
        sql += QStringLiteral(", UserPassWord=:sPwd");
    }
    if (!question.isEmpty())
        sql += QStringLiteral(", UserWenTi=:sWenTi");
    if (!answer.isEmpty()) {
        answerHash = PasswordHash::hash(answer);
        sql += QStringLiteral(", UserDaan=:sDaan");
    }
    sql += QStringLiteral(" WHERE UserCode=:sCode");
    // A hash that came back empty stops the edit before anything is written.
    if ((!password.isEmpty() && passwordHash.isEmpty()) || (!answer.isEmpty() && answerHash.isEmpty()))
        return OperatorOutcome::failed(failText);

    SqlQuery q(m_db, sql);
    q.bindText(QStringLiteral(":sName"), in.name.trimmed())
        .bindInt(QStringLiteral(":iState"), in.state.trimmed() == kStateInUse ? 1 : 0)
        .bindText(QStringLiteral(":sNote"), in.note.trimmed())
        .bindText(QStringLiteral(":sCode"), in.code.trimmed());
    if (!password.isEmpty())
        q.bindText(QStringLiteral(":sPwd"), passwordHash);
    if (!question.isEmpty())
        q.bindText(QStringLiteral(":sWenTi"), question);
    if (!answer.isEmpty())
        q.bindText(QStringLiteral(":sDaan"), answerHash);
    if (!q.exec())
        return OperatorOutcome::failed(withErrorText(failText, q.errorText()));
    // Zero rows means the code no longer exists, and the edit is reported as failed.
    if (q.rowsAffected() != 1)
        return OperatorOutcome::failed(withErrorText(failText, kNoSuchOperator));
    return OperatorOutcome::done(QStringLiteral("修改用户成功，请您记住该用户的新信息。"));
}

// Looks up the control's right on the mmOperMan page and turns any refusal text into a warning
// notice.
Notice Operators::rightRefusal(const QString& control) const
{
    const QString refused = Rights::refusal(m_db, m_actor, QStringLiteral("mmOperMan"), control);
    return refused.isEmpty() ? Notice{} : Notice{Prompt::Kind::Warning, refused};
}

Notice Operators::addRefusal() const
{
    return rightRefusal(QStringLiteral("btnAdd"));
}

// A non-administrator may edit only his own account, with codes compared after trimming and
// lowercasing. The btnMod right is checked only after that.
Notice Operators::editRefusal(const QString& selectedCode) const
{
    if (selectedCode.trimmed().isEmpty())
        return {Prompt::Kind::Warning, QStringLiteral("请选中列表中的用户。")};
    if (!m_actor.admin && selectedCode.trimmed().toLower() != m_actor.code.trimmed().toLower())
        return {Prompt::Kind::Warning, QStringLiteral("您不是系统管理员，不能修改其它操作员信息。")};
    return rightRefusal(QStringLiteral("btnMod"));
}

// The checks run in order: nothing selected, actor not an administrator, target is the admin
// account, and only then the btnDel right.
Notice Operators::removalRefusal(const std::optional<OperatorInfo>& selected) const
{
    if (!selected || selected->code.trimmed().isEmpty())
        return {Prompt::Kind::Warning, QStringLiteral("请选择一个操作员。")};
    if (!m_actor.admin)
        return {Prompt::Kind::Warning, QStringLiteral("不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。")};
    if (isAdminCode(selected->code))
        return {Prompt::Kind::Warning, QStringLiteral("系统内置的管理员帐号不能删除。")};
    return rightRefusal(QStringLiteral("btnDel"));
}

// The question shows the operator's name, not his code.
QString Operators::removalQuestion(const OperatorInfo& selected)
{
    return QStringLiteral("确定要从系统中删除操作员：%1 吗？").arg(selected.name);
}

// Refused with no field to focus when a transaction is already open. Otherwise the account row is
// deleted first, then its module rows, in one transaction.
OperatorOutcome Operators::remove(const OperatorInfo& selected)
{
    const Notice refused = removalRefusal(selected);
    if (!refused.isEmpty())
        return OperatorOutcome::refused(refused.text);
    if (m_db.inTransaction())
        return OperatorOutcome::refused(kBusyDeleteText, OperatorField::None);
    const QString failText = QStringLiteral("删除失败，请重试。");
    const QString code = selected.code.trimmed();
    QString error;
    Transaction tx(m_db);
    if (!tx.begin(&error))
        return OperatorOutcome::failed(withErrorText(failText, error));
    SqlQuery del(m_db, QStringLiteral("DELETE FROM ZlUserInfo WHERE UserCode=:sUserCode"));
    del.bindText(QStringLiteral(":sUserCode"), code);
    if (!del.exec())
        return OperatorOutcome::failed(withErrorText(failText, del.errorText()));
    if (del.rowsAffected() != 1)   // another workstation deleted him first
        return OperatorOutcome::failed(withErrorText(failText, kNoSuchOperator));
    SqlQuery rights(m_db, QStringLiteral("DELETE FROM ZlUserModule WHERE UserCode=:sUserCode"));
    rights.bindText(QStringLiteral(":sUserCode"), code);
    if (!rights.exec())
        return OperatorOutcome::failed(withErrorText(failText, rights.errorText()));
    if (!tx.commit(&error))
        return OperatorOutcome::failed(withErrorText(failText, error));
    return OperatorOutcome::done(QStringLiteral("已成功删除该操作员。"));
}

}
