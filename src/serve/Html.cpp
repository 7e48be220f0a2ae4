/*
 * Escapes text for HTML and for URLs, and builds whole pages and tables out of escaped pieces.
 * html() swaps five characters for entities. link() percent-encodes each query key and value, then
 * escapes the finished link so it can go straight into a quoted attribute. Table::render escapes
 * every cell itself but inserts link addresses unchanged, because they have already passed through
 * link(). page() wraps an HTML body that is already built in the document head, an optional header
 * and the main heading. The stylesheet is built once and handed out by reference.
 */
#include "serve/Html.h"

#include <QUrl>

namespace nv::serve::Html {

QString html(const QString& text)
{
    QString out;
    // Reserves an eighth more than the input for entities, e.g. 80 characters reserve 90; QString
    // still grows past that if a text holds many special characters.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString urlPart(const QString& text)
{
    // With no exclude list, toPercentEncoding leaves only A–Z, a–z, 0–9 and "-._~" as they are and
    // encodes everything else from its UTF-8 bytes, so the result is pure ASCII and the Latin-1
    // conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString link(const QString& path, const QList<QPair<QString, QString>>& query)
{
    QString out = path;
    // The first pair is joined with "?", every later one with "&": path "/report/x" with
    // {c0,1},{page,2} becomes "/report/x?c0=1&page=2", and after html()
    // "/report/x?c0=1&amp;page=2".
    for (qsizetype i = 0; i < query.size(); ++i) {
        out += i == 0 ? QStringLiteral("?") : QStringLiteral("&");
        out += urlPart(query[i].first) + QLatin1Char('=') + urlPart(query[i].second);
    }
    // Escaping comes after encoding, so the encoded parts pass through unchanged and only the "&"
    // separators and any special characters in path become entities.
    return html(out);
}

QByteArray page(const QString& title, const QString& body, const QString& operatorName, const QList<NavItem>& nav,
                const QString& current)
{
    // The title is escaped both here and in the heading, but body is appended as it is, so callers
    // must escape what they put in it.
    QString h = QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                               "<title>%1 - Norvale进销存</title><link rel=\"stylesheet\" href=\"/style.css\"></head><body>")
                    .arg(html(title));
    // With an empty operatorName the page has no navigation and no logout form, only the title and
    // body.
    if (!operatorName.isEmpty()) {
        h += QStringLiteral("<header><nav>");
        // The entry whose path equals current gets class "current", which the stylesheet
        // underlines.
        for (const NavItem& n : nav)
            h += QStringLiteral("<a href=\"%1\"%2>%3</a>")
                     .arg(html(n.path), n.path == current ? QStringLiteral(" class=\"current\"") : QString(), html(n.caption));
        h += QStringLiteral("</nav><form method=\"post\" action=\"/logout\" class=\"who\"><span>%1</span>"
                            "<button type=\"submit\">退出</button></form></header>")
                 .arg(html(operatorName));
    }
    h += QStringLiteral("<main><h1>%1</h1>").arg(html(title));
    h += body;
    h += QStringLiteral("</main></body></html>\n");
    return h.toUtf8();
}

QString Table::render() const
{
    // numeric.value(c) returns false past the end of numeric, so a short or empty numeric list
    // leaves the remaining columns left-aligned.
    auto cls = [this](qsizetype c) { return numeric.value(c) ? QStringLiteral(" class=\"n\"") : QString(); };
    QString h = QStringLiteral("<div class=\"grid\"><table><thead><tr>");
    for (qsizetype c = 0; c < titles.size(); ++c)
        h += QStringLiteral("<th%1>%2</th>").arg(cls(c), html(titles[c]));
    h += QStringLiteral("</tr></thead><tbody>");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        h += QStringLiteral("<tr>");
        // Each row renders as many cells as it has, not as many as there are titles.
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            // value() returns an empty string when links has no such row or column, so links may
            // be shorter than rows or empty; only cells with an address become links.
            const QString address = links.value(r).value(c);
            const QString text = html(rows[r][c]);
            // An address is escaped by link() already.
            h += QStringLiteral("<td%1>%2</td>")
                     .arg(cls(c), address.isEmpty() ? text : QStringLiteral("<a href=\"%1\">%2</a>").arg(address, text));
        }
        h += QStringLiteral("</tr>");
    }
    h += QStringLiteral("</tbody>");
    // An empty foot list writes no tfoot at all.
    if (!foot.isEmpty()) {
        h += QStringLiteral("<tfoot><tr>");
        for (qsizetype c = 0; c < foot.size(); ++c)
            h += QStringLiteral("<td%1>%2</td>").arg(cls(c), html(foot[c]));
        h += QStringLiteral("</tr></tfoot>");
    }
    h += QStringLiteral("</table></div>");
    return h;
}

const QByteArray& styleSheet()
{
    // A function-local static is initialised once, on the first call, so every caller gets a
    // reference to the same bytes.
    static const QByteArray css = QByteArrayLiteral(
        "*{box-sizing:border-box}"
        "body{margin:0;font-family:\"Noto Sans CJK SC\",\"Microsoft YaHei\",sans-serif;font-size:15px;color:#222;background:#f6f7f9}"
        "header{display:flex;flex-wrap:wrap;align-items:center;justify-content:space-between;background:#24527a;color:#fff;padding:.4em .8em}"
        "header nav a{color:#fff;text-decoration:none;margin-right:1em;padding:.3em 0;display:inline-block}"
        "header nav a.current{border-bottom:2px solid #fff}"
        "header form.who{margin:0}header form.who span{margin-right:.5em}"
        "main{padding:.8em;max-width:1200px}"
        "h1{font-size:1.3em;margin:.3em 0 .6em}h2{font-size:1.1em;margin:1em 0 .4em}"
        ".grid{overflow-x:auto;background:#fff;border:1px solid #ccd}"
        "table{border-collapse:collapse;width:100%}"
        "th,td{padding:.3em .5em;border-bottom:1px solid #e3e6ea;white-space:nowrap;text-align:left}"
        "th{background:#eef1f5;font-weight:600}td.n,th.n{text-align:right}"
        "tfoot td{font-weight:600;background:#f3f5f8}"
        "form.params{display:flex;flex-wrap:wrap;gap:.5em;align-items:flex-end;margin-bottom:.8em}"
        "form.params label{display:flex;flex-direction:column;font-size:.9em}"
        "input,select,button{font:inherit;padding:.3em .4em}"
        "button{background:#24527a;color:#fff;border:0;border-radius:3px;cursor:pointer}"
        ".notice{background:#fff8e0;border:1px solid #e8d28a;padding:.5em}.error{background:#fdecec;border:1px solid #e0a0a0;padding:.5em}"
        ".cards{display:grid;grid-template-columns:repeat(auto-fill,minmax(14em,1fr));gap:.6em}"
        ".card{background:#fff;border:1px solid #ccd;padding:.6em}.card b{display:block;font-size:1.3em;margin-top:.2em}"
        ".card a{color:inherit;text-decoration:none}"
        ".links a{margin-right:1em}.chart{max-width:100%;height:auto;background:#fff;border:1px solid #ccd;margin-top:.8em}"
        "ul.reports{columns:16em;padding-left:1.2em}"
        ".login{max-width:22em;margin:3em auto;background:#fff;border:1px solid #ccd;padding:1em}"
        ".login label{display:block;margin:.5em 0}.login input{width:100%}\n");
    return css;
}

QString notice(const QString& text, bool error)
{
    // The flag only picks the CSS class; the text is escaped either way.
    return QStringLiteral("<p class=\"%1\">%2</p>").arg(error ? QStringLiteral("error") : QStringLiteral("notice"), html(text));
}

}
