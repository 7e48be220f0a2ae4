#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace nv {

// What a main-menu item opens, keyed by the item's object name (mmCKJH, ...). Each part
// registers its pages and dialogs in installDesktopSeams() (app/ui/Seams.cpp); an item
// with no entry tells the user that the function is not in this version yet.
struct MenuTarget
{
    // A work page shown in a tab of the main window (one page per menu item). The page's
    // window title is the tab caption unless caption is set.
    std::function<QWidget*(QWidget* host)> createPage;
    // A modal dialog or an action run at once.
    std::function<void(QWidget* parent)> runDialog;
    QString caption;
};

void registerMenuTarget(const QString& menuObjectName, MenuTarget target);
const MenuTarget* menuTarget(const QString& menuObjectName);
// Removes an entry again (tests that register stand-in pages).
void unregisterMenuTarget(const QString& menuObjectName);

inline const QString kNotInThisVersionText = QStringLiteral("此功能在当前版本中尚未提供，敬请期待。");

}

namespace nv {

// Not a menu item: the stock warning list (TfrmShowStockWarning) that the main window shows
// modally at start when goods are out of their limits. The stock view registers it as a
// dialog under this name; until then the start-up test shows nothing.
inline const QString kStockWarningTarget = QStringLiteral("frmShowStockWarning");

}
