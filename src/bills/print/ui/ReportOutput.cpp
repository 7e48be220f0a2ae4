#include "bills/print/ui/ReportOutput.h"

#include "base/Prompt.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QShortcut>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>

namespace nv {

namespace {

QPageSize::PageSizeId sizeId(const QString& name)
{
    if (name == QLatin1String("A3"))
        return QPageSize::A3;
    if (name == QLatin1String("A5"))
        return QPageSize::A5;
    if (name == QLatin1String("B5"))
        return QPageSize::B5;
    if (name == QLatin1String("Letter"))
        return QPageSize::Letter;
    return QPageSize::A4;
}

}

void applyPage(QPrinter& printer, const PageSpec& page)
{
    printer.setPageSize(QPageSize(sizeId(page.size)));
    printer.setPageOrientation(page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

bool printReportHtml(const QString& html, QPrinter& printer, QString* error)
{
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&printer);
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    doc.setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    doc.print(&printer);
    if (printer.printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("打印机拒绝了打印任务。");
        return false;
    }
    return true;
}

bool saveReportPdf(const QString& html, const PageSpec& page, const QString& file, QString* error)
{
    const QFileInfo info(file);
    if (!info.absoluteDir().exists()) {
        if (error)
            *error = QStringLiteral("文件夹不存在：%1").arg(info.absolutePath());
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    applyPage(printer, page);
    if (!printReportHtml(html, printer, error))
        return false;
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(file);
        return false;
    }
    return true;
}

void previewReport(const QString& html, const PageSpec& page, const QString& title, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applyPage(printer, page);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("frmPrintPreview"));
    dlg.setWindowTitle(QStringLiteral("打印预览 - %1").arg(title));
    dlg.resize(1000, 760);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&html](QPrinter* p) { printReportHtml(html, *p, nullptr); });

    // Saving as PDF keeps the page setup chosen in the preview.
    auto* pdf = new QAction(QStringLiteral("导出PDF"), &dlg);
    pdf->setObjectName(QStringLiteral("actSavePdf"));
    pdf->setToolTip(QStringLiteral("将报表另存为PDF文件"));
    QObject::connect(pdf, &QAction::triggered, &dlg, [&] {
        QString file = Prompt::instance().saveFileName(QStringLiteral("导出PDF文件"), QDir::homePath() + '/' + title + QStringLiteral(".pdf"),
                                                       QStringLiteral("PDF文件 (*.pdf)"));
        if (file.isEmpty())
            return;
        if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            file += QStringLiteral(".pdf");
        PageSpec chosen = page;
        chosen.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
        const QPageSize::PageSizeId id = printer.pageLayout().pageSize().id();
        chosen.size = id == QPageSize::A3 ? QStringLiteral("A3")
                      : id == QPageSize::A5 ? QStringLiteral("A5")
                      : id == QPageSize::B5 ? QStringLiteral("B5")
                      : id == QPageSize::Letter ? QStringLiteral("Letter")
                                                : QStringLiteral("A4");
        QString error;
        if (saveReportPdf(html, chosen, file, &error))
            ShowInfo(QStringLiteral("报表已导出到PDF文件：%1").arg(QDir::toNativeSeparators(file)));
        else
            ShowError(QStringLiteral("导出PDF文件失败，错误信息：%1").arg(error));
    });
    // Escape leaves the preview from wherever the focus is, the toolbar's page number and
    // zoom boxes included: the window's own shortcut, not the key passed up to the dialog.
    auto* leave = new QShortcut(QKeySequence(Qt::Key_Escape), &dlg);
    QObject::connect(leave, &QShortcut::activated, &dlg, &QDialog::reject);
    if (auto* bar = dlg.findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(pdf);
    }
    dlg.exec();
}

}
