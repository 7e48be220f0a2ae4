/*
 * Writes an import kind's template through the grid export, using a minimal read-only table model
 * of titles and value rows.
 */
#include "basedata/ImportTemplates.h"

#include "framework/XlsxExport.h"

#include <QDir>
#include <QFileInfo>

namespace nv {

ImportTableModel::ImportTableModel(QStringList titles, QList<QVariantList> rows, QObject* parent)
    : QAbstractTableModel(parent), m_titles(std::move(titles)), m_rows(std::move(rows))
{
}

int ImportTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ImportTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_titles.size()); }

QVariant ImportTableModel::data(const QModelIndex& index, int role) const
{
    // Only display and edit roles answer; value() turns a row or column past the data into an
    // empty QVariant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows.value(index.row()).value(index.column());
}

QVariant ImportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal titles; rows have no header.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return {};
}

QList<int> ImportTableModel::allColumns() const
{
    QList<int> c;
    for (int i = 0; i < m_titles.size(); ++i)
        c.append(i);
    return c;
}

bool writeImportTemplate(ImportKind kind, const QString& fileName, QString* error)
{
    const ImportKindInfo& info = importKindInfo(kind);
    QStringList titles;
    QVariantList first, second;
    for (const auto& f : info.fields) {
        titles.append(f.label);
        first.append(f.example1);
        second.append(f.example2);
    }
    // The target folder is made first, so a template can go below a folder that does not exist
    // yet.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    const ImportTableModel model(titles, {first, second});
    // The sheet is named after the file without its extensions: "商品资料模板.xlsx" gives "商品资料模板".
    return ExportGridToXls(model, model.allColumns(), QFileInfo(fileName).completeBaseName(), fileName, error);
}

}
