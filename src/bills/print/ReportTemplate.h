#pragma once

#include "bills/print/ReportData.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace nv {

// Paper of a report, declared by a template in its head:
//   <meta name="page" content="A4 landscape">
// Sizes A3, A4, A5, B5 and Letter; "portrait" (the default) or "landscape".
struct PageSpec
{
    QString size = QStringLiteral("A4");
    bool landscape = false;
};

// A report template: an HTML page with tags in double braces that the report data fills.
// The full syntax is described in Reports/README.md; in short:
//
//   {{主表.BillCode}}             a column of the master row
//   {{从表.金额|money}}           a column of the current detail row, with a display format
//   {{#从表}} ... {{/从表}}       repeated for every detail row; {{^从表}} ... {{/从表}} when none
//   {{#Columns}} ... {{/Columns}} repeated for every visible detail column (Column.Title,
//                                 Column.Value, Column.Footer, Column.Align)
//   {{#BlankRows}} ... {{/BlankRows}}  repeated SumRow - RecordCount times (padding of a form)
//   {{RecordCount}} {{CompanyName}} {{企业信息.CompanyName}}   report variables
//   {{SmallToBig(主表.BillMoney)}} {{Sum(从表.金额)|money}}     functions
//   {{#主表.IsSH}} ... {{/主表.IsSH}}  shown when the value is true / non-zero / non-empty
//
// Every value is HTML-escaped, so data never changes the page's markup. A name the data
// does not hold prints as a visible marker "[?name]" and is listed among the problems;
// unbalanced sections are closed where the template ends. Rendering never fails.
class ReportTemplate
{
public:
    ReportTemplate();
    ~ReportTemplate();
    ReportTemplate(ReportTemplate&&) noexcept;
    ReportTemplate& operator=(ReportTemplate&&) noexcept;

    static ReportTemplate parse(const QString& text);

    // The page filled with the data. Problems met while rendering (unknown names,
    // unbalanced sections) are appended to *problems, each once.
    QString render(const ReportData& data, const AppState& state, QStringList* problems = nullptr) const;
    PageSpec page() const { return m_page; }
    // Problems found while parsing (unbalanced sections, unclosed tags).
    const QStringList& parseProblems() const { return m_problems; }

    struct Node;

private:
    std::vector<Node> m_nodes;
    PageSpec m_page;
    QStringList m_problems;
};

// Escapes a value for HTML text and attributes: & < > " ' become entities, line breaks <br>.
QString htmlEscape(const QString& text);

// The marker printed for a name the data does not hold.
QString unknownFieldMarker(const QString& name);

}
