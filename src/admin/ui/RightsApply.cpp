#include "admin/ui/RightsApply.h"

#include "admin/ModuleRights.h"
#include "admin/Operators.h"
#include "base/AppState.h"
#include "db/DataModule.h"
#include "base/Prompt.h"

#include <QAction>
#include <QMenu>

namespace nv {

void MenuPop(QWidget* mainWindow)
{
    if (DataModule::instance() && DataModule::instance()->connection())
        MenuPop(DataModule::db(), mainWindow);
}

void MenuPop(Database& db, QWidget* mainWindow)
{
    if (!mainWindow || currentIsAdmin())
        return;
    QHash<QString, bool> rights;
    QString error;
    if (!ModuleRights::menuRights(db, appState().CurrentUserCode, &rights, &error)) {
        ShowError(error);
        return;
    }
    for (QAction* a : mainWindow->findChildren<QAction*>()) {
        const auto it = rights.constFind(a->objectName().toLower());
        if (!a->objectName().isEmpty() && it != rights.constEnd())
            a->setEnabled(*it);
    }
    for (QMenu* m : mainWindow->findChildren<QMenu*>()) {
        const auto it = rights.constFind(m->objectName().toLower());
        if (!m->objectName().isEmpty() && it != rights.constEnd())
            m->menuAction()->setEnabled(*it);
    }
}

void ModuleIfTrue(const QString& parentModuleName, QWidget* form)
{
    if (DataModule::instance() && DataModule::instance()->connection())
        ModuleIfTrue(DataModule::db(), parentModuleName, form);
}

void ModuleIfTrue(Database& db, const QString& parentModuleName, QWidget* form)
{
    if (!form || currentIsAdmin())
        return;
    QHash<QString, bool> rights;
    QString error;
    if (!ModuleRights::formRights(db, appState().CurrentUserCode, parentModuleName, &rights, &error)) {
        ShowError(error);
        return;
    }
    if (rights.isEmpty())
        return;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const auto it = rights.constFind(w->objectName());
        if (it != rights.constEnd())
            w->setEnabled(*it);
    }
    for (QAction* a : form->findChildren<QAction*>()) {
        const auto it = rights.constFind(a->objectName());
        if (it != rights.constEnd())
            a->setEnabled(*it);
    }
}

}
