#pragma once

#include "db/Database.h"

#include <QString>
#include <QWidget>

namespace nv {

// MenuPop: enables or disables the main window's menu items (QActions and QMenus, by
// object name, without regard to case) by the logged-in operator's menu rights. Items
// without a rights row keep their state; "admin" keeps everything.
void MenuPop(QWidget* mainWindow);
void MenuPop(Database& db, QWidget* mainWindow);

// ModuleIfTrue: enables or disables the controls and actions of a work page (by exact
// object name) by the rights rows under the menu item parentModuleName. Controls without
// a row keep their state; "admin" keeps everything.
void ModuleIfTrue(const QString& parentModuleName, QWidget* form);
void ModuleIfTrue(Database& db, const QString& parentModuleName, QWidget* form);

}
