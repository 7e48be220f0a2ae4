#pragma once

#include <QList>
#include <QString>

namespace nv {

// One row of the main menu: a top-level menu (parent empty) or an item under one.
// The name is the object name of the QMenu or QAction; module rights and the start
// page's links find items by it.
struct MenuRow
{
    const char* name;
    QString caption;
    const char* parent;          // "" for a top-level menu
    bool separatorAfter = false;
    const char* shortcut = "";   // QKeySequence text, "" for none
};

// The whole main menu in display order: each top-level menu is followed by its items.
const QList<MenuRow>& mainMenuRows();

}
