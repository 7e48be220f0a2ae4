#include "admin/ui/PasswordDialogs.h"
#include "admin/ui/RightsApply.h"
#include "admin/ui/LoginDialog.h"
#include "admin/ui/OperatorPage.h"
#include "db/DataModule.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/MenuRegistry.h"

namespace nv {

// The login, the rights routines and the operator and password windows of the menus.
void installAdminSeams()
{
    DesktopSeams& seams = desktopSeams();
    seams.login = [] {
        LoginDialog dlg(DataModule::db());
        dlg.exec();
        return dlg.canLogin();
    };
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
}

}
