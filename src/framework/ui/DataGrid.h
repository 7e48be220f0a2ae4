#pragma once

#include "framework/ColumnFormat.h"

#include <QHash>
#include <QSet>
#include <QTableView>
#include <QWidget>

class QAbstractItemModel;

namespace nv {

class FooterView;

// The read-only grid of list, query and report pages: a QTableView over any model, with
//  - columns formatted by their kind (money, quantity, price through the display patterns
//    of the application state; dates "yyyy-MM-dd"), numbers right-aligned;
//  - a footer row kept aligned with the columns while they scroll, move and resize,
//    showing "合计" under the first column and sums under the chosen columns. A sum is
//    either supplied by the page (setFooterValue: big lists compute it with one aggregate
//    query) or computed from the model's rows once the model has fetched them all;
//  - title-click sorting: sortRequested(column, order) goes to the page, which re-queries
//    with ORDER BY; when nobody listens the grid sorts the model itself.
// Column kinds come from the model (headerData ColumnFormatRole) unless set here.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    QTableView* view() const { return m_view; }
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;

    // Column kinds and names.
    void setColumnFormat(int column, FormatKind kind);
    FormatKind columnFormat(int column) const;
    QString columnTitle(int column) const;
    // The field a column shows (ColumnFieldRole, the query's column name, else the title):
    // the key of saved layouts.
    QString columnField(int column) const;
    // The column whose title equals title without regard to case; -1 when none.
    int columnOfTitle(const QString& title) const;
    // Columns that are not hidden, in the order shown.
    QList<int> visibleColumns() const;
    // The value as the grid shows it.
    QString displayText(int row, int column) const;

    // Footer.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    // Sums under the columns showing these fields (ColumnFieldRole, compared without regard
    // to case); resolved again whenever the model's columns change.
    void setSumFields(const QStringList& fields);
    // Sums under the columns with these titles (compared without regard to case), for
    // pages that name their sums by title (DBGridEhSum).
    void setSumTitles(const QStringList& upperCaseTitles);
    QList<int> sumColumns() const;
    // A value supplied by the page for a column's footer (shown as given).
    void setFooterValue(int column, const QString& text);
    void clearFooterValues();
    // What the footer shows under a column now.
    QString footerText(int column) const;
    QTableView* footerView() const;

    // Title-click order of the last sort.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

signals:
    void sortRequested(int column, Qt::SortOrder order);

public slots:
    // Recomputes the footer now (normally done shortly after the model changes).
    void refreshFooter();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleFooter();
    void syncFooterGeometry();
    void onTitleClicked(int column);
    void resolveSumColumns();

    QTableView* m_view;
    FooterView* m_footer;
    QHash<int, FormatKind> m_formats;
    QHash<int, QString> m_footerValues;
    QStringList m_sumTitles;
    QStringList m_sumFields;
    QList<int> m_sumColumns;
    bool m_footerDirty = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QList<QMetaObject::Connection> m_modelConnections;
};

// Switches on footer sums for the columns whose titles are in the comma-separated list
// ("单据金额,已付金额"), with "合计" under the first column.
void DBGridEhSum(DataGrid* grid, const QString& titles);

// Column layouts kept in GridDB/<layoutName>.db: order and widths by column field.
// Both do nothing while the grid has no model. Restoring without a saved layout sets
// every column 100 pixels wide. Saving reports failure through the result only.
bool SaveDBGridCol(const QString& layoutName, DataGrid* grid, QString* error = nullptr);
void GetDBGridCol(const QString& layoutName, DataGrid* grid);

// Widths from content: per column, in characters, 10 (or the title's length when the
// current row has a value), grown to the longest trimmed value of any fetched row, plus 2;
// double-byte characters count twice. A text measured wider than that count widens its
// column, up to a bound of about 48 digits.
void FitColumnWidths(DataGrid* grid);

}
