#pragma once

#include "admin/Operators.h"
#include "base/Actor.h"
#include "db/Database.h"

#include <QHash>
#include <QList>
#include <QString>

namespace nv {

// The rights tree of the operator page. Who may use what is answered by admin/Rights.
//
// Module rights: one ZlUserModule row per operator and module. A row with IfForm 1 governs
// a main-menu item (its ModuleEnName is the item's object name, compared without regard to
// case); a row with IfForm 0 governs a control inside a work page (compared exactly after
// trimming) and hangs under the row of the menu item that opens the page (UpKey = that
// row's MainKey). CanPop 1 allows, 0 forbids; rights only enable or disable, nothing is
// hidden. Rights are read by the menus at login and by a page whenever it opens.

// One node of an operator's rights tree.
struct RightNode
{
    int mainKey = 0;
    int upKey = 0;
    QString enName;
    QString chName;
    int ifForm = 0;
    bool allowed = false;   // CanPop non-zero
    int parent = -1;        // index of the parent node in the list, -1 for a root
    int depth = 0;
};

enum class RightsAction { SelectAll, ClearAll, Save };

namespace ModuleRights {

// The operator's rights tree in tree order: every parent before its children, siblings in
// MainKey order. A row whose parent row is missing (or lies in a cycle) becomes a root.
bool loadTree(Database& db, const QString& userCode, QList<RightNode>* out, QString* error);

// Writes the allowed state of every node, in one transaction: on any failure (including a
// row that no longer exists) nothing is changed. Refuses (with the text of refusal()) unless
// the actor may: the administrator, holding the page's "保存权限" right, for an operator
// other than the administrator.
bool save(Database& db, const Actor& actor, const QString& userCode, const QList<RightNode>& nodes, QString* error);

// The refusal message of "全选", "全清" or "保存权限" for the selected operator, checked
// against the acting operator and his right to the page's button; empty when the action may
// go ahead. Only "admin" changes rights, and nobody changes admin's.
QString refusal(Database& db, const Actor& actor, RightsAction action, const QString& selectedCode);

}

}
