// Makes the pictures of the help manual: starts the desktop program on a demonstration
// account set in a scratch folder, opens the login, the start page and every work page and
// dialog of the main menu, and saves each window as it shows into the folder given
// (resources/Help/images). Run under a real X server (scripts/manual-pictures uses Xvfb)
// so that fonts and styles are those a user sees.
#include "admin/ui/LoginDialog.h"
#include "app/ui/Desktop.h"
#include "app/ui/MainWindow.h"
#include "base/AppState.h"
#include "base/Paths.h"
#include "base/Prompt.h"
#include "bills/Audit.h"
#include "bills/BillKinds.h"
#include "db/DataModule.h"
#include "db/Database.h"
#include "db/ModuleTable.h"
#include "framework/ui/MenuRegistry.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace nv {
void installDesktopSeams();
}

using namespace nv;

namespace {

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool run(Database& db, const QString& sql, const QVariantList& values = {})
{
    SqlQuery q(db, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral(":p%1").arg(i), values[i]);
    if (!q.exec()) {
        fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.errorText()));
        return false;
    }
    return true;
}

// A small hardware shop's first weeks: classes, goods, partners, staff, a warehouse, a bank
// account, purchases and sales, most of them audited.
bool fillDemonstration(Database& db)
{
    const QDate today = QDate::currentDate();
    bool ok = true;
    for (const char* c : {"五金工具", "紧固件", "电工材料"})
        ok &= run(db, QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, :p0)"), {QString::fromUtf8(c)});
    for (const char* c : {"客户", "供应商"})
        ok &= run(db, QStringLiteral("INSERT INTO ZlCustomClass (ParentID, ClassName) VALUES (0, :p0)"), {QString::fromUtf8(c)});
    for (const char* c : {"销售部", "仓储部"})
        ok &= run(db, QStringLiteral("INSERT INTO ZlEmployeeClass (ParentID, ClassName) VALUES (0, :p0)"), {QString::fromUtf8(c)});
    ok &= run(db, QStringLiteral("INSERT INTO ZlCKInfo (CKName, CKMan, CKPhone, CKAddr) VALUES ('主仓库', '李强', '0571-88001234', '杭州市滨江区江南大道18号')"));
    ok &= run(db, QStringLiteral("INSERT INTO ZlCKInfo (CKName, CKMan) VALUES ('门市仓', '王芳')"));
    ok &= run(db, QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankMan, BankInitMoney, BankMoney) VALUES ('工商银行滨江支行', '6222021202001234567', '财务部', 50000, 0)"));
    ok &= run(db, QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('运输费')"));
    ok &= run(db, QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('房租')"));
    struct Goods { const char *code, *name, *kg, *unit; double in, out; int cls; };
    const Goods goods[] = {{"WJ001", "活动扳手", "10寸", "把", 18, 26, 1},   {"WJ002", "十字螺丝刀", "PH2×150", "把", 6.5, 10, 1},
                           {"WJ003", "钢卷尺", "5米", "个", 9, 15, 1},     {"JG001", "六角螺栓", "M8×40", "盒", 22, 32, 2},
                           {"JG002", "不锈钢螺母", "M8", "盒", 12, 18.5, 2}, {"DG001", "铜芯电线", "BV2.5", "卷", 168, 210, 3},
                           {"DG002", "开关插座", "五孔86型", "个", 7.8, 12, 3}};
    for (const Goods& g : goods)
        ok &= run(db, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, SpDw, SpPrice, SpOutPrice, ClassID, SpState, SpLow, SpHi, OperMan) "
                                     "VALUES (:p0, :p1, :p2, :p3, :p4, :p5, :p6, '启用', 5, 500, '超级管理员')"),
                  {QString::fromUtf8(g.code), QString::fromUtf8(g.name), QString::fromUtf8(g.kg), QString::fromUtf8(g.unit), g.in,
                   g.out, g.cls});
    struct Partner { const char *code, *name, *man, *phone; int cls; };
    const Partner partners[] = {{"C001", "杭州恒达装饰工程有限公司", "陈经理", "13805711234", 1},
                                {"C002", "滨江物业服务中心", "刘主任", "0571-86605678", 1},
                                {"S001", "宁波甬达五金制造厂", "周厂长", "0574-87651234", 2},
                                {"S002", "温州正泰电工批发部", "黄老板", "13957712345", 2}};
    for (const Partner& p : partners)
        ok &= run(db, QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusMan, CusPhone, ClassID, CusState, CusPrice) VALUES (:p0, :p1, :p2, :p3, :p4, '启用', 1)"),
                  {QString::fromUtf8(p.code), QString::fromUtf8(p.name), QString::fromUtf8(p.man), QString::fromUtf8(p.phone), p.cls});
    struct Employee { const char *code, *name, *sex; int cls; };
    const Employee staff[] = {{"E01", "张伟", "男", 1}, {"E02", "王芳", "女", 2}, {"E03", "李强", "男", 2}};
    for (const Employee& e : staff)
        ok &= run(db, QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpSex, ClassID, EmpState, EmpInDate) VALUES (:p0, :p1, :p2, :p3, '在职', :p4)"),
                  {QString::fromUtf8(e.code), QString::fromUtf8(e.name), QString::fromUtf8(e.sex), e.cls, today.addYears(-2)});

    // Bills of this month: purchases in, sales out.
    struct Line { const char* code; double qty, price; };
    struct Bill { BillKind kind; const char *prefix, *table, *unitCode, *unit, *man; int day; QList<Line> lines; bool audit; };
    const QList<Bill> bills = {
        {BillKind::CKJH, "JH.", "CKJH", "S001", "宁波甬达五金制造厂", "李强", 1, {{"WJ001", 50, 18}, {"WJ002", 100, 6.5}, {"JG001", 40, 22}}, true},
        {BillKind::CKJH, "JH.", "CKJH", "S002", "温州正泰电工批发部", "李强", 2, {{"DG001", 20, 168}, {"DG002", 200, 7.8}}, true},
        {BillKind::SXCH, "SX.", "SXCH", "C001", "杭州恒达装饰工程有限公司", "张伟", 3, {{"WJ001", 12, 26}, {"DG001", 5, 210}}, true},
        {BillKind::SXCH, "SX.", "SXCH", "C002", "滨江物业服务中心", "张伟", 4, {{"DG002", 30, 12}, {"JG001", 6, 32}}, false},
        {BillKind::CKTH, "TH.", "CKTH", "S001", "宁波甬达五金制造厂", "李强", 5, {{"WJ002", 10, 6.5}}, false},
    };
    int serial = 0;
    for (const Bill& b : bills) {
        const QDate d(today.year(), today.month(), qMin(b.day, today.daysInMonth()));
        const QString code = QString::fromLatin1(b.prefix) + d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-%1").arg(++serial, 5, 10, QLatin1Char('0'));
        double total = 0;
        int sh = 0;
        for (const Line& l : b.lines) {
            const double money = l.qty * l.price;
            total += money;
            ok &= run(db, QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpDw, SpQty, SpPrice, JK, JKPrice, SpMoney) "
                                         "SELECT :p0, :p1, SpCode, SpName, SpDw, :p2, :p3, 100, :p3, :p4 FROM ZlSpInfo WHERE SpCode = :p5")
                              .arg(QLatin1String(b.table)),
                      {code, ++sh, l.qty, l.price, money, QString::fromUtf8(l.code)});
        }
        ok &= run(db, QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, CKid, BillMoney, GetedMoney, NotGetMoney, IsSH, OperMan, %2) "
                                     "VALUES (:p0, :p1, :p2, :p3, 1, :p4, 0, :p4, :p5, '超级管理员', :p6)")
                          .arg(QLatin1String(b.table), billKind(b.kind).handlerColumn),
                  {code, d, QString::fromUtf8(b.unitCode), QString::fromUtf8(b.unit), total, false, QString::fromUtf8(b.man)});
        if (b.audit)
            ok &= auditBill(db, b.kind, code, Actor::of(QStringLiteral("admin"), QStringLiteral("超级管理员"))).ok();
    }
    // Money: the opening receivable of a customer from before the firm used the program, a
    // receipt that settles part of the first sale and that balance, and the month's rent.
    const QDate first(today.year(), today.month(), 1);
    const QString stamp = first.toString(QStringLiteral("yyyyMMdd"));
    const QString opening = QStringLiteral("YS.%1-00001").arg(stamp);
    ok &= run(db, QStringLiteral("INSERT INTO ZlInitMoney (BillCode, BillType, dDate, UnitCode, TheUnit, InMan, BillMoney, GetedMoney, IsSH, OperMan) "
                                 "VALUES (:p0, 1, :p1, 'C002', '滨江物业服务中心', '张伟', 3000, 0, :p2, '超级管理员')"),
              {opening, first, true});
    const QString sale = QStringLiteral("SX.%1-00003").arg(QDate(today.year(), today.month(), qMin(3, today.daysInMonth())).toString(QStringLiteral("yyyyMMdd")));
    const QString receipt = QStringLiteral("SK.%1-00001").arg(today.toString(QStringLiteral("yyyyMMdd")));
    ok &= run(db, QStringLiteral("INSERT INTO SXSK (BillCode, dDate, UnitCode, TheUnit, BankID, BankName, BankCode, SKMan, GetedMoney, SKMoney, IsSH, OperMan) "
                                 "VALUES (:p0, :p1, 'C001', '杭州恒达装饰工程有限公司', 1, '工商银行滨江支行', '6222021202001234567', '张伟', 1000, 1000, :p2, '超级管理员')"),
              {receipt, today, false});
    ok &= run(db, QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode, BillType, ThisGet, GetNote) VALUES (:p0, 1, :p1, '销售出货单', 1000, '货款')"),
              {receipt, sale});
    ok &= auditBill(db, BillKind::SXSK, receipt, Actor::of(QStringLiteral("admin"), QStringLiteral("超级管理员"))).ok();
    const QString rent = QStringLiteral("ZC.%1-00001").arg(today.toString(QStringLiteral("yyyyMMdd")));
    ok &= run(db, QStringLiteral("INSERT INTO ZCDJ (BillCode, dDate, BankID, BankName, BankCode, ZCMan, BillMoney, IsSH, OperMan) "
                                 "VALUES (:p0, :p1, 1, '工商银行滨江支行', '6222021202001234567', '王芳', 2000, :p2, '超级管理员')"),
              {rent, today, false});
    ok &= run(db, QStringLiteral("INSERT INTO ZCDJ_2 (BillCode, SH, FeeName, FeeMoney, FeeNote) VALUES (:p0, 1, '房租', 2000, '门市本月房租')"), {rent});
    ok &= auditBill(db, BillKind::ZCDJ, rent, Actor::of(QStringLiteral("admin"), QStringLiteral("超级管理员"))).ok();
    return ok;
}

QString fileFor(const QString& name) { return name + QStringLiteral(".png"); }

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: manual_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    QDir().mkpath(out);
    setApplicationIdentity();
    installQtTranslations(app);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));

    QTemporaryDir home;
    qputenv("NORVALE_HOME", home.path().toLocal8Bit());
    QString why;
    if (!prepareFirstStart(&why)) {
        fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    installDesktopSeams();
    // Messages and questions are answered quietly: the pictures show windows, not boxes.
    auto quiet = std::make_unique<ScriptedPrompt>();
    ScriptedPrompt* said = quiet.get();
    Prompt::install(std::move(quiet));
    DataModule dm;
    if (!dm.create(&why) || !fillDemonstration(DataModule::db())) {
        fprintf(stderr, "demonstration account set: %s\n", qPrintable(why));
        return 1;
    }
    AppState& s = appState();
    s.CompanyName = QStringLiteral("杭州诺瓦勒五金商行");
    s.FirstRun = 1;
    s.HelpTip = 1;
    s.StartWarning = 0;
    QStringList saved;
    auto save = [&](QWidget* w, const QString& name) {
        if (w->grab().save(out + fileFor(name)))
            saved << fileFor(name);
    };

    {
        LoginDialog login(DataModule::db());
        login.show();
        wait(300);
        save(&login, QStringLiteral("login"));
    }
    s.CurrentUserCode = QStringLiteral("admin");
    s.CurrentUserName = QStringLiteral("超级管理员");

    MainWindow w;
    w.showStartPage();
    w.resize(1280, 800);
    w.show();
    wait(500);
    save(&w, QStringLiteral("main"));

    // A dialog opened by a menu item is saved once it has painted, then closed.
    QString current;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            closer.stop();
            QTimer::singleShot(300, modal, [&, modal] {
                save(modal, current);
                modal->close();
                closer.start(50);
            });
        }
    });
    closer.start(50);
    for (const ModuleRow& row : moduleTable()) {
        current = QLatin1String(row.name);
        if (row.isMenu() || current == QLatin1String("mmOut") || current == QLatin1String("mmClose"))
            continue;
        const MenuTarget* target = menuTarget(current);
        const bool builtIn = current == QLatin1String("mmSysSet") || current == QLatin1String("N65");
        if (!target && !builtIn)
            continue;   // not in this version: no picture
        if (target && !target->createPage && current.startsWith(QLatin1String("mmRe")))
            continue;   // maintenance actions run at once; nothing to show
        w.runMenuItem(current);
        wait(400);
        if (target && target->createPage) {
            save(&w, current);
            w.closeAllPages();
        }
    }
    // Entry forms from their lists: a new purchase receipt, the audited sales receipt.
    struct Form { const char* picture; const char* menu; const char* button; };
    for (const Form& f : {Form{"TfrmCKJHBill", "mmCKJH", "btnAdd"}, Form{"TfrmSXSKBill", "mmSXSK", "btnView"}}) {
        current = QLatin1String(f.picture);
        w.runMenuItem(QLatin1String(f.menu));
        wait(300);
        QTimer::singleShot(0, [&w, &f] {
            if (QWidget* page = w.currentPage())
                if (auto* b = page->findChild<QWidget*>(QLatin1String(f.button)))
                    QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        });
        wait(1500);
        w.closeAllPages();
    }
    closer.stop();
    w.closeAllPages();
    for (const auto& m : said->shown)
        if (m.kind == Prompt::Kind::Error || m.kind == Prompt::Kind::Warning)
            fprintf(stderr, "message: %s\n", qPrintable(m.text));
    printf("%lld pictures in %s\n", qlonglong(saved.size()), qPrintable(out));
    for (const QString& f : saved)
        printf("  %s\n", qPrintable(f));
    return saved.isEmpty() ? 1 : 0;
}
