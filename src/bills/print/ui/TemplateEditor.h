#pragma once

#include "framework/ui/FrmBase.h"
#include "bills/print/ReportData.h"

#include <QTimer>
#include <memory>

namespace Ui {
class TemplateEditor;
}

namespace nv {

// The template editor of "设计报表": the template's HTML on the left, the page filled with
// the current report data on the right, refreshed as the user types, and the template's
// problems (unknown names, unbalanced sections) below. "保存(&S)" keeps the previous file
// as <file>.bak and replaces the template in one step, so a failed write never leaves a
// half-written template behind.
class TemplateEditor : public FrmBase
{
    Q_OBJECT
public:
    TemplateEditor(const QString& templateFile, const ReportData& report, QWidget* parent = nullptr);
    ~TemplateEditor() override;

    bool saveTemplate();
    // Renders the editor's text into the preview now.
    void refreshPreview();
    QString previewHtml() const { return m_lastHtml; }
    QStringList problems() const { return m_problems; }

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::TemplateEditor> ui;
    QString m_file;
    ReportData m_data;
    QTimer m_refresh;
    QString m_lastHtml;
    QStringList m_problems;
};

}
