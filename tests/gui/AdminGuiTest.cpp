#include "admin/Maintenance.h"
#include "admin/Operators.h"
#include "admin/ui/MaintenanceActions.h"
#include "base/PasswordHash.h"
#include "admin/ui/RightsApply.h"
#include "admin/ui/OperatorDialog.h"
#include "admin/ui/LoginDialog.h"
#include "admin/ui/OperatorPage.h"
#include "admin/ui/PasswordDialogs.h"
#include "base/AppState.h"
#include "base/Prompt.h"
#include "base/SysSet.h"
#include "basedata/ui/MasterListPage.h"
#include "framework/SqlListModel.h"
#include "framework/ui/DataGrid.h"
#include "core/TestDb.h"
#include "gui/GuiTest.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

using namespace nv;

// Login dialog, operator page and the two rights routines on a fresh template account set
// with one more operator, u1 "张三" (password "pw1", every module forbidden).
class AdminGuiTest : public test::GuiTest
{
    Q_OBJECT
public:
    using GuiTest::GuiTest;

private:
    void setCanPop(const QString& code, const QString& parentMenu, const QString& name, int canPop)
    {
        // The menu row itself when name is empty, else the control row under that menu.
        SqlQuery q(db(), name.isEmpty()
                             ? QStringLiteral("UPDATE ZlUserModule SET CanPop=:p WHERE UserCode=:c AND ModuleEnName=:m")
                             : QStringLiteral("UPDATE ZlUserModule SET CanPop=:p WHERE UserCode=:c AND ModuleEnName=:n AND UpKey IN "
                                              "(SELECT MainKey FROM ZlUserModule WHERE UserCode=:c2 AND ModuleEnName=:m)"));
        q.bindInt(QStringLiteral(":p"), canPop).bindText(QStringLiteral(":c"), code).bindText(QStringLiteral(":m"), parentMenu);
        if (!name.isEmpty())
            q.bindText(QStringLiteral(":n"), name).bindText(QStringLiteral(":c2"), code);
        QVERIFY2(q.exec(), qPrintable(q.errorText()));
        QCOMPARE(q.rowsAffected(), 1);
    }

private slots:
    void init()
    {
        openAccountSet();
        OperatorInput u1{QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("pw1"), QStringLiteral("pw1"),
                         hintQuestions().first(), QStringLiteral("x"), kStateInUse, {}};
        const OperatorOutcome added = Operators(db(), Actor::of(QStringLiteral("admin"), QString())).add(u1);
        QVERIFY2(added.ok(), qPrintable(added.notice.text));
        prompt().clear();
        resetAppState();
        appState().ProgramDir = home().path();
    }

    void cleanup()
    {
        closeAccountSet();
    }

    // Restoring replaces the whole account set: it is asked first, 否 by default, and 否
    // leaves everything as it was (no copy of the replaced data is even made).
    void restoreAsksBeforeReplacingTheAccountSet()
    {
        openDataModule();
        appState().DBType = engine() == Engine::Sqlite ? kEditionSingle : kEditionNetwork;
        if (appState().isNetwork() && !Maintenance::serverToolsAvailable())
            QSKIP("pg_dump not installed");
        const QString folder = Maintenance::backupFolder(home().path());
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("账套 2026-12-14 09_30_00") + (appState().isNetwork() ? ".dump" : ".db");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        prompt().fileAnswers = {file};
        prompt().yesNoAnswers = {false};
        MaintenanceActions::restore();
        QCOMPARE(prompt().shown.size(), 1);
        QCOMPARE(prompt().shown.last().kind, Prompt::Kind::Question);
        QVERIFY(prompt().shown.last().defaultNo);
        QVERIFY(prompt().lastText().contains(QDir::toNativeSeparators(file)));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
    }

    // A page open during a restore shows the restored rows afterwards, with its own column
    // titles and hidden columns (it used to show raw field names such as ClassID).
    void openPagesReadTheRestoredRowsAndKeepTheirColumns()
    {
        openDataModule();
        appState().DBType = engine() == Engine::Sqlite ? kEditionSingle : kEditionNetwork;
        if (appState().isNetwork() && !Maintenance::serverToolsAvailable())
            QSKIP("pg_dump not installed");
        appState().CurrentUserCode = QStringLiteral("admin");   // the right of the menu item
        QVERIFY(db().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpState) VALUES ('A1', '扳手', 0, '启用')")));
        const QString folder = Maintenance::backupFolder(home().path());
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + (appState().isNetwork() ? QStringLiteral("一件.dump") : QStringLiteral("一件.db"));
        QString err;
        QVERIFY2(Maintenance::backup(db(), file, &err), qPrintable(err));
        QVERIFY(db().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpState) VALUES ('B2', '锤子', 0, '启用')")));

        MasterListPage goods(db(), MasterKind::Goods);
        goods.showPage();
        SqlListModel* model = goods.model();
        QTRY_COMPARE(model->rowCount(), 2);
        auto titles = [&] {
            QStringList shown;
            for (int c = 0; c < model->columnCount(); ++c)
                if (!goods.grid()->view()->isColumnHidden(c))
                    shown << model->headerData(c, Qt::Horizontal).toString();
            return shown;
        };
        const QStringList before = titles();
        QVERIFY(!before.contains(QStringLiteral("ClassID")));
        const int width = goods.grid()->view()->columnWidth(1);

        prompt().fileAnswers = {file};
        prompt().yesNoAnswers = {true};
        MaintenanceActions::restore();
        QVERIFY2(prompt().lastText().startsWith(QStringLiteral("数据恢复成功")), qPrintable(prompt().lastText()));
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->rawValue(0, QStringLiteral("SpCode")).toString().trimmed(), QStringLiteral("A1"));
        QCOMPARE(titles(), before);
        QCOMPARE(goods.grid()->view()->columnWidth(1), width);
    }

    void loginStartsWithAdminAndChecksThePassword()
    {
        LoginDialog dlg(db());
        dlg.show();
        auto* code = child<QLineEdit>(&dlg, "edtCode");
        auto* name = child<QComboBox>(&dlg, "cbbName");
        auto* password = child<QLineEdit>(&dlg, "edtPassWord");
        QCOMPARE(code->text(), QStringLiteral("admin"));
        QCOMPARE(name->currentText(), QStringLiteral("超级管理员"));
        QCOMPARE(name->count(), 2);   // filled at show
        QCOMPARE(child<QLabel>(&dlg, "Label3")->text(), QStringLiteral("找回密码 "));

        // Choosing a name fills the code.
        emit name->textActivated(QStringLiteral("张三"));
        QCOMPARE(code->text(), QStringLiteral("u1"));

        QTest::keyClicks(password, QStringLiteral("pw2"));
        QTest::mouseClick(child<QPushButton>(&dlg, "btnLogin"), Qt::LeftButton);
        QCOMPARE(prompt().lastText(), QStringLiteral("登陆失败，验证用户和密码错误，请重新输入您的密码。"));
        QCOMPARE(prompt().lastCaption(), QStringLiteral("提示"));
        QVERIFY(!dlg.canLogin());
        QVERIFY(dlg.isVisible());

        password->clear();
        QTest::keyClicks(password, QStringLiteral(" pw1"));
        QTest::keyClick(password, Qt::Key_Return);   // Enter in the password logs in
        QVERIFY(dlg.canLogin());
        QVERIFY(password->text().isEmpty());
        QCOMPARE(appState().CurrentUserCode, QStringLiteral("u1"));
        QCOMPARE(appState().CurrentUserName, QStringLiteral("张三"));
        QCOMPARE(SysSet::readString("SysSet", "LastLoginUser", {}), QStringLiteral("u1"));
    }

    // "默认密码空" is shown while the chosen operator's password is the empty one (once the
    // window stands), and follows a change of it the next time he is chosen.
    void loginHintFollowsTheRealPasswordState()
    {
        auto setPassword = [this](const char* code, const QString& password) {
            SqlQuery q(db(), QStringLiteral("UPDATE ZlUserInfo SET UserPassWord=:p WHERE UserCode=:c"));
            q.bindText(QStringLiteral(":p"), PasswordHash::hash(password))
                .bindText(QStringLiteral(":c"), QString::fromLatin1(code));
            QVERIFY2(q.exec(), qPrintable(q.errorText()));
        };
        LoginDialog dlg(db());
        dlg.show();
        auto* hint = child<QLabel>(&dlg, "lblDefault");
        auto* name = child<QComboBox>(&dlg, "cbbName");
        auto* code = child<QLineEdit>(&dlg, "edtCode");
        QCOMPARE(hint->text(), QStringLiteral("默认密码空"));
        // Worked out once the window is painted; hidden until then.
        QVERIFY(hint->isHidden());
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTRY_VERIFY(!hint->isHidden());   // admin of a new account set
        emit name->textActivated(QStringLiteral("张三"));
        QVERIFY(hint->isHidden());

        setPassword("admin", QStringLiteral("secret"));
        setPassword("u1", QString());
        emit name->textActivated(QStringLiteral("超级管理员"));
        QVERIFY(hint->isHidden());
        emit name->textActivated(QStringLiteral("张三"));
        QVERIFY(!hint->isHidden());

        code->setText(QStringLiteral("gone"));
        emit code->editingFinished();
        QVERIFY(hint->isHidden());
    }

    void rememberedOperatorThatIsGoneLeavesTheNameEmpty()
    {
        appState().IfLogin = 1;
        appState().LastLoginUser = QStringLiteral(" gone ");
        LoginDialog dlg(db());
        dlg.show();
        QCOMPARE(child<QLineEdit>(&dlg, "edtCode")->text(), QStringLiteral("gone"));
        QCOMPARE(child<QComboBox>(&dlg, "cbbName")->currentText(), QString());
        QTest::mouseClick(child<QPushButton>(&dlg, "btnLogin"), Qt::LeftButton);
        QCOMPARE(prompt().lastText(), QStringLiteral("用户名称不能为空。"));
        QVERIFY(!dlg.canLogin());
    }

    void menuPopGreysForbiddenItemsOnly()
    {
        QMainWindow win;
        QMenu* menu = win.menuBar()->addMenu(QStringLiteral("【业务管理】"));
        QAction* forbidden = menu->addAction(QStringLiteral("采购入库单管理"));
        forbidden->setObjectName(QStringLiteral("MMckjh"));   // names compare without regard to case
        QAction* allowed = menu->addAction(QStringLiteral("销售出库单管理"));
        allowed->setObjectName(QStringLiteral("mmSXCH"));
        allowed->setEnabled(false);
        QAction* unlisted = menu->addAction(QStringLiteral("其它"));
        unlisted->setObjectName(QStringLiteral("mmNoSuchItem"));
        setCanPop(QStringLiteral("u1"), QStringLiteral("mmSXCH"), {}, 1);

        appState().CurrentUserCode = kAdminCode;   // admin keeps everything
        MenuPop(db(), &win);
        QVERIFY(forbidden->isEnabled());

        appState().CurrentUserCode = QStringLiteral("u1");
        MenuPop(db(), &win);
        QVERIFY(!forbidden->isEnabled());
        QVERIFY(forbidden->isVisible());
        QVERIFY(allowed->isEnabled());
        QVERIFY(unlisted->isEnabled());
    }

    void menuPopLeavesTopLevelMenusOpen()
    {
        // A rights row for a top-level menu (the catalogue has them) does not close the menu.
        QMainWindow win;
        QMenu* menu = win.menuBar()->addMenu(QStringLiteral("【进销管理】"));
        menu->setObjectName(QStringLiteral("mnuTrade"));
        QAction* item = menu->addAction(QStringLiteral("采购入库单管理"));
        item->setObjectName(QStringLiteral("mmCKJH"));
        SqlQuery q(db(), QStringLiteral("INSERT INTO ZlUserModule(UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                                        "VALUES('u1', 9001, 0, 'mnuTrade', '进销管理', 1, 0)"));
        QVERIFY2(q.exec(), qPrintable(q.errorText()));
        setCanPop(QStringLiteral("u1"), QStringLiteral("mmCKJH"), {}, 1);
        appState().CurrentUserCode = QStringLiteral("u1");
        MenuPop(db(), &win);
        QVERIFY(menu->menuAction()->isEnabled());
        QVERIFY(item->isEnabled());
    }

    void nonAdminChangesNoRightsByAnyControl()
    {
        auto rightsState = [&] {
            SqlQuery q(db(), QStringLiteral("SELECT UserCode, MainKey, CanPop FROM ZlUserModule ORDER BY UserCode, MainKey"));
            QStringList rows;
            if (q.exec())
                while (q.next())
                    rows << q.text(QStringLiteral("UserCode")) + QString::number(q.intValue(QStringLiteral("MainKey")))
                                + QString::number(q.intValue(QStringLiteral("CanPop")));
            return rows;
        };
        setCanPop(QStringLiteral("u1"), QStringLiteral("mmOperMan"), {}, 1);   // u1 may open the page
        const QStringList before = rightsState();
        appState().CurrentUserCode = QStringLiteral("u1");
        OperatorPage page(db());
        for (const QString& selected : {QStringLiteral("u1"), QStringLiteral("admin")}) {
            page.reloadOperators(selected);
            QCOMPARE(page.selectedOperator()->code, selected);
            // Tool buttons, the tree's menu and ticking by hand, each followed by a save.
            QList<std::function<void()>> paths;
            for (const char* b : {"btnSelectAll", "btnClean", "btnSave"})
                paths << [&, b] { child<QToolButton>(&page, b)->click(); };
            for (QAction* a : page.rightsTree()->actions())
                paths << [a] { a->trigger(); };
            paths << [&] {
                for (QTreeWidgetItemIterator it(page.rightsTree()); *it; ++it)
                    (*it)->setCheckState(0, Qt::Checked);
            };
            for (const auto& path : paths) {
                path();
                prompt().yesNoAnswers = {true};
                child<QToolButton>(&page, "btnSave")->click();
                QVERIFY2(prompt().lastText().startsWith(QStringLiteral("您不是系统管理员"))
                             || prompt().lastText() == QStringLiteral("当前选中的为系统管理员，不能更改权限。"),
                         qPrintable(prompt().lastText()));
            }
        }
        QCOMPARE(rightsState(), before);
        // The ticks cannot even be set by a click.
        page.reloadOperators(QStringLiteral("admin"));
        page.reloadOperators(QStringLiteral("u1"));
        QTreeWidgetItemIterator first(page.rightsTree());
        QVERIFY(!((*first)->flags() & Qt::ItemIsUserCheckable));
    }

    // An operator who may open the operator page but holds none of its buttons' rights: the
    // popup items and the double click that do the same as the buttons are refused too, by
    // the page's rights and, should one be reached anyway, by the store.
    void operatorPagePopupObeysTheButtonsRights()
    {
        setCanPop(QStringLiteral("u1"), QStringLiteral("mmOperMan"), {}, 1);
        appState().CurrentUserCode = QStringLiteral("u1");
        appState().CurrentUserName = QStringLiteral("张三");
        OperatorPage page(db());
        ModuleIfTrue(db(), QStringLiteral("mmOperMan"), &page);
        auto* grid = child<QTableView>(&page, "dbgUser");
        QStringList governed;
        for (QAction* a : grid->actions() + page.rightsTree()->actions()) {
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
            governed << a->objectName();
        }
        QCOMPARE(governed, QStringList({"btnAdd", "btnMod", "btnDel", "btnSelectAll", "btnClean", "btnSave"}));
        for (const char* b : {"btnAdd", "btnMod", "btnDel", "btnSave", "btnSelectAll", "btnClean"})
            QVERIFY2(!child<QToolButton>(&page, b)->isEnabled(), b);
        QVERIFY(child<QToolButton>(&page, "btnClose")->isEnabled());

        // Forced on, the popup's 新建用户 still gets no dialog: the store refuses.
        const int operators = int(grid->model()->rowCount());
        QAction* add = grid->actions().first();
        add->setEnabled(true);
        add->trigger();
        QCOMPARE(prompt().lastText(), QStringLiteral("操作员“u1”没有“系统操作员管理”中“新建”的使用权限。"));
        page.reloadOperators(QStringLiteral("u1"));
        QCOMPARE(int(grid->model()->rowCount()), operators);
        // The double click edits: his own data needs the 修改 right as well.
        emit grid->doubleClicked(grid->currentIndex());
        QCOMPARE(prompt().lastText(), QStringLiteral("操作员“u1”没有“系统操作员管理”中“修改”的使用权限。"));
    }

    void moduleIfTrueSetsThePageButtonsByName()
    {
        QWidget page;
        auto* add = new QPushButton(QStringLiteral("新建"), &page);
        add->setObjectName(QStringLiteral("btnAdd"));
        auto* audit = new QPushButton(QStringLiteral("审核"), &page);
        audit->setObjectName(QStringLiteral("btnSh"));
        audit->setEnabled(false);
        auto* other = new QPushButton(QStringLiteral("刷新"), &page);
        other->setObjectName(QStringLiteral("btnRefresh"));
        setCanPop(QStringLiteral("u1"), QStringLiteral("mmCKJH"), {}, 1);
        setCanPop(QStringLiteral("u1"), QStringLiteral("mmCKJH"), QStringLiteral("btnSh"), 2);   // 2 counts as allowed

        appState().CurrentUserCode = QStringLiteral("u1");
        ModuleIfTrue(db(), QStringLiteral("mmCKJH"), &page);
        QVERIFY(!add->isEnabled());
        QVERIFY(audit->isEnabled());
        QVERIFY(other->isEnabled());
    }

    void operatorPageGuardsRightsAndHidesSecrets()
    {
        appState().CurrentUserCode = QStringLiteral("u1");
        OperatorPage page(db());
        auto* grid = child<QTableView>(&page, "dbgUser");
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"用户编码", "用户名称", "使用状态", "提示问题", "用户描述"}));

        // u1 may not touch admin's rights (admin is the first row).
        QCOMPARE(page.selectedOperator()->code, QStringLiteral("admin"));
        child<QToolButton>(&page, "btnClean")->click();
        QCOMPARE(prompt().lastText(), QStringLiteral("您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。"));
        QTreeWidgetItemIterator first(page.rightsTree());
        QCOMPARE((*first)->checkState(0), Qt::Checked);

        // admin ticks everything for u1 and saves.
        appState().CurrentUserCode = kAdminCode;
        page.reloadOperators(QStringLiteral("u1"));
        child<QToolButton>(&page, "btnSelectAll")->click();
        prompt().yesNoAnswers = {true};
        child<QToolButton>(&page, "btnSave")->click();
        QCOMPARE(prompt().shown[prompt().shown.size() - 2].text, QStringLiteral("确定要更改用户：%1 的权限吗？").arg(page.selectedOperator()->name));
        QVERIFY2(prompt().lastText().startsWith(QStringLiteral("操作员权限已分配成功，")), qPrintable(prompt().lastText()));
        SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) AS n FROM ZlUserModule WHERE UserCode='u1' AND CanPop=0"));
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.intValue(QStringLiteral("n")), 0);
    }

    void deleteAsksFirstAndKeepsTheOperatorOnNo()
    {
        appState().CurrentUserCode = kAdminCode;
        OperatorPage page(db());
        page.reloadOperators(QStringLiteral("u1"));
        prompt().yesNoAnswers = {false};
        child<QToolButton>(&page, "btnDel")->click();
        QCOMPARE(prompt().lastText(), QStringLiteral("确定要从系统中删除操作员：张三 吗？"));
        QCOMPARE(prompt().lastCaption(), kCaptionQuestion);
        QVERIFY(Operators(db(), Actor::of(QStringLiteral("admin"), QString())).find(QStringLiteral("u1")));

        prompt().yesNoAnswers = {true};
        child<QToolButton>(&page, "btnDel")->click();
        QCOMPARE(prompt().lastText(), QStringLiteral("已成功删除该操作员。"));
        QCOMPARE(prompt().lastCaption(), kCaptionInfo);
        QVERIFY(!Operators(db(), Actor::of(QStringLiteral("admin"), QString())).find(QStringLiteral("u1")));
        QCOMPARE(page.selectedOperator()->code, QStringLiteral("admin"));

        // Refusals come before the question.
        prompt().clear();
        prompt().yesNoAnswers = {true};
        child<QToolButton>(&page, "btnDel")->click();
        QCOMPARE(prompt().shown.size(), 1);
        QCOMPARE(prompt().lastText(), QStringLiteral("系统内置的管理员帐号不能删除。"));
        QCOMPARE(prompt().lastCaption(), kCaptionWarning);
    }

    void recoveryAsksForTheNewPasswordOnlyAfterTheRightAnswer()
    {
        PasswordRecoveryDialog dlg(db());
        dlg.show();
        auto* code = child<QLineEdit>(&dlg, "edtUserCode");
        auto* answer = child<QLineEdit>(&dlg, "edtTi");
        code->setText(QStringLiteral("u1"));
        emit code->editingFinished();
        QCOMPARE(child<QLineEdit>(&dlg, "edtWen")->text(), hintQuestions().first());

        answer->setText(QStringLiteral("y"));
        prompt().inputAnswers = {QStringLiteral("new"), QStringLiteral("new")};
        child<QPushButton>(&dlg, "btnYes")->click();
        QCOMPARE(prompt().lastText(), QStringLiteral("密码找回失败，请正确填入您的信息。"));
        QCOMPARE(prompt().inputAnswers.size(), 2);   // no new password was asked for

        answer->setText(QStringLiteral(" X "));
        prompt().inputAnswers = {std::nullopt};   // cancelled: nothing changes, nothing more is said
        prompt().clear();
        child<QPushButton>(&dlg, "btnYes")->click();
        QCOMPARE(prompt().shown.size(), 1);
        QCOMPARE(prompt().lastText(), QStringLiteral("请输入新密码："));
        prompt().inputAnswers = {QStringLiteral("new"), QStringLiteral("other")};
        child<QPushButton>(&dlg, "btnYes")->click();
        QCOMPARE(prompt().lastText(), QStringLiteral("两次输入的新密码不一致，请重新输入。"));
        SqlQuery stored(db(), QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode='u1'"));
        QVERIFY(stored.exec() && stored.next());
        QVERIFY(PasswordHash::verify(stored.value(QStringLiteral("UserPassWord")).toString(), QStringLiteral("pw1")));

        prompt().inputAnswers = {QStringLiteral("fresh.1"), QStringLiteral("fresh.1")};
        child<QPushButton>(&dlg, "btnYes")->click();
        QCOMPARE(prompt().lastText(), QStringLiteral("恭喜您！密码已重新设置成功，请记住新密码。"));
        QVERIFY(answer->text().isEmpty());
        QVERIFY(stored.exec() && stored.next());
        QVERIFY(PasswordHash::verify(stored.value(QStringLiteral("UserPassWord")).toString(), QStringLiteral("fresh.1")));
    }

    void editDialogFiltersKeysAndStartsWithEmptyPasswords()
    {
        OperatorDialog add(db());
        add.show();
        auto* code = child<QLineEdit>(&add, "edtCode");
        QTest::keyClicks(code, QStringLiteral("a#b"));
        QCOMPARE(code->text(), QStringLiteral("ab"));
        QCOMPARE(prompt().lastText(), QStringLiteral("非法的用户编号。"));
        QTest::keyClicks(child<QLineEdit>(&add, "edtPwd1"), QStringLiteral("p w~"));
        QCOMPARE(child<QLineEdit>(&add, "edtPwd1")->text(), QStringLiteral("pw~"));
        QCOMPARE(prompt().lastText(), QStringLiteral("非法的密码字符。"));
        // The rules are said where they are typed.
        QCOMPARE(code->toolTip(), QStringLiteral("用户编码只能由英文字母（A-Z、a-z）和数字组成。"));
        for (const char* name : {"edtPwd1", "edtPwd2"}) {
            QCOMPARE(child<QLineEdit>(&add, name)->toolTip(),
                     QStringLiteral("密码只能由英文字母、数字和 ! . _ ~ 组成，不能用汉字、空格或其它符号（如 #）。"));
            QCOMPARE(child<QLineEdit>(&add, name)->placeholderText(), QStringLiteral("字母、数字或 ! . _ ~"));
        }

        const auto u1 = Operators(db(), Actor::of(QStringLiteral("admin"), QString())).find(QStringLiteral("u1"));
        QVERIFY(u1);
        OperatorDialog edit(db());
        edit.loadForEdit(*u1);
        QCOMPARE(edit.windowTitle(), QStringLiteral("修改用户"));
        QVERIFY(!child<QLineEdit>(&edit, "edtCode")->isEnabled());
        QVERIFY(child<QLineEdit>(&edit, "edtPwd1")->text().isEmpty());
        QVERIFY(child<QLineEdit>(&edit, "edtPwd2")->text().isEmpty());
        QCOMPARE(child<QComboBox>(&edit, "cbbState")->currentText(), kStateInUse);
    }
};

NV_GUI_DB_TEST(AdminGuiTest)
#include "AdminGuiTest.moc"
