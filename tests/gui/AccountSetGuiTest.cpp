#include "admin/ServerConfig.h"
#include "admin/ui/AccountSetDialogs.h"
#include "admin/ui/MaintenanceActions.h"
#include "admin/ui/NetConfigDialog.h"
#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/Prompt.h"
#include "base/SysSet.h"
#include "core/TestDb.h"
#include "db/AccountSetFiles.h"
#include "db/Connection.h"
#include "gui/GuiTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

using namespace nv;

// The account-set list, the server settings, the edition switch and the initialisation
// dialog, on a single-user installation as `norvale init` leaves it.
class AccountSetGuiTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestHome> m_home;
    ScriptedPrompt* m_prompt = nullptr;
    std::unique_ptr<Prompt> m_previous;

    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    static QStringList names(QTableWidget* grid)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, 0)->text();
        return out;
    }

    static void select(QTableWidget* grid, const QString& name)
    {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == name)
                grid->setCurrentCell(r, 0);
    }

private slots:
    void init()
    {
        resetAppState();
        m_home = std::make_unique<test::TestHome>();
        QVERIFY(accountsets::initLocalHome(m_home->path()).ok());
        QVERIFY(SysSet::writeInt("SysSet", "MultiDB", kEditionNetwork));
        appState().MultiDB = kEditionNetwork;
        appState().DBType = kEditionSingle;
        auto p = std::make_unique<ScriptedPrompt>();
        m_prompt = p.get();
        m_previous = Prompt::install(std::move(p));
    }

    void cleanup()
    {
        Prompt::install(std::move(m_previous));
        m_home.reset();
        resetAppState();
    }

    void createEnterAndDeleteFromTheList()
    {
        SelectDbDialog dlg;
        QVERIFY(dlg.loadRegistry());
        auto* grid = child<QTableWidget>(&dlg, "dbgDB");
        QCOMPARE(names(grid), QStringList{kDefaultAccountSet});
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("建立时间"));

        // Creation through the dialog; a bad name keeps it open.
        {
            QString err;
            auto reg = openRegistry(kEditionSingle, m_home->path(), &err);
            AccountSetAdmin admin(*reg, kEditionSingle, m_home->path());
            AddDbDialog add(admin);
            child<QLineEdit>(&add, "edtName")->setText(QStringLiteral("../外面"));
            child<QPushButton>(&add, "btnOK")->click();
            QVERIFY(m_prompt->lastText().startsWith(QStringLiteral("账套名称不能包含")));
            QCOMPARE(add.result(), int(QDialog::Rejected));
            child<QLineEdit>(&add, "edtName")->setText(QStringLiteral("分公司"));
            child<QPushButton>(&add, "btnOK")->click();
            QCOMPARE(m_prompt->lastText(), QStringLiteral("建立账套成功。"));
            QCOMPARE(add.result(), int(QDialog::Accepted));
        }
        dlg.reload();
        QCOMPARE(names(grid), (QStringList{kDefaultAccountSet, QStringLiteral("分公司")}));

        // Deleting asks, then takes the password from a hidden prompt.
        select(grid, QStringLiteral("分公司"));
        m_prompt->yesNoAnswers = {true};
        m_prompt->inputAnswers = {QStringLiteral("wrong")};
        child<QPushButton>(&dlg, "btnDel")->click();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("您提供的账套密码不正确，不能删除。"));
        QCOMPARE(names(grid).size(), 2);

        // The demonstration warning, then entering goes on.
        select(grid, kDefaultAccountSet);
        child<QPushButton>(&dlg, "btnIn")->click();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("当前账套为系统默认的演示账套，仅供学习演示使用，如要新开帐请新建一个公司账套。"));
        QVERIFY(dlg.canLogin());
        QCOMPARE(appState().AccountSetName, kDefaultAccountSet);

        SelectDbDialog again;
        QVERIFY(again.loadRegistry());
        auto* grid2 = child<QTableWidget>(&again, "dbgDB");
        select(grid2, QStringLiteral("分公司"));
        m_prompt->yesNoAnswers = {true};
        m_prompt->inputAnswers = {QStringLiteral("qr-w.x7z")};
        child<QPushButton>(&again, "btnDel")->click();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("该账套已删除。"));
        QCOMPARE(names(grid2), QStringList{kDefaultAccountSet});
        QVERIFY(!QFile::exists(m_home->path() + QStringLiteral("data/分公司.db")));
    }

    void networkListManagesTheServersSets()
    {
        appState().DBType = kEditionNetwork;
        SelectDbDialog dlg;
        for (const char* b : {"btnIn", "btnNew", "btnDel", "btnMod", "btnRefresh", "btnClose"})
            QVERIFY2(!child<QPushButton>(&dlg, b)->isHidden(), b);
        appState().DBType = kEditionSingle;
        SelectDbDialog single;
        QVERIFY(child<QPushButton>(&single, "btnRefresh")->isHidden());
    }

    void serverDialogNeverShowsOrStoresThePasswordInSysSet()
    {
        const QString passFile = m_home->path() + QStringLiteral("pgpass");
        qputenv("PGPASSFILE", passFile.toLocal8Bit());
        {
            IniFile ini(SysSet::path());
            ini.load();
            ini.setValue("Servercfg", "PWD", "old-secret");
            QVERIFY(ini.save());
        }
        NetConfigDialog dlg;
        QVERIFY(child<QLineEdit>(&dlg, "edtPwd")->text().isEmpty());
        QCOMPARE(child<QLineEdit>(&dlg, "edtPwd")->echoMode(), QLineEdit::Password);
        child<QRadioButton>(&dlg, "btnNet")->click();
        QVERIFY(child<QLineEdit>(&dlg, "edtIP")->text().isEmpty());
        QVERIFY(!dlg.save());
        QCOMPARE(m_prompt->lastText(), QStringLiteral("服务器名或IP地址不能为空。"));
        child<QLineEdit>(&dlg, "edtIP")->setText(QStringLiteral("db.example"));
        child<QLineEdit>(&dlg, "edtPort")->setText(QStringLiteral("5433"));
        child<QLineEdit>(&dlg, "edtName")->setText(QStringLiteral("norvale"));
        child<QLineEdit>(&dlg, "edtPwd")->setText(QStringLiteral("new:secret"));
        // Saved, then tried: a server that cannot be reached keeps the window open to correct.
        QVERIFY(!dlg.save());
        QVERIFY2(m_prompt->lastText().startsWith(QStringLiteral("服务器配置信息已保存，但是连接不到服务器：")), qPrintable(m_prompt->lastText()));
        QCOMPARE(SysSet::readInt("Servercfg", "LinkFlag", 0), 2);
        QCOMPARE(SysSet::readString("Servercfg", "PWD", QStringLiteral("<none>")), QStringLiteral("<none>"));
        QFile f(passFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("db.example:5433:*:norvale:new\\:secret\n"));
        QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        PgParams p;
        p.host = QStringLiteral("db.example");
        p.port = 5433;
        p.user = QStringLiteral("norvale");
        p.database = kRegistryDatabase;
        QVERIFY(ServerConfig::passwordKnown(p));
        p.user = QStringLiteral("other");
        QVERIFY(!ServerConfig::passwordKnown(p));

        // Reopened: the field is empty again, and an empty field keeps the stored password.
        NetConfigDialog again;
        QVERIFY(child<QLineEdit>(&again, "edtPwd")->text().isEmpty());
        QVERIFY(!again.save());   // saved, but db.example is not reached
        f.seek(0);
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("db.example:5433:*:norvale:new\\:secret\n"));
        qunsetenv("PGPASSFILE");
    }

    void editionSwitchRewritesDBType()
    {
        QString err;
        DataModule dm;   // the switch checks the operator's right in the open account set
        dm.adopt(
            Database::openSqlite(m_home->path() + QStringLiteral("data/") + kDefaultAccountSet + QStringLiteral(".db"), &err));
        QVERIFY2(dm.connection(), qPrintable(err));
        appState().CurrentUserCode = QStringLiteral("admin");
        m_prompt->yesNoAnswers = {true};
        MaintenanceActions::upgradeToNetwork();
        QCOMPARE(SysSet::readInt("SysSet", "DBType", 0), kEditionNetwork);
        QVERIFY(m_prompt->lastText().startsWith(QStringLiteral("已成功升级到网络版，请重新启动软件。\r\n")));
        QVERIFY(m_prompt->lastText().contains(QStringLiteral("服务器配置程序")));
        m_prompt->yesNoAnswers = {false};
        MaintenanceActions::convertToSingle();
        QCOMPARE(SysSet::readInt("SysSet", "DBType", 0), kEditionNetwork);
        m_prompt->yesNoAnswers = {true};
        MaintenanceActions::convertToSingle();
        QCOMPARE(SysSet::readInt("SysSet", "DBType", 0), kEditionSingle);
    }

    void initialisationClearsTheTickedRowsOnly()
    {
        QString err;
        auto db = Database::openSqlite(m_home->path() + QStringLiteral("data/默认账套.db"), &err);
        QVERIFY(db);
        QVERIFY(db->exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (1, 'A01', 5)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO CKJH (BillCode) VALUES ('JH.20260101-00001')")));
        appState().CurrentUserCode = QStringLiteral("admin");   // the right of the menu item
        InitSysDialog dlg(*db);
        QTreeWidget* list = dlg.list();
        QCOMPARE(list->topLevelItemCount(), 27);
        m_prompt->yesNoAnswers = {true};
        dlg.start();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("至少要选中列表中的一个项目。"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QLatin1String("StockInfo"))
                list->topLevelItem(i)->setCheckState(0, Qt::Checked);
        m_prompt->yesNoAnswers = {true};
        dlg.start();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            QCOMPARE(list->topLevelItem(i)->text(2),
                     list->topLevelItem(i)->text(0) == QLatin1String("StockInfo") ? QStringLiteral("已清除") : QString());
        SqlQuery q(*db, QStringLiteral("SELECT (SELECT COUNT(*) FROM StockInfo) AS s, (SELECT COUNT(*) FROM CKJH) AS b"));
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.intValue(QStringLiteral("s")), 0);
        QCOMPARE(q.intValue(QStringLiteral("b")), 1);

        auto tickOnly = [list](const QStringList& tables) {
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                list->topLevelItem(i)->setCheckState(0, tables.contains(list->topLevelItem(i)->text(0)) ? Qt::Checked : Qt::Unchecked);
        };
        auto status = [list](const QString& table) {
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0) == table)
                    return list->topLevelItem(i)->text(2);
            return QString();
        };
        auto count = [&db](const QString& table) {
            SqlQuery c(*db, QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table));
            return c.exec() && c.next() ? c.intValue(QStringLiteral("n")) : -1;
        };
        // Audited goods bills: the ledger is offered with them, and 否 clears nothing.
        QVERIFY(db->exec(QStringLiteral("UPDATE CKJH SET IsSH = 1")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (1, 'A01', 5)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO JHFK (BillCode) VALUES ('FK.1')")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO JHFK_2 (BillCode, SH, BusBillCode) VALUES ('FK.1', 1, 'JH.20260101-00001')")));
        tickOnly({QStringLiteral("CKJH"), QStringLiteral("JHFK")});
        m_prompt->yesNoAnswers = {true, false};
        dlg.start();
        QVERIFY(m_prompt->lastText().contains(QStringLiteral("是否同时清空库存表")));
        QVERIFY(m_prompt->shown.last().defaultNo);
        QCOMPARE(count(QStringLiteral("CKJH")), 1);
        m_prompt->yesNoAnswers = {true, true};
        dlg.start();
        for (const char* t : {"CKJH", "JHFK", "StockInfo"}) {
            QCOMPARE(status(QString::fromLatin1(t)), QStringLiteral("已清除"));
            QCOMPARE(count(QString::fromLatin1(t)), 0);
        }

        // A kept payment stops the bills it settles: their row fails and the user reads why.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO CKJH (BillCode) VALUES ('JH.2')")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO JHFK (BillCode) VALUES ('FK.2')")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO JHFK_2 (BillCode, SH, BusBillCode) VALUES ('FK.2', 1, 'JH.2')")));
        tickOnly({QStringLiteral("CKJH")});
        m_prompt->yesNoAnswers = {true};
        dlg.start();
        QCOMPARE(status(QStringLiteral("CKJH")), QStringLiteral("已失败"));
        QVERIFY(m_prompt->lastText().contains(QStringLiteral("采购付款表（JHFK）")));
        QCOMPARE(count(QStringLiteral("CKJH")), 1);
    }
};

NV_GUI_TEST(AccountSetGuiTest)
#include "AccountSetGuiTest.moc"
