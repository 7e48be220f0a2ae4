// Every report page opens from its menu item on a small firm, generates, prints through its
// own template to PDF and exports; the printed footer is the page's footer.
#include "base/AppState.h"
#include "base/Clock.h"
#include "base/Prompt.h"
#include "bills/print/ReportTemplate.h"
#include "bills/print/ui/ReportOutput.h"
#include "core/TestDb.h"
#include "db/DataModule.h"
#include "framework/ui/DataGrid.h"
#include "framework/ui/MenuRegistry.h"
#include "gui/GuiTest.h"
#include "reports/ui/ReportChart.h"
#include "reports/ui/ReportPage.h"
#include "reports/ui/StockWarningDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace nv {
void installReportTargets();
}

using namespace nv;

class ReportPagesTest : public test::GuiTest
{
    Q_OBJECT
public:
    using GuiTest::GuiTest;

private:

    QList<QPair<TBillType, ReportData>> m_printed;
    QList<QPair<BillKind, QString>> m_viewed;

    // One audited bill of each kind on 2026-03-05, with the masters they name.
    void fill()
    {
        const QString t = db().dialect().boolLiteral(true);
        exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpLow, SpHi, ClassID) VALUES ('A1', '螺丝', 5, 0, 1)"));
        exec(QStringLiteral("INSERT INTO ZlSpClass (MainID, ParentID, ClassName) VALUES (1, 0, '五金')"));
        exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (1, '主仓')"));
        exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES ('K1', '华东五金')"));
        exec(QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName) VALUES ('E1', '张三')"));
        exec(QStringLiteral("INSERT INTO ZlBank (iID, BankName, BankCode, BankInitMoney, BankMoney) VALUES (1, '工行', '6222', 1000, 80)"));
        exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney, SpCosQty) VALUES (1, 'A1', '螺丝', 3, 30, 10)"));
        const struct { const char* table; const char* handler; } trade[] = {
            {"CKJH", "JhMan"}, {"CKTH", "ThMan"}, {"SXCH", "SXMan"}, {"SXTH", "SXMan"}};
        for (const auto& b : trade) {
            exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, %2, BillMoney, GetedMoney, IsSH) "
                                "VALUES ('%1-1', '2026-03-05', 'K1', '华东五金', '张三', 100, 0, %3)")
                     .arg(QString::fromLatin1(b.table), QString::fromLatin1(b.handler), t));
            exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, SpMoney) "
                                "VALUES ('%1-1', 1, 'A1', '螺丝', 4, 25, 100)").arg(QString::fromLatin1(b.table)));
        }
        for (const char* table : {"SPRK", "SPCK", "KCPD"}) {
            const QString h = QString::fromLatin1(table) == QLatin1String("SPRK")   ? QStringLiteral("RKMan")
                              : QString::fromLatin1(table) == QLatin1String("SPCK") ? QStringLiteral("CKMan")
                                                                                    : QStringLiteral("PDMan");
            exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, %2, IsSH) VALUES ('%1-1', '2026-03-05', '张三', %3)")
                     .arg(QString::fromLatin1(table), h, t));
            exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpQty) VALUES ('%1-1', 1, 'A1', '螺丝', 2)")
                     .arg(QString::fromLatin1(table)));
        }
        for (const char* table : {"SXSK", "JHFK"}) {
            const QString h = QString::fromLatin1(table) == QLatin1String("SXSK") ? QStringLiteral("SKMan") : QStringLiteral("FKMan");
            exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, %2, BankID, BankName, GetedMoney, IsSH) "
                                "VALUES ('%1-1', '2026-03-05', 'K1', '张三', 1, '工行', 40, %3)").arg(QString::fromLatin1(table), h, t));
            exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, BusBillCode, BillType, ThisGet) VALUES ('%1-1', 1, 'X', '单', 40)")
                     .arg(QString::fromLatin1(table)));
        }
        for (const char* table : {"SRDJ", "ZCDJ"}) {
            const QString h = QString::fromLatin1(table) == QLatin1String("SRDJ") ? QStringLiteral("SRMan") : QStringLiteral("ZCMan");
            exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, %2, BankID, BankName, BillMoney, IsSH) "
                                "VALUES ('%1-1', '2026-03-05', '张三', 1, '工行', 60, %3)").arg(QString::fromLatin1(table), h, t));
            exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, FeeName, FeeMoney) VALUES ('%1-1', 1, '房租', 60)")
                     .arg(QString::fromLatin1(table)));
        }
    }

    ReportPage* open(const ReportKindInfo& kind)
    {
        const MenuTarget* target = menuTarget(kind.key);
        if (!target || !target->createPage)
            return nullptr;
        auto* page = qobject_cast<ReportPage*>(target->createPage(nullptr));
        page->resize(1200, 700);
        page->show();
        return page;
    }

private slots:
    void initTestCase() { installReportTargets(); }

    void init()
    {
        resetAppState();
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        openAccountSet();
        openDataModule();
        appState().CompanyName = QStringLiteral("诺瓦勒商贸有限公司");
        fill();
        m_printed.clear();
        m_viewed.clear();
        ReportPage::setPrintHook([this](TBillType k, const ReportData& d) { m_printed.append({k, d}); });
        ReportPage::setViewHook([this](BillKind k, const QString& code) { m_viewed.append({k, code}); });
    }

    void cleanup()
    {
        ReportPage::setPrintHook({});
        ReportPage::setViewHook({});
        ReportPage::setPickerHook({});
        Clock::setFixed(QDateTime());
        closeAccountSet();
    }

    void everyReportOpensGeneratesPrintsAndExports()
    {
        const QString shipped = QStringLiteral(NV_FIXTURES_DIR "/../../resources/");
        for (const ReportKindInfo& kind : reportKinds()) {
            const QByteArray name = kind.key.toUtf8();
            std::unique_ptr<ReportPage> page(open(kind));
            QVERIFY2(page, name);
            QCOMPARE(page->objectName(), kind.form);
            QVERIFY2(page->model()->isOpen(), name);
            QVERIFY2(prompt().shown.isEmpty(), qPrintable(kind.key + ": " + prompt().lastText()));
            QVERIFY2(page->model()->rowCount() > 0, name);
            // Printed through its template, to PDF, with the page's footer.
            m_printed.clear();
            page->button(QStringLiteral("btnPrint"))->click();
            QVERIFY2(m_printed.size() == 1, name);
            QCOMPARE(m_printed[0].first, kind.printKind);
            const ReportData& data = m_printed[0].second;
            QStringList footed = kind.sumFields();
            for (const ColumnDef& a : averagedColumnsOf(kind.columns))
                footed << a.field;
            for (const QString& field : footed) {
                const int c = page->model()->columnOf(field);
                const int printed = data.detail.indexOf(kind.titleOf(field));
                QVERIFY2(printed >= 0, qPrintable(kind.key + " " + field));
                QCOMPARE(data.detail.footerText(printed, appState()), page->grid()->footerText(c));
            }
            // The template the window picks: the kind's own file, else the generic report.
            QFile file(findReportTemplate(kind.printKind, shipped));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            ReportData filled = data;
            filled.rebuildVariables(appState());
            QStringList problems;
            const ReportTemplate tmpl = ReportTemplate::parse(QString::fromUtf8(file.readAll()));
            const QString html = tmpl.render(filled, appState(), &problems);
            QVERIFY2(problems.isEmpty(), qPrintable(kind.key + ": " + problems.join(", ")));
            QVERIFY2(html.contains(kind.caption) && html.contains(QStringLiteral("诺瓦勒商贸有限公司")), name);
            if (kind.dates != DateDefault::None)
                QVERIFY2(html.contains(QStringLiteral("2026-03-01 至 2026-03-31")) || html.contains(QStringLiteral("2026-01-01 至")), name);
            if (kind.chart != ChartKind::None) {
                QVERIFY2(page->chart()->barCount() > 0, name);
                QVERIFY2(html.contains(QStringLiteral("data:image/png;base64,")), name);
            }
            const QString pdf = home().path() + kind.key + QStringLiteral(".pdf");
            QString error;
            QVERIFY2(saveReportPdf(html, tmpl.page(), pdf, &error), qPrintable(error));
            QVERIFY2(test::isPdf(pdf), name);
            // Exported.
            prompt().fileAnswers = {home().path() + kind.key};
            prompt().yesNoAnswers = {false};
            page->button(QStringLiteral("btnExcel"))->click();
            QVERIFY2(QFileInfo::exists(home().path() + kind.key + QStringLiteral(".xlsx")), qPrintable(prompt().lastText()));
            prompt().clear();
        }
    }

    void viewOpensTheRowsBillAndEmptyPagesRefuse()
    {
        std::unique_ptr<ReportPage> detail(open(reportKind(ReportKind::SXCHDetail)));
        detail->button(QStringLiteral("btnView"))->click();
        QCOMPARE(m_viewed.size(), 1);
        QCOMPARE(m_viewed[0].first, BillKind::SXCH);
        QCOMPARE(m_viewed[0].second, QStringLiteral("SXCH-1"));
        // A month without bills: "查看" and "打印" refuse with their texts.
        detail->dDate1()->setDate(QDate(2026, 1, 1));
        detail->dDate2()->setDate(QDate(2026, 1, 31));
        detail->btnCount()->click();
        QCOMPARE(detail->model()->rowCount(), 0);
        detail->button(QStringLiteral("btnView"))->click();
        QCOMPARE(prompt().lastText(), QStringLiteral("没有数据可查看。"));
        detail->button(QStringLiteral("btnPrint"))->click();
        QCOMPARE(prompt().lastText(), QStringLiteral("没有数据可打印。"));
        QCOMPARE(m_viewed.size(), 1);
        QVERIFY(m_printed.isEmpty());
    }

    void filtersTakeThePickAndOptionsRerunAtOnce()
    {
        std::unique_ptr<ReportPage> page(open(reportKind(ReportKind::SXCHDetail)));
        ReportPage::setPickerHook([](PickerKind k) {
            PickerResult r;
            r.text = k == PickerKind::Partner ? QStringLiteral("K2)无此单位") : QStringLiteral("A1");
            return r;
        });
        // A ticked box left empty adds no condition.
        page->filterBox(QStringLiteral("往来单位"))->setChecked(true);
        page->btnCount()->click();
        QCOMPARE(page->model()->rowCount(), 1);
        // The name filter shows the picked item's name.
        page->filterBox(QStringLiteral("商品名称"))->setChecked(true);
        page->filterValue(QStringLiteral("商品名称"))->showPopup();
        QCOMPARE(page->filterValue(QStringLiteral("商品名称"))->currentText(), QStringLiteral("螺丝"));
        // Unaudited only, at once.
        page->optionButton(QStringLiteral("统计未审核单据"))->click();
        QCOMPARE(page->model()->rowCount(), 0);
    }

    void stockPageMarksRowsBelowTheNumberAndTheWarningListShows()
    {
        std::unique_ptr<ReportPage> page(open(reportKind(ReportKind::ViewStock)));
        QCOMPARE(page->model()->rowCount(), 1);
        auto* mark = page->findChild<QCheckBox*>(QStringLiteral("btnCheckCount"));
        auto* count = page->findChild<QLineEdit*>(QStringLiteral("edtCount"));
        count->setText(QStringLiteral("3.0001"));
        QVERIFY(!page->isMarkedRow(0));
        mark->setChecked(true);
        QVERIFY(page->isMarkedRow(0));
        count->setText(QStringLiteral("3"));
        QVERIFY(!page->isMarkedRow(0));

        StockWarningDialog dialog(db());
        QCOMPARE(dialog.model()->rowCount(), 1);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("库存警报"));
        QVERIFY(menuTarget(kStockWarningTarget) && menuTarget(kStockWarningTarget)->runDialog);
    }
};

NV_GUI_DB_TEST(ReportPagesTest)
#include "ReportPagesTest.moc"
