/*
 * Draws report bars as an SVG string in a 720×260 view box: a zero axis, the top (and, below zero,
 * bottom) value, then one rectangle per bar with a tooltip, plus labels under some of the bars.
 */
#include "serve/ReportChart.h"

#include "serve/Html.h"

#include <algorithm>
#include <cmath>

namespace nv::serve {

QString chartSvg(QList<ChartBar> bars, bool ranking, const QString& valueTitle)
{
    if (ranking) {
        // stable_sort keeps row order among equal values; after sorting only the first 20 are
        // kept.
        std::stable_sort(bars.begin(), bars.end(), [](const ChartBar& a, const ChartBar& b) { return a.value > b.value; });
        bars = bars.mid(0, 20);
    }
    if (bars.isEmpty())
        return {};
    const double width = 720, height = 260, left = 60, bottom = 40, top = 20;
    double high = 0, low = 0;
    for (const ChartBar& b : bars) {
        high = std::max(high, b.value);
        low = std::min(low, b.value);
    }
    // high starts at 0 and low at 0, so the range always contains zero; when all values are 0 the
    // span is set to 1 so nothing divides by zero.
    const double span = high - low > 0 ? high - low : 1;
    const double plot = height - bottom - top;
    // The axis sits where zero falls: values 30 and −10 give span 40, plot 200 and zeroY = 20 +
    // 200·30/40 = 170.
    const double zeroY = top + plot * high / span;
    const double step = (width - left - 10) / double(bars.size());
    // Limits the x-axis labels to about twelve: 30 bars give (30+11)/12 = 3, so every third bar is
    // labelled.
    const qsizetype labelEvery = std::max<qsizetype>(1, (bars.size() + 11) / 12);
    QString h = QStringLiteral("<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
                               "height=\"%2\" role=\"img\" aria-label=\"%3\">")
                    .arg(width)
                    .arg(height)
                    .arg(Html::html(valueTitle));
    h += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#888\"/>").arg(left).arg(zeroY).arg(width - 10);
    h += QStringLiteral("<text x=\"4\" y=\"%1\" font-size=\"11\">%2</text>").arg(top + 4).arg(Html::html(QString::number(high, 'f', 2)));
    if (low < 0)
        h += QStringLiteral("<text x=\"4\" y=\"%1\" font-size=\"11\">%2</text>").arg(height - bottom).arg(Html::html(QString::number(low, 'f', 2)));
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const ChartBar& b = bars[i];
        const double barHeight = plot * std::abs(b.value) / span;
        // Each bar fills 70% of its slot and starts 15% in, leaving equal gaps on both sides.
        const double x = left + step * double(i) + step * 0.15;
        // Positive bars rise from the axis and negative bars hang below it.
        const double y = b.value >= 0 ? zeroY - barHeight : zeroY;
        h += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#4a7ab0\"><title>%5</title></rect>")
                 .arg(x, 0, 'f', 1)
                 .arg(y, 0, 'f', 1)
                 .arg(step * 0.7, 0, 'f', 1)
                 .arg(barHeight, 0, 'f', 1)
                 .arg(Html::html(b.label + QStringLiteral("：") + QString::number(b.value, 'f', 2)));
        if (i % labelEvery == 0)
            h += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"10\" text-anchor=\"middle\">%3</text>")
                     .arg(x + step * 0.35, 0, 'f', 1)
                     .arg(height - bottom + 14)
                     .arg(Html::html(b.label));
    }
    h += QStringLiteral("</svg>");
    return h;
}

}
