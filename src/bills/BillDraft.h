#pragma once

#include "bills/Bill.h"
#include "bills/BillKinds.h"
#include "db/Database.h"

#include <QList>
#include <QString>
#include <optional>

namespace nv {

// Texts of the input checks every kind shares (the per-kind ones are in the kind rows).
inline const QString kEmptyNumberText = QStringLiteral("单据编号不能为空。");
inline const QString kChooseHandlerText = QStringLiteral("请选择经手人。");
inline const QString kSameGoodsText = QStringLiteral("表格中已存在相同的行信息，请重新选择。");
// "本单据【单据编号：…】已经存在于列表中，请重新选择。"
QString itemAlreadyListedText(const QString& billCode);
// The refusal of a second line with the key of an earlier one: the settled bill's own text
// for receipts and payments, the shared one for goods and fee items.
QString keyTwiceText(const BillKindInfo& k, const QString& key);
// A new bill whose provisional number another workstation took meanwhile is stored under the
// next free number; the clerk is told the number it got.
QString renumberedText(const QString& billCode);

// What a failed check is about.
enum class DraftRule {
    Number,          // a stored bill without its number
    Handler,         // no handler
    HeaderControl,   // a checked header control (partner, warehouse, in/out type, bank) is empty
    SameWarehouse,   // a transfer out of and into one warehouse
    Total,           // a voucher whose total is not above zero
    LineIncomplete,  // a line without a required field or with an unreadable number
    KeyTwice,        // a goods item, fee item or settled bill on a second line
    NoLines,         // no line with a key
};

// One failed check: the text to show and where the cursor goes. `control` names the header
// control ("edtCode", "edtEmp" or an entry control's object name) with its field; a line
// problem names the line (an index into the draft's lines) and the line field.
struct DraftProblem
{
    DraftRule rule = DraftRule::NoLines;
    QString text;
    QString control;
    std::optional<HeaderField> field;
    int line = -1;
    QString lineField;
};

// A bill as it is being written: the typed header and lines of one kind, new or stored.
// validate() holds every input rule of a bill, read from the kind row, so that each writer
// (the entry form, the store, the command line, an import) refuses the same bills:
//  1. a stored bill has its number; the handler is named;
//  2. the kind's checked header controls, in their check order (partner, warehouses,
//     in/out type, bank account), are filled;
//  3. a transfer names two different warehouses;
//  4. a voucher's total (the sum of its lines, single lines may be negative) is above zero;
//  5. every line with a key has its family's required fields, numbers readable, and no key
//     (goods code, fee item, settled bill) stands on two lines;
//  6. at least one line has a key.
// Lines without a key are empty rows and are ignored. A new bill's number is provisional:
// the store issues the real one at save.
class BillDraft
{
public:
    explicit BillDraft(Bill bill, bool stored = false) : m_bill(std::move(bill)), m_stored(stored) {}

    const Bill& bill() const { return m_bill; }
    Bill& bill() { return m_bill; }
    const BillKindInfo& info() const { return billKind(m_bill.kind); }
    bool isStored() const { return m_stored; }

    // Every failed check, in the order above; the first is the one to show.
    QList<DraftProblem> validate() const;

private:
    Bill m_bill;
    bool m_stored = false;
};

// Whether a checked header control of the kind is empty in the header.
bool headerControlEmpty(const EntryControl& control, const BillHeader& header);

// What a partner brings to a new bill: the contact details copied into the header and the
// discount proposed for new lines (CusPrice: a factor, not a price).
struct PartnerDefaults
{
    QString address, phone, contact;
    Money discount = Money::fromInt(1);
};
// The partner's defaults; nullopt when no partner has the code or its row cannot be read.
std::optional<PartnerDefaults> partnerDefaults(Database& db, const QString& cusCode);
}
