/*
 * Shows a read-only, five-column table of price history rows and records which row the user takes.
 * The constructor fills one row per entry, formatting quantity and price with the app state's
 * count and price formats. Enter, caught by an event filter on the grid, and a double click both
 * call take(). take() stores the current row and accepts. setHook stores a test hook through
 * modalHook for this dialog type.
 */
#include "bills/ui/PriceHistoryDialog.h"

#include "base/AppState.h"
#include "framework/ui/ModalHook.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace nv {

PriceHistoryDialog::PriceHistoryDialog(const QList<PriceHistoryRow>& rows, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmPriceHistory"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_grid = new QTableWidget(int(rows.size()), 5, this);
    m_grid->setObjectName(QStringLiteral("grdPriceHistory"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("数量"),
                                       QStringLiteral("单价"), QStringLiteral("折扣")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    const AppState& s = appState();
    // Formats with four decimals, then chops trailing zeros and then the dot, but only while the
    // text holds a dot. For example, "0.9500" becomes "0.95" and "1.0000" becomes "1".
    auto plain = [](Money m) {   // a discount as typed: "0.95", "1"
        QString t = m.toString(4);
        while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
            t.chop(1);
        return t;
    };
    for (int r = 0; r < rows.size(); ++r) {
        const PriceHistoryRow& h = rows[r];
        const QStringList texts = {h.date.toString(QStringLiteral("yyyy-MM-dd")), h.billCode, h.qty.format(s.CountFormat),
                                   h.price.format(s.PriceFormat), plain(h.jk)};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Columns from index 2 on (quantity, price, discount) are right-aligned; date and bill
            // number stay left-aligned.
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
    m_grid->resizeColumnsToContents();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Makes row 0 current, so Enter at once takes the newest row. With no rows the current row
    // stays -1, and take() does nothing.
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    // Return and Enter pressed on the grid go through eventFilter, which turns them into take().
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { take(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    resize(520, 300);
}

bool PriceHistoryDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            take();
            // Returning true consumes the key, so the grid and the dialog never handle it
            // themselves.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PriceHistoryDialog::setHook(std::function<void(PriceHistoryDialog*)> hook)
{
    modalHook<PriceHistoryDialog>() = std::move(hook);
}

void PriceHistoryDialog::take()
{
    m_chosen = m_grid->currentRow();
    // With no current row the dialog stays open and chosen() keeps -1.
    if (m_chosen >= 0)
        accept();
}

}
