#pragma once

#include "db/Database.h"

#include <QString>
#include <QWidget>

namespace nv {

// MenuPop: enables or disables the main window's menu items that the rights catalogue
// governs (by object name, without regard to case) by the logged-in operator's rights; an
// item without his row is disabled. "admin" keeps everything.
void MenuPop(QWidget* mainWindow);
void MenuPop(Database& db, QWidget* mainWindow);

// ModuleIfTrue: enables or disables the controls and actions of a work page that the
// catalogue governs under the menu item parentModuleName (by exact object name) by the
// logged-in operator's rights; a governed control without his row is disabled, and so is
// every governed control of a page whose menu item he may not use. "admin" keeps everything.
void ModuleIfTrue(const QString& parentModuleName, QWidget* form);
void ModuleIfTrue(Database& db, const QString& parentModuleName, QWidget* form);

}
