#include "admin/ui/RightsApply.h"

#include "admin/Operators.h"
#include "admin/Rights.h"
#include "base/AppState.h"
#include "base/Prompt.h"
#include "db/DataModule.h"
#include "db/RightsCatalogue.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace nv {

void MenuPop(QWidget* mainWindow)
{
    if (DataModule::instance() && DataModule::instance()->connection())
        MenuPop(DataModule::db(), mainWindow);
}

namespace {

// Items that stay usable when the rights cannot be read: leaving and help.
bool alwaysAvailable(const QString& name)
{
    static const QStringList names = {QStringLiteral("mmout"), QStringLiteral("mmclose"), QStringLiteral("n40"),
                                      QStringLiteral("n65")};
    return names.contains(name.toLower());
}

}

void MenuPop(Database& db, QWidget* mainWindow)
{
    const Actor actor = currentActor();
    if (!mainWindow || actor.admin)
        return;
    // Only the items directly under a top-level menu are governed; the top-level menus
    // themselves stay open so that every granted item can be reached.
    QList<QAction*> items;
    for (QMenuBar* bar : mainWindow->findChildren<QMenuBar*>())
        for (QAction* top : bar->actions())
            if (QMenu* menu = top->menu())
                for (QAction* a : menu->actions())
                    if (!a->isSeparator() && rightsMenuItem(a->objectName()))
                        items.append(a);
    Rights::Grants grants;
    QString error;
    const bool read = grants.load(db, actor, &error);
    // Fail closed: an item without the operator's row, or rows that cannot be read, refuse.
    for (QAction* a : items)
        a->setEnabled(grants.allows(a->objectName()) || (!read && alwaysAvailable(a->objectName())));
    if (!read)
        ShowError(withErrorText(QStringLiteral("读取操作员权限失败。"), error));
}

void ModuleIfTrue(const QString& parentModuleName, QWidget* form)
{
    if (DataModule::instance() && DataModule::instance()->connection())
        ModuleIfTrue(DataModule::db(), parentModuleName, form);
}

void ModuleIfTrue(Database& db, const QString& parentModuleName, QWidget* form)
{
    const Actor actor = currentActor();
    if (!form || actor.admin)
        return;
    Rights::Grants grants;
    QString error;
    const bool read = grants.load(db, actor, &error);
    // Every widget and action named like a governed control of the page: tool buttons,
    // popup items and shortcuts that do the same carry the same name.
    for (QWidget* w : form->findChildren<QWidget*>())
        if (rightsControl(parentModuleName, w->objectName()))
            w->setEnabled(grants.allows(parentModuleName, w->objectName()));
    for (QAction* a : form->findChildren<QAction*>())
        if (rightsControl(parentModuleName, a->objectName()))
            a->setEnabled(grants.allows(parentModuleName, a->objectName()));
    if (!read)
        ShowError(withErrorText(QStringLiteral("读取操作员权限失败。"), error));
}

}
