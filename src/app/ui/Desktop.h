#pragma once

#include "db/DataModule.h"

#include <QPointer>
#include <QCoreApplication>
#include <QTranslator>
#include <QWidget>
#include <memory>

namespace nv {

// What the start-up sequence leaves behind: the data module with the open account set and
// the main window, or neither when the sequence ended early (exitCode tells how).
struct StartupResult
{
    std::unique_ptr<DataModule> dataModule;
    QPointer<QWidget> mainWindow;
    int exitCode = 0;
};

// The start-up sequence after the application object exists: edition and account-set
// choice, the data module (connection and InitVar), the login, the main window. Each
// window comes from desktopSeams(); a failure ends the sequence after its message.
StartupResult runStartupSequence();

// Loads Qt's own Chinese texts (button boxes, file, print and input dialogs); the installed
// translator, or null when the system has none.
QTranslator* installQtTranslations(QCoreApplication& app);

// The first start of an installation: makes ProgramDir and, when it holds no SysSet.ini yet,
// what `norvale init` makes (SysSet.ini, the template, the registry, "默认账套"). False with
// the reason when that fails.
bool prepareFirstStart(QString* report);

// Runs the desktop program: the start-up sequence, then the main window's loop.
int runDesktop(int argc, char** argv);

}
