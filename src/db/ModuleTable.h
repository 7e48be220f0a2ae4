#pragma once

#include <QList>
#include <QString>

namespace nv {

// A menu caption as the user reads it elsewhere (the rights page, messages): without its
// mnemonic "(&X)", and an escaped "&&" read as one "&".
QString plainCaption(const QString& caption);

// What a menu item opens, as far as rights are concerned: it decides which buttons of the
// page are governed (see governedButtons()).
enum class PageKind { None, BillList, BaseList, BaseListWithImport, ClassPage, QueryPage, OperatorPage, SystemParameters };

// One row of the main menu: a top-level menu (parent empty) or an item under one. The one
// list behind the menu bar, the rights catalogue (and so every account set's ZlFunModule
// rows), the start page's links and the tests.
//
// The name is the object name of the QMenu or QAction and the module key of its rights;
// it is compared without regard to case. Rows stand in display order, which is also the
// order their rights keys are numbered in: a new item goes at the end of its menu, never
// between others, as the keys are stored in every account set.
struct ModuleRow
{
    const char* name;
    const char* caption;   // as the menu shows it, with its mnemonic: "退出系统(&X)"
    const char* parent;    // "" for a top-level menu
    PageKind page = PageKind::None;
    bool separatorAfter = false;
    const char* shortcut = "";    // QKeySequence text, "" for none
    const char* startLink = "";   // the token of the start page's links that runs the item, "" for none

    bool isMenu() const { return !*parent; }
};

// The whole main menu in display order: each top-level menu is followed by its items.
const QList<ModuleRow>& moduleTable();

// The row named `name` (case-insensitive); null if none.
const ModuleRow* moduleRow(const QString& name);

// A button (or other control) of a page whose use is a right of its own.
struct GovernedButton
{
    const char* name;      // the control's object name inside the page
    const char* caption;   // as the rights page lists it
};

// The governed controls of a kind of page, in the order of their rights keys.
// Navigation, refresh and close buttons are never restricted.
const QList<GovernedButton>& governedButtons(PageKind kind);

}
