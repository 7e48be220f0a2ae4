#include "gui/GuiTest.h"

#include "app/ui/MainWindow.h"
#include "base/Paths.h"
#include "bills/print/PrintData.h"
#include "bills/print/PrintKind.h"
#include "bills/print/ui/ReportWindow.h"
#include "db/Connection.h"
#include "db/ModuleTable.h"
#include "db/RightsCatalogue.h"
#include "db/DataModule.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/MenuRegistry.h"
#include "framework/ui/RecordPage.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTimer>

namespace nv {

void installDesktopSeams();   // app/ui/Seams.cpp

// One pass over every registry, so a broken wiring shows at once: every main-menu item runs
// on a populated account set (work pages open in their tab, dialogs open and are closed
// again) without an error box, and every print kind renders with its shipped template.
class SmokeTest : public test::GuiTest
{
    Q_OBJECT

public:
    using GuiTest::GuiTest;

private:
    DesktopSeams m_savedSeams;
    int m_savedEdition = 0;
    QString m_savedAccountSet;

    // A bill of the kind's header table with one line, read back by the print path.
    void addBill(const PrintKindInfo& kind, const QString& code)
    {
        exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, OperMan) VALUES (:p0, :p1, '超级管理员')").arg(kind.headerTable),
             {code, QDate(2026, 3, 5)});
        exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH) VALUES (:p0, 1)").arg(kind.headerTable), {code});
    }

    QStringList errorsShown() const
    {
        QStringList r;
        for (const auto& s : const_cast<SmokeTest*>(this)->prompt().shown)
            if (s.kind == Prompt::Kind::Error)
                r << s.text;
        return r;
    }

    // The main window on screen, with the start page; modal dialogs are closed as soon as
    // they show, their titles noted.
    struct Desktop
    {
        MainWindow window;
        QTimer closer;
        QStringList dialogs;
        Desktop()
        {
            window.showStartPage();
            window.show();
            QObject::connect(&closer, &QTimer::timeout, &closer, [this] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    dialogs << modal->windowTitle();
                    modal->close();
                }
            });
            closer.start(20);
        }
    };

private slots:
    void init()
    {
        openAccountSet();
        setShippedFolder(QStringLiteral(NV_FIXTURES_DIR "/../../resources"));
        openDataModule();
        // The installation names the open account set, as after a real start: a file of
        // data/ on the single-user edition, a database of the server on the network one.
        m_savedEdition = appState().DBType;
        m_savedAccountSet = appState().AccountSetName;
        appState().AccountSetName = accountSet().name();
        if (engine() == Engine::Sqlite) {
            QDir().mkpath(dataFolder(appState().ProgramDir));
            QVERIFY(QFile::link(accountSet().file(), accountSetFile(appState().ProgramDir, accountSet().name())));
        } else {
            appState().DBType = kEditionNetwork;
        }
        appState().FirstRun = 1;
        appState().HelpTip = 1;
        appState().StartWarning = 0;
        appState().OutIfTip = 0;
        m_savedSeams = desktopSeams();
        installDesktopSeams();
        exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES ('主仓库')"));
        exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpDw, SpPrice, SpState) VALUES ('G1', '扳手', '把', 10, '启用')"));
        exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState) VALUES ('C01', '东方贸易', '启用')"));
    }

    void cleanup()
    {
        desktopSeams() = m_savedSeams;
        appState().DBType = m_savedEdition;
        appState().AccountSetName = m_savedAccountSet;
        setShippedFolder(QString());
        closeAccountSet();
    }

    void everyMenuItemOpens()
    {
        Desktop desk;
        MainWindow& w = desk.window;
        for (const ModuleRow& row : moduleTable()) {
            const QString name = QLatin1String(row.name);
            if (row.isMenu() || name == QLatin1String("mmOut"))
                continue;
            prompt().clear();
            w.runMenuItem(name);
            QCoreApplication::processEvents();
            QVERIFY2(errorsShown().isEmpty(), qPrintable(name + ": " + errorsShown().join(" | ")));
            const MenuTarget* target = menuTarget(name);
            if (target && target->createPage) {
                QWidget* page = w.openPage(name);
                QVERIFY2(page, qPrintable(name + " opened no page"));
                QCOMPARE(w.currentPage(), page);
                // A list with a class tree shows its records at open, the root selected.
                if (name == QLatin1String("mmSpInfo") || name == QLatin1String("mmCustom"))
                    QVERIFY2(static_cast<RecordPage*>(page)->hasRows(), qPrintable(name + " opened empty"));
                QVERIFY2(!page->windowTitle().trimmed().isEmpty() || !target->caption.isEmpty(), qPrintable(name));
            }
        }
        QVERIFY(w.isVisible());
        w.closeAllPages();
        QCOMPARE(w.pageCount(), 1);   // the start page stays
    }

    // An operator who may open every page but use none of its buttons: on every page each
    // governed button is greyed, and every popup item, shortcut and double click that does
    // what a button does is refused — no dialog opens, no question is asked, no page appears.
    void aPageRightAloneGrantsNoButtonByAnyPath()
    {
        exec(QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UseState) VALUES ('u1', '张三', 1)"));
        exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                            "SELECT 'u1', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, IfForm FROM ZlFunModule"));
        const AppState saved = appState();
        auto restore = qScopeGuard([&] {
            appState().CurrentUserCode = saved.CurrentUserCode;
            appState().CurrentUserName = saved.CurrentUserName;
        });
        appState().CurrentUserCode = QStringLiteral("u1");
        appState().CurrentUserName = QStringLiteral("张三");
        Desktop desk;
        MainWindow& w = desk.window;
        QStringList& dialogs = desk.dialogs;
        int walked = 0;
        for (const ModuleRow& row : moduleTable()) {
            const QString name = QLatin1String(row.name);
            const MenuTarget* target = menuTarget(name);
            if (row.isMenu() || !target || !target->createPage)
                continue;
            w.runMenuItem(name);
            QCoreApplication::processEvents();
            QPointer<QWidget> page = w.openPage(name);
            QVERIFY2(page, qPrintable(name + " opened no page"));
            for (QToolButton* b : page->findChildren<QToolButton*>())
                if (rightsControl(name, b->objectName()))
                    QVERIFY2(!b->isEnabled(), qPrintable(name + " " + b->objectName()));
            // The popup items and shortcuts that stand for a governed button ("miAdd" for btnAdd).
            QList<QAction*> paths;
            for (QAction* a : page->findChildren<QAction*>()) {
                const QString n = a->objectName();
                if (rightsControl(name, n) || (n.startsWith(QLatin1String("mi")) && rightsControl(name, QStringLiteral("btn") + n.mid(2))))
                    paths << a;
            }
            const int pages = w.pageCount();
            dialogs.clear();
            prompt().clear();
            for (QAction* a : paths) {
                a->trigger();
                QCoreApplication::processEvents();
                QVERIFY(page);
                for (const QKeySequence& k : a->shortcuts()) {
                    QTest::keySequence(page, k);
                    QCoreApplication::processEvents();
                }
            }
            for (QTableView* grid : page->findChildren<QTableView*>())
                if (grid->model() && grid->model()->rowCount() > 0)
                    emit grid->doubleClicked(grid->model()->index(0, 0));
            QCoreApplication::processEvents();
            QVERIFY2(page, qPrintable(name));
            QVERIFY2(dialogs.isEmpty(), qPrintable(name + ": " + dialogs.join(" | ")));
            QCOMPARE(w.pageCount(), pages);
            for (const auto& shown : prompt().shown)
                QVERIFY2(shown.kind != Prompt::Kind::Question, qPrintable(name + ": " + shown.text));
            walked += int(paths.size());
        }
        QVERIFY(walked > 50);
    }

    void everyPrintKindRendersWithItsTemplate()
    {
        QStandardItemModel grid(1, 2);
        grid.setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称")});
        grid.setItem(0, 0, new QStandardItem(QStringLiteral("G1")));
        grid.setItem(0, 1, new QStandardItem(QStringLiteral("扳手")));
        int n = 0;
        for (const PrintKindInfo& kind : printKinds()) {
            ReportWindow frm;
            QString code;
            if (isBillPrintKind(kind.kind)) {
                code = QStringLiteral("SM.20260305-%1").arg(++n, 5, 10, QLatin1Char('0'));
                addBill(kind, code);
                QVERIFY2(frm.prepareBill(db(), kind.kind, code), qPrintable(kind.name));
            } else {
                const QString file = findReportTemplate(kind.kind, appState().ProgramDir);
                QVERIFY2(!file.isEmpty(), qPrintable(kind.name + " has no template"));
                GridPrintRequest request;
                request.model = &grid;
                request.title = kind.title;
                QVERIFY2(frm.prepare(file, gridReport(kind.title, request)), qPrintable(kind.name));
            }
            QString error;
            QStringList problems;
            const QString html = frm.renderedHtml(&error, &problems);
            QVERIFY2(error.isEmpty(), qPrintable(kind.name + ": " + error));
            QVERIFY2(problems.isEmpty(), qPrintable(kind.name + ": " + problems.join(" | ")));
            QVERIFY2(html.contains(code.isEmpty() ? QStringLiteral("扳手") : code), qPrintable(kind.name));
        }
        QVERIFY(errorsShown().isEmpty());
    }
};

NV_GUI_DB_TEST(SmokeTest)

}

#include "SmokeTest.moc"
