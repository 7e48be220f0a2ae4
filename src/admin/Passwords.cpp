#include "admin/Passwords.h"

#include "admin/Operators.h"
#include "base/PasswordHash.h"

namespace nv::Passwords {

namespace {

const QString kRecoveryFailText = QStringLiteral("找回失败：");

struct Stored
{
    QString password;   // raw hash (null stays empty)
    QString question;
    QString answer;
};

// The operator's stored secrets; nullopt when absent; *failed set on a database error.
std::optional<Stored> readStored(Database& db, const QString& code, QString* error, bool* failed)
{
    *failed = false;
    SqlQuery q(db, QStringLiteral("SELECT UserPassWord, UserWenTi, UserDaan FROM ZlUserInfo WHERE UserCode=:sCode"));
    q.bindText(QStringLiteral(":sCode"), code.trimmed());
    if (!q.exec()) {
        *failed = true;
        if (error)
            *error = q.errorText();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return Stored{q.value(QStringLiteral("UserPassWord")).toString(), q.text(QStringLiteral("UserWenTi")),
                  q.value(QStringLiteral("UserDaan")).toString()};
}

// Sets columns of the operator's row; exactly one row must change.
bool updateColumns(Database& db, const QString& code, const QString& setClause, const QList<QPair<QString, QString>>& values,
                   QString* error)
{
    SqlQuery q(db, QStringLiteral("UPDATE ZlUserInfo SET %1 WHERE UserCode=:sCode").arg(setClause));
    for (const auto& [placeholder, value] : values)
        q.bindText(placeholder, value);
    q.bindText(QStringLiteral(":sCode"), code.trimmed());
    if (!q.exec()) {
        *error = q.errorText();
        return false;
    }
    if (q.rowsAffected() != 1) {
        *error = QStringLiteral("没有此用户信息。");
        return false;
    }
    return true;
}

// Stores the hash of a new password; failText with the reason, or the success text.
PasswordOutcome storeNewPassword(Database& db, const QString& code, const QString& password, const QString& failText,
                                 const QString& successText)
{
    QString error;
    const QString hash = PasswordHash::hash(password.trimmed());
    if (hash.isEmpty() || !updateColumns(db, code, QStringLiteral("UserPassWord=:sPwd"), {{QStringLiteral(":sPwd"), hash}}, &error))
        return PasswordOutcome::failed(failText + error);
    return PasswordOutcome::done(successText);
}

}

QString answerHash(const QString& answer)
{
    const QString a = PasswordHash::normalizeAnswer(answer);
    return a.isEmpty() ? QString(QLatin1String("")) : PasswordHash::hash(a);
}

PasswordOutcome changePassword(Database& db, const QString& code, const QString& oldPassword,
                               const QString& newPassword, const QString& newPassword2)
{
    const QString failText = QStringLiteral("修改失败，错误信息：");
    if (code.trimmed().isEmpty())
        return PasswordOutcome::refused(QStringLiteral("当前用户不能为空。"), PasswordField::None);
    bool failed = false;
    QString error;
    const std::optional<Stored> stored = readStored(db, code, &error, &failed);
    if (failed)
        return PasswordOutcome::failed(failText + error);
    if (!stored || !PasswordHash::verify(stored->password, oldPassword.trimmed()))
        return PasswordOutcome::refused(QStringLiteral("旧密码不正确。"), PasswordField::OldPassword);
    if (newPassword.trimmed() != newPassword2.trimmed())
        return PasswordOutcome::refused(QStringLiteral("两次输入的新密码不一致，请重新输入。"), PasswordField::NewPassword2);
    return storeNewPassword(db, code, newPassword, failText, QStringLiteral("已成功修改当前用户密码，请您记住新密码。"));
}

QString storedQuestion(Database& db, const QString& code)
{
    bool failed = false;
    const std::optional<Stored> s = readStored(db, code, nullptr, &failed);
    return s ? s->question : QString();
}

PasswordOutcome changeHint(Database& db, const QString& codeText, const QString& password, const QString& oldQuestion,
                           const QString& oldAnswer, const QString& newQuestion, const QString& newAnswer)
{
    if (codeText.trimmed().isEmpty())
        return PasswordOutcome::refused(QStringLiteral("当前的操作员为空，不能操作，请关闭该窗口或退出软件重新登陆再重试。"), PasswordField::None);
    const QString code = codeText.section(QLatin1Char(')'), 0, 0).trimmed();
    bool failed = false;
    QString error;
    const std::optional<Stored> stored = readStored(db, code, &error, &failed);
    if (failed)
        return PasswordOutcome::failed(error);
    if (!stored || !PasswordHash::verify(stored->password, password.trimmed()) || stored->question != oldQuestion.trimmed()
        || !PasswordHash::verify(stored->answer, PasswordHash::normalizeAnswer(oldAnswer)))
        return PasswordOutcome::refused(QStringLiteral("密码或密码提示问题错误，请重新输入。"), PasswordField::Password);
    const QString answer = answerHash(newAnswer);
    if (answer.isNull()
        || !updateColumns(db, code, QStringLiteral("UserWenTi=:sWenTi, UserDaan=:sDaan"),
                          {{QStringLiteral(":sWenTi"), newQuestion.trimmed()}, {QStringLiteral(":sDaan"), answer}}, &error))
        return PasswordOutcome::failed(error);
    return PasswordOutcome::done(QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。"));
}

std::optional<QString> recoveryQuestion(Database& db, const QString& code, QString* error)
{
    bool failed = false;
    const std::optional<Stored> s = readStored(db, code, error, &failed);
    if (!s)
        return std::nullopt;
    return s->question;
}

PasswordOutcome verifyRecovery(Database& db, const QString& code, const QString& question, const QString& answer)
{
    if (code.trimmed().isEmpty())
        return PasswordOutcome::refused(QStringLiteral("请输入用户编码。"), PasswordField::Code);
    if (question.trimmed().isEmpty())
        return PasswordOutcome::refused(QStringLiteral("请输入密码提示问题。"), PasswordField::Question);
    if (answer.trimmed().isEmpty())
        return PasswordOutcome::refused(QStringLiteral("请输入密码提示答案。"), PasswordField::Answer);
    bool failed = false;
    QString error;
    const std::optional<Stored> stored = readStored(db, code, &error, &failed);
    if (failed)
        return PasswordOutcome::failed(kRecoveryFailText + error);
    if (!stored || stored->question != question.trimmed()
        || !PasswordHash::verify(stored->answer, PasswordHash::normalizeAnswer(answer)))
        return PasswordOutcome::refused(QStringLiteral("密码找回失败，请正确填入您的信息。"), PasswordField::Answer);
    return PasswordOutcome::done();
}

PasswordOutcome recover(Database& db, const QString& code, const QString& question, const QString& answer,
                        const QString& newPassword, const QString& newPassword2)
{
    const PasswordOutcome verified = verifyRecovery(db, code, question, answer);
    if (!verified.ok())
        return verified;
    if (newPassword.trimmed() != newPassword2.trimmed())
        return PasswordOutcome::refused(QStringLiteral("两次输入的新密码不一致，请重新输入。"), PasswordField::None);
    if (!isValidPasswordText(newPassword.trimmed()))
        return PasswordOutcome::refused(QStringLiteral("非法的密码字符。"), PasswordField::None);
    return storeNewPassword(db, code, newPassword, kRecoveryFailText, QStringLiteral("恭喜您！密码已重新设置成功，请记住新密码。"));
}

}
