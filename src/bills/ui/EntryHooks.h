#pragma once

#include "bills/Bill.h"
#include "bills/BillKinds.h"

#include <QList>
#include <functional>

class QKeyEvent;
class QWidget;

namespace nv {

class BillEntryForm;
class EntryHeader;

// What a family adds to the entry form beyond its kind rows: the goods families' lookups
// (bills/ui/GoodsEntryHooks) come with the form; receipts, payments and vouchers register
// theirs at start (bills/ui/MoneyEntryHooks). Every member is optional.
struct EntryHooks
{
    // The key column's picker ("增加信息", ">>", Enter or double-click in the key column):
    // fill the row (BillEntryForm::setCell by field) and return true when a line was filled.
    std::function<bool(BillEntryForm& form, int row)> pickKey;
    // A key pressed in a grid cell before the cell sees it (F8 in a price cell); true when
    // the key was taken.
    std::function<bool(BillEntryForm& form, int row, const QString& field, const QKeyEvent& key)> cellKey;
    // Controls of kind Bank (or any other the header does not build): create the widget,
    // write it into the bill's header and show the header's value.
    std::function<QWidget*(EntryHeader& header, const EntryControl& control)> createControl;
    std::function<void(const EntryHeader& header, const EntryControl& control, BillHeader& into)> readControl;
    std::function<void(EntryHeader& header, const EntryControl& control, const BillHeader& from)> loadControl;
    // After a stored bill's lines are in the grid: cells that are not line fields (the
    // settled items' current amounts).
    std::function<void(BillEntryForm& form, const Bill& bill)> loadLines;
};

void setEntryHooks(BillFamily family, EntryHooks hooks);
// The family's hooks: those registered, else the goods hooks for a goods family, else none.
const EntryHooks& entryHooks(BillFamily family);

}
