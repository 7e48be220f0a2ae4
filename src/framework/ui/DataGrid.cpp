#include "framework/ui/DataGrid.h"

#include "framework/GridLayoutStore.h"
#include "base/Money.h"
#include "base/TextUtil.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMetaMethod>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace nv {

namespace {

const QString kTotalText = QStringLiteral("合计");
constexpr int kDefaultColumnWidth = 100;

// Shows each cell through its column's kind.
class FormatDelegate : public QStyledItemDelegate
{
public:
    FormatDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const FormatKind kind = m_grid->columnFormat(index.column());
        const QVariant v = index.data(Qt::DisplayRole);
        if (isNumericKind(kind)) {
            option->text = formatValue(kind, v);
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime
                   || kind == FormatKind::Date) {
            option->text = formatValue(kind, v);
        }
    }

private:
    DataGrid* m_grid;
};

// A bill number ("JH.20260305-00001") is read whole or not at all: a column showing one
// (by its field, or by its title where a query names the column after it) is never
// narrower than the widest number, whatever a saved layout or the default width says.
bool showsBillNumbers(const DataGrid* grid, int column)
{
    static const QStringList names{QStringLiteral("BillCode"), QStringLiteral("BusBillCode"),
                                   QStringLiteral("单据编号"), QStringLiteral("业务单号"), QStringLiteral("业务单据号")};
    return names.contains(grid->columnField(column), Qt::CaseInsensitive)
        || names.contains(grid->columnTitle(column), Qt::CaseInsensitive);
}

int wholeNumberWidth(const DataGrid* grid, int column)
{
    // Two capitals, the day and a five-digit serial, as wide as any prefix makes it.
    const QFontMetrics cell = grid->view()->fontMetrics();
    const QFontMetrics title = grid->view()->horizontalHeader()->fontMetrics();
    const int unit = cell.horizontalAdvance(QLatin1Char('0'));
    return qMax(cell.horizontalAdvance(QStringLiteral("WW.20260305-00000")) + 2 * unit,
                title.horizontalAdvance(grid->columnTitle(column)) + 24);
}

void keepBillNumberWhole(DataGrid* grid, int column)
{
    QTableView* view = grid->view();
    if (view->isColumnHidden(column) || !showsBillNumbers(grid, column))
        return;
    const int need = wholeNumberWidth(grid, column);
    if (view->columnWidth(column) < need)
        view->setColumnWidth(column, need);
}

void keepBillNumbersWhole(DataGrid* grid)
{
    if (QAbstractItemModel* m = grid->model())
        for (int c = 0; c < m->columnCount(); ++c)
            keepBillNumberWhole(grid, c);
}

// Width in characters: double-byte characters count twice.
int byteLength(const QString& s)
{
    int n = 0;
    for (const QChar c : s)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

}

// The footer: one row of a small model under the grid, columns mirrored from the grid's.
class FooterView : public QTableView
{
public:
    explicit FooterView(QWidget* parent) : QTableView(parent)
    {
        setModel(&m_model);
        horizontalHeader()->hide();
        verticalHeader()->hide();
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionMode(QAbstractItemView::NoSelection);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("gridFooter"));
    }
    void setMargins(int left, int right) { setViewportMargins(left, 0, right, 0); }
    QStandardItemModel m_model;
};

DataGrid::DataGrid(QWidget* parent) : QWidget(parent), m_view(new QTableView(this)), m_footer(new FooterView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    m_view->setObjectName(QStringLiteral("grid"));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setAlternatingRowColors(true);
    m_view->setItemDelegate(new FormatDelegate(this));
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->hide();
    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setDefaultSectionSize(kDefaultColumnWidth);

    m_footer->setFixedHeight(m_view->verticalHeader()->defaultSectionSize() + 2 * m_footer->frameWidth());
    m_footer->verticalHeader()->setDefaultSectionSize(m_view->verticalHeader()->defaultSectionSize());
    QFont bold = m_footer->font();
    bold.setBold(true);
    m_footer->setFont(bold);
    m_footer->hide();

    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (size > 0)   // a section being hidden passes through 0
            keepBillNumberWhole(this, logical);
    });
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::syncFooterGeometry);
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::syncFooterGeometry);
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::scheduleFooter);   // "合计" follows the first column shown
    connect(header, &QHeaderView::geometriesChanged, this, &DataGrid::syncFooterGeometry);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { m_footer->horizontalScrollBar()->setValue(v); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &DataGrid::syncFooterGeometry);
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, &DataGrid::syncFooterGeometry);
}

DataGrid::~DataGrid()
{
    // The model may be one of our children and go after our members: drop its signals first.
    for (const auto& c : m_modelConnections)
        disconnect(c);
}

void DataGrid::setModel(QAbstractItemModel* model)
{
    for (const auto& c : m_modelConnections)
        disconnect(c);
    m_modelConnections.clear();
    m_view->setModel(model);
    m_sortColumn = -1;
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    if (model) {
        auto columnsChanged = [this] {
            keepBillNumbersWhole(this);
            resolveSumColumns();
            syncFooterGeometry();
            scheduleFooter();
        };
        m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, columnsChanged)
                           << connect(model, &QAbstractItemModel::columnsInserted, this, columnsChanged)
                           << connect(model, &QAbstractItemModel::columnsRemoved, this, columnsChanged)
                           << connect(model, &QAbstractItemModel::headerDataChanged, this, columnsChanged)
                           << connect(model, &QAbstractItemModel::rowsInserted, this, &DataGrid::scheduleFooter)
                           << connect(model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::scheduleFooter)
                           << connect(model, &QAbstractItemModel::dataChanged, this, &DataGrid::scheduleFooter)
                           << connect(model, &QAbstractItemModel::layoutChanged, this, &DataGrid::scheduleFooter)
                           << connect(model, &QObject::destroyed, this, [this] { m_modelConnections.clear(); });
    }
    keepBillNumbersWhole(this);
    resolveSumColumns();
    syncFooterGeometry();
    refreshFooter();
}

QAbstractItemModel* DataGrid::model() const { return m_view->model(); }

void DataGrid::setColumnFormat(int column, FormatKind kind)
{
    m_formats[column] = kind;
    m_view->viewport()->update();
    scheduleFooter();
}

FormatKind DataGrid::columnFormat(int column) const
{
    const auto it = m_formats.constFind(column);
    if (it != m_formats.constEnd())
        return *it;
    if (QAbstractItemModel* m = model()) {
        const QVariant k = m->headerData(column, Qt::Horizontal, ColumnFormatRole);
        if (k.isValid())
            return FormatKind(k.toInt());
    }
    return FormatKind::Text;
}

QString DataGrid::columnTitle(int column) const
{
    QAbstractItemModel* m = model();
    return m ? m->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

QString DataGrid::columnField(int column) const
{
    QAbstractItemModel* m = model();
    if (!m)
        return {};
    const QVariant f = m->headerData(column, Qt::Horizontal, ColumnFieldRole);
    if (f.isValid() && !f.toString().isEmpty())
        return f.toString();
    if (auto* sql = qobject_cast<QSqlQueryModel*>(m)) {
        const QString name = sql->record().fieldName(column);
        if (!name.isEmpty())
            return name;
    }
    return columnTitle(column);
}

int DataGrid::columnOfTitle(const QString& title) const
{
    QAbstractItemModel* m = model();
    if (!m || title.trimmed().isEmpty())
        return -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (columnTitle(c).trimmed().compare(title.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    QAbstractItemModel* m = model();
    if (!m)
        return out;
    const QHeaderView* h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical >= 0 && !h->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

QString DataGrid::displayText(int row, int column) const
{
    QAbstractItemModel* m = model();
    if (!m)
        return {};
    const QVariant v = m->data(m->index(row, column), Qt::DisplayRole);
    const FormatKind kind = columnFormat(column);
    if (isNumericKind(kind) || kind == FormatKind::Date || v.metaType().id() == QMetaType::QDate
        || v.metaType().id() == QMetaType::QDateTime)
        return formatValue(kind, v);
    return v.toString();
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
    syncFooterGeometry();
    refreshFooter();
}

bool DataGrid::isFooterVisible() const { return !m_footer->isHidden(); }

void DataGrid::setSumFields(const QStringList& fields)
{
    m_sumFields = fields;
    m_sumTitles.clear();
    resolveSumColumns();
    refreshFooter();
}

void DataGrid::setSumTitles(const QStringList& upperCaseTitles)
{
    m_sumTitles = upperCaseTitles;
    m_sumFields.clear();
    resolveSumColumns();
    refreshFooter();
}

QList<int> DataGrid::sumColumns() const { return m_sumColumns; }

void DataGrid::resolveSumColumns()
{
    m_sumColumns.clear();
    for (const QString& t : m_sumTitles) {
        const int c = columnOfTitle(t);
        if (c >= 0 && !m_sumColumns.contains(c))
            m_sumColumns << c;
    }
    if (m_sumFields.isEmpty() || !model())
        return;
    for (int c = 0; c < model()->columnCount(); ++c)
        for (const QString& f : m_sumFields)
            if (columnField(c).compare(f, Qt::CaseInsensitive) == 0 && !m_sumColumns.contains(c))
                m_sumColumns << c;
}

void DataGrid::setFooterValue(int column, const QString& text)
{
    m_footerValues[column] = text;
    refreshFooter();
}

void DataGrid::clearFooterValues()
{
    m_footerValues.clear();
    refreshFooter();
}

QTableView* DataGrid::footerView() const { return m_footer; }

QString DataGrid::footerText(int column) const
{
    if (m_footerDirty)
        const_cast<DataGrid*>(this)->refreshFooter();
    const QStandardItem* item = m_footer->m_model.item(0, column);
    return item ? item->text() : QString();
}

void DataGrid::scheduleFooter()
{
    if (m_footerDirty)
        return;
    m_footerDirty = true;
    // Coalesce: a lazy model announces its rows batch by batch.
    QTimer::singleShot(0, this, [this] {
        if (m_footerDirty)
            refreshFooter();
    });
}

void DataGrid::refreshFooter()
{
    m_footerDirty = false;
    QAbstractItemModel* m = model();
    const int columns = m ? m->columnCount() : 0;
    QStandardItemModel& fm = m_footer->m_model;
    if (fm.columnCount() != columns || fm.rowCount() != 1) {
        fm.clear();
        fm.setRowCount(1);
        fm.setColumnCount(columns);
        syncFooterGeometry();
    }
    if (!m)
        return;
    // Sums over the model only when it holds every row: a partial sum would mislead.
    const bool complete = !m->canFetchMore(QModelIndex());
    const QList<int> visible = visibleColumns();
    const int first = visible.isEmpty() ? 0 : visible.first();
    const int rows = m->rowCount();
    for (int c = 0; c < columns; ++c) {
        QString text;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        if (m_footerValues.contains(c)) {
            text = m_footerValues.value(c);
            align = Qt::AlignRight | Qt::AlignVCenter;
        } else if (c == first && isFooterVisible()) {
            text = kTotalText;
        } else if (m_sumColumns.contains(c) && complete) {
            Money sum;
            for (int r = 0; r < rows; ++r)
                sum += Money::fromVariant(m->data(m->index(r, c), Qt::EditRole));
            FormatKind kind = columnFormat(c);
            if (!isNumericKind(kind))
                kind = FormatKind::Money;
            text = sum.format(patternOf(kind));
            align = Qt::AlignRight | Qt::AlignVCenter;
        }
        auto* item = new QStandardItem(text);
        item->setTextAlignment(align);
        fm.setItem(0, c, item);
    }
}

void DataGrid::syncFooterGeometry()
{
    const QHeaderView* h = m_view->horizontalHeader();
    QHeaderView* fh = m_footer->horizontalHeader();
    const int n = qMin(h->count(), fh->count());
    for (int logical = 0; logical < n; ++logical) {
        const bool hidden = h->isSectionHidden(logical);
        if (fh->isSectionHidden(logical) != hidden) {
            fh->setSectionHidden(logical, hidden);
            scheduleFooter();
        }
        if (!hidden && fh->sectionSize(logical) != h->sectionSize(logical))
            fh->resizeSection(logical, h->sectionSize(logical));
        const int want = h->visualIndex(logical);
        const int have = fh->visualIndex(logical);
        if (want >= 0 && have >= 0 && want != have)
            fh->moveSection(have, want);
    }
    const int left = m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0;
    const int right = m_view->verticalScrollBar()->isVisible() ? m_view->verticalScrollBar()->width() : 0;
    m_footer->setMargins(left, right);
    m_footer->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->value());
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncFooterGeometry();
}

void DataGrid::onTitleClicked(int column)
{
    QAbstractItemModel* m = model();
    if (!m || column < 0)
        return;
    m_sortOrder = (column == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    QHeaderView* h = m_view->horizontalHeader();
    h->setSortIndicatorShown(true);
    h->setSortIndicator(column, m_sortOrder);
    if (isSignalConnected(QMetaMethod::fromSignal(&DataGrid::sortRequested)))
        emit sortRequested(column, m_sortOrder);
    else
        m->sort(column, m_sortOrder);
}

void DBGridEhSum(DataGrid* grid, const QString& titles)
{
    if (!grid)
        return;
    QStringList pieces;
    for (const QString& p : SplitUpper(titles, QStringLiteral(",")))
        if (!p.trimmed().isEmpty())
            pieces << p.trimmed();
    grid->setFooterVisible(true);
    grid->setSumTitles(pieces);
}

bool SaveDBGridCol(const QString& layoutName, DataGrid* grid, QString* error)
{
    if (!grid || !grid->model() || grid->model()->columnCount() == 0)
        return true;
    QList<ColumnLayout> columns;
    for (int c : grid->visibleColumns())
        columns << ColumnLayout{grid->columnField(c), grid->view()->columnWidth(c)};
    return GridLayoutStore().save(layoutName, columns, error);
}

void GetDBGridCol(const QString& layoutName, DataGrid* grid)
{
    if (!grid || !grid->model() || grid->model()->columnCount() == 0)
        return;
    QAbstractItemModel* m = grid->model();
    QHeaderView* h = grid->view()->horizontalHeader();
    const QList<ColumnLayout> layout = GridLayoutStore().load(layoutName);
    for (int c = 0; c < m->columnCount(); ++c)
        h->resizeSection(c, kDefaultColumnWidth);
    int position = 0;
    for (const ColumnLayout& col : layout) {
        int logical = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (grid->columnField(c).compare(col.field, Qt::CaseInsensitive) == 0) {
                logical = c;
                break;
            }
        if (logical < 0)
            continue;
        h->moveSection(h->visualIndex(logical), position++);
        h->resizeSection(logical, col.width);
    }
}

void FitColumnWidths(DataGrid* grid)
{
    if (!grid || !grid->model())
        return;
    QAbstractItemModel* m = grid->model();
    QTableView* view = grid->view();
    const int current = view->currentIndex().isValid() ? view->currentIndex().row() : (m->rowCount() > 0 ? 0 : -1);
    const QFontMetrics cell = view->fontMetrics();
    const QFontMetrics title = view->horizontalHeader()->fontMetrics();
    const int unit = cell.horizontalAdvance(QLatin1Char('0'));
    // Counting characters cuts letters and Chinese text that are wider than a digit: the
    // measured text decides where it is wider, up to a bound that keeps one long remark
    // from pushing every other column out of sight.
    const int widest = qMax(unit * 48, 120);
    view->setUpdatesEnabled(false);
    for (int c = 0; c < m->columnCount(); ++c) {
        int chars = 10;
        int pixels = 0;
        if (current >= 0) {
            const QVariant v = m->data(m->index(current, c), Qt::DisplayRole);
            if (v.isValid() && !v.isNull()) {
                chars = byteLength(grid->columnTitle(c));
                pixels = title.horizontalAdvance(grid->columnTitle(c)) + 24;   // room for the sort marker
            }
        }
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString text = grid->displayText(r, c).trimmed();
            chars = qMax(chars, byteLength(text));
            pixels = qMax(pixels, cell.horizontalAdvance(text) + 2 * unit);
        }
        view->setColumnWidth(c, qMin(qMax((chars + 2) * unit, pixels), widest));
    }
    view->setUpdatesEnabled(true);
}

}
