#include "admin/ServerConfig.h"
#include "admin/ui/AccountSetDialogs.h"
#include "admin/ui/MaintenanceActions.h"
#include "admin/ui/NetConfigDialog.h"
#include "admin/ui/PasswordDialogs.h"
#include "base/AppState.h"
#include "base/Prompt.h"
#include "db/Connection.h"
#include "admin/ui/RightsApply.h"
#include "admin/ui/LoginDialog.h"
#include "admin/ui/OperatorPage.h"
#include "db/DataModule.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/MenuRegistry.h"

namespace nv {

namespace {

// The network edition asks for the server password when neither the password file nor the
// environment gives one and the server asks for one (a server that trusts the workstation, or
// one that does not answer, is not worth a question); it is kept in memory for this run only.
void askServerPasswordWhenUnknown()
{
    if (appState().DBType != kEditionNetwork)
        return;
    const ServerSettings s = ServerSettings::read();
    if (ServerConfig::passwordKnown(s.params(kRegistryDatabase)))
        return;
    if (ServerConfig::checkServer().kind != DbErrorKind::LoginRefused)
        return;
    QString password;
    if (Prompt::instance().inputText(QStringLiteral("服务器密码"),
                                     QStringLiteral("请输入数据库用户“%1”登陆服务器 %2 的密码：").arg(s.loginNetName, s.serverIP),
                                     &password, true))
        setSessionServerPassword(password);
}

void registerAction(const char* name, std::function<void(QWidget*)> run)
{
    MenuTarget t;
    t.runDialog = std::move(run);
    registerMenuTarget(QLatin1String(name), t);
}

}

// The login, the rights routines and the operator and password windows of the menus.
void installAdminSeams()
{
    DesktopSeams& seams = desktopSeams();
    seams.login = [] {
        LoginDialog dlg(DataModule::db());
        dlg.exec();
        return dlg.canLogin();
    };
    seams.accountSetList = [] {
        askServerPasswordWhenUnknown();
        SelectDbDialog dlg;
        return dlg.run();
    };
    seams.serverSettings = [] {
        NetConfigDialog dlg;
        dlg.exec();
    };
    seams.beforeExit = [] { MaintenanceActions::autoBackupAtExit(); };
    seams.applyMenuRights = [](QWidget* mainWindow) { MenuPop(mainWindow); };
    seams.applyFormRights = [](const QString& parentModuleName, QWidget* form) { ModuleIfTrue(parentModuleName, form); };

    MenuTarget operators;
    operators.createPage = [](QWidget* host) -> QWidget* { return new OperatorPage(DataModule::db(), host); };
    operators.caption = QStringLiteral("操作员权限管理");
    registerMenuTarget(QStringLiteral("mmOperMan"), operators);

    MenuTarget hint;
    hint.runDialog = [](QWidget* parent) {
        HintQuestionDialog dlg(DataModule::db(), parent);
        dlg.exec();
    };
    registerMenuTarget(QStringLiteral("mmModWen"), hint);

    MenuTarget password;
    password.runDialog = [](QWidget* parent) {
        PasswordChangeDialog dlg(DataModule::db(), parent);
        dlg.exec();
    };
    registerMenuTarget(QStringLiteral("mmModPas"), password);

    registerAction("mmNetConn", [](QWidget* parent) {
        NetConfigDialog dlg(parent);
        dlg.exec();
    });
    registerAction("mmBackup", [](QWidget*) { MaintenanceActions::backup(); });
    registerAction("mmRest", [](QWidget*) { MaintenanceActions::restore(); });
    registerAction("mmReBuildData", [](QWidget*) { MaintenanceActions::compact(); });
    registerAction("mmClean", [](QWidget* parent) {
        InitSysDialog dlg(DataModule::db(), parent);
        dlg.exec();
    });
    registerAction("N3", [](QWidget*) { MaintenanceActions::upgradeToNetwork(); });
    registerAction("N4", [](QWidget*) { MaintenanceActions::convertToSingle(); });
}

}
