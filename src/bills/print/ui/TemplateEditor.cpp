#include "bills/print/ui/TemplateEditor.h"

#include "base/AppState.h"
#include "base/Prompt.h"
#include "bills/print/ReportTemplate.h"
#include "ui_TemplateEditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSaveFile>
#include <QScrollBar>

namespace nv {

// m_data is a ReportData member of its own, so rebuilding its variables below changes only the
// editor's copy.
TemplateEditor::TemplateEditor(const QString& templateFile, const ReportData& report, QWidget* parent)
    : FrmBase(parent), ui(std::make_unique<Ui::TemplateEditor>()), m_file(templateFile), m_data(report)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmReportDesign"));
    setWindowTitle(QStringLiteral("设计报表 - %1").arg(QFileInfo(templateFile).fileName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    ui->edtTemplate->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->lblFile->setText(QDir::toNativeSeparators(templateFile));
    ui->splitter->setSizes({560, 640});
    // The editor and the preview take the height; the problem line stays one or two lines.
    ui->lblProblems->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ui->layMain->setStretch(0, 1);

    QFile f(templateFile);
    if (f.open(QIODevice::ReadOnly))
        ui->edtTemplate->setPlainText(QString::fromUtf8(f.readAll()));
    else
        ShowError(QStringLiteral("读取报表模板失败，错误信息：%1").arg(f.errorString()));
    // Loading the file must not count as an edit, or done() would ask to save a template nobody
    // touched.
    ui->edtTemplate->document()->setModified(false);

    // The variables are built once from the application state, before the first render needs them.
    m_data.rebuildVariables(appState());
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(300);
    connect(&m_refresh, &QTimer::timeout, this, &TemplateEditor::refreshPreview);
    // Each textChanged restarts the timer. Typing "abc" quickly therefore renders once, 300 ms
    // after the "c". The connection is made after setPlainText, so loading the file doesn't arm
    // the timer.
    connect(ui->edtTemplate, &QPlainTextEdit::textChanged, &m_refresh, qOverload<>(&QTimer::start));
    connect(ui->btnSave, &QPushButton::clicked, this, &TemplateEditor::saveTemplate);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Renders at once, so the preview and problem line are filled when the dialog opens.
    refreshPreview();
}

TemplateEditor::~TemplateEditor() = default;

void TemplateEditor::refreshPreview()
{
    // render writes into the list it is given; clearing first keeps only this pass's problems.
    m_problems.clear();
    m_lastHtml = ReportTemplate::parse(ui->edtTemplate->toPlainText()).render(m_data, appState(), &m_problems);
    // setHtml replaces the preview document, which would put the view back at the top. The saved
    // value restores the user's place.
    const int scroll = ui->txtPreview->verticalScrollBar()->value();
    ui->txtPreview->setHtml(m_lastHtml);
    ui->txtPreview->verticalScrollBar()->setValue(scroll);
    if (m_problems.isEmpty()) {
        // The empty style sheet takes the label back to its default colour after an earlier error
        // turned it red.
        ui->lblProblems->setStyleSheet(QString());
        ui->lblProblems->setText(QStringLiteral("模板检查通过。"));
    } else {
        ui->lblProblems->setStyleSheet(QStringLiteral("color: #b00000;"));
        ui->lblProblems->setText(QStringLiteral("模板问题：%1").arg(m_problems.join(QStringLiteral("；"))));
    }
}

bool TemplateEditor::saveTemplate()
{
    // For example, "bill.html" is backed up as "bill.html.bak".
    const QString backup = m_file + QStringLiteral(".bak");
    // A backup is made only when a regular file already exists; a new template is written without
    // one.
    if (QFileInfo(m_file).isFile()) {
        // QFile::copy does not overwrite an existing file, so the old backup is removed first.
        if (QFileInfo::exists(backup) && !QFile::remove(backup)) {
            ShowError(QStringLiteral("保存报表模板失败，无法替换备份文件：%1").arg(QDir::toNativeSeparators(backup)));
            return false;
        }
        if (!QFile::copy(m_file, backup)) {
            ShowError(QStringLiteral("保存报表模板失败，无法备份原模板：%1").arg(QDir::toNativeSeparators(backup)));
            return false;
        }
    }
    QSaveFile out(m_file);
    // QSaveFile replaces m_file only on commit. A failure at open, write or commit leaves the
    // previous template in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(ui->edtTemplate->toPlainText().toUtf8()) < 0 || !out.commit()) {
        ShowError(QStringLiteral("保存报表模板失败，错误信息：%1").arg(out.errorString()));
        return false;
    }
    // Clearing the flag stops done() from asking again about text that is now saved.
    ui->edtTemplate->document()->setModified(false);
    ShowInfo(QStringLiteral("报表模板已保存，原模板备份为：%1").arg(QFileInfo(backup).fileName()));
    return true;
}

void TemplateEditor::done(int result)
{
    // Answering no closes without saving. Answering yes closes only if the save succeeds; a failed
    // save returns here and leaves the dialog open.
    if (ui->edtTemplate->document()->isModified()
        && AskYesNo(QStringLiteral("报表模板已经修改，是否保存？")) && !saveTemplate())
        return;
    FrmBase::done(result);
}

}
