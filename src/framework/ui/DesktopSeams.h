#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

namespace nv {

// The windows the start-up sequence hands over to. Each is filled by the part that owns
// it (account-set list, login, main window, server settings); until then the sequence
// runs with a plain default.
struct DesktopSeams
{
    // Shows the account-set list modally; true when the user chose "进入当前账套"
    // (which also set AppState::AccountSetName).
    std::function<bool()> accountSetList;
    // Shows the server settings dialog modally (after a failed server connection).
    std::function<void()> serverSettings;
    // Shows the login modally; true when an operator logged in.
    std::function<bool()> login;
    // Creates and shows the main window with its start page; the caller runs the loop.
    std::function<QWidget*()> mainWindow;
    // Applies the logged-in operator's menu rights to the main window's menu items
    // (matched by object name); called once when the main window is created.
    std::function<void(QWidget* mainWindow)> applyMenuRights;
    // Applies module rights to the controls of a work page or entry form, by the object
    // name of the menu item that opens it.
    std::function<void(const QString& parentModuleName, QWidget* form)> applyFormRights;
    // Runs before the main window closes for good (the automatic backup at exit).
    std::function<void()> beforeExit;
};

DesktopSeams& desktopSeams();

// Opens an address with the desktop's program for it (browser, viewer, spreadsheet); false
// when the desktop has none. Tests replace the opener.
std::function<bool(const QUrl&)>& desktopOpener();
bool openWithDesktop(const QUrl& url);
// Opens a file the program has just written with the desktop's default application; when
// the desktop has none for it, tells the user so and where the file is.
void openFileWithDesktop(const QString& file);

}
