#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

namespace nv::serve {

// Building the web view's pages. Every value that comes from a request or a row goes
// through the escape of its context: html() for text and attribute values (always quoted),
// urlPart() for a value inside a link. Page structure is written by the code only.
namespace Html {

// Text or a double-quoted attribute value: & < > " ' become entities.
QString html(const QString& text);
// A query value or path part: percent-encoded except for unreserved characters.
QString urlPart(const QString& text);
// "path?k=v&k2=v2" with every key and value encoded (the & written as &amp; for use inside
// an attribute).
QString link(const QString& path, const QList<QPair<QString, QString>>& query = {});

// The navigation entries of the header, for an operator who may see them.
struct NavItem
{
    QString path;
    QString caption;
};

// A whole page: head (charset, viewport, the stylesheet), the header with the navigation,
// the operator and the logout button (when operatorName is not empty), then body, which is
// already HTML.
QByteArray page(const QString& title, const QString& body, const QString& operatorName = {},
                const QList<NavItem>& nav = {}, const QString& current = {});

// A table: head titles, rows of cells (text), optional foot cells; numeric columns
// right-aligned. Cells are escaped here; a cell given in links (same row/column) becomes
// a link to that address.
struct Table
{
    QStringList titles;
    QList<bool> numeric;                 // per column
    QList<QStringList> rows;
    QList<QStringList> links;            // per row, per column: an address or empty
    QStringList foot;                    // empty: no footer
    QString render() const;
};

// The stylesheet served at /style.css: plain CSS readable on a phone and a desktop.
const QByteArray& styleSheet();

// A notice paragraph (class "notice" or "error").
QString notice(const QString& text, bool error = false);

}

}
