/*
 * Exercises the operator password service against a database fixture. It covers changing the login
 * password, changing the password hint question and answer, and two-step recovery through the
 * hint. Each test first feeds inputs that must be refused, checking the message, the field to
 * focus and that nothing stored moved. It then feeds an accepted input and reads the stored hash
 * back through PasswordHash::verify or Login::check. The tests rely on fixture data: operator u1
 * has password pw1 and a stored hint whose answer matches "answer one", and u2 is a disabled
 * operator with no hint stored.
 */
#include "admin/Login.h"
#include "admin/Passwords.h"
#include "core/OperatorFixture.h"

namespace nv::test {
namespace {

class PasswordsTest : public OperatorTest
{
protected:
    // Reads the hashed UserPassWord column of the given operator through the fixture's stored()
    // and checks it against the plain text, so a test sees what was written rather than what a
    // call returned.
    bool passwordIs(const QString& code, const char* password)
    {
        return PasswordHash::verify(stored(code, QStringLiteral("UserPassWord")), QString::fromUtf8(password));
    }
};

TEST_P(PasswordsTest, ChangeChecksTheStoredPasswordEveryTime)
{
    const QString u1 = QStringLiteral("u1");
    // Each case pairs bad input with the exact warning and the field it should focus. A code of
    // one space counts as empty, so the text is trimmed before it is checked.
    struct Case { const char* code; const char* old; const char* new1; const char* new2; const char* message; PasswordField focus; };
    const Case refused[] = {
        {" ", "pw1", "a", "a", "当前用户不能为空。", PasswordField::None},
        {"u1", "pw2", "a", "a", "旧密码不正确。", PasswordField::OldPassword},
        {"u1", "pw1", "a", "b", "两次输入的新密码不一致，请重新输入。", PasswordField::NewPassword2},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message);
        const PasswordOutcome out = Passwords::changePassword(db(), QString::fromUtf8(c.code), QString::fromUtf8(c.old),
                                                              QString::fromUtf8(c.new1), QString::fromUtf8(c.new2));
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(out.focus, c.focus);
        EXPECT_EQ(out.notice.text, QString::fromUtf8(c.message));
        EXPECT_EQ(captionOf(out.notice.kind), kCaptionWarning);
        // After every refusal u1 must still verify with pw1: no refused change may write.
        EXPECT_TRUE(passwordIs(u1, "pw1"));
    }

    // Old and new passwords are trimmed before use, so " pw1 " matches and "next" and "next "
    // count as the same new password.
    PasswordOutcome out = Passwords::changePassword(db(), u1, QStringLiteral(" pw1 "), QStringLiteral("next"), QStringLiteral("next "));
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.notice.text, QStringLiteral("已成功修改当前用户密码，请您记住新密码。"));
    EXPECT_TRUE(passwordIs(u1, "next"));
    // The login check must accept the new password and refuse the old one, which shows the change
    // reaches the table Login reads.
    EXPECT_TRUE(Login::check(db(), u1, QStringLiteral("张三"), QStringLiteral("next")).ok);
    EXPECT_FALSE(Login::check(db(), u1, QStringLiteral("张三"), QStringLiteral("pw1")).ok);

    // A second change in the same run needs the current password, not the one typed at login.
    out = Passwords::changePassword(db(), u1, QStringLiteral("pw1"), {}, {});
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.notice.text, QStringLiteral("旧密码不正确。"));
    // Empty new passwords are accepted; the stored hash then verifies against the empty string.
    ASSERT_TRUE(Passwords::changePassword(db(), u1, QStringLiteral("next"), {}, {}).ok());
    EXPECT_TRUE(passwordIs(u1, ""));
}

TEST_P(PasswordsTest, HintChangeNeedsPasswordQuestionAndAnswer)
{
    // The operator is passed as one string that holds the code u1 and the name 张三, not as the bare
    // code that storedQuestion takes.
    const QString who = QStringLiteral("u1)张三");
    const QString question = QStringLiteral("我的生日是多少");
    EXPECT_EQ(Passwords::storedQuestion(db(), QStringLiteral("u1")), question);
    struct Case { const char* label; const char* password; QString question; const char* answer; };
    // A wrong password, question or answer all give one shared message, so the reply does not tell
    // which of the three was wrong.
    const Case refused[] = {
        {"wrong password", "pw2", question, "answer one"},
        {"wrong question", "pw1", QStringLiteral("我的家乡在那里"), "answer one"},
        {"wrong answer", "pw1", question, "answer two"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        const PasswordOutcome out = Passwords::changeHint(db(), who, QString::fromUtf8(c.password), c.question,
                                                          QString::fromUtf8(c.answer), QStringLiteral("新问题"), QStringLiteral("新答案"));
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(out.notice.text, QStringLiteral("密码或密码提示问题错误，请重新输入。"));
    }
    PasswordOutcome out = Passwords::changeHint(db(), QStringLiteral(" "), {}, {}, {}, {}, {});
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.notice.text, QStringLiteral("当前的操作员为空，不能操作，请关闭该窗口或退出软件重新登陆再重试。"));
    EXPECT_EQ(Passwords::storedQuestion(db(), QStringLiteral("u1")), question);

    // The answer is matched trimmed and without regard to case; empty new values are kept.
    out = Passwords::changeHint(db(), who, QStringLiteral("pw1"), question, QStringLiteral("  ANSWER One "), {}, {});
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.notice.text, QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。"));
    // The question was replaced with an empty value, and it reads back as a null QString.
    EXPECT_EQ(Passwords::storedQuestion(db(), QStringLiteral("u1")), QString());
    // An empty stored question and answer must be given empty.
    EXPECT_FALSE(Passwords::changeHint(db(), who, QStringLiteral("pw1"), question, {}, QStringLiteral("q"), QStringLiteral("a")).ok());
    ASSERT_TRUE(Passwords::changeHint(db(), who, QStringLiteral("pw1"), {}, {}, QStringLiteral("我的中学老师是谁"), QStringLiteral("Mr Li")).ok());
    // The new answer "Mr Li" verifies as "mr li", so the hash is taken of the lowered answer. This
    // is why later answers match without regard to case.
    EXPECT_TRUE(PasswordHash::verify(stored(QStringLiteral("u1"), QStringLiteral("UserDaan")), QStringLiteral("mr li")));
}

TEST_P(PasswordsTest, RecoveryRefusesWrongInformation)
{
    const QString question = QStringLiteral("我的生日是多少");
    struct Case { const char* label; const char* code; QString question; const char* answer; const char* message; PasswordField focus; };
    // Missing fields get their own message and focus. Every wrong value, including an unknown code
    // (u9) and an operator with nothing stored (u2), gets the same failure message focused on the
    // answer. The reply therefore does not show whether a code exists.
    const Case cases[] = {
        {"no code", " ", question, "answer one", "请输入用户编码。", PasswordField::Code},
        {"no question", "u1", QString(), "answer one", "请输入密码提示问题。", PasswordField::Question},
        {"no answer", "u1", question, " ", "请输入密码提示答案。", PasswordField::Answer},
        {"wrong answer", "u1", question, "answer 1", "密码找回失败，请正确填入您的信息。", PasswordField::Answer},
        {"wrong question", "u1", QStringLiteral("我的家乡在那里"), "answer one", "密码找回失败，请正确填入您的信息。", PasswordField::Answer},
        {"unknown code", "u9", question, "answer one", "密码找回失败，请正确填入您的信息。", PasswordField::Answer},
        {"nothing stored", "u2", question, "answer one", "密码找回失败，请正确填入您的信息。", PasswordField::Answer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const PasswordOutcome verified = Passwords::verifyRecovery(db(), QString::fromUtf8(c.code), c.question,
                                                                   QString::fromUtf8(c.answer));
        EXPECT_FALSE(verified.ok());
        EXPECT_EQ(verified.focus, c.focus);
        EXPECT_EQ(verified.notice.text, QString::fromUtf8(c.message));
        // The second step checks the answer again: no new password without it.
        const PasswordOutcome out = Passwords::recover(db(), QString::fromUtf8(c.code), c.question, QString::fromUtf8(c.answer),
                                                       QStringLiteral("new"), QStringLiteral("new"));
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(out.notice.text, QString::fromUtf8(c.message));
    }
    // Running every case through both steps must leave u1's password as pw1.
    EXPECT_TRUE(passwordIs(QStringLiteral("u1"), "pw1"));
}

TEST_P(PasswordsTest, RecoveryWithTheRightAnswerSetsANewPassword)
{
    const QString u1 = QStringLiteral("u1");
    const QString question = QStringLiteral("我的生日是多少");
    EXPECT_EQ(Passwords::recoveryQuestion(db(), u1), question);

    const PasswordOutcome verified = Passwords::verifyRecovery(db(), u1, question, QStringLiteral("Answer One"));
    EXPECT_TRUE(verified.ok());
    // A verified first step returns no notice at all, so the form can go on to the new-password
    // step without a prompt.
    EXPECT_TRUE(verified.notice.isEmpty());
    struct Case { const char* first; const char* second; const char* message; };
    // Refused even with the right answer: new passwords that differ, and a password containing
    // '#'.
    const Case refused[] = {
        {"new", "other", "两次输入的新密码不一致，请重新输入。"},
        {"a#b", "a#b", "非法的密码字符。"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message);
        const PasswordOutcome out = Passwords::recover(db(), u1, question, QStringLiteral("Answer One"),
                                                       QString::fromUtf8(c.first), QString::fromUtf8(c.second));
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(out.notice.text, QString::fromUtf8(c.message));
    }
    EXPECT_TRUE(passwordIs(u1, "pw1"));

    // The question and answer are trimmed before matching, and the answer is also matched without
    // regard to case. The second new password's leading space is trimmed, so both sides match
    // "fresh.1".
    PasswordOutcome out = Passwords::recover(db(), u1, QStringLiteral(" ") + question, QStringLiteral(" ANSWER ONE "),
                                             QStringLiteral("fresh.1"), QStringLiteral(" fresh.1"));
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(passwordIs(u1, "fresh.1"));
    EXPECT_EQ(captionOf(out.notice.kind), kCaptionInfo);
    // The success notice is an information prompt and must not echo the new or the old password.
    EXPECT_FALSE(out.notice.text.contains(QStringLiteral("fresh")) || out.notice.text.contains(QStringLiteral("pw1")));

    // A disabled operator recovers as well, and stays refused at login.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlUserInfo SET UserWenTi='我的家乡在那里', UserDaan='%1' WHERE UserCode='u2'")
                              .arg(hashOf("north"))));
    ASSERT_TRUE(Passwords::recover(db(), QStringLiteral("u2"), QStringLiteral("我的家乡在那里"), QStringLiteral("North"),
                                   QStringLiteral("x"), QStringLiteral("x")).ok());
    const LoginOutcome login = Login::check(db(), QStringLiteral("u2"), QStringLiteral("李四"), QStringLiteral("x"));
    EXPECT_FALSE(login.ok);
    EXPECT_EQ(login.notice.text, QStringLiteral("该用户已经被停用，请您联系管理员开通用户。"));
}

// Instantiates every TEST_P above once for each of the two engines the macro covers.
NV_ON_BOTH_ENGINES(PasswordsTest);

}
}
