#include "gui/GuiTest.h"

#include "admin/ui/LoginDialog.h"
#include "app/ui/Desktop.h"
#include "app/ui/MainWindow.h"
#include "base/Paths.h"
#include "base/SysSet.h"
#include "framework/ui/WidgetPrompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

namespace nv {

// What a new user meets first: the login walk by keyboard, Qt's own dialogs in Chinese,
// message boxes with whole captions, hints that leave the status panels in place, and a
// first start that makes its own folder.
class DesktopTest : public test::GuiTest
{
    Q_OBJECT

public:
    using GuiTest::GuiTest;

private slots:
    void init() { openAccountSet(); }
    void cleanup() { closeAccountSet(); }

    // Enter in the code walks to the password without logging in; Enter in the password
    // logs in; Enter on a focused button presses it.
    void loginWalkByKeyboard()
    {
        LoginDialog dlg(db());
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto* code = child<QLineEdit>(&dlg, "edtCode");
        auto* password = child<QLineEdit>(&dlg, "edtPassWord");
        code->setFocus();
        code->clear();
        QTest::keyClicks(code, QStringLiteral("admin"));
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), password);
        QVERIFY(prompt().shown.isEmpty());
        QVERIFY(!dlg.canLogin());

        QTest::keyClicks(password, QStringLiteral("wrong"));
        QTest::keyClick(password, Qt::Key_Enter);
        QCOMPARE(prompt().lastCaption(), QStringLiteral("提示"));   // the login was tried
        QVERIFY(dlg.isVisible());

        auto* exit = child<QPushButton>(&dlg, "btnExit");
        exit->setFocus();
        QTest::keyClick(exit, Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QVERIFY(!dlg.canLogin());
    }

    void statusHintLeavesThePanels()
    {
        MainWindow w;
        w.show();
        QStatusTipEvent tip(QStringLiteral("打开新增记录窗体"));
        QCoreApplication::sendEvent(&w, &tip);
        QCOMPARE(child<QLabel>(&w, "pnlHint")->text(), QStringLiteral("打开新增记录窗体"));
        for (const char* panel : {"pnlAccountSet", "pnlOperator", "pnlVersion", "pnlEdition"})
            QVERIFY2(child<QLabel>(&w, panel)->isVisible(), panel);
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
    }

    // The caption is the system's text alone and the box is wide enough to show it.
    void messageBoxShowsItsWholeCaption()
    {
        QString title;
        int width = 0, needed = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            width = box->width();
            needed = box->fontMetrics().horizontalAdvance(title);
            box->accept();
        });
        WidgetPrompt().message(Prompt::Kind::Warning, QStringLiteral("好"), kCaptionWarning);
        QCOMPARE(title, QStringLiteral("系统警告"));
        QVERIFY2(width > needed + 80, qPrintable(QStringLiteral("%1 <= %2").arg(width).arg(needed)));
    }

    // On the shown box Enter takes the default button: 否 for a destructive question, 是
    // otherwise; Esc is always 否.
    void questionBoxDefaults()
    {
        struct Case { Prompt::Risk risk; Qt::Key key; bool answer; };
        const Case cases[] = {{Prompt::Risk::Destructive, Qt::Key_Return, false},
                              {Prompt::Risk::Harmless, Qt::Key_Return, true},
                              {Prompt::Risk::Destructive, Qt::Key_Escape, false},
                              {Prompt::Risk::Harmless, Qt::Key_Escape, false}};
        for (const Case& c : cases) {
            bool pressed = false;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                QWidget* target = box->focusWidget() ? box->focusWidget() : box;
                QTest::keyClick(target, c.key);
                pressed = box->clickedButton() != nullptr;
                if (box->isVisible())
                    box->done(-1);   // the key missed: end the box and let the test fail
            });
            const bool yes = WidgetPrompt().askYesNo(QStringLiteral("删除吗？"), kCaptionQuestion, c.risk);
            QVERIFY(pressed);
            QCOMPARE(yes, c.answer);
        }
    }

    void qtDialogsSpeakChinese()
    {
        QTranslator* t = installQtTranslations(*QCoreApplication::instance());
        if (!t)
            QSKIP("qt6-translations-l10n is not installed");
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QCoreApplication::removeTranslator(t);
        delete t;
    }

    // A first start in an empty folder makes SysSet.ini and "默认账套" there; a second start
    // leaves them as they are.
    void firstStartMakesItsFolder()
    {
        const QString folder = QDir(home().path()).filePath(QStringLiteral("new/home"));
        qputenv("NORVALE_HOME", folder.toLocal8Bit());
        appState().ProgramDir.clear();
        QString why;
        QVERIFY2(prepareFirstStart(&why), qPrintable(why));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/SysSet.ini")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/data/默认账套.db")));
        SysSet::writeString("SysSet", "LastLoginUser", QStringLiteral("kept"));
        QVERIFY2(prepareFirstStart(&why), qPrintable(why));
        QCOMPARE(SysSet::readString("SysSet", "LastLoginUser", {}), QStringLiteral("kept"));
    }
};

NV_GUI_TEST(DesktopTest)

}

#include "DesktopTest.moc"
