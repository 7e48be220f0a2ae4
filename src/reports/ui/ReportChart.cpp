/*
 * Shows a report's figures as one bar chart and renders the same bars into an image for printing.
 * setBars keeps the title, labels and values and swaps in a freshly built chart; image builds
 * another chart from those kept values, so it draws the bars last set.
 */
#include "reports/ui/ReportChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QPainter>
#include <QValueAxis>
#include <QVBoxLayout>

namespace nv {

namespace {

QChart* makeChart(const QString& title, const QStringList& labels, const QList<double>& values)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* set = new QBarSet(title);
    // Starting both bounds at zero keeps zero on the value axis; values 5 and 12 give 0..12 before
    // nice numbers.
    double low = 0, high = 0;
    for (double v : values) {
        *set << v;
        low = qMin(low, v);
        high = qMax(high, v);
    }
    set->setColor(QColor(70, 120, 180));
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(labels);
    x->setLabelsAngle(labels.size() > 8 ? -60 : 0);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    // With all values zero or none at all, high equals low, so the axis becomes 0..1 rather than
    // an empty range.
    y->setRange(low, high > low ? high : low + 1);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

}

ReportChart::ReportChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chtReport"));
    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_view);
    setMinimumWidth(240);
}

void ReportChart::setBars(const QString& title, const QStringList& labels, const QList<double>& values)
{
    m_title = title;
    m_labels = labels;
    m_values = values;
    // setChart releases the previous chart without deleting it, so it is deleted after the swap.
    QChart* old = m_view->chart();
    m_view->setChart(makeChart(title, labels, values));
    delete old;
}

QImage ReportChart::image(const QSize& size) const
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    // A chart of its own, so printing never depends on the page's widget size.
    QChart* chart = makeChart(m_title, m_labels, m_values);
    chart->resize(size);
    // The scene takes the chart as an item and deletes it when the scene goes out of scope.
    QGraphicsScene scene;
    scene.addItem(chart);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    scene.render(&p, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

}
