#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QChart;
class QChartView;

namespace nv {

// The bars beside a sales or profit report: one bar per row (a day, a month, a year, a
// partner, a goods item, an employee) with the row's amount. Draws into the page and, for
// printing, into an image of a given size.
class ReportChart : public QWidget
{
    Q_OBJECT
public:
    explicit ReportChart(QWidget* parent = nullptr);

    void setBars(const QString& title, const QStringList& labels, const QList<double>& values);
    int barCount() const { return int(m_labels.size()); }
    const QStringList& labels() const { return m_labels; }
    const QList<double>& values() const { return m_values; }
    QImage image(const QSize& size) const;

private:
    QChartView* m_view;
    QString m_title;
    QStringList m_labels;
    QList<double> m_values;
};

}
