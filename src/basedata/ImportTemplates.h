#pragma once

#include "basedata/ImportKinds.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace nv {

// A plain table of titles and cell values, for writing workbooks through the grid export
// (the import templates, and workbooks made in tests).
class ImportTableModel : public QAbstractTableModel
{
public:
    ImportTableModel(QStringList titles, QList<QVariantList> rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QList<int> allColumns() const;

private:
    QStringList m_titles;
    QList<QVariantList> m_rows;
};

// Writes the import template of a kind: the mapping labels as the first row and the two
// example rows. Returns false with the reason in *error.
bool writeImportTemplate(ImportKind kind, const QString& fileName, QString* error);

}
