#include "bills/print/ui/ReportWindow.h"

#include "base/AppState.h"
#include "base/Prompt.h"
#include "bills/print/PrintData.h"
#include "bills/print/ReportTemplate.h"
#include "bills/print/ui/TemplateEditor.h"
#include "bills/print/ui/ReportOutput.h"
#include "ui_ReportWindow.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace nv {

ReportWindow::ReportWindow(QWidget* parent) : FrmBase(parent), ui(std::make_unique<Ui::ReportWindow>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmReport"));
    connect(ui->btnOK, &QPushButton::clicked, this, &ReportWindow::output);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->lbReport, &QListWidget::itemDoubleClicked, this, &ReportWindow::output);
}

ReportWindow::~ReportWindow() = default;

bool ReportWindow::prepare(const QString& templateFile, ReportData report)
{
    if (templateFile.isEmpty() || !QFileInfo(templateFile).isFile()) {
        ShowError(kTemplateMissing);
        return false;
    }
    m_templateFile = templateFile;
    m_data = std::move(report);
    ui->lbReport->clear();
    ui->lbReport->addItem(QStringLiteral("报表模版"));
    ui->lbReport->setCurrentRow(0);
    return true;
}

bool ReportWindow::prepareBill(Database& db, TBillType kind, const QString& billCode)
{
    const QString file = findReportTemplate(kind, appState().ProgramDir);
    if (file.isEmpty()) {
        ShowError(kTemplateMissing);
        return false;
    }
    ReportData report;
    QString error;
    switch (loadBillReport(db, kind, billCode, &report, &error)) {
    case PrintLoad::Ok:
        return prepare(file, std::move(report));
    case PrintLoad::NotFound:
        ShowWarning(kNoDataToPrint);
        return false;
    case PrintLoad::ReadError:
        ShowError(kReadFailed + error);
        return false;
    }
    return false;
}

bool ReportWindow::showPrepared()
{
    exec();
    return true;
}

bool ReportWindow::ShowReport(Database& db, TBillType kind, const QString& billCode)
{
    return prepareBill(db, kind, billCode) && showPrepared();
}

bool ReportWindow::ShowReport(TBillType kind, const ReportTable& header, const ReportTable& lines)
{
    return prepare(findBillTemplate(kind, appState().ProgramDir), billReport(kind, header, lines)) && showPrepared();
}

bool ReportWindow::ShowReport(TBillType kind, const GridPrintRequest& request)
{
    if (!request.model || request.model->rowCount() == 0) {
        ShowWarning(kNoDataToPrint);
        return false;
    }
    // A bill layout cannot show a grid: bill kinds print their list with the generic template.
    const QString file = isBillPrintKind(kind) ? genericTemplateFile(appState().ProgramDir)
                                               : findReportTemplate(kind, appState().ProgramDir);
    return prepare(file, gridReport(printKindInfo(kind).title, request)) && showPrepared();
}

bool ReportWindow::render(QString* html, PageSpec* page, QString* error, QStringList* problems)
{
    QFile f(m_templateFile);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const ReportTemplate tmpl = ReportTemplate::parse(QString::fromUtf8(f.readAll()));
    m_data.rebuildVariables(appState());
    *html = tmpl.render(m_data, appState(), problems);
    if (page)
        *page = tmpl.page();
    return true;
}

QString ReportWindow::renderedHtml(QString* error, QStringList* problems)
{
    QString html;
    render(&html, nullptr, error, problems);
    return html;
}

void ReportWindow::output()
{
    if (!QFileInfo(m_templateFile).isFile()) {
        ShowError(templateMissingOnOutputText());
        return;
    }
    if (ui->rbDesign->isChecked()) {
        ShowWarning(kDesignWarning);
        if (!m_designTarget.isEmpty() && QFileInfo(m_designTarget) != QFileInfo(m_templateFile)) {
            QDir().mkpath(QFileInfo(m_designTarget).absolutePath());
            if (QFileInfo(m_designTarget).isFile() || QFile::copy(m_templateFile, m_designTarget))
                m_templateFile = m_designTarget;
        }
        TemplateEditor design(m_templateFile, m_data, this);
        design.exec();
        accept();
        return;
    }
    QString html, error;
    PageSpec page;
    if (!render(&html, &page, &error, nullptr)) {
        ShowError(printFailedText(error));
        return;
    }
    if (ui->rbPreview->isChecked()) {
        previewReport(html, page, m_data.title, this);
        accept();
        return;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        ShowWarning(kNoPrinter);
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(m_data.title);
    applyPage(printer, page);
    if (!printer.isValid() || !printReportHtml(html, printer, &error)) {
        ShowError(printFailedText(error.isEmpty() ? QStringLiteral("打印机“%1”不可用。").arg(info.printerName()) : error));
        return;
    }
    accept();
}

}
