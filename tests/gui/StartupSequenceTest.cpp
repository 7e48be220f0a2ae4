#include "base/AppState.h"
#include "base/Prompt.h"
#include "base/SysSet.h"
#include "app/ui/Desktop.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/FrmBase.h"
#include "core/TestDb.h"
#include "db/Connection.h"
#include "db/Schema.h"
#include "gui/GuiTest.h"

#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace nv;

class StartupSequenceTest : public QObject
{
    Q_OBJECT

    QStringList m_steps;
    ScriptedPrompt* m_prompt = nullptr;
    std::unique_ptr<Prompt> m_previous;
    DesktopSeams m_savedSeams;

    void installRecordingSeams(bool listAnswer, bool loginAnswer)
    {
        desktopSeams().accountSetList = [this, listAnswer] { m_steps << "list"; return listAnswer; };
        desktopSeams().serverSettings = [this] { m_steps << "server"; };
        desktopSeams().login = [this, loginAnswer] { m_steps << "login"; return loginAnswer; };
        desktopSeams().mainWindow = [this] { m_steps << "main"; return new QWidget; };
    }

    static void writeFile(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    static void makeAccountSet(const QString& home, const QString& name)
    {
        QString error;
        auto db = Database::openSqlite(accountSetFile(home, name), &error, true);
        QVERIFY2(db && schema::createAccountSet(*db, &error), qPrintable(error));
    }

private slots:
    void init()
    {
        m_steps.clear();
        auto p = std::make_unique<ScriptedPrompt>();
        m_prompt = p.get();
        m_previous = Prompt::install(std::move(p));
        m_savedSeams = desktopSeams();
    }

    void cleanup()
    {
        Prompt::install(std::move(m_previous));
        desktopSeams() = m_savedSeams;
    }

    void singleUserGoesStraightToLoginAndMainWindow()
    {
        test::TestHome home;
        makeAccountSet(home.path(), kDefaultAccountSet);
        installRecordingSeams(true, true);
        StartupResult r = runStartupSequence();
        QCOMPARE(m_steps, QStringList({"login", "main"}));
        QVERIFY(r.mainWindow);
        QVERIFY(QFile::exists(home.path() + "SysSet.ini"));   // InitVar created it
        delete r.mainWindow;
    }

    void missingAccountSetEndsAfterTheMessage()
    {
        test::TestHome home;
        installRecordingSeams(true, true);
        StartupResult r = runStartupSequence();
        QVERIFY(m_steps.isEmpty());
        QVERIFY(!r.mainWindow);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(m_prompt->lastCaption(), kCaptionError);
        QVERIFY(m_prompt->lastText().startsWith("账套文件不存在"));
    }

    void networkEditionOffersTheListAndTheServerSettingsAfterAFailure()
    {
        test::TestHome home;
        writeFile(home.path() + "SysSet.ini", "[SysSet]\nDBType=929\n[Servercfg]\nServerIP=127.0.0.1\nServerPort=1\n");
        installRecordingSeams(true, true);
        StartupResult r = runStartupSequence();
        QCOMPARE(m_steps, QStringList({"list", "server"}));
        QVERIFY(m_prompt->lastText().startsWith(kServerConnectFailedText));
        QVERIFY(!r.mainWindow);
    }

    void closingTheListOrTheLoginEndsQuietly()
    {
        test::TestHome home;
        writeFile(home.path() + "SysSet.ini", "[SysSet]\nMultiDB=929\n");
        installRecordingSeams(false, true);
        StartupResult r = runStartupSequence();
        QCOMPARE(m_steps, QStringList({"list"}));
        QVERIFY(!r.dataModule);

        m_steps.clear();
        makeAccountSet(home.path(), kDefaultAccountSet);
        installRecordingSeams(true, false);
        r = runStartupSequence();
        QCOMPARE(m_steps, QStringList({"list", "login"}));
        QVERIFY(!r.mainWindow);
        QVERIFY(m_prompt->shown.isEmpty());
    }

    void enterMovesToTheNextControl()
    {
        FrmBase dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* first = new QLineEdit(&dialog);
        auto* second = new QLineEdit(&dialog);
        layout->addWidget(first);
        layout->addWidget(second);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        first->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(first, Qt::Key_Return);
        QVERIFY(second->hasFocus());
        QVERIFY(dialog.isVisible());   // Enter did not close the dialog
    }
};

NV_GUI_TEST(StartupSequenceTest)
#include "StartupSequenceTest.moc"
