#pragma once

#include "bills/PriceHistory.h"

#include <QDialog>
#include <QList>

#include <functional>

class QTableWidget;

namespace nv {

// F8 in the price cell of a trade bill: the partner's last prices of the goods item (date,
// bill, quantity, price, discount), newest first. Enter or a double click takes the current
// row; Esc takes none.
class PriceHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    PriceHistoryDialog(const QList<PriceHistoryRow>& rows, const QString& title, QWidget* parent = nullptr);
    // The row taken; -1 when none was.
    int chosen() const { return m_chosen; }
    // Tests drive the dialog in place of exec().
    static void setHook(std::function<void(PriceHistoryDialog*)> hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take();
    QTableWidget* m_grid = nullptr;
    int m_chosen = -1;
};

}
