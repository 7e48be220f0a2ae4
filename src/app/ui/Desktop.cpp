#include "app/ui/Desktop.h"

#include "base/AppState.h"
#include "db/DataModule.h"
#include "base/Prompt.h"
#include "app/Startup.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/FrmProcess.h"
#include "framework/ui/WidgetPrompt.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>

namespace nv {

void installDesktopSeams();

DesktopSeams& desktopSeams()
{
    static DesktopSeams s;
    return s;
}

static QWidget* plainMainWindow()
{
    auto* w = new QMainWindow;
    w->setObjectName(QStringLiteral("frmMain"));
    w->setWindowTitle(kApplicationTitle);
    auto* label = new QLabel(QStringLiteral("账套：%1").arg(appState().AccountSetName), w);
    label->setAlignment(Qt::AlignCenter);
    w->setCentralWidget(label);
    w->showMaximized();
    return w;
}

StartupResult runStartupSequence()
{
    StartupResult r;
    const StartupChoice choice = readStartupChoice();
    if (!choice.error.isEmpty()) {
        ShowError(choice.error, kCaptionError);
        r.exitCode = 1;
        return r;
    }
    bool canLogin = true;
    if (choice.offerAccountSetList()) {
        canLogin = desktopSeams().accountSetList ? desktopSeams().accountSetList() : true;
    } else {
        appState().AccountSetName = kDefaultAccountSet;
    }
    if (!canLogin)
        return r;

    r.dataModule = std::make_unique<DataModule>();
    QString error;
    if (!r.dataModule->create(&error)) {
        ShowError(error, kCaptionError);
        if (r.dataModule->failure() == DataModule::Failure::ServerConnect && desktopSeams().serverSettings)
            desktopSeams().serverSettings();
        r.dataModule.reset();
        r.exitCode = 1;
        return r;
    }

    if (desktopSeams().login && !desktopSeams().login())
        return r;

    r.mainWindow = desktopSeams().mainWindow ? desktopSeams().mainWindow() : plainMainWindow();
    if (r.mainWindow)
        r.mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    return r;
}

int runDesktop(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationDisplayName(kApplicationTitle);
    // Dates "yyyy-mm-dd", times "hh:mm:ss", independent of the desktop's regional settings:
    // the code formats them explicitly; the locale fixes number grouping and the currency.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    Prompt::install(std::make_unique<WidgetPrompt>());
    installFrmProcess();
    installDesktopSeams();

    StartupResult r = runStartupSequence();
    if (!r.mainWindow)
        return r.exitCode;
    return app.exec();
}

}
