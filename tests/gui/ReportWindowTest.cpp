#include "base/AppState.h"
#include "db/DataModule.h"
#include "base/Prompt.h"
#include "bills/print/PrintData.h"
#include "bills/print/ui/ReportWindow.h"
#include "bills/print/ui/TemplateEditor.h"
#include "bills/print/ui/Print.h"
#include "bills/print/ui/ReportOutput.h"
#include "core/TestDb.h"
#include "gui/GuiTest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTimer>

using namespace nv;

namespace {

const QString kCode = QStringLiteral("JH.20260305-00001");

}

class ReportWindowTest : public test::GuiTest
{
    Q_OBJECT
public:
    using GuiTest::GuiTest;

private:


    QString reports() { return home().path() + QStringLiteral("Reports/"); }

    void addBill()
    {
        SqlQuery h(db(), "INSERT INTO CKJH (BillCode, dDate, TheUnit, BillMoney, IsSH) VALUES (:c, :d, :u, :m, :s)");
        h.bindText(":c", kCode).bindDate(":d", QDate(2026, 3, 5)).bindText(":u", QStringLiteral("华东五金"))
            .bindMoney(":m", Money::fromInt(30)).bindBool(":s", false);
        QVERIFY2(h.exec(), qPrintable(h.errorText()));
        SqlQuery l(db(), "INSERT INTO CKJH_2 (BillCode, SH, SpName, SpQty, SpMoney) VALUES (:c, 1, :n, 3, 30)");
        l.bindText(":c", kCode).bindText(":n", QStringLiteral("螺丝"));
        QVERIFY2(l.exec(), qPrintable(l.errorText()));
    }

private slots:
    void init()
    {
        resetAppState();
        openAccountSet();
        openDataModule();
        QVERIFY(QDir().mkpath(reports()));
        const QDir shipped(QStringLiteral(NV_FIXTURES_DIR "/../../resources/Reports"));
        for (const QString& f : shipped.entryList({"*.html"}, QDir::Files))
            QVERIFY(QFile::copy(shipped.filePath(f), reports() + f));
        appState().CompanyName = QStringLiteral("诺瓦勒商贸有限公司");
        addBill();
    }

    void cleanup()
    {
        closeAccountSet();
    }

    void refusalsTellTheUserWhy_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<bool>("removeReports");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("list, no template") << 0 << true << kTemplateMissing << kCaptionError;
        QTest::newRow("list, empty number") << 1 << false << kNoDataToPrint << kCaptionWarning;
        QTest::newRow("entry form, bill not saved") << 2 << false << kBillNotSaved << kCaptionWarning;
        QTest::newRow("entry form, no template") << 3 << true << kTemplateMissing << kCaptionError;
        QTest::newRow("entry form, not a bill kind") << 4 << false << kTemplateMissing << kCaptionError;
        QTest::newRow("grid, no rows") << 5 << false << kNoDataToPrint << kCaptionWarning;
        QTest::newRow("grid, no template") << 6 << true << kTemplateMissing << kCaptionError;
    }

    void refusalsTellTheUserWhy()
    {
        QFETCH(int, call);
        QFETCH(bool, removeReports);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        if (removeReports)
            QVERIFY(QDir(reports()).removeRecursively());
        QStringListModel empty, rows({"a", "b"});
        GridPrintRequest grid;
        grid.model = call == 5 ? &empty : &rows;
        bool shown = true;
        switch (call) {
        case 0: shown = PrintRecord(db(), TBillType::btCKJH, kCode); break;
        case 1: shown = PrintRecord(db(), TBillType::btCKJH, "  "); break;
        case 2: shown = PrintBill(db(), TBillType::btCKJH, "JH.20260305-00099"); break;
        case 3: shown = PrintBill(db(), TBillType::btCKJH, kCode); break;
        case 4: {
            ReportWindow frm;
            shown = frm.ShowReport(TBillType::btDayReport, ReportTable(), ReportTable());
            break;
        }
        case 5: shown = PrintGrid(TBillType::btDayReport, grid); break;
        case 6: shown = PrintGrid(TBillType::btDayReport, grid); break;
        }
        QVERIFY(!shown);
        QCOMPARE(prompt().shown.size(), 1);
        QCOMPARE(prompt().lastText(), text);
        QCOMPARE(prompt().lastCaption(), caption);
    }

    void windowOffersTheTemplateAndThreeOutputs()
    {
        ReportWindow frm;
        QVERIFY(frm.prepareBill(db(), TBillType::btCKJH, kCode));
        QCOMPARE(frm.objectName(), QStringLiteral("frmReport"));
        QCOMPARE(frm.windowTitle(), QStringLiteral("报表输出"));
        auto* list = frm.findChild<QListWidget*>("lbReport");
        QVERIFY(list);
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("报表模版"));
        QVERIFY(frm.findChild<QRadioButton*>("rbPreview")->isChecked());
        QCOMPARE(frm.findChild<QRadioButton*>("rbPrint")->text(), QStringLiteral("直接打印"));
        QCOMPARE(frm.findChild<QRadioButton*>("rbDesign")->text(), QStringLiteral("设计报表"));
        QCOMPARE(frm.findChild<QPushButton*>("btnOK")->text(), QStringLiteral("确定(&Y)"));
        QCOMPARE(frm.findChild<QPushButton*>("btnClose")->text(), QStringLiteral("关闭(&C)"));
        QCOMPARE(frm.templateFile(), reports() + QStringLiteral("采购进货.html"));

        const QString html = frm.renderedHtml();
        QVERIFY(html.contains(kCode));
        QVERIFY(html.contains(QStringLiteral("诺瓦勒商贸有限公司")));
        QVERIFY(html.contains(QStringLiteral("叁拾零元零角零分")));
    }

    void templateRemovedAfterOpeningKeepsTheWindowOpen()
    {
        ReportWindow frm;
        QVERIFY(frm.prepareBill(db(), TBillType::btCKJH, kCode));
        QVERIFY(QFile::remove(frm.templateFile()));
        frm.output();
        QCOMPARE(prompt().lastText(), templateMissingOnOutputText());
        QVERIFY(prompt().lastText().contains(kVendorWebAddress));
        QCOMPARE(frm.result(), int(QDialog::Rejected));
    }

    void directPrintWithoutPrinterSaysSo()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        ReportWindow frm;
        QVERIFY(frm.prepareBill(db(), TBillType::btCKJH, kCode));
        frm.findChild<QRadioButton*>("rbPrint")->setChecked(true);
        frm.output();
        QCOMPARE(prompt().lastText(), kNoPrinter);
        QCOMPARE(prompt().lastCaption(), kCaptionWarning);
    }

    void previewSavesPdfAndNeverMarksTheBillPrinted()
    {
        ReportWindow frm;
        QVERIFY(frm.prepareBill(db(), TBillType::btCKJH, kCode));
        const QString pdf = home().path() + QStringLiteral("采购入库单");
        prompt().fileAnswers = {pdf};
        bool previewed = false;
        test::whenShown("frmPrintPreview", [&](QWidget* w) {
            previewed = true;
            auto* save = w->findChild<QAction*>("actSavePdf");
            QVERIFY(save);
            save->trigger();
        });
        frm.output();
        QVERIFY(previewed);
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QVERIFY2(test::isPdf(pdf + ".pdf"), qPrintable(prompt().lastText()));
        QVERIFY(prompt().lastText().contains(QStringLiteral("报表已导出到PDF文件")));

        SqlQuery q(db(), "SELECT IsPrint FROM CKJH WHERE BillCode=:c");
        q.bindText(":c", kCode);
        QVERIFY(q.exec() && q.next());
        QVERIFY(!q.flag("IsPrint"));
    }

    // Escape closes the preview wherever its focus is: the page, the page number, the zoom.
    void previewClosesOnEscape()
    {
        ReportWindow frm;
        QVERIFY(frm.prepareBill(db(), TBillType::btCKJH, kCode));
        int targets = 1;
        for (int target = 0; target < targets; ++target) {
            bool closed = false;
            QString where;
            test::whenShown("frmPrintPreview", [&](QWidget* w) {
                QList<QWidget*> focusable;
                for (QWidget* c : w->findChildren<QWidget*>())
                    if (c->isVisibleTo(w) && (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy())
                        focusable << c;
                targets = int(focusable.size());
                QWidget* to = focusable.value(target);
                QVERIFY(to);
                to->setFocus();
                where = QString::fromLatin1(to->metaObject()->className());
                // As the platform delivers it: to the window, which passes it to its focus.
                QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
                closed = !w->isVisible();
            });
            frm.output();
            QVERIFY2(closed, qPrintable(where));
        }
        QVERIFY(targets > 1);
    }

    void designWarnsFirstThenEditsWithBackup()
    {
        ReportWindow frm;
        QVERIFY(frm.prepareBill(db(), TBillType::btCKJH, kCode));
        frm.findChild<QRadioButton*>("rbDesign")->setChecked(true);
        const QString file = frm.templateFile();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        f.close();

        int messagesBeforeDesigner = -1;
        test::whenShown("frmReportDesign", [&](QWidget* w) {
            messagesBeforeDesigner = int(prompt().shown.size());
            auto* design = static_cast<TemplateEditor*>(w);
            QVERIFY(design->previewHtml().contains(kCode));
            auto* edit = w->findChild<QPlainTextEdit*>("edtTemplate");
            edit->setPlainText("<p>{{主表.BillCode}} {{主表.TheUnit}} {{主表.Nope}}</p>");
            design->refreshPreview();
            QCOMPARE(design->previewHtml(), QStringLiteral("<p>%1 华东五金 [?主表.Nope]</p>").arg(kCode));
            QCOMPARE(design->problems(), QStringList{QStringLiteral("未知字段：主表.Nope")});
            QVERIFY(design->saveTemplate());
        });
        frm.output();
        QCOMPARE(messagesBeforeDesigner, 1);
        QCOMPARE(prompt().shown.first().text, kDesignWarning);
        QCOMPARE(prompt().shown.first().caption, kCaptionWarning);

        QFile saved(file), backup(file + ".bak");
        QVERIFY(saved.open(QIODevice::ReadOnly) && backup.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QStringLiteral("<p>{{主表.BillCode}} {{主表.TheUnit}} {{主表.Nope}}</p>").toUtf8());
        QCOMPARE(backup.readAll(), original);
    }

    void designingASharedReportLayoutMakesTheReportsOwn()
    {
        // The month report has no template of its own: it prints with the generic one, and
        // designing it starts its own file from that, leaving the generic one as it was.
        const QString generic = reports() + kGenericTemplateFile;
        const QString own = reports() + printKindInfo(TBillType::btMonthReport).templateFile;
        QVERIFY(!QFileInfo::exists(own));
        QFile g(generic);
        QVERIFY(g.open(QIODevice::ReadOnly));
        const QByteArray shared = g.readAll();
        g.close();
        QStringListModel grid({QStringLiteral("2026-03")});
        GridPrintRequest request;
        request.model = &grid;
        ReportWindow frm;
        frm.setDesignTarget(own);
        QVERIFY(frm.prepare(findReportTemplate(TBillType::btMonthReport, home().path()), gridReport(QStringLiteral("月度销售报表"), request)));
        QCOMPARE(frm.templateFile(), generic);
        frm.findChild<QRadioButton*>("rbDesign")->setChecked(true);
        test::whenShown("frmReportDesign", [&](QWidget* w) {
            w->findChild<QPlainTextEdit*>("edtTemplate")->setPlainText("<p>{{Title}}</p>");
            QVERIFY(static_cast<TemplateEditor*>(w)->saveTemplate());
        });
        frm.output();
        QFile mine(own);
        QVERIFY(mine.open(QIODevice::ReadOnly) && g.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("<p>{{Title}}</p>"));
        QCOMPARE(g.readAll(), shared);
        QCOMPARE(findReportTemplate(TBillType::btMonthReport, home().path()), own);
    }

    void purchaseReceiptRendersToPdf()
    {
        ReportWindow frm;
        QVERIFY(frm.prepareBill(db(), TBillType::btCKJH, kCode));
        const QString pdf = home().path() + QStringLiteral("bill.pdf");
        QString error;
        QVERIFY2(saveReportPdf(frm.renderedHtml(), PageSpec{}, pdf, &error), qPrintable(error));
        QVERIFY(test::isPdf(pdf));
        if (const QString keep = qEnvironmentVariable("NV_KEEP_REPORT_PDF"); !keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(pdf, keep);
        }
        QVERIFY(!saveReportPdf(frm.renderedHtml(), PageSpec{}, home().path() + "no/such/folder/x.pdf", &error));
        QVERIFY(!error.isEmpty());
    }
};

NV_GUI_DB_TEST(ReportWindowTest)
#include "ReportWindowTest.moc"
