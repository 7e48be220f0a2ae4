/*
 * Builds the entry hooks of the settlement and voucher families and registers them in
 * installMoneyEntryHooks. That function must run before forms of these families look up their
 * hooks. Both families share a bank account list that the header creates, reads and loads through
 * these hooks. Settlements pick one of the partner's open items into a row and show the current
 * amounts of the stored lines, while vouchers pick a fee item, each at most once.
 */
#include "bills/ui/MoneyEntryHooks.h"

#include "base/MoneyText.h"
#include "base/Prompt.h"
#include "base/TextUtil.h"
#include "basedata/FeeItems.h"
#include "basedata/ui/ChoiceBox.h"
#include "basedata/ui/FeePicker.h"
#include "bills/BillLinesModel.h"
#include "bills/SettlementLines.h"
#include "bills/ui/BillEntryForm.h"
#include "bills/ui/EntryHeader.h"
#include "bills/ui/OpenItemPicker.h"
#include "framework/ui/PickList.h"

#include <QLineEdit>

namespace nv {

namespace {

// The bank account box: pick-only, "iID)BankName)BankCode", reloaded on every drop-down.
QWidget* createBankBox(EntryHeader& header, const EntryControl&)
{
    auto* list = new PickList(header.form());
    list->setMinimumWidth(220);
    // Refilled before each drop-down, so accounts changed elsewhere appear without reopening the
    // form.
    QObject::connect(list, &PickList::aboutToShowPopup, list,
                     [&header, list] { refillChoices(list, header.database(), ChoiceList::Banks); });
    QObject::connect(list, &QComboBox::currentIndexChanged, &header, &EntryHeader::changed);
    return list;
}

void readBankBox(const EntryHeader& header, const EntryControl& c, BillHeader& h)
{
    const PickList* list = header.pickList(c.objectName);
    const QString text = list ? list->currentText().trimmed() : QString();
    // A negative key is stored as 0, which loadBankBox later shows as no selection. MiddlePart and
    // LastPart take the name and the code from the same text.
    const int key = KeyOf(text);
    h.bankId = key < 0 ? 0 : key;
    h.bankName = MiddlePart(text);
    h.bankCode = LastPart(text);
}

void loadBankBox(EntryHeader& header, const EntryControl& c, const BillHeader& h)
{
    PickList* list = header.pickList(c.objectName);
    if (!list)
        return;
    // A bank id of 0 or below clears the selection. Otherwise the "id)name)code" text is rebuilt
    // for matching: id 3, name "Cash" and code "001" give "3)Cash)001".
    if (h.bankId <= 0) {
        list->setCurrentIndex(-1);
        return;
    }
    list->setCurrentValue(QStringLiteral("%1)%2)%3").arg(h.bankId).arg(h.bankName, h.bankCode));
}

EntryHooks bankHooks()
{
    EntryHooks h;
    h.createControl = createBankBox;
    h.readControl = readBankBox;
    h.loadControl = loadBankBox;
    return h;
}

// Writes the item's total, settled part and open part into the row; no item empties all three
// cells.
void showItem(BillEntryForm& form, int row, const std::optional<SettledItem>& item)
{
    form.setCell(row, QStringLiteral("BillMoney"), item ? plainMoneyText(item->amount) : QString());
    form.setCell(row, QStringLiteral("GetedMoney"), item ? plainMoneyText(item->settled) : QString());
    form.setCell(row, QStringLiteral("NotGetMoney"), item ? plainMoneyText(item->open()) : QString());
}

// ">>" or "增加信息" in a receipt or payment: choose one of the partner's open items into the
// current row, proposing its whole open amount.
bool pickOpenItem(BillEntryForm& form, int row)
{
    const QString partner = form.header().partnerCode();
    // Open items belong to a partner, so a partner must be chosen first.
    if (partner.isEmpty()) {
        ShowWarning(kChoosePartnerText);
        return false;
    }
    const QString number = runOpenItemPicker(form.database(), form.info().kind, partner, &form).trimmed();
    if (number.isEmpty())
        return false;
    if (form.lines()->rowOfKey(number) >= 0) {
        ShowWarning(keyTwiceText(form.info(), number));
        return false;
    }
    QString error;
    const auto item = findSettledItem(form.database(), form.info(), number, &error);
    // The lookup's error is checked before its result. A null item with no error fills nothing and
    // shows no message.
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    if (!item)
        return false;
    form.setCell(row, QStringLiteral("BusBillCode"), item->billCode);
    form.setCell(row, QStringLiteral("BillType"), item->typeText);
    showItem(form, row, item);
    // The amount this bill settles starts at the whole open amount, so settling an item in full
    // needs no typing.
    form.setCell(row, QStringLiteral("ThisGet"), plainMoneyText(item->open()));
    return true;
}

// A reopened receipt or payment shows each item as it stands now; a line whose item is gone
// keeps its place with empty amounts, so it can be deleted.
void showSettledItems(BillEntryForm& form, const Bill& bill)
{
    QList<SettlementLineState> lines;
    QString error;
    if (!loadSettlementLines(form.database(), form.info(), bill.header.billCode, &lines, &error)) {
        ShowError(error);
        return;
    }
    // Rows are matched to the stored states by line number. A row with no matching state keeps the
    // cells it was loaded with.
    for (int r = 0; r < form.lines()->rowCount(); ++r) {
        const int sh = form.lineNumber(r);
        for (const SettlementLineState& l : lines)
            if (l.sh == sh) {
                showItem(form, r, l.item);
                break;
            }
    }
}

// ">>" or "增加信息" in a voucher: a fee item at most once per voucher.
bool pickFee(BillEntryForm& form, int row)
{
    const QString name = runFeePicker(form.database(), &form).trimmed();
    if (name.isEmpty())
        return false;
    // A repeated fee name is refused before the lookup.
    if (form.lines()->rowOfKey(name) >= 0) {
        ShowWarning(keyTwiceText(form.info(), name));
        return false;
    }
    QString error;
    const auto stored = findFeeItem(form.database(), name, &error);
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    // A name not found as a stored fee item fills nothing; otherwise the value returned by
    // findFeeItem is written, not the picked text.
    if (!stored)
        return false;
    form.setCell(row, QStringLiteral("FeeName"), *stored);
    return true;
}

}

void installMoneyEntryHooks()
{
    // Both families start from the bank hooks and add their own key picker; only settlements
    // reload line amounts.
    EntryHooks settlement = bankHooks();
    settlement.pickKey = pickOpenItem;
    settlement.loadLines = showSettledItems;
    setEntryHooks(BillFamily::Settlement, settlement);

    EntryHooks voucher = bankHooks();
    voucher.pickKey = pickFee;
    setEntryHooks(BillFamily::Voucher, voucher);
}

}
