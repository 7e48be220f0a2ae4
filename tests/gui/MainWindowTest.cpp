#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/Prompt.h"
#include "base/SysSet.h"
#include "app/SystemParameters.h"
#include "base/VersionInfo.h"
#include "app/ui/AboutDialog.h"
#include "framework/ui/DesktopSeams.h"
#include "app/ui/HelpTipDialog.h"
#include "app/ui/MainWindow.h"
#include "framework/ui/MenuRegistry.h"
#include "app/ui/StartPage.h"
#include "app/ui/SystemParametersDialog.h"
#include "core/TestDb.h"
#include "db/BookkeepingRules.h"
#include "db/ModuleTable.h"
#include "db/RightsCatalogue.h"
#include "gui/GuiTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>

using namespace nv;

namespace {

// Registers a stand-in for a menu item for the length of a test and restores what was there.
class ScopedTarget
{
public:
    ScopedTarget(const QString& name, MenuTarget target) : m_name(name)
    {
        if (const MenuTarget* old = menuTarget(name))
            m_old = *old;
        registerMenuTarget(name, std::move(target));
    }
    ~ScopedTarget()
    {
        if (m_old)
            registerMenuTarget(m_name, *m_old);
        else
            unregisterMenuTarget(m_name);
    }

private:
    QString m_name;
    std::optional<MenuTarget> m_old;
};

// A work page that counts how it is asked to close and may refuse.
class StandInPage : public QWidget
{
public:
    explicit StandInPage(const QString& title, bool refuse = false) : m_refuse(refuse) { setWindowTitle(title); }
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        ++closeRequests;
        if (m_refuse)
            e->ignore();
        else
            e->accept();
    }

private:
    bool m_refuse;
};

MenuTarget pageTarget(const QString& title, int* created = nullptr)
{
    MenuTarget t;
    t.createPage = [title, created](QWidget*) -> QWidget* {
        if (created)
            ++*created;
        return new StandInPage(title);
    };
    return t;
}

void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}

class MainWindowTest : public QObject
{
    Q_OBJECT

    ScriptedPrompt* m_prompt = nullptr;
    std::unique_ptr<Prompt> m_previous;
    DesktopSeams m_savedSeams;
    MainWindow::Hooks m_savedHooks;
    std::function<bool(const QUrl&)> m_savedOpener;
    std::unique_ptr<test::TestHome> m_home;

    // Start-up switches that show nothing at the first show.
    static void quietStart()
    {
        appState().FirstRun = 1;
        appState().HelpTip = 1;
        appState().StartWarning = 0;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<test::TestHome>();
        auto p = std::make_unique<ScriptedPrompt>();
        m_prompt = p.get();
        m_previous = Prompt::install(std::move(p));
        m_savedSeams = desktopSeams();
        m_savedHooks = MainWindow::hooks();
        m_savedOpener = desktopOpener();
        desktopSeams() = DesktopSeams{};
        quietStart();
    }

    void cleanup()
    {
        Prompt::install(std::move(m_previous));
        desktopSeams() = m_savedSeams;
        MainWindow::hooks() = m_savedHooks;
        desktopOpener() = m_savedOpener;
        m_home.reset();
    }

    // The menu bar is the module table, row for row: menus and items in order with their
    // object names, captions, separators and shortcuts; every item is a right of its own.
    void menuBarIsBuiltFromTheModuleTable()
    {
        MainWindow w;
        QStringList built;
        for (QAction* top : w.menuBar()->actions()) {
            QMenu* menu = top->menu();
            QVERIFY(menu);
            built << menu->objectName() + "|" + menu->title() + "||";
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) {
                    built.last().append("-");
                    continue;
                }
                QCOMPARE(w.menuItem(a->objectName().toUpper()), a);
                built << a->objectName() + "|" + a->text() + "|" + a->shortcut().toString() + "|";
            }
        }
        QStringList table;
        QSet<QString> names;
        for (const ModuleRow& row : moduleTable()) {
            const QString name = QLatin1String(row.name);
            QVERIFY2(!names.contains(name.toLower()), qPrintable("duplicate name " + name));
            names.insert(name.toLower());
            table << name + "|" + QString::fromUtf8(row.caption) + "|" + QLatin1String(row.shortcut) + "|" +
                         (row.separatorAfter ? "-" : "");
            if (row.isMenu())
                continue;
            const RightsModule* right = rightsMenuItem(name);
            QVERIFY2(right, qPrintable("not in the rights catalogue: " + name));
            QCOMPARE(right->moduleChName, plainCaption(QString::fromUtf8(row.caption)));
        }
        QCOMPARE(built, table);
    }

    // The keyboard reaches every menu: Alt and the menu's letter opens it, the item's letter
    // runs the item.
    void altAndALetterOpensAMenuAndItsLetterRunsTheItem()
    {
        ScopedTarget stock("mmViewStock", pageTarget(QStringLiteral("查看商品库存")));
        MainWindow w;
        w.showStartPage();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* menu = w.menuBar()->findChild<QMenu*>("mnuStock");
        QTest::keyClick(&w, Qt::Key_K, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_V);
        QTRY_VERIFY(!menu->isVisible());
        QTRY_COMPARE(w.currentPage(), w.openPage("mmViewStock"));
    }

    void captionStatusBarAndRightsSeam()
    {
        appState().AccountSetName = QStringLiteral("测试账套");
        appState().CurrentUserCode = "admin";
        appState().CurrentUserName = QStringLiteral("系统管理员");
        appState().DBType = kEditionNetwork;
        QWidget* governed = nullptr;
        desktopSeams().applyMenuRights = [&](QWidget* main) {
            governed = main;
            qobject_cast<MainWindow*>(main)->menuItem("mmCKJH")->setEnabled(false);
        };
        MainWindow w;
        QCOMPARE(governed, &w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Norvale进销存普及版") + GetVersionMajorMinor());
        QCOMPARE(w.findChild<QLabel*>("pnlAccountSet")->text(), QStringLiteral("当前帐套：测试账套"));
        QCOMPARE(w.findChild<QLabel*>("pnlOperator")->text(), QStringLiteral("操作员：[admin]系统管理员"));
        QCOMPARE(w.findChild<QLabel*>("pnlVersion")->text(), QStringLiteral("程序版本号：") + GetFileVersionText());
        QCOMPARE(w.findChild<QLabel*>("pnlEdition")->text(), QStringLiteral("网络版"));
        QVERIFY(!w.menuItem("mmCKJH")->isEnabled());
        QVERIFY(w.menuItem("mmCKTH")->isEnabled());
    }

    void onePagePerFunctionAndTabsFollowPages()
    {
        int created = 0;
        ScopedTarget a("mmCKJH", pageTarget(QStringLiteral("  采购入库单管理 "), &created));
        ScopedTarget b("mmSXCH", pageTarget(QStringLiteral("销售出库单管理")));
        ScopedTarget c("mmViewStock", pageTarget(QStringLiteral("查看商品库存")));
        QStringList rightsApplied;
        desktopSeams().applyFormRights = [&](const QString& module, QWidget*) { rightsApplied << module; };

        MainWindow w;
        w.showStartPage();
        w.show();
        QCOMPARE(w.pageCount(), 1);
        QCOMPARE(w.tabStrip()->tabText(0), QStringLiteral("软件首页"));

        w.menuItem("mmCKJH")->trigger();
        w.menuItem("mmSXCH")->trigger();
        w.menuItem("mmCKJH")->trigger();   // again: re-activates, no second page
        QCOMPARE(created, 1);
        QCOMPARE(w.pageCount(), 3);
        QCOMPARE(w.tabStrip()->tabText(1), QStringLiteral("采购入库单管理"));
        QCOMPARE(w.tabStrip()->currentIndex(), 1);
        QCOMPARE(w.currentPage(), w.openPage("mmCKJH"));
        QCOMPARE(rightsApplied, QStringList({MainWindow::kStartPageSlot, "mmCKJH", "mmSXCH"}));
        for (int i = 0; i < w.pageCount(); ++i)
            QVERIFY(w.pageAt(i));

        // Closing a later tab activates the one to its left, whichever was active.
        w.menuItem("mmViewStock")->trigger();
        w.ShowMPIForm("mmCKJH", nullptr);
        QVERIFY(w.requestPageClose(w.openPage("mmViewStock")));
        QCOMPARE(w.pageCount(), 3);
        QCOMPARE(w.tabStrip()->currentIndex(), 2);
        QCOMPARE(w.currentPage(), w.openPage("mmSXCH"));
        QVERIFY(!w.openPage("mmViewStock"));

        // Double-click on the strip closes the active page.
        w.ShowMPIForm("mmSXCH", nullptr);
        QTest::mouseDClick(w.tabStrip(), Qt::LeftButton, {}, w.tabStrip()->tabRect(0).center());
        QCOMPARE(w.pageCount(), 2);
        QVERIFY(!w.openPage("mmSXCH"));
        QCOMPARE(w.currentPage(), w.openPage("mmCKJH"));

        // A page that closes itself loses its tab once it is gone; the next choice makes a new one.
        QWidget* self = w.openPage("mmCKJH");
        self->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.pageCount(), 1);
        QVERIFY(!w.openPage("mmCKJH"));
        w.menuItem("mmCKJH")->trigger();
        QCOMPARE(created, 2);
        QCOMPARE(w.pageCount(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void closeAllLeavesTheStartPageAndRefusingPages()
    {
        ScopedTarget a("mmCKJH", pageTarget("A"));
        ScopedTarget b("mmCKTH", pageTarget("B"));
        StandInPage* stubborn = nullptr;
        MenuTarget refusing;
        refusing.createPage = [&](QWidget*) { return stubborn = new StandInPage("C", true); };
        ScopedTarget c("mmSXTH", refusing);

        MainWindow w;
        w.showStartPage();
        for (const char* item : {"mmCKJH", "mmSXTH", "mmCKTH"})
            w.menuItem(item)->trigger();
        QCOMPARE(w.pageCount(), 4);
        w.menuItem("mmClose")->trigger();
        QCOMPARE(w.pageCount(), 2);
        QCOMPARE(w.tabStrip()->tabText(0), QStringLiteral("软件首页"));
        QCOMPARE(w.pageAt(1), stubborn);
        QCOMPARE(stubborn->closeRequests, 1);
        QVERIFY(qobject_cast<StartPage*>(w.pageAt(0)));

        // The start page alone refuses as well.
        QVERIFY(!w.requestPageClose(w.pageAt(0)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.pageCount(), 2);
    }

    void menuItemsWithoutTargetSayNotYetAndDialogsRun()
    {
        ScopedTarget nothing("mmCKTH", MenuTarget{});
        int dialogs = 0;
        MenuTarget dialog;
        dialog.runDialog = [&](QWidget* parent) {
            QVERIFY(qobject_cast<MainWindow*>(parent));
            ++dialogs;
        };
        ScopedTarget d("mmModPas", dialog);
        int failedPages = 0;
        MenuTarget failing;
        failing.createPage = [&](QWidget*) -> QWidget* { ++failedPages; return nullptr; };
        ScopedTarget f("mmSXSK", failing);

        MainWindow w;
        w.menuItem("mmCKTH")->trigger();
        QCOMPARE(m_prompt->lastText(), kNotInThisVersionText);
        QCOMPARE(m_prompt->lastCaption(), kCaptionInfo);
        w.menuItem("mmModPas")->trigger();
        QCOMPARE(dialogs, 1);
        w.menuItem("mmSXSK")->trigger();
        w.menuItem("mmSXSK")->trigger();
        QCOMPARE(failedPages, 2);   // the slot stayed empty
        QCOMPARE(w.pageCount(), 0);

        // No open account set: the parameters dialog cannot open.
        m_prompt->clear();
        w.menuItem("mmSysSet")->trigger();
        QCOMPARE(m_prompt->lastText(), MainWindow::kOpenFailedText);
    }

    void firstShowPrompts_data()
    {
        QTest::addColumn<int>("firstRun");
        QTest::addColumn<int>("helpTip");
        QTest::addColumn<int>("startWarning");
        QTest::addColumn<bool>("outOfLimits");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("nothing due") << 1 << 1 << 0 << true << QStringList{};
        QTest::newRow("tip, stock fine") << 1 << 0 << 0 << false << QStringList{"tip", "test"};
        QTest::newRow("tip, then warning") << 1 << 0 << 0 << true << QStringList{"tip", "test", "list"};
        QTest::newRow("warning only") << 1 << 1 << 1 << true << QStringList{"test", "list"};
        QTest::newRow("warning due, stock fine") << 1 << 1 << 1 << false << QStringList{"test"};
        QTest::newRow("first run") << 0 << 1 << 0 << true << QStringList{"tip", "test", "list"};
    }

    void firstShowPrompts()
    {
        QFETCH(int, firstRun);
        QFETCH(int, helpTip);
        QFETCH(int, startWarning);
        QFETCH(bool, outOfLimits);
        QFETCH(QStringList, steps);
        QVERIFY(SysSet::writeDefaults());
        appState().FirstRun = firstRun;
        appState().HelpTip = helpTip;
        appState().StartWarning = startWarning;
        QStringList seen;
        MainWindow::hooks().showHelpTip = [&](QWidget*) { seen << "tip"; };
        MainWindow::hooks().stockWarningTest = [&] { seen << "test"; return outOfLimits; };
        MainWindow::hooks().showStockWarning = [&](QWidget*) { seen << "list"; };

        MainWindow w;
        QVERIFY(w.firstShowPending());
        w.show();
        QTRY_VERIFY(!w.firstShowPending());
        QCOMPARE(seen, steps);
        // Later paints and calls run nothing again: the stock test runs once per start.
        w.repaint();
        w.runFirstShowPrompts();
        QCoreApplication::processEvents();
        QCOMPARE(seen, steps);
        QCOMPARE(SysSet::readInt("SysSet", "FirstRun", -1), firstRun == 0 ? 1 : 0);
    }

    void exitQuestion_data()
    {
        QTest::addColumn<int>("outIfTip");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        QTest::newRow("asked, stays") << 0 << false << true << false;
        QTest::newRow("asked, leaves") << 0 << true << true << true;
        QTest::newRow("no question") << 1 << false << false << true;
    }

    void exitQuestion()
    {
        QFETCH(int, outIfTip);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        appState().OutIfTip = outIfTip;
        m_prompt->yesNoAnswers = {answer};
        int backups = 0;
        desktopSeams().beforeExit = [&] { ++backups; };
        MainWindow w;
        w.show();
        w.menuItem("mmOut")->trigger();
        QCOMPARE(w.isVisible(), !closes);
        QCOMPARE(backups, closes ? 1 : 0);
        QCOMPARE(!m_prompt->shown.isEmpty(), asked);
        if (asked) {
            QCOMPARE(m_prompt->lastText(), QStringLiteral("是否真的要退出Norvale进销存管理系统？"));
            QCOMPARE(m_prompt->lastCaption(), kCaptionQuestion);
        }
    }

    void startLinkClassification_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        using K = StartLink::Kind;
        QTest::newRow("detail before list") << "nav/$sxchdetail$" << int(K::MenuItem) << "mmSXCHDetail";
        QTest::newRow("list") << "nav/$sxch$" << int(K::MenuItem) << "mmSXCH";
        QTest::newRow("token in the query") << "nav/index.html?go=$zlspclass$" << int(K::MenuItem) << "mmSpClass";
        QTest::newRow("operators") << "nav/sub/$operMan$" << int(K::MenuItem) << "mmOperMan";
        QTest::newRow("exit page") << "nav/sub7.html" << int(K::MenuItem) << "mmOut";
        QTest::newRow("editor") << "nav/$notedpad$" << int(K::TextEditor) << "";
        QTest::newRow("calculator") << "nav/$cale$" << int(K::Calculator) << "";
        QTest::newRow("another local page") << "nav/page2.html" << int(K::Navigate) << "";
        QTest::newRow("token outside nav") << "other/$ckjh$" << int(K::External) << "";
        QTest::newRow("climbing out of nav") << "nav/../$ckjh$" << int(K::External) << "";
        QTest::newRow("web address") << "https://example.com/nav/$ckjh$" << int(K::External) << "";
    }

    void startLinkClassification()
    {
        QFETCH(QString, address);
        QFETCH(int, kind);
        QFETCH(QString, item);
        const QString root = m_home->path();
        const QUrl url = address.startsWith("https:") ? QUrl(address) : QUrl(QUrl::fromLocalFile(root).toString() + address);
        const StartLink link = classifyStartLink(url, root + "nav");
        QCOMPARE(int(link.kind), kind);
        QCOMPARE(link.menuItem, item);
        if (link.kind == StartLink::Kind::MenuItem)
            QCOMPARE(link.deniedText, kNoRightText);
        QCOMPARE(classifyStartLink(QUrl::fromLocalFile(root + "nav/$zlcustomclass$"), root + "nav").deniedText,
                 QStringLiteral("没有分配此权限"));
    }

    void startPageRunsLinksWithRights()
    {
        writeText(m_home->path() + "nav/index.html", "<html><body><a href=\"$ckjh$\">in</a></body></html>");
        writeText(m_home->path() + "nav/page2.html", "<html><body>second page</body></html>");
        ScopedTarget a("mmCKJH", pageTarget(QStringLiteral("采购入库单管理")));
        QList<QUrl> opened;
        desktopOpener() = [&](const QUrl& u) { opened << u; return true; };

        MainWindow w;
        w.showStartPage();
        auto* start = qobject_cast<StartPage*>(w.pageAt(0));
        QVERIFY(start);
        QVERIFY(start->browser()->toPlainText().contains("in"));

        start->followLink(QUrl("$ckjh$"));
        QVERIFY(w.openPage("mmCKJH"));
        QVERIFY(m_prompt->shown.isEmpty());

        w.menuItem("mmCKTH")->setEnabled(false);
        start->followLink(QUrl("$ckth$"));
        QCOMPARE(m_prompt->lastText(), kNoRightText);
        QCOMPARE(m_prompt->lastCaption(), kCaptionWarning);
        QVERIFY(!w.openPage("mmCKTH"));

        start->followLink(QUrl("https://example.com/$ckth$"));
        QCOMPARE(opened, QList<QUrl>{QUrl("https://example.com/$ckth$")});

        start->followLink(QUrl("page2.html"));
        QVERIFY(start->browser()->toPlainText().contains("second page"));
        QCOMPARE(w.pageCount(), 2);
    }

    void startPageStartsToolsFoundOnThePath()
    {
        writeText(m_home->path() + "nav/index.html", "<html><body>home</body></html>");
        const QByteArray oldPath = qgetenv("PATH");
        const QString bin = m_home->path() + "bin";
        QDir().mkpath(bin);
        writeText(bin + "/mousepad", "#!/bin/sh\n");
        QFile::setPermissions(bin + "/mousepad", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.toLocal8Bit());
        QStringList started;
        auto savedStarter = StartPage::programStarter();
        StartPage::programStarter() = [&](const QString& program) { started << program; return true; };

        MainWindow w;
        w.showStartPage();
        auto* start = qobject_cast<StartPage*>(w.pageAt(0));
        start->followLink(QUrl("$notedpad$"));
        start->followLink(QUrl("$cale$"));
        StartPage::programStarter() = savedStarter;
        qputenv("PATH", oldPath);

        QCOMPARE(started, QStringList{bin + "/mousepad"});
        QCOMPARE(m_prompt->shown.size(), 1);
        QVERIFY(m_prompt->lastText().contains(QStringLiteral("计算器")));
    }

    void missingStartPageFileLeavesThePageOpen()
    {
        MainWindow w;
        w.showStartPage();
        auto* start = qobject_cast<StartPage*>(w.pageAt(0));
        QVERIFY(start->browser()->toPlainText().contains(QStringLiteral("无法显示此页")));
        w.closeAllPages();
        QCOMPARE(w.pageCount(), 1);
    }

    void helpTipStoresItsChoiceAndAboutShowsTheVersion()
    {
        QVERIFY(SysSet::writeDefaults());
        struct Case { const char* button; bool ticked; int stored; };
        for (const Case& c : {Case{"btnClose", true, 1}, Case{"btnClose", false, 0}, Case{"btnLearn", false, 1}}) {
            QVERIFY(SysSet::writeInt("SysSet", "HelpTip", 7));
            HelpTipDialog tip;
            QCOMPARE(tip.windowTitle(), QStringLiteral("如何使用"));
            tip.findChild<QCheckBox*>("cbxNoTip")->setChecked(c.ticked);
            tip.findChild<QPushButton*>(c.button)->click();
            QCOMPARE(tip.result(), int(QDialog::Accepted));
            QCOMPARE(SysSet::readInt("SysSet", "HelpTip", -1), c.stored);
        }
        // "现在就去学习" opened the manual, which this home does not have.
        QVERIFY(m_prompt->lastText().startsWith(QStringLiteral("找不到系统帮助手册")));

        AboutDialog about;
        QCOMPARE(about.windowTitle(), QStringLiteral("关于"));
        QCOMPARE(about.findChild<QLabel*>("lblProduct")->text(), QStringLiteral("Norvale进销存普及版 ") + GetVersionMajorMinor());
        QCOMPARE(about.findChild<QLabel*>("lblVersion")->text(), QStringLiteral("详细版本号：") + GetFileVersionText());
    }

    // One save stores every tab (company details typed on the first tab were lost when
    // another tab was showing), says "保存成功" only when all was stored, and a failure
    // names its part and keeps what was typed. On both engines.
    void systemParametersSaveEveryTabAtOnce()
    {
        appState().CurrentUserCode = QStringLiteral("admin");
        QList<Engine> engines{Engine::Sqlite};
        if (test::postgresAvailable() || test::postgresRequired())
            engines << Engine::Postgres;
        for (Engine engine : engines) {
            test::TestAccountSet set(engine);
            QVERIFY2(set.ok(), qPrintable(set.error()));
            QVERIFY(SysSet::writeDefaults());
            SystemParametersDialog dialog(set.db());
            QVERIFY2(dialog.opened(), qPrintable(dialog.openError()));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("系统设置"));
            auto* tabs = dialog.findChild<QTabWidget*>("PageControl1");
            auto* name = dialog.findChild<QLineEdit*>("edtName");
            auto* phone = dialog.findChild<QLineEdit*>("edtPhone");
            auto* save = dialog.findChild<QPushButton*>("btnSave");
            for (const SystemParameters::FlagRow& row : SystemParameters::flagRows()) {
                auto* box = dialog.findChild<QCheckBox*>(row.objectName);
                QVERIFY2(box && box->text() == row.caption, row.objectName);
            }

            // A refusal shows the tab of the field it names, nothing stored.
            name->setText("   ");
            tabs->setCurrentIndex(2);
            save->click();
            QCOMPARE(m_prompt->lastText(), SystemParameters::kCompanyNameMissingText);
            QCOMPARE(m_prompt->lastCaption(), kCaptionWarning);
            QCOMPARE(tabs->currentIndex(), 0);

            // Typed on three tabs, saved once from the last.
            name->setText(QStringLiteral(" 诺瓦商贸 "));
            phone->setText("0571-1234");
            tabs->setCurrentIndex(1);
            auto* price = dialog.findChild<QComboBox*>("cbbPrice");
            QCOMPARE(dialog.findChild<QComboBox*>("cbbCnt")->currentIndex(), 0);
            QCOMPARE(price->currentIndex(), 2);
            price->setCurrentIndex(3);
            tabs->setCurrentIndex(2);
            dialog.findChild<QCheckBox*>("btnWarning")->setChecked(true);
            dialog.findChild<QCheckBox*>("btnZero")->setChecked(true);
            tabs->setCurrentIndex(0);
            QCOMPARE(name->text(), QStringLiteral(" 诺瓦商贸 "));   // switching tabs keeps what was typed
            tabs->setCurrentIndex(2);
            save->click();
            QCOMPARE(m_prompt->lastText(), QStringLiteral("保存成功"));
            SystemParameters::CompanyInfo stored;
            QVERIFY(SystemParameters::loadCompany(set.db(), &stored, nullptr));
            QCOMPARE(stored.name, QStringLiteral("诺瓦商贸"));
            QCOMPARE(stored.phone, QStringLiteral("0571-1234"));
            QCOMPARE(SysSet::readString("FloatSet", "PriceSet", ""), QStringLiteral("0.000"));
            QCOMPARE(SysSet::readString("FloatSet", "CountSet", ""), QStringLiteral("0."));
            QCOMPARE(SysSet::readInt("SysSet", "StartWarning", 0), 1);
            QCOMPARE(SysSet::readInt("SysSet", "OutIfTip", -1), 0);
            QVERIFY(BookkeepingRules::read(set.db()) == (BookkeepingRules{true, false, 3, 2}));
            QCOMPARE(appState().StartWarning, 0);   // the running program keeps its start-up values

            // The workstation's file cannot be written: the failure names the tab, the typed
            // phone stays, and no "保存成功".
            QVERIFY(QFile::remove(SysSet::path()));
            QVERIFY(QDir().mkdir(SysSet::path()));
            phone->setText("0571-9999");
            m_prompt->clear();
            save->click();
            QVERIFY2(m_prompt->lastText().startsWith(QStringLiteral("保存失败，错误信息：【小数点设置】")), qPrintable(m_prompt->lastText()));
            QCOMPARE(m_prompt->lastCaption(), kCaptionError);
            QCOMPARE(phone->text(), QStringLiteral("0571-9999"));
            QVERIFY(QDir().rmdir(SysSet::path()));
        }
    }
};

NV_GUI_TEST(MainWindowTest)
#include "MainWindowTest.moc"
