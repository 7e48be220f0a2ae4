#pragma once

#include "framework/ColumnFormat.h"

#include <QList>
#include <QString>

namespace nv {

// One column of a list: the field it shows, its title, how it is formatted (FormatKind of
// framework/ColumnFormat.h; stamps are Text and show as "yyyy-MM-dd hh:mm:ss"), and whether
// it is hidden. The list page, the export, the footer sums and the sort read the same row.
struct ColumnDef
{
    QString field;
    QString title;
    FormatKind format = FormatKind::Text;
    bool hidden = false;

    QString shownTitle() const { return title.isEmpty() ? field : title; }
};

// A search field of a list page (TFieldObj): the column used in SQL (FEnName) and the
// caption of the field drop-down (FChName).
struct TFieldObj
{
    QString FChName;
    QString FEnName;
    FormatKind kind = FormatKind::Text;
};

}
