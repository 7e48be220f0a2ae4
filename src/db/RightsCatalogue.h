#pragma once

#include <QList>
#include <QString>

namespace nv {

// One module that rights can be granted for: a row of ZlFunModule, and the pattern of each
// operator's ZlUserModule rows.
//
// Numbering (MainKey):
//   top-level menu m (1 = 【系统管理】 ... 7 = 【系统帮助】)   m * 10000         UpKey 0,         IfForm 1
//   item i (1, 2, ...) of that menu                          m * 10000 + i*100 UpKey = menu,    IfForm 1
//   button j (1 .. 99) of the page that item opens           item + j          UpKey = item,    IfForm 0
// so every parent's key is smaller than its children's, and a key never changes when a
// button is added to a page. New menu items take the next free i at the end of their menu.
//
// ModuleEnName is the object name of the widget governed: the menu item's component name
// (compared without regard to case by MenuPop) or the button's object name inside the page
// (compared exactly by ModuleIfTrue, whose parent name is the menu item's component name).
// Top-level menus are not governed; their rows only group the rights tree.
//
// The rows are derived from the module table (db/ModuleTable.h): its menus and items, and
// under each item the governed buttons of its kind of page.
struct RightsModule
{
    int mainKey = 0;
    int upKey = 0;
    QString moduleEnName;
    QString moduleChName;
    int ifForm = 0;
};

// The whole catalogue, parents before children, in MainKey order.
const QList<RightsModule>& rightsCatalogue();

// The catalogue row of a main-menu item by its component name (case-insensitive); null if none.
const RightsModule* rightsMenuItem(const QString& menuObjectName);
// The catalogue row of control `control` (exact object name) of the page that menu item
// menuObjectName opens; null when that control is not governed by a right.
const RightsModule* rightsControl(const QString& menuObjectName, const QString& control);

}
