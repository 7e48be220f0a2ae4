#include "admin/ModuleRights.h"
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
        const OperatorOutcome out = Operators(db()).add(in);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.focus, c.focus);
        EXPECT_EQ(out.notice.text, QString::fromUtf8(c.message));
        EXPECT_EQ(captionOf(out.notice.kind), kCaptionWarning);
        EXPECT_EQ(operatorCount(), 3);
    }
}

TEST_P(OperatorsTest, AddStoresHashesAndEveryModuleForbidden)
{
    const OperatorOutcome out = Operators(db()).add(newOperator());
    ASSERT_TRUE(out.ok) << out.notice.text.toStdString();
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
    ASSERT_TRUE(Operators(db()).list(&list, nullptr));
    EXPECT_EQ(list.size(), 4);
}

TEST_P(OperatorsTest, AddRollsBackTheOperatorWhenItsRightsCannotBeWritten)
{
    ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE ZlUserModule")));
    const OperatorOutcome out = Operators(db()).add(newOperator());
    EXPECT_FALSE(out.ok);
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
    const OperatorOutcome out = Operators(db()).edit(in);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.notice.text, QStringLiteral("修改用户成功，请您记住该用户的新信息。"));
    EXPECT_EQ(stored(QStringLiteral("u1"), QStringLiteral("UserPassWord")), oldPwd);
    EXPECT_EQ(stored(QStringLiteral("u1"), QStringLiteral("UserDaan")), oldAnswer);
    EXPECT_EQ(stored(QStringLiteral("u1"), QStringLiteral("UserWenTi")), QStringLiteral("我的生日是多少"));
    EXPECT_EQ(stored(QStringLiteral("u1"), QStringLiteral("UserName")), QStringLiteral("张三丰"));
    EXPECT_EQ(stored(QStringLiteral("u1"), QStringLiteral("UseState")).toInt(), 0);

    in = {QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("new1"), QStringLiteral("new1"),
          QStringLiteral("我的中学老师是谁"), QStringLiteral("Mr Li"), kStateInUse, {}};
    ASSERT_TRUE(Operators(db()).edit(in).ok);
    EXPECT_TRUE(PasswordHash::verify(stored(QStringLiteral("u1"), QStringLiteral("UserPassWord")), QStringLiteral("new1")));
    EXPECT_TRUE(PasswordHash::verify(stored(QStringLiteral("u1"), QStringLiteral("UserDaan")), QStringLiteral("mr li")));
    EXPECT_EQ(stored(QStringLiteral("u1"), QStringLiteral("UserWenTi")), QStringLiteral("我的中学老师是谁"));
}

TEST_P(OperatorsTest, EditRefusesDisablingAdminAndReportsAVanishedOperator)
{
    logInAs(QStringLiteral("admin"));
    OperatorInput in{QStringLiteral("admin"), QStringLiteral("超级管理员"), {}, {}, {}, {}, kStateDisabled, {}};
    OperatorOutcome out = Operators(db()).edit(in);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.notice.text, QStringLiteral("系统内置帐号，不能停用。"));
    EXPECT_EQ(stored(QStringLiteral("admin"), QStringLiteral("UseState")).toInt(), 1);

    in = {QStringLiteral("gone"), QStringLiteral("某人"), {}, {}, {}, {}, kStateInUse, {}};
    out = Operators(db()).edit(in);
    EXPECT_FALSE(out.ok);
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
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.selected);
        logInAs(QString::fromLatin1(c.current));
        const QString selected = QString::fromLatin1(c.selected);
        EXPECT_EQ(Operators::editRefusal(selected).text, c.editRefusal ? QString::fromUtf8(c.editRefusal) : QString());
        std::optional<OperatorInfo> sel;
        if (!selected.isEmpty())
            sel = OperatorInfo{selected, QStringLiteral("某人"), 1, {}, {}};
        EXPECT_EQ(Operators::removalRefusal(sel).text, QString::fromUtf8(c.deleteRefusal));
        // The store refuses as well, whoever calls it.
        const OperatorOutcome removed = Operators(db()).remove(sel.value_or(OperatorInfo{}));
        EXPECT_FALSE(removed.ok);
        EXPECT_EQ(removed.notice.text, QString::fromUtf8(c.deleteRefusal));
        if (c.editRefusal) {
            const OperatorOutcome edited = Operators(db()).edit({selected, QStringLiteral("某人"), {}, {}, {}, {}, kStateInUse, {}});
            EXPECT_FALSE(edited.ok);
            EXPECT_EQ(edited.notice.text, QString::fromUtf8(c.editRefusal));
        }
    }
    EXPECT_EQ(operatorCount(), 3);
    EXPECT_EQ(stored(QStringLiteral("u2"), QStringLiteral("UserName")), QStringLiteral("李四"));
}

TEST_P(OperatorsTest, DeleteRemovesTheOperatorWithHisRights)
{
    logInAs(QStringLiteral("admin"));
    const auto u1 = Operators(db()).find(QStringLiteral("u1"));
    ASSERT_TRUE(u1);
    EXPECT_EQ(Operators::removalQuestion(*u1), QStringLiteral("确定要从系统中删除操作员：张三 吗？"));

    ASSERT_TRUE(db().begin());
    OperatorOutcome out = Operators(db()).remove(*u1);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.notice.text, QStringLiteral("系统正忙。。。请稍后再试。"));
    db().rollback();
    EXPECT_EQ(operatorCount(), 3);

    out = Operators(db()).remove(*u1);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.notice.text, QStringLiteral("已成功删除该操作员。"));
    EXPECT_EQ(captionOf(out.notice.kind), kCaptionInfo);
    // Deleted meanwhile by another workstation: a failure, not a success.
    out = Operators(db()).remove(*u1);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(captionOf(out.notice.kind), kCaptionError);
    EXPECT_FALSE(Operators(db()).find(QStringLiteral("u1")));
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
        {"admin", "ADMIN", RightsAction::SelectAll, "当前选中的为系统操作员，已捅有全权，不需再执行此操作。"},
        {"admin", "admin", RightsAction::ClearAll, "系经内置的管理员帐号，不能修改权限。"},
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
        logInAs(QString::fromLatin1(c.current));
        EXPECT_EQ(ModuleRights::refusal(c.action, QString::fromLatin1(c.selected)),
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
    logInAs(QStringLiteral("admin"));
    QList<RightNode> tree;
    ASSERT_TRUE(ModuleRights::loadTree(db(), QStringLiteral("u1"), &tree, nullptr));
    for (RightNode& n : tree)
        n.allowed = true;
    RightNode gone = tree.first();
    gone.mainKey = 999;
    QList<RightNode> withGone = tree;
    withGone.append(gone);

    QString error;
    EXPECT_FALSE(ModuleRights::save(db(), QStringLiteral("u1"), withGone, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(rightsRows(QStringLiteral("u1"), QStringLiteral(" AND CanPop<>0")), 0);

    EXPECT_TRUE(ModuleRights::save(db(), QStringLiteral("u1"), tree, &error)) << error.toStdString();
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
            logInAs(QString::fromLatin1(who));
            QString error;
            EXPECT_FALSE(ModuleRights::save(db(), QString::fromLatin1(target), tree, &error));
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(ModuleRights::refusal(RightsAction::Save, QString::fromLatin1(target)).isEmpty());
        }
    }
    EXPECT_EQ(rightsRows(QStringLiteral("u1"), QStringLiteral(" AND CanPop<>0")), 0);
    EXPECT_EQ(rightsRows(QStringLiteral("u2"), QStringLiteral(" AND CanPop<>0")), 0);
    logInAs(QStringLiteral("admin"));
    EXPECT_TRUE(ModuleRights::save(db(), QStringLiteral("u1"), tree, nullptr));
    EXPECT_EQ(rightsRows(QStringLiteral("u1"), QStringLiteral(" AND CanPop=1")), catalogue().size());
}

TEST_P(OperatorsTest, ActingOperatorAndPageRightsGateCommands)
{
    OperatorInfo op;
    EXPECT_EQ(ModuleRights::actingOperator(db(), QString(), &op), QString());
    EXPECT_EQ(op.code, QStringLiteral("admin"));
    EXPECT_EQ(ModuleRights::actingOperator(db(), QStringLiteral("张三"), &op), QString());
    EXPECT_EQ(op.code, QStringLiteral("u1"));
    EXPECT_EQ(ModuleRights::actingOperator(db(), QStringLiteral("u2"), &op), QStringLiteral("操作员“u2”已停用，不能执行此操作。"));
    EXPECT_EQ(ModuleRights::actingOperator(db(), QStringLiteral("nobody"), &op), QStringLiteral("操作员“nobody”不存在。"));

    // u1: everything forbidden; then the menu item allowed but its delete button not.
    EXPECT_EQ(ModuleRights::useRefusal(db(), QStringLiteral("u1"), QStringLiteral("mmCKJH"), QStringLiteral("btnAdd")),
              QStringLiteral("操作员“u1”没有“采购入库单管理”的使用权限。"));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=1 WHERE UserCode='u1' AND MainKey IN (2, 3)")));
    EXPECT_EQ(ModuleRights::useRefusal(db(), QStringLiteral("u1"), QStringLiteral("mmckjh"), QStringLiteral("btnAdd")), QString());
    EXPECT_EQ(ModuleRights::useRefusal(db(), QStringLiteral("u1"), QStringLiteral("mmCKJH"), QStringLiteral("btnDel")),
              QStringLiteral("操作员“u1”没有“采购入库单管理”中“删除”的使用权限。"));
    // A page without rows governs nothing; admin is never refused.
    EXPECT_EQ(ModuleRights::useRefusal(db(), QStringLiteral("u1"), QStringLiteral("mmSXCH"), QStringLiteral("btnSh")), QString());
    EXPECT_EQ(ModuleRights::useRefusal(db(), QStringLiteral("admin"), QStringLiteral("mmCKJH"), QStringLiteral("btnDel")), QString());

    // Rights that cannot be read refuse.
    ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE ZlUserModule")));
    EXPECT_TRUE(ModuleRights::useRefusal(db(), QStringLiteral("u1"), QStringLiteral("mmCKJH"), QStringLiteral("btnAdd"))
                    .startsWith(QStringLiteral("读取操作员权限失败")));
}

TEST_P(OperatorsTest, MenuAndFormRightsMatchTheirRows)
{
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=1 WHERE UserCode='u1' AND MainKey IN (2, 3)")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop=2 WHERE UserCode='u1' AND MainKey=6")));
    QHash<QString, bool> menu;
    ASSERT_TRUE(ModuleRights::menuRights(db(), QStringLiteral("u1"), &menu, nullptr));
    EXPECT_EQ(menu.size(), 3);
    EXPECT_TRUE(menu.value(QStringLiteral("mmckjh")));
    EXPECT_FALSE(menu.value(QStringLiteral("mmbase"), true));

    QHash<QString, bool> form;
    ASSERT_TRUE(ModuleRights::formRights(db(), QStringLiteral("u1"), QStringLiteral("mmCKJH"), &form, nullptr));
    EXPECT_EQ(form, (QHash<QString, bool>{{QStringLiteral("btnAdd"), true}, {QStringLiteral("btnDel"), false}}));
    ASSERT_TRUE(ModuleRights::formRights(db(), QStringLiteral("u1"), QStringLiteral("mmOperMan"), &form, nullptr));
    EXPECT_EQ(form, (QHash<QString, bool>{{QStringLiteral("btnAdd"), true}}));   // CanPop 2 counts as allowed
    ASSERT_TRUE(ModuleRights::formRights(db(), QStringLiteral("u2"), QStringLiteral("mmCKJH"), &form, nullptr));
    EXPECT_EQ(form.value(QStringLiteral("btnAdd"), true), false);
}

NV_ON_BOTH_ENGINES(OperatorsTest);

}
}
