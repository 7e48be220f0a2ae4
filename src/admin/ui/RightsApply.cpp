#include "admin/ui/RightsApply.h"

#include "admin/ModuleRights.h"
#include "admin/Operators.h"
#include "base/AppState.h"
#include "db/DataModule.h"
#include "base/Prompt.h"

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

bool closesThePage(const QString& name)
{
    return name == QLatin1String("btnClose") || name == QLatin1String("btnExit");
}

}

void MenuPop(Database& db, QWidget* mainWindow)
{
    if (!mainWindow || currentIsAdmin())
        return;
    // Only the items directly under a top-level menu are governed; the top-level menus
    // themselves stay open so that every granted item can be reached.
    QList<QAction*> items;
    for (QMenuBar* bar : mainWindow->findChildren<QMenuBar*>())
        for (QAction* top : bar->actions())
            if (QMenu* menu = top->menu())
                for (QAction* a : menu->actions())
                    if (!a->isSeparator() && !a->objectName().isEmpty())
                        items.append(a);
    QHash<QString, bool> rights;
    QString error;
    if (!ModuleRights::menuRights(db, appState().CurrentUserCode, &rights, &error)) {
        for (QAction* a : items)
            if (!alwaysAvailable(a->objectName()))
                a->setEnabled(false);
        ShowError(withErrorText(QStringLiteral("读取操作员权限失败。"), error));
        return;
    }
    for (QAction* a : items) {
        const auto it = rights.constFind(a->objectName().toLower());
        if (it != rights.constEnd())
            a->setEnabled(*it);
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
        // Unreadable rights forbid: every named button but the one that closes the page.
        for (QWidget* w : form->findChildren<QWidget*>())
            if (w->objectName().startsWith(QLatin1String("btn")) && !closesThePage(w->objectName()))
                w->setEnabled(false);
        for (QAction* a : form->findChildren<QAction*>())
            if (a->objectName().startsWith(QLatin1String("btn")) && !closesThePage(a->objectName()))
                a->setEnabled(false);
        ShowError(withErrorText(QStringLiteral("读取操作员权限失败。"), error));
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
