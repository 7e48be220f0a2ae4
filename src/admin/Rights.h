#pragma once

#include "base/Actor.h"
#include "db/Database.h"

#include <QHash>
#include <QString>

namespace nv {

// Who may do what: the one rights service behind the desktop (which greys what it refuses),
// the command line and every core action (which checks again before it writes).
//
// A right is a ZlUserModule row of the operator: a main-menu item (IfForm 1, its object name
// compared without regard to case) or a control of the page that item opens (IfForm 0, the
// control's object name compared exactly, hanging under the item's row). CanPop non-zero
// allows. Rights fail closed: a menu item or control that the rights catalogue governs is
// refused when the operator has no row for it, and when the rows cannot be read. Controls
// the catalogue does not govern (navigation, refresh, close) are never refused. The
// administrator holds every right whatever his rows say.
namespace Rights {

// The operator's rights, read once: the desktop applies them to a window's items.
class Grants
{
public:
    // Reads the operator's rows; false with the database's text on failure (the grants then
    // refuse everything governed).
    bool load(Database& db, const Actor& actor, QString* error);

    // Empty when the actor may use control `control` of the page that menu item `module`
    // opens (an empty control: the menu item itself); else the refusal text.
    QString refusal(const QString& module, const QString& control = {}) const;
    bool allows(const QString& module, const QString& control = {}) const { return refusal(module, control).isEmpty(); }

private:
    Actor m_actor;
    QHash<QString, bool> m_menus;                     // lower-cased item name -> allowed
    QHash<QString, QHash<QString, bool>> m_controls;  // lower-cased item name -> control -> allowed
};

// The same question answered from the database in one query, for a core action about to do
// what that control does.
QString refusal(Database& db, const Actor& actor, const QString& module, const QString& control = {});

}

}
