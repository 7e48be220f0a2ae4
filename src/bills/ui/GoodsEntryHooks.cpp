/*
 * Supplies the goods families' key picker and price-cell key handler, and fills a grid row from a
 * goods code. pickGoods opens the goods picker and passes the chosen code to fillGoodsRow.
 * fillGoodsRow rejects repeats, looks the item up (in the chosen warehouse's ledger for a stock
 * count), applies the out-of-stock rule and writes the proposed cells. priceKey turns F8 in a
 * trade bill's price cell into the price history dialog, and the row chosen there overwrites the
 * price and discount.
 */
#include "bills/ui/GoodsEntryHooks.h"

#include "base/AppState.h"
#include "base/MoneyText.h"
#include "base/Prompt.h"
#include "bills/BillLinesModel.h"
#include "bills/GoodsLookup.h"
#include "bills/PriceHistory.h"
#include "bills/ui/BillEntryForm.h"
#include "bills/ui/EntryHeader.h"
#include "bills/ui/PriceHistoryDialog.h"
#include "db/BookkeepingRules.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/PickList.h"

#include <QKeyEvent>
#include <QTableView>

namespace nv {

namespace {

// Returns true when the item is refused, after a message has been shown. The check runs only for
// kinds with a stock-out warehouse field and only while the no-out-of-stock rule is on. With no
// warehouse chosen, the item is refused and focus moves to the warehouse list.
bool refusedOutOfStock(BillEntryForm& form, const QString& code, const QString& name)
{
    const std::optional<HeaderField> side = stockOutWarehouseField(form.info());
    if (!side || !BookkeepingRules::read(form.database()).noOutOfStock)
        return false;
    const EntryControl* list = form.header().warehouseRow(*side);
    const qint64 warehouse = list ? form.header().warehouseOf(list->objectName) : 0;
    if (warehouse == 0) {
        // Uses the warehouse row's own check message when the kind has that row, otherwise the
        // kind's general warehouse text.
        ShowWarning(list ? list->check : form.info().texts.checkWarehouse);
        if (list)
            form.header().control(list->objectName)->setFocus();
        return true;
    }
    QString error;
    const QString refusal = outOfStockRefusal(form.database(), warehouse, code, name, &error);
    if (refusal.isEmpty())
        return false;
    // A failing query shows its error; otherwise the refusal text is shown as a warning.
    if (!error.isEmpty())
        ShowError(error);
    else
        ShowWarning(refusal);
    return true;
}

bool pickGoods(BillEntryForm& form, int row)
{
    // The count reads the ledger of its warehouse: the warehouse comes first.
    PickList* warehouse = form.header().firstWarehouse();
    // Returning false leaves the row unchanged, and the popup opens so the user can pick the
    // warehouse at once.
    if (form.info().family == BillFamily::StockCount && form.header().warehouseOf(warehouse->objectName()) == 0) {
        ShowWarning(form.info().texts.checkWarehouse);
        warehouse->setFocus();
        warehouse->showPopup();
        return false;
    }
    const PickerResult r = form.pick(PickerKind::Goods);
    // An empty picker result fills nothing.
    return !r.isEmpty() && fillGoodsRow(form, row, r.text);
}

// Does nothing unless the row has a goods code and the header has a partner. At most
// kPriceHistoryRows rows are offered.
void showPriceHistory(BillEntryForm& form, int row)
{
    const QString code = form.cell(row, QStringLiteral("SpCode"));
    const QString partner = form.header().partnerCode();
    if (code.isEmpty() || partner.isEmpty())
        return;
    QList<PriceHistoryRow> rows;
    QString error;
    if (!priceHistory(form.database(), form.info().kind, partner, code, kPriceHistoryRows, &rows, &error)) {
        ShowError(error);
        return;
    }
    if (rows.isEmpty()) {
        ShowInfo(kNoPriceHistoryText);
        return;
    }
    PriceHistoryDialog dialog(rows, QStringLiteral("历史价格：%1").arg(form.cell(row, QStringLiteral("SpName"))), &form);
    execModal(dialog);
    // If the dialog is not accepted, or no row was chosen, the cells stay as they were.
    if (dialog.result() != QDialog::Accepted || dialog.chosen() < 0)
        return;
    const PriceHistoryRow& taken = rows[dialog.chosen()];
    form.setCell(row, QStringLiteral("SpPrice"), taken.price.format(appState().PriceFormat));
    form.setCell(row, QStringLiteral("JK"), plainMoneyText(taken.jk));
    form.setCurrentCell(row, QStringLiteral("SpPrice"));
    form.strGrid()->setFocus();
}

bool priceKey(BillEntryForm& form, int row, const QString& field, const QKeyEvent& key)
{
    if (key.key() != Qt::Key_F8 || form.info().family != BillFamily::Trade || field != QLatin1String("SpPrice"))
        return false;
    form.strGrid()->setFocus();   // an open cell editor keeps its text
    // The key is taken either way, but when FOpt() is 2 no history is shown.
    if (form.FOpt() != 2)
        showPriceHistory(form, row);
    return true;
}

}

const EntryHooks& goodsEntryHooks()
{
    static const EntryHooks hooks = [] {
        EntryHooks h;
        h.pickKey = pickGoods;
        h.cellKey = priceKey;
        return h;
    }();
    return hooks;
}

bool fillGoodsRow(BillEntryForm& form, int row, const QString& spCode)
{
    const QString code = spCode.trimmed();
    const BillKindInfo& k = form.info();
    Database& db = form.database();
    if (code.isEmpty())
        return false;
    // A code already in the grid is refused with a warning before any lookup.
    if (form.lines()->rowOfKey(code) >= 0) {
        ShowWarning(keyTwiceText(k, code));
        return false;
    }
    const bool counting = k.family == BillFamily::StockCount;
    const GoodsLookupResult r = counting ? lookupCountedGoods(db, code,
                                                              form.header().warehouseOf(form.header().firstWarehouse()->objectName()))
                                         : lookupGoods(db, k.lookupKind, code);
    // Outcomes are checked in order: a failed query shows its error, a missing ledger row gives a
    // warning, and any outcome other than Found fills nothing without a message.
    if (r.outcome == LookupOutcome::Failed) {
        ShowError(r.error);
        return false;
    }
    if (r.outcome == LookupOutcome::NoLedgerRow) {
        ShowWarning(kNoLedgerRowText);
        return false;
    }
    // Stock counts skip the out-of-stock rule.
    if (r.outcome != LookupOutcome::Found || (!counting && refusedOutOfStock(form, r.row.spCode, r.row.spName)))
        return false;
    QList<QPair<QString, QString>> cells = {
        {QStringLiteral("SpCode"), r.row.spCode}, {QStringLiteral("SpName"), r.row.spName}, {QStringLiteral("SpColor"), r.row.spColor},
        {QStringLiteral("SpKg"), r.row.spKg},     {QStringLiteral("SpDw"), r.row.spDw},
    };
    if (counting) {
        cells.append({QStringLiteral("SpSysQty"), plainMoneyText(r.row.ledgerQty)});
    } else {
        cells.append({QStringLiteral("SpQty"), QStringLiteral("1")});
        // The proposal starts from the looked-up price and the form's default discount FJK. When
        // price memory applies, the latest history row replaces both.
        Money price = r.row.price;
        Money jk = form.FJK();
        // Price memory: what the partner last got for the item on an audited bill of this kind.
        const QString partner = form.header().partnerCode();
        QList<PriceHistoryRow> last;
        if (k.family == BillFamily::Trade && priceMemoryOn() && !partner.isEmpty()
            && priceHistory(db, k.kind, partner, r.row.spCode, 1, &last, nullptr) && !last.isEmpty()) {
            price = last.first().price;
            jk = last.first().jk;
        }
        // For items without a price the price cell is not written.
        if (r.row.hasPrice)
            cells.append({QStringLiteral("SpPrice"), price.format(appState().PriceFormat)});
        cells.append({QStringLiteral("JK"), plainMoneyText(jk)});
    }
    // Cells are written in list order: code and names first, then quantity or system quantity,
    // then price and discount.
    for (const auto& [field, value] : cells)
        form.setCell(row, field, value);
    return true;
}

}
