#pragma once

#include "framework/ui/FrmBase.h"
#include "bills/print/PrintKind.h"
#include "bills/print/ReportData.h"
#include "bills/print/ReportTemplate.h"

#include <memory>

namespace Ui {
class ReportWindow;
}

namespace nv {

class Database;

// The report window (TfrmReport, "报表输出"): every printed bill and report passes through
// it. The caller creates the window, hands it a print kind and its data with one of the
// ShowReport calls, which shows it modally, and frees it afterwards. The user chooses
// "预览打印" (preview with print, page setup, zoom and PDF), "直接打印" (the default
// printer) or "设计报表" (the template editor with a live preview of this data).
//
// A missing template is reported before the window opens ("报表文件不存在，请联系软件开发
// 商。"). Printing never writes to the account set.
class ReportWindow : public FrmBase
{
    Q_OBJECT
public:
    explicit ReportWindow(QWidget* parent = nullptr);
    ~ReportWindow() override;

    // List pages: the bill of a bill kind, read by its number. Returns true when the window
    // was shown.
    bool ShowReport(Database& db, TBillType kind, const QString& billCode);
    // Entry forms: a header and lines read by the form itself. Only bill kinds have a
    // template here.
    bool ShowReport(TBillType kind, const ReportTable& header, const ReportTable& lines);
    // List and report pages: the page's grid; the current row is the master.
    bool ShowReport(TBillType kind, const GridPrintRequest& request);

    // The same without showing the window: true when it is ready for "确定(&Y)".
    bool prepareBill(Database& db, TBillType kind, const QString& billCode);
    bool prepare(const QString& templateFile, ReportData report);

    // Where "设计报表" keeps its work when the template is shared (a report printing with
    // the generic template): the kind's own file, started from the shared one, so that
    // designing one report never changes the others.
    void setDesignTarget(const QString& file) { m_designTarget = file; }

    QString templateFile() const { return m_templateFile; }
    const ReportData& reportData() const { return m_data; }
    // The template filled with the data, variables rebuilt first.
    QString renderedHtml(QString* error = nullptr, QStringList* problems = nullptr);

public slots:
    // "确定(&Y)": the chosen output, then the window closes; on failure it stays open.
    void output();

private:
    bool showPrepared();
    bool render(QString* html, PageSpec* page, QString* error, QStringList* problems);
    std::unique_ptr<Ui::ReportWindow> ui;
    QString m_templateFile;
    QString m_designTarget;
    ReportData m_data;
};


}
