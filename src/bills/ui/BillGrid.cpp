/*
 * Builds the line grid of a bill entry form as a table view over a BillLinesModel that it creates
 * and owns. Column widths come from the kind's line columns, and a delegate restricts typed number
 * cells. A small picker button on the viewport is moved over the key column (column 1) whenever
 * the current cell, a scroll position or the row count changes; a click on it or a double-click
 * there emits keyPickWanted. The context menu actions are created here and exposed for the form to
 * connect. setViewOnly switches editing, the picker and the row actions off together.
 */
#include "bills/ui/BillGrid.h"

#include "bills/BillLinesModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace nv {

namespace {

// Cell editors of the typed number columns accept digits and one decimal point; a minus
// sign only where the family allows one (a counted quantity may be negative).
class NumberDelegate : public QStyledItemDelegate
{
public:
    NumberDelegate(QList<int> numberColumns, bool minus, QObject* parent)
        : QStyledItemDelegate(parent), m_columns(std::move(numberColumns)), m_minus(minus)
    {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        // Only line-edit editors of the listed columns get a validator; every other cell keeps the
        // default editor unchanged.
        if (auto* e = qobject_cast<QLineEdit*>(w); e && m_columns.contains(index.column())) {
            // Both patterns accept empty or partial input such as "" or "." while typing. With
            // m_minus, "-3.5" is accepted; without it the minus sign is refused. The validator is
            // parented to the editor and goes away with it.
            const QString re = m_minus ? QStringLiteral("-?[0-9]*\\.?[0-9]*") : QStringLiteral("[0-9]*\\.?[0-9]*");
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(re), e));
        }
        return w;
    }

private:
    QList<int> m_columns;
    bool m_minus;
};

// Editing opens on double-click, the edit key or any typed key; setViewOnly swaps these for no
// triggers and back.
const QAbstractItemView::EditTriggers kEditTriggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                      | QAbstractItemView::AnyKeyPressed;

}

BillGrid::BillGrid(const BillKindInfo& kind, QWidget* parent)
    : QTableView(parent), m_kind(kind), m_lines(new BillLinesModel(kind, this))
{
    setObjectName(QStringLiteral("strGrid"));
    setModel(m_lines);
    const QList<ColumnDef>& cols = kind.lineColumns;
    QList<int> numbers;
    // A column counts as a number column only when it is both editable and of a numeric format;
    // these indexes go to the delegate.
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].editable && isNumericKind(cols[c].format))
            numbers << c;
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setFixedHeight(30);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(kEditTriggers);
    setAlternatingRowColors(true);
    setStyleSheet(QStringLiteral("QTableView { alternate-background-color: #FFFFFF; background: #F9F9F9; }"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A minus sign is allowed only for the StockCount family.
    setItemDelegate(new NumberDelegate(numbers, kind.family == BillFamily::StockCount, this));
    // Width hints in characters; the line number and the goods texts get fixed defaults.
    const QFontMetrics fm(font());
    for (int c = 0; c < cols.size(); ++c) {
        int chars = cols[c].width;
        // A width of 0 or less picks a default: 4 characters for column 0, 16 for the SpName
        // field, 9 for numeric formats and 10 for anything else.
        if (chars <= 0)
            chars = c == 0 ? 4 : cols[c].field == QLatin1String("SpName") ? 16 : isNumericKind(cols[c].format) ? 9 : 10;
        // Pixels are the width of '0' times the character count plus 12; with a 7-pixel '0' and
        // the 9-character default this gives 7*9+12 = 75.
        setColumnWidth(c, fm.horizontalAdvance(QLatin1Char('0')) * chars + 12);
    }
    horizontalHeader()->setStretchLastSection(true);

    // Parented to the viewport, so its position is in viewport coordinates, the same ones
    // visualRect returns.
    m_keyButton = new QPushButton(QStringLiteral(">>"), viewport());
    m_keyButton->setObjectName(QStringLiteral("btnSelectSP"));
    m_keyButton->setFixedSize(22, 20);
    // NoFocus keeps a click on the button from taking focus away from the current cell.
    m_keyButton->setFocusPolicy(Qt::NoFocus);
    m_keyButton->hide();
    connect(m_keyButton, &QPushButton::clicked, this, &BillGrid::keyPickWanted);
    // Every event that can move the key cell or change which cell is current also repositions or
    // hides the button.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &BillGrid::placeKeyButton);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &BillGrid::placeKeyButton);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &BillGrid::placeKeyButton);
    connect(m_lines, &QAbstractItemModel::rowsRemoved, this, &BillGrid::placeKeyButton);
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click in the key column asks for the picker only while editing is allowed.
        if (index.column() == 1 && !m_view)
            emit keyPickWanted();
    });

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmGrid"));
    m_addInfo = m_menu->addAction(QStringLiteral("增加信息"));
    m_print = m_menu->addAction(QStringLiteral("打印单据"));
    m_deleteLine = m_menu->addAction(QStringLiteral("删除选中行"));
    m_copy = m_menu->addAction(QStringLiteral("复制表格信息"));
    m_menu->addSeparator();
    m_addRow = m_menu->addAction(QStringLiteral("增加表格行"));
    m_clear = m_menu->addAction(QStringLiteral("清除表格数据"));
    m_addInfo->setObjectName(QStringLiteral("miAddInfo"));
    m_deleteLine->setObjectName(QStringLiteral("miDeleteLine"));
    m_addRow->setObjectName(QStringLiteral("miAddRow"));
    m_clear->setObjectName(QStringLiteral("miClear"));
    // The request point is in viewport coordinates, so it is mapped to global coordinates through
    // the viewport.
    connect(this, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menu->popup(viewport()->mapToGlobal(p)); });
}

QString BillGrid::currentField() const { return m_lines->fieldOf(currentIndex().column()); }

void BillGrid::setCurrentCell(int row, const QString& field) { setCurrentIndex(m_lines->index(row, m_lines->columnOf(field))); }

void BillGrid::moveTo(int row, int column, bool openEditor)
{
    // A negative column leaves both focus and the current cell unchanged.
    if (column < 0)
        return;
    setFocus();
    const QModelIndex index = m_lines->index(row, column);
    setCurrentIndex(index);
    // Without openEditor, or on a cell the model does not mark editable, only the current cell
    // moves.
    if (!openEditor || !(m_lines->flags(index) & Qt::ItemIsEditable))
        return;
    QTableView::edit(index);
    // selectAll makes the first keystroke replace the cell's text; when the widget is not a
    // QLineEdit the cast yields null and nothing is selected.
    if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(index)))
        editor->selectAll();
}

void BillGrid::setViewOnly(bool view)
{
    m_view = view;
    m_lines->setReadOnly(view);
    setEditTriggers(view ? QAbstractItemView::NoEditTriggers : kEditTriggers);
    m_keyButton->setEnabled(!view);
    // Only these three actions follow the view flag; print, copy and clear keep their state.
    for (QAction* a : {m_addInfo, m_addRow, m_deleteLine})
        a->setEnabled(!view);
    // Called so the button hides at once when view-only is set, without waiting for a cell change.
    placeKeyButton();
}

QString BillGrid::copyText() const
{
    auto rowText = [](const QStringList& cells) {
        QString s;
        // Each cell is trimmed and followed by a tab, so every output line ends with a trailing
        // tab.
        for (const QString& c : cells)
            s += c.trimmed() + QLatin1Char('\t');
        return s;
    };
    const QList<ColumnDef>& cols = m_kind.lineColumns;
    QStringList heads;
    // Column 0 is left out of both the titles and the rows.
    for (int c = 1; c < cols.size(); ++c)
        heads << cols[c].title;
    QStringList out{rowText(heads)};
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        // Rows whose key column (column 1) is empty are skipped, so blank grid rows never reach
        // the copy.
        if (m_lines->text(r, cols.value(1).field).isEmpty())
            continue;
        QStringList cells;
        for (int c = 1; c < cols.size(); ++c)
            cells << m_lines->text(r, cols[c].field);
        out << rowText(cells);
    }
    // Lines are joined with newlines, with none after the last line.
    return out.join(QLatin1Char('\n'));
}

void BillGrid::placeKeyButton()
{
    const int row = currentRow();
    // The button shows only in edit mode, and only while the current cell is in the key column.
    if (m_view || row < 0 || currentIndex().column() != 1) {
        m_keyButton->hide();
        return;
    }
    const QRect r = visualRect(m_lines->index(row, 1));
    // The button's height follows the cell's height minus 2 pixels, never below 16.
    m_keyButton->setFixedHeight(qMax(16, r.height() - 2));
    // The button sits flush with the cell's right edge and one pixel inside its top.
    m_keyButton->move(r.right() - m_keyButton->width() + 1, r.top() + 1);
    m_keyButton->show();
    // raise keeps the button above the other viewport children, such as an open cell editor.
    m_keyButton->raise();
}

}
