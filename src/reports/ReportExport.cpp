#include "reports/ReportExport.h"

#include "framework/XlsxExport.h"

#include <QAbstractTableModel>
#include <QFile>

namespace nv::ReportExport {

namespace {

// A report's rows for the workbook writer, a batch at a time: the writer asks for rows in
// order and never goes back, so only the batch in hand is kept.
class BatchWindow : public QAbstractTableModel
{
public:
    explicit BatchWindow(SqlListModel& source) : m_source(source), m_rows(source.takeRows()) {}
    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(m_first + m_rows.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return m_source.columnCount(); }
    bool canFetchMore(const QModelIndex&) const override { return !m_rows.isEmpty(); }
    void fetchMore(const QModelIndex&) override
    {
        m_first += m_rows.size();
        m_rows = m_source.takeRows();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const qsizetype at = index.row() - m_first;
        if (at < 0 || at >= m_rows.size())
            return {};
        const QVariant v = m_rows[at].value(index.column());
        if (role == Qt::EditRole)
            return v;
        if (role == Qt::DisplayRole)
            return SqlListModel::formatValue(v, m_source.formatOf(index.column()));
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return m_source.headerData(section, orientation, role);
    }

private:
    SqlListModel& m_source;
    qsizetype m_first = 0;   // the row number of the batch's first row
    QList<QVariantList> m_rows;
};

}

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString t = text;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

bool writeCsv(ReportModel& model, QTextStream& out)
{
    const QList<int> columns = model.visibleColumns();
    QStringList line;
    for (int c : columns)
        line << csvField(model.headerData(c, Qt::Horizontal).toString());
    out << line.join(QLatin1Char(',')) << "\n";
    QList<FormatKind> kinds;
    for (int c : columns)
        kinds << model.formatOf(c);
    for (QList<QVariantList> rows = model.takeRows(); !rows.isEmpty(); rows = model.takeRows())
        for (const QVariantList& row : std::as_const(rows)) {
            line.clear();
            for (qsizetype i = 0; i < columns.size(); ++i)
                line << csvField(SqlListModel::formatValue(row.value(columns[i]), kinds[i]));
            out << line.join(QLatin1Char(',')) << "\n";
        }
    return model.errorText().isEmpty();
}

bool writeXlsx(ReportModel& model, const QString& target, QString* error, QString* written)
{
    QString file;
    BatchWindow rows(model);
    if (!ExportGridToXls(rows, model.visibleColumns(), model.kind().caption, target, error, &file))
        return false;
    if (!model.errorText().isEmpty()) {
        // The rows were cut short by a failed read: no workbook rather than part of one.
        QFile::remove(file);
        return false;
    }
    if (written)
        *written = file;
    return true;
}

}
