/*
 * Tests the login check against the operators the fixture puts in the account set, on both
 * database engines. Each bad input yields one warning text and the field to focus, in a fixed
 * order of checks, and a good one yields the trimmed code. A separate apply step writes the
 * operator into the application state and remembers the code in SysSet.ini. Lookups fill one box
 * from the other and list operator names.
 */
#include "admin/Login.h"
#include "base/SysSet.h"
#include "core/OperatorFixture.h"

namespace nv::test {
namespace {

class LoginTest : public OperatorTest {};

struct LoginCase
{
    const char* label;
    const char* code;
    const char* name;
    const char* password;
    const char* message;   // null: the login passes
    // The field the dialog should focus after the message; None when no single field is at fault.
    LoginField focus;
};

TEST_P(LoginTest, ChecksRunInOrderWithTheirMessages)
{
    // Order matters: a blank code is reported before the name, an unknown code before the
    // password, and a disabled operator is refused even with the right password. Codes compare
    // with letter case, and an operator without a stored hash passes only with the empty password.
    const LoginCase cases[] = {
        {"blank code", "  ", "张三", "pw1", "请键入用户编码。", LoginField::Code},
        {"blank name", "u1", " ", "pw1", "用户名称不能为空。", LoginField::Name},
        {"unknown code", "nobody", "张三", "pw1", "此用户编码不存在。", LoginField::Code},
        {"code case counts", "U1", "张三", "pw1", "此用户编码不存在。", LoginField::Code},
        {"disabled beats right password", "u2", "李四", "pw2", "该用户已经被停用，请您联系管理员开通用户。", LoginField::None},
        {"wrong password", "u1", "张三", "pw2", "登陆失败，验证用户和密码错误，请重新输入您的密码。", LoginField::Password},
        {"empty password for a set one", "u1", "张三", "", "登陆失败，验证用户和密码错误，请重新输入您的密码。", LoginField::Password},
        {"no stored hash needs the empty password", "admin", "超级管理员", "x",
         "登陆失败，验证用户和密码错误，请重新输入您的密码。", LoginField::Password},
        {"blanks around code and password", " u1 ", "张三", " pw1 ", nullptr, LoginField::None},
        {"no stored hash lets admin in", "admin", "超级管理员", "", nullptr, LoginField::None},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared each round so that a prompt left by one case cannot spoil the empty check of the
        // next.
        prompt().clear();
        const LoginOutcome out = Login::check(db(), QString::fromUtf8(c.code), QString::fromUtf8(c.name),
                                              QString::fromUtf8(c.password));
        EXPECT_EQ(out.ok, c.message == nullptr);
        EXPECT_EQ(out.focus, c.focus);
        EXPECT_TRUE(prompt().shown.isEmpty());   // the dialog shows the notice, not the check
        if (c.message) {
            EXPECT_EQ(out.notice.text, QString::fromUtf8(c.message));
            EXPECT_EQ(captionOf(out.notice.kind), QStringLiteral("提示"));
            EXPECT_EQ(out.notice.kind, Prompt::Kind::LoginWarning);
        } else {
            EXPECT_TRUE(out.notice.isEmpty());
            EXPECT_EQ(out.userCode, QString::fromUtf8(c.code).trimmed());
        }
    }
}

TEST_P(LoginTest, SuccessSetsTheOperatorOfTheRowAndRemembersTheCode)
{
    TestHome home;
    // The name box may lag behind the code: the state takes the name stored with the code.
    const LoginOutcome out = Login::check(db(), QStringLiteral(" u1 "), QStringLiteral("李四"), QStringLiteral("pw1"));
    ASSERT_TRUE(out.ok);
    QString err;
    ASSERT_TRUE(Login::apply(out, &err)) << err.toStdString();
    EXPECT_EQ(appState().CurrentUserCode, QStringLiteral("u1"));
    EXPECT_EQ(appState().CurrentUserName, QStringLiteral("张三"));
    // apply remembers the last code under SysSet/LastLoginUser, without the blanks typed around
    // it.
    EXPECT_EQ(SysSet::readString(QStringLiteral("SysSet"), QStringLiteral("LastLoginUser"), QString()), QStringLiteral("u1"));
}

TEST_P(LoginTest, LookupsFillCodeAndNameAndListDisabledOperators)
{
    const auto byCode = Login::lookupByCode(db(), QStringLiteral(" u1 "));
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->name, QStringLiteral("张三"));
    const auto byName = Login::lookupByName(db(), QStringLiteral(" 李四"));
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->code, QStringLiteral("u2"));
    EXPECT_FALSE(Login::lookupByCode(db(), QStringLiteral("nobody")));
    // The name list includes the disabled operator and keeps this order.
    EXPECT_EQ(Login::operatorNames(db()),
              (QStringList{QStringLiteral("超级管理员"), QStringLiteral("张三"), QStringLiteral("李四")}));
}

NV_ON_BOTH_ENGINES(LoginTest);

}
}
