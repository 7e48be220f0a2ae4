#pragma once

#include "framework/ColumnFormat.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

namespace nv {

// One column as the system declares it, once: the field it shows, its title, its format,
// whether it is hidden, a width hint, its alignment, whether the footer sums it and whether
// the user types into it. Bill lists, the bill entry grid, base-data lists, export and
// printing read the same declaration; footers sum by field and grids address cells by
// field, never by title or position.
//
// Footers add up amounts and quantities only. A unit figure (a Price column: unit prices,
// average costs) is never summed, whatever `sum` says: its footer is empty, or, when
// `averageBy` names the quantity column, the column's average weighted by that quantity.
struct ColumnDef
{
    QString field;
    QString title;
    FormatKind format = FormatKind::Text;
    bool hidden = false;
    int width = 0;                     // in characters; 0 fits the content
    Qt::Alignment alignment = {};      // empty: numbers right, everything else left
    bool sum = false;                  // the footer shows the column's sum (never for a Price column)
    bool editable = false;             // entry grids: the cell is typed into
    // A unit figure whose footer shows its average weighted by this quantity field: the sum
    // of value × quantity over the rows that have a value, divided by the sum of their
    // quantities (total cost ÷ total quantity for an average cost).
    QString averageBy = {};

    bool summed() const { return sum && format != FormatKind::Price; }

    QString shownTitle() const { return title.isEmpty() ? field : title; }
    Qt::Alignment shownAlignment() const
    {
        if (alignment)
            return alignment;
        return (isNumericKind(format) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
};

// The index of the column showing field (case-insensitive); -1 when none.
inline int columnIndexOf(const QList<ColumnDef>& columns, const QString& field)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The fields of the summed columns, in declaration order.
inline QStringList sumFieldsOf(const QList<ColumnDef>& columns)
{
    QStringList r;
    for (const ColumnDef& c : columns)
        if (c.summed())
            r << c.field;
    return r;
}

// The columns whose footer shows a weighted average, in declaration order.
inline QList<ColumnDef> averagedColumnsOf(const QList<ColumnDef>& columns)
{
    QList<ColumnDef> r;
    for (const ColumnDef& c : columns)
        if (!c.averageBy.isEmpty())
            r << c;
    return r;
}

// A search field of a list page (TFieldObj): the column used in SQL (FEnName) and the
// caption of the field drop-down (FChName).
struct TFieldObj
{
    QString FChName;
    QString FEnName;
    FormatKind kind = FormatKind::Text;
};

}
