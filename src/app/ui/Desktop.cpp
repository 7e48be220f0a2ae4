#include "app/ui/Desktop.h"

#include "admin/AccountSetAdmin.h"

#include "base/AppState.h"
#include "db/DataModule.h"
#include "base/Prompt.h"
#include "app/Startup.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/FrmProcess.h"
#include "framework/ui/WidgetPrompt.h"

#include "base/Paths.h"
#include "base/SysSet.h"
#include "db/AccountSetFiles.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>

// The compiled-in resources live in a static library: nothing would pull them into the
// executable unless they are named once.
static void initResources() { Q_INIT_RESOURCE(resources); }

namespace nv {

void installDesktopSeams();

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

// The login window makes do with the small drawn icon; the scalable one (which loads the SVG
// plugin) and the large one are set once the operator is known, for the main window.
static QIcon programIcon(bool full)
{
    initResources();
    if (!full)
        return QIcon(QStringLiteral(":/icons/norvale-48.png"));
    QIcon icon(QStringLiteral(":/icons/norvale.svg"));
    // The drawn sizes serve where the SVG image plugin is missing.
    icon.addFile(QStringLiteral(":/icons/norvale-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/icons/norvale-256.png"), QSize(256, 256));
    return icon;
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
    QApplication::setWindowIcon(programIcon(true));

    r.mainWindow = desktopSeams().mainWindow ? desktopSeams().mainWindow() : plainMainWindow();
    if (r.mainWindow)
        r.mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    return r;
}

QTranslator* installQtTranslations(QCoreApplication& app)
{
    // Qt's own texts (button boxes, file, print and input dialogs, context menus) in Chinese.
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        auto* t = new QTranslator(&app);
        if (t->load(QString::fromLatin1(name), dir)) {
            QCoreApplication::installTranslator(t);
            return t;
        }
        delete t;
    }
    return nullptr;
}

bool prepareFirstStart(QString* report)
{
    // The first start of a single-user installation creates what `norvale init` would.
    const QString home = programFolder();
    if (!makePrivateFolder(home)) {
        *report = QStringLiteral("无法建立程序数据文件夹：") + home;
        return false;
    }
    appState().ProgramDir = home;
    if (SysSet::exists()) {
        AccountSetAdmin::recoverInterrupted(home);
        return true;
    }
    const accountsets::InitReport r = accountsets::initLocalHome(home);
    if (!r.problems.isEmpty()) {
        *report = r.problems.join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

int runDesktop(int argc, char** argv)
{
    QApplication app(argc, argv);
    setApplicationIdentity();
    // No display name: the platform would append it to every caption.
    QGuiApplication::setDesktopFileName(kDesktopFileName);
    QApplication::setWindowIcon(programIcon(false));
    installQtTranslations(app);
    // Dates "yyyy-mm-dd", times "hh:mm:ss", independent of the desktop's regional settings:
    // the code formats them explicitly; the locale fixes number grouping and the currency.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    Prompt::install(std::make_unique<WidgetPrompt>());
    installFrmProcess();
    installDesktopSeams();

    QString problem;
    if (!prepareFirstStart(&problem)) {
        ShowError(problem, kCaptionError);
        return 1;
    }
    StartupResult r = runStartupSequence();
    if (!r.mainWindow)
        return r.exitCode;
    return app.exec();
}

}
