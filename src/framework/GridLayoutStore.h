#pragma once

#include <QList>
#include <QString>

namespace nv {

// One column of a saved grid layout: the field the column shows and its width in pixels.
struct ColumnLayout
{
    QString field;
    int width = 0;
    bool operator==(const ColumnLayout&) const = default;
};

// Column layouts of grids, kept per workstation in ProgramDir/GridDB/<layout name>.db as
// a small INI text, section "DBGridParams": the columns in their shown order with their
// widths. Pages with the same layout name share one file.
class GridLayoutStore
{
public:
    // The folder defaults to ProgramDir + "GridDB/".
    GridLayoutStore();
    explicit GridLayoutStore(const QString& folder);

    // Replaces the layout. False with *error when the file cannot be written.
    bool save(const QString& layoutName, const QList<ColumnLayout>& columns, QString* error = nullptr) const;
    // The stored layout; empty when none is stored (or the name is unusable).
    QList<ColumnLayout> load(const QString& layoutName) const;

    // The file of a layout name; path separators and other characters a file name cannot
    // hold are replaced, so a name never leaves the folder.
    QString fileFor(const QString& layoutName) const;

private:
    QString m_folder;
};

}
