#include "admin/Login.h"
#include "admin/ModuleRights.h"
#include "admin/Rights.h"
#include "admin/Operators.h"
#include "core/OperatorFixture.h"

namespace nv::test {
namespace {

class OperatorsTest : public OperatorTest
{
protected:
    static OperatorInput newOperator()
    {
        return {QStringLiteral("u3"), QStringLiteral("王五"), QStringLiteral("abc"), QStringLiteral("abc"),
                QStringLiteral("我的家乡在那里"), QStringLiteral(" Blue Sky "), kStateInUse, QStringLiteral("仓管")};
    }
    qint64 operatorCount() { return count(QStringLiteral("SELECT COUNT(*) FROM ZlUserInfo WHERE UserCode<>:c"), QStringLiteral("-")); }
    qint64 rightsRows(const QString& code, const QString& extra = {})
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode=:c") + extra, code);
    }
};

// The rules the operator dialog states are the ones the save checks: every sign a
// password may hold is named, "#" and non-ASCII letters are refused, codes take no sign.
TEST(OperatorRules, TheStatedRulesAreTheCheckedOnes)
{
    const QString rule = passwordRule();
    for (char16_t u = 0x21; u < 0x7f; ++u) {
        const QChar c(u);
        if (c.isLetterOrNumber())
            continue;
        EXPECT_EQ(isValidPasswordChar(c), rule.contains(QStringLiteral(" %1").arg(c)) && c != QLatin1Char('#')) << char(u);
        EXPECT_EQ(passwordCharsText().contains(c), isValidPasswordChar(c)) << char(u);
        EXPECT_FALSE(isValidCodeChar(c)) << char(u);
    }
    EXPECT_FALSE(isValidPasswordText(QStringLiteral("ab#1")));
    EXPECT_FALSE(isValidOperatorCode(QStringLiteral("张三")));
    EXPECT_FALSE(isValidOperatorCode(QStringLiteral("ａ1")));   // a full-width letter is no ASCII letter
    EXPECT_TRUE(isValidOperatorCode(QStringLiteral("Ab09")));
    EXPECT_TRUE(operatorCodeRule().contains(QStringLiteral("英文字母")));
}

TEST_P(OperatorsTest, AddRefusesBadInputInOrderAndWritesNothing)
{
    struct Case { const char* label; std::function<void(OperatorInput&)> change; const char* message; OperatorField focus; };
    const Case cases[] = {
        {"blank code", [](OperatorInput& i) { i.code = QStringLiteral("  "); }, "用户编码不能为空。", OperatorField::Code},
        {"pasted illegal code", [](OperatorInput& i) { i.code = QStringLiteral("a-b"); }, "非法的用户编号。", OperatorField::Code},
        {"blank name", [](OperatorInput& i) { i.name = QString(); }, "用户名称不能为空。", OperatorField::Name},
        {"no question", [](OperatorInput& i) { i.question = QStringLiteral(" "); }, "请输入密码提示问题，用于找回密码。", OperatorField::Question},
        {"no answer", [](OperatorInput& i) { i.answer = QString(); }, "请输入密码提示问题的回答，用于找回客码。", OperatorField::Answer},
        {"passwords differ", [](OperatorInput& i) { i.password2 = QStringLiteral("abd"); }, "两次输入的用户密码不一致，请重新输入。", OperatorField::Password2},
        {"illegal password", [](OperatorInput& i) { i.password1 = i.password2 = QStringLiteral("a#b"); }, "非法的密码字符。", OperatorField::Password1},
        {"no state", [](OperatorInput& i) { i.state = QString(); }, "请选择该用户的状态。", OperatorField::State},
        {"admin disabled", [](OperatorInput& i) { i.code = QStringLiteral("admin"); i.state = kStateDisabled; }, "系统内置帐号，不能停用。", OperatorField::State},
        {"existing code", [](OperatorInput& i) { i.code = QStringLiteral("u1"); }, "系统已存在相同的用户编码，请重新输入。", OperatorField::Code},
        {"admin in other case", [](OperatorInput& i) { i.code = QStringLiteral("ADMIN"); }, "该用户为系统内置帐户，不能添加，请重新输入。", OperatorField::Code},
        {"built-in name", [](OperatorInput& i) { i.name = QStringLiteral(" 超级管理员 "); }, "该用户为系统内置帐户，不能添加，请重新输入。", OperatorField::Code},
    };
    logInAs(QStringLiteral("admin"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OperatorInput in = newOperator();
        c.change(in);
        const OperatorOutcome out = Operators(db(), admin()).add(in);
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(out.focus, c.focus);
        EXPECT_EQ(out.notice.text, QString::fromUtf8(c.message));
        EXPECT_EQ(captionOf(out.notice.kind), kCaptionWarning);
        EXPECT_EQ(operatorCount(), 3);
    }
}

TEST_P(OperatorsTest, AddStoresHashesAndEveryModuleForbidden)
{
    const OperatorOutcome out = Operators(db(), admin()).add(newOperator());
    ASSERT_TRUE(out.ok()) << out.notice.text.toStdString();
    EXPECT_EQ(out.notice.text, QStringLiteral("添加用户成功，请返回用户帐户管理界面赋予该用户权限。"));
    const QString pwd = stored(QStringLiteral("u3"), QStringLiteral("UserPassWord"));
    const QString answer = stored(QStringLiteral("u3"), QStringLiteral("UserDaan"));
    EXPECT_TRUE(PasswordHash::isHash(pwd));
    EXPECT_TRUE(PasswordHash::verify(pwd, QStringLiteral("abc")));
    EXPECT_TRUE(PasswordHash::verify(answer, QStringLiteral("blue sky")));
    EXPECT_FALSE(answer.contains(QStringLiteral("Blue")));
    EXPECT_EQ(stored(QStringLiteral("u3"), QStringLiteral("UseState")).toInt(), 1);
    EXPECT_EQ(rightsRows(QStringLiteral("u3")), catalogue().size());
    EXPECT_EQ(rightsRows(QStringLiteral("u3"), QStringLiteral(" AND CanPop<>0")), 0);
    // The grid's rows carry neither password nor answer.
    QList<OperatorInfo> list;
    ASSERT_TRUE(Operators(db(), admin()).list(&list, nullptr));
    EXPECT_EQ(list.size(), 4);
}

TEST_P(OperatorsTest, AddRollsBackTheOperatorWhenItsRightsCannotBeWritten)
{
    ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE ZlUserModule")));
    const OperatorOutcome out = Operators(db(), admin()).add(newOperator());
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.notice.text.startsWith(QStringLiteral("添加用户失败，请关闭该窗口重试。")));
    EXPECT_EQ(captionOf(out.notice.kind), kCaptionError);
    EXPECT_TRUE(prompt().shown.isEmpty());   // the core shows nothing itself
    EXPECT_EQ(stored(QStringLiteral("u3"), QStringLiteral("UserName")), QStringLiteral("<none>"));
}

TEST_P(OperatorsTest, EditKeepsStoredSecretsForEmptyFields)
{
    const QString oldPwd = stored(QStringLiteral("u1"), QStringLiteral("UserPassWord"));
    const QString oldAnswer = stored(QStringLiteral("u1"), QStringLiteral("UserDaan"));
    logInAs(QStringLiteral("admin"));
    OperatorInput in{QStringLiteral("u1"), QStringLiteral(" 张三丰 "), {}, {}, {}, {}, kStateDisabled, QStringLiteral("x")};
    const OperatorOutcome out = Operators(db(), admin()).edit(in);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.notice.text, QStringLiteral("修改用户成功，请您记住该用户的新信息。"));
    EXPECT_EQ(stored(QStringLiteral("u1"), QStringLiteral("UserPassWord")), oldPwd);
    EXPECT_EQ(stored(QStringLiteral("u1"), QStringLiteral("UserDaan")), oldAnswer);
    EXPECT_EQ(stored(QStringLiteral("u1"), QStringLiteral("UserWenTi")), QStringLiteral("我的生日是多少"));
    EXPECT_EQ(stored(QStringLiteral("u1"), QStringLiteral("UserName")), QStringLiteral("张三丰"));
    EXPECT_EQ(stored(QStringLiteral("u1"), QStringLiteral("UseState")).toInt(), 0);

    in = {QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("new1"), QStringLiteral("new1"),
          QStringLiteral("我的中学老师是谁"), QStringLiteral("Mr Li"), kStateInUse, {}};
    ASSERT_TRUE(Operators(db(), admin()).edit(in).ok());
    EXPECT_TRUE(PasswordHash::verify(stored(QStringLiteral("u1"), QStringLiteral("UserPassWord")), QStringLiteral("new1")));
    EXPECT_TRUE(PasswordHash::verify(stored(QStringLiteral("u1"), QStringLiteral("UserDaan")), QStringLiteral("mr li")));
    EXPECT_EQ(stored(QStringLiteral("u1"), QStringLiteral("UserWenTi")), QStringLiteral("我的中学老师是谁"));
}

TEST_P(OperatorsTest, EditRefusesDisablingAdminAndReportsAVanishedOperator)
{
    logInAs(QStringLiteral("admin"));
    OperatorInput in{QStringLiteral("admin"), QStringLiteral("超级管理员"), {}, {}, {}, {}, kStateDisabled, {}};
    OperatorOutcome out = Operators(db(), admin()).edit(in);
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.notice.text, QStringLiteral("系统内置帐号，不能停用。"));
    EXPECT_EQ(stored(QStringLiteral("admin"), QStringLiteral("UseState")).toInt(), 1);

    in = {QStringLiteral("gone"), QStringLiteral("某人"), {}, {}, {}, {}, kStateInUse, {}};
    out = Operators(db(), admin()).edit(in);
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(captionOf(out.notice.kind), kCaptionError);
    EXPECT_TRUE(out.notice.text.startsWith(QStringLiteral("修改用户失败，请关闭该窗口重试")));
}

TEST_P(OperatorsTest, EditAndDeleteRulesFollowWhoIsLoggedIn)
{
    struct Case { const char* current; const char* selected; const char* editRefusal; const char* deleteRefusal; };
    const Case cases[] = {
        {"u1", "", "请选中列表中的用户。", "请选择一个操作员。"},
        {"u1", "u2", "您不是系统管理员，不能修改其它操作员信息。", "不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。"},
        {"u1", "U1", nullptr, "不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。"},
        {"admin", "admin", nullptr, "系统内置的管理员帐号不能删除。"},
        {"admin", "Admin", nullptr, "系统内置的管理员帐号不能删除。"},
    };
    // u1 may use the page and its 修改 button.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=1 WHERE UserCode='u1' AND MainKey=5")));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO ZlUserModule(UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                                         "VALUES('u1', 7, 5, 'btnMod', '修改', 0, 1)")));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.selected);
        const Operators ops(db(), actor(QString::fromLatin1(c.current)));
        const QString selected = QString::fromLatin1(c.selected);
        EXPECT_EQ(ops.editRefusal(selected).text, c.editRefusal ? QString::fromUtf8(c.editRefusal) : QString());
        std::optional<OperatorInfo> sel;
        if (!selected.isEmpty())
            sel = OperatorInfo{selected, QStringLiteral("某人"), 1, {}, {}};
        EXPECT_EQ(ops.removalRefusal(sel).text, QString::fromUtf8(c.deleteRefusal));
        // The store refuses as well, whoever calls it.
        const OperatorOutcome removed = Operators(db(), actor(QString::fromLatin1(c.current))).remove(sel.value_or(OperatorInfo{}));
        EXPECT_FALSE(removed.ok());
        EXPECT_EQ(removed.notice.text, QString::fromUtf8(c.deleteRefusal));
        if (c.editRefusal) {
            const OperatorOutcome edited = Operators(db(), actor(QString::fromLatin1(c.current)))
                                               .edit({selected, QStringLiteral("某人"), {}, {}, {}, {}, kStateInUse, {}});
            EXPECT_FALSE(edited.ok());
            EXPECT_EQ(edited.notice.text, QString::fromUtf8(c.editRefusal));
        }
    }
    EXPECT_EQ(operatorCount(), 3);
    EXPECT_EQ(stored(QStringLiteral("u2"), QStringLiteral("UserName")), QStringLiteral("李四"));
}

TEST_P(OperatorsTest, DeleteRemovesTheOperatorWithHisRights)
{
    const auto u1 = Operators(db(), admin()).find(QStringLiteral("u1"));
    ASSERT_TRUE(u1);
    EXPECT_EQ(Operators::removalQuestion(*u1), QStringLiteral("确定要从系统中删除操作员：张三 吗？"));

    ASSERT_TRUE(db().begin());
    OperatorOutcome out = Operators(db(), admin()).remove(*u1);
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.notice.text, QStringLiteral("系统正忙。。。请稍后再试。"));
    db().rollback();
    EXPECT_EQ(operatorCount(), 3);

    out = Operators(db(), admin()).remove(*u1);
    EXPECT_TRUE(out.ok());
    EXPECT_EQ(out.notice.text, QStringLiteral("已成功删除该操作员。"));
    EXPECT_EQ(captionOf(out.notice.kind), kCaptionInfo);
    // Deleted meanwhile by another workstation: a failure, not a success.
    out = Operators(db(), admin()).remove(*u1);
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(captionOf(out.notice.kind), kCaptionError);
    EXPECT_FALSE(Operators(db(), admin()).find(QStringLiteral("u1")));
    EXPECT_EQ(rightsRows(QStringLiteral("u1")), 0);
    EXPECT_EQ(rightsRows(QStringLiteral("admin")), catalogue().size());
}

TEST_P(OperatorsTest, RightsRefusalsProtectAdminAndOtherOperators)
{
    struct Case { const char* current; const char* selected; RightsAction action; const char* message; };
    const char* notAdminChange = "您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。";
    const char* notAdminOwn = "您不是系统管理员，不能更改自己的权限，请联系管理员来操作。";
    const Case cases[] = {
        {"admin", "admin", RightsAction::Save, "当前选中的为系统管理员，不能更改权限。"},
        {"admin", "ADMIN", RightsAction::SelectAll, "当前选中的为系统操作员，已拥有全权，不需再执行此操作。"},
        {"admin", "admin", RightsAction::ClearAll, "系统内置的管理员帐号，不能修改权限。"},
        {"admin", "u1", RightsAction::Save, nullptr},
        {"u1", "u2", RightsAction::SelectAll, notAdminChange},
        {"u1", "u2", RightsAction::ClearAll, notAdminChange},
        {"u1", "u2", RightsAction::Save, "您不是系统管理员，不能保存其它操作员信息，请联系管理员来操作。"},
        {"u1", "admin", RightsAction::SelectAll, notAdminChange},
        // Nobody but admin changes rights, his own included.
        {"u1", "U1", RightsAction::Save, notAdminOwn},
        {"u1", "u1", RightsAction::SelectAll, notAdminOwn},
        {"u1", "u1", RightsAction::ClearAll, notAdminOwn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.selected);
        EXPECT_EQ(ModuleRights::refusal(db(), actor(QString::fromLatin1(c.current)), c.action, QString::fromLatin1(c.selected)),
                  c.message ? QString::fromUtf8(c.message) : QString());
    }
}

TEST_P(OperatorsTest, RightsTreePutsParentsFirstAndOrphansAtTheRoot)
{
    // A page row whose menu row comes later in UpKey order, and a row whose parent is gone.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlUserModule SET UpKey=7 WHERE UserCode='u1' AND MainKey=1")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlUserModule SET UpKey=99 WHERE UserCode='u1' AND MainKey=5")));
    QList<RightNode> tree;
    ASSERT_TRUE(ModuleRights::loadTree(db(), QStringLiteral("u1"), &tree, nullptr));
    QStringList shape;
    for (const RightNode& n : tree)
        shape << QStringLiteral("%1%2").arg(QString(n.depth, QLatin1Char('-'))).arg(n.mainKey);
    // 1 hangs under 7, which is missing: both 1 and 5 become roots, ordered by UpKey.
    EXPECT_EQ(shape.join(QLatin1Char(' ')), QStringLiteral("1 -2 --3 --4 5 -6"));
    for (int i = 0; i < tree.size(); ++i) {
        if (tree[i].parent >= 0) {
            EXPECT_LT(tree[i].parent, i);
        }
    }
}

TEST_P(OperatorsTest, SavingRightsIsAllOrNothing)
{
    QList<RightNode> tree;
    ASSERT_TRUE(ModuleRights::loadTree(db(), QStringLiteral("u1"), &tree, nullptr));
    for (RightNode& n : tree)
        n.allowed = true;
    RightNode gone = tree.first();
    gone.mainKey = 999;
    QList<RightNode> withGone = tree;
    withGone.append(gone);

    QString error;
    EXPECT_FALSE(ModuleRights::save(db(), admin(), QStringLiteral("u1"), withGone, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(rightsRows(QStringLiteral("u1"), QStringLiteral(" AND CanPop<>0")), 0);

    EXPECT_TRUE(ModuleRights::save(db(), admin(), QStringLiteral("u1"), tree, &error)) << error.toStdString();
    EXPECT_EQ(rightsRows(QStringLiteral("u1"), QStringLiteral(" AND CanPop=1")), catalogue().size());
    EXPECT_EQ(rightsRows(QStringLiteral("u2"), QStringLiteral(" AND CanPop<>0")), 0);
}

TEST_P(OperatorsTest, OnlyAdminStoresRightsWhateverThePath)
{
    // The store itself refuses, so no button, menu, key or command can get past it.
    QList<RightNode> tree;
    ASSERT_TRUE(ModuleRights::loadTree(db(), QStringLiteral("u1"), &tree, nullptr));
    for (RightNode& n : tree)
        n.allowed = true;
    for (const char* who : {"u1", "u2", "", "Admin"}) {
        for (const char* target : {"u1", "u2", "admin"}) {
            SCOPED_TRACE(std::string(who) + " -> " + target);
            const Actor as = actor(QString::fromLatin1(who));
            QString error;
            EXPECT_FALSE(ModuleRights::save(db(), as, QString::fromLatin1(target), tree, &error));
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(ModuleRights::refusal(db(), as, RightsAction::Save, QString::fromLatin1(target)).isEmpty());
        }
    }
    EXPECT_EQ(rightsRows(QStringLiteral("u1"), QStringLiteral(" AND CanPop<>0")), 0);
    EXPECT_EQ(rightsRows(QStringLiteral("u2"), QStringLiteral(" AND CanPop<>0")), 0);
    EXPECT_TRUE(ModuleRights::save(db(), admin(), QStringLiteral("u1"), tree, nullptr));
    EXPECT_EQ(rightsRows(QStringLiteral("u1"), QStringLiteral(" AND CanPop=1")), catalogue().size());
}

// The command line's operator proves who he is as at the login window.
TEST_P(OperatorsTest, AuthenticateTakesCodeOrNameAndThePassword)
{
    struct Case { const char* who; const char* password; const char* refusal; const char* code; };
    const Case cases[] = {
        {"u1", "pw1", nullptr, "u1"},
        {"张三", "pw1", nullptr, "u1"},
        {"admin", "", nullptr, "admin"},
        {"u1", "pw2", "登陆失败，验证用户和密码错误，请重新输入您的密码。", nullptr},
        {"u1", "", "登陆失败，验证用户和密码错误，请重新输入您的密码。", nullptr},
        {"u2", "pw2", "该用户已经被停用，请您联系管理员开通用户。", nullptr},
        {"nobody", "", "此用户编码不存在。", nullptr},
        {" ", "", "请键入用户编码。", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        Actor a;
        const Notice n = Login::authenticate(db(), QString::fromUtf8(c.who), QString::fromUtf8(c.password), &a);
        EXPECT_EQ(n.text, c.refusal ? QString::fromUtf8(c.refusal) : QString());
        EXPECT_EQ(a.code, c.code ? QString::fromUtf8(c.code) : QString());
    }
    Actor a;
    ASSERT_TRUE(Login::authenticate(db(), QStringLiteral("张三"), QStringLiteral("pw1"), &a).isEmpty());
    EXPECT_EQ(a.recordedName(), QStringLiteral("张三"));
    EXPECT_FALSE(a.admin);
}

// Rights fail closed: a governed menu item or button without the operator's row refuses,
// as do rows that cannot be read; admin holds every right.
TEST_P(OperatorsTest, RightsFailClosed)
{
    const Actor u1 = actor(QStringLiteral("u1"));
    auto both = [&](const char* module, const char* control) {
        // The one-query answer and the desktop's grants agree.
        const QString one = Rights::refusal(db(), u1, QString::fromLatin1(module), QString::fromLatin1(control));
        Rights::Grants g;
        EXPECT_TRUE(g.load(db(), u1, nullptr));
        EXPECT_EQ(g.refusal(QString::fromLatin1(module), QString::fromLatin1(control)), one) << module << " " << control;
        return one;
    };
    // Everything forbidden.
    EXPECT_EQ(both("mmCKJH", "btnAdd"), QStringLiteral("操作员“u1”没有“采购入库单管理”的使用权限。"));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=1 WHERE UserCode='u1' AND MainKey IN (2, 3)")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=2 WHERE UserCode='u1' AND MainKey=4")));
    EXPECT_EQ(both("mmckjh", "btnAdd"), QString());
    EXPECT_EQ(both("mmCKJH", ""), QString());
    EXPECT_EQ(both("mmCKJH", "btnDel"), QString());   // CanPop 2 allows
    // No row for the audit button, nor for the sales page: refused, not allowed.
    EXPECT_EQ(both("mmCKJH", "btnSh"), QStringLiteral("操作员“u1”没有“采购入库单管理”中“审核”的使用权限。"));
    EXPECT_EQ(both("mmSXCH", "btnSh"), QStringLiteral("操作员“u1”没有“销售出库单管理”的使用权限。"));
    // A control no right governs (refresh, close) is never refused once the page is allowed.
    EXPECT_EQ(both("mmCKJH", "btnRefresh"), QString());
    // An operator without a single row has no right at all.
    EXPECT_EQ(Rights::refusal(db(), actor(QStringLiteral("u9")), QStringLiteral("mmCKJH")),
              QStringLiteral("操作员“u9”没有“采购入库单管理”的使用权限。"));
    EXPECT_EQ(Rights::refusal(db(), admin(), QStringLiteral("mmSXCH"), QStringLiteral("btnSh")), QString());

    // Rights that cannot be read refuse.
    ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE ZlUserModule")));
    EXPECT_TRUE(Rights::refusal(db(), u1, QStringLiteral("mmCKJH"), QStringLiteral("btnAdd")).startsWith(QStringLiteral("读取操作员权限失败")));
    Rights::Grants g;
    EXPECT_FALSE(g.load(db(), u1, nullptr));
    EXPECT_FALSE(g.allows(QStringLiteral("mmCKJH")));
}

// The operator page's actions check the button's right in the store, so a popup item or a
// double click gets no further than the button.
TEST_P(OperatorsTest, OperatorActionsNeedTheirButtonsRight)
{
    // u1 may open the page (mmOperMan allowed) but holds no 新建 right of it.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=1 WHERE UserCode='u1' AND MainKey=5")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=0 WHERE UserCode='u1' AND MainKey=6")));
    Operators ops(db(), actor(QStringLiteral("u1")));
    EXPECT_EQ(ops.addRefusal().text, QStringLiteral("操作员“u1”没有“系统操作员管理”中“新建”的使用权限。"));
    const OperatorOutcome out = ops.add(newOperator());
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.notice.text, ops.addRefusal().text);
    EXPECT_EQ(operatorCount(), 3);
    // His own data: the page's 修改 right, which he lacks (no row).
    EXPECT_EQ(ops.editRefusal(QStringLiteral("u1")).text, QStringLiteral("操作员“u1”没有“系统操作员管理”中“修改”的使用权限。"));
}

NV_ON_BOTH_ENGINES(OperatorsTest);

}
}
