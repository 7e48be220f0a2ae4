#pragma once

#include <QList>
#include <QString>

namespace nv::serve {

struct ChartBar
{
    QString label;
    double value = 0;
};

// A report's chart as inline SVG (no script, no style attribute): one bar per row in row
// order, or for a ranking the largest values first (at most 20 bars). Bars below zero hang
// under the axis. Labels and values are escaped.
QString chartSvg(QList<ChartBar> bars, bool ranking, const QString& valueTitle);

}
