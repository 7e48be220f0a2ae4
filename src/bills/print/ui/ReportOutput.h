#pragma once

#include "bills/print/ReportTemplate.h"

#include <QString>

class QPrinter;
class QWidget;

namespace nv {

// Paper size, orientation and the usual 12 mm margins of a report page.
void applyPage(QPrinter& printer, const PageSpec& page);
// Lays a rendered report out on the printer's pages and prints it. Returns false with the
// reason when the printer refused the job.
bool printReportHtml(const QString& html, QPrinter& printer, QString* error);
// Writes the report as a PDF file.
bool saveReportPdf(const QString& html, const PageSpec& page, const QString& file, QString* error);
// The print preview ("打印预览"): print, page setup, zoom, page navigation and "导出PDF".
void previewReport(const QString& html, const PageSpec& page, const QString& title, QWidget* parent);

}
