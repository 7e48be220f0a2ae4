#include "app/ui/Desktop.h"

#include "app/AppState.h"
#include "app/DataModule.h"
#include "app/Prompt.h"
#include "app/Startup.h"
#include "app/ui/DesktopSeams.h"
#include "app/ui/FrmProcess.h"
#include "app/ui/WidgetPrompt.h"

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

    const StartupChoice choice = readStartupChoice();
    bool canLogin = true;
    if (choice.offerAccountSetList()) {
        canLogin = desktopSeams().accountSetList ? desktopSeams().accountSetList() : true;
    } else {
        appState().AccountSetName = kDefaultAccountSet;
    }
    if (!canLogin)
        return 0;

    DataModule dm;
    QString error;
    if (!dm.create(&error)) {
        ShowError(error, kCaptionError);
        if (dm.failure() == DataModule::Failure::ServerConnect && desktopSeams().serverSettings)
            desktopSeams().serverSettings();
        return 1;
    }

    if (desktopSeams().login && !desktopSeams().login())
        return 0;

    QWidget* main = desktopSeams().mainWindow ? desktopSeams().mainWindow() : plainMainWindow();
    if (!main)
        return 0;
    main->setAttribute(Qt::WA_DeleteOnClose);
    return app.exec();
}

}
