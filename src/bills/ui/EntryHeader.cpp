/*
 * Builds the header section of a bill entry form and moves values between its widgets and a
 * BillHeader. build creates the fixed number, date and handler widgets, then one control per entry
 * control of the kind, and records each one by object name in m_controls. read, load, clear and
 * setViewOnly find the controls there, so build must run before them. Every editable widget
 * forwards its change signal to changed. The partner's address, phone, contact and discount are
 * kept in members rather than widgets, and read and load carry them between the header and those
 * members.
 */
#include "bills/ui/EntryHeader.h"

#include "base/Clock.h"
#include "base/TextUtil.h"
#include "basedata/MasterKinds.h"
#include "basedata/ui/ChoiceBox.h"
#include "bills/ui/EntryHooks.h"
#include "db/DataServices.h"
#include "framework/ui/PickList.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace nv {

namespace {

// The grey background that read-only boxes get, so they stand apart from editable ones.
const QString kGrey = QStringLiteral("QLineEdit { background: #F0F0F0; }");
// Separates a key from its name in the texts shown; TextBefore and TextAfter split "C01)name" into
// the code "C01" and the name.
const QString kSeparator = QStringLiteral(")");

// A box with its picker button ">>" beside it.
QWidget* withButton(QWidget* parent, QWidget* box, QPushButton* button)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    // A stretch of 1 gives the box all the spare width, while the button keeps its fixed 32
    // pixels.
    h->addWidget(box, 1);
    h->addWidget(button);
    return w;
}

// Picker buttons take no focus and are never auto-default, so Tab skips them and Enter in the form
// does not click them.
QPushButton* pickerButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFixedWidth(32);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Maps a text control's field to the BillHeader string it edits. Other fields give null, and then
// read skips the box while load empties it.
QString* textField(BillHeader& h, HeaderField f)
{
    switch (f) {
    case HeaderField::Note: return &h.note;
    case HeaderField::Remark: return &h.remark;
    case HeaderField::DBillCode: return &h.dBillCode;
    case HeaderField::FpCode: return &h.fpCode;
    default: return nullptr;
    }
}

}

// The object is parented to the form, which therefore owns it. db and kind are held by reference
// and must outlive it.
EntryHeader::EntryHeader(Database& db, const BillKindInfo& kind, QWidget* form) : QObject(form), m_db(db), m_kind(kind), m_form(form)
{}

// Each box made here reports edits through changed, read-only ones included, since pickers and
// load set their text.
QLineEdit* EntryHeader::lineEdit(const QString& name, bool readOnly)
{
    auto* e = new QLineEdit(m_form);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setStyleSheet(kGrey);
    connect(e, &QLineEdit::textChanged, this, &EntryHeader::changed);
    return e;
}

// A Party control is a read-only box that only its picker fills. Warehouse and InOutType controls
// share one PickList path and differ only in the choice list they use.
QWidget* EntryHeader::buildControl(const EntryControl& c)
{
    switch (c.kind) {
    case EntryControlKind::Party: {
        QLineEdit* e = lineEdit(c.objectName, true);
        m_controls.insert(c.objectName, e);
        auto* b = pickerButton(m_form, QStringLiteral("btnSelectCus"),
                               c.buttonCaption.isEmpty() ? QStringLiteral(">>") : c.buttonCaption);
        connect(b, &QPushButton::clicked, this, &EntryHeader::partnerPickWanted);
        m_buttons << b;
        return withButton(m_form, e, b);
    }
    case EntryControlKind::Warehouse:
    case EntryControlKind::InOutType: {
        auto* list = new PickList(m_form);
        list->setObjectName(c.objectName);
        m_controls.insert(c.objectName, list);
        const bool warehouse = c.kind == EntryControlKind::Warehouse;
        // The choices are refilled just before each drop-down, so the list shows the data as it
        // stands at that moment.
        connect(list, &PickList::aboutToShowPopup, this, [this, list, warehouse] {
            refillChoices(list, m_db, warehouse ? ChoiceList::Warehouses : ChoiceList::InOutTypes, !warehouse);
        });
        connect(list, &QComboBox::currentIndexChanged, this, &EntryHeader::changed);
        // Only warehouse lists are filled at once, so a warehouse can be loaded or read before the
        // first drop-down. Type lists stay empty until they are opened.
        if (warehouse)
            refillChoices(list, m_db, ChoiceList::Warehouses);
        return list;
    }
    case EntryControlKind::Text: {
        QLineEdit* e = lineEdit(c.objectName, false);
        m_controls.insert(c.objectName, e);
        return e;
    }
    // Bank falls through to the family hooks below, like any kind the switch does not handle.
    case EntryControlKind::Bank: break;
    }
    // Controls the header does not build come from the family's hooks.
    const EntryHooks& hooks = entryHooks(m_kind.family);
    QWidget* w = hooks.createControl ? hooks.createControl(*this, c) : nullptr;
    if (!w)
        w = lineEdit(c.objectName, true);   // without hooks the box shows, read-only, what is stored
    // The name is set here as well, so that control() finds a hook-built widget even when the hook
    // did not name it.
    w->setObjectName(c.objectName);
    m_controls.insert(c.objectName, w);
    return w;
}

// Row 0 holds the number, date and handler as label/field pairs in columns 0 to 5; the entry
// controls start at row 1.
void EntryHeader::build(QGridLayout* g)
{
    m_code = lineEdit(QStringLiteral("edtCode"), true);
    m_date = new QDateEdit(m_form);
    m_date->setObjectName(QStringLiteral("dDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setDate(Clock::today());
    connect(m_date, &QDateEdit::dateChanged, this, &EntryHeader::changed);
    m_emp = lineEdit(QStringLiteral("edtEmp"), true);
    auto* selectEmp = pickerButton(m_form, QStringLiteral("btnSelectEmp"), QStringLiteral(">>"));
    connect(selectEmp, &QPushButton::clicked, this, &EntryHeader::handlerPickWanted);
    m_buttons << selectEmp;

    g->setHorizontalSpacing(8);
    g->addWidget(new QLabel(QStringLiteral("单据编号"), m_form), 0, 0);
    g->addWidget(m_code, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("业务日期 "), m_form), 0, 2);
    g->addWidget(m_date, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("经手人"), m_form), 0, 4);
    g->addWidget(withButton(m_form, m_emp, selectEmp), 0, 5);

    // The kind's rows: two to a line, a wide row on a line of its own.
    int row = 1, slot = 0;
    for (const EntryControl& c : m_kind.entryControls) {
        QWidget* w = buildControl(c);
        // Example: controls A, B, wide C, then D. A takes columns 0 and 1 of row 1, and B takes
        // column 2 with its field spanning 3 to 5. C takes row 2 with its field spanning columns 1
        // to 5, and D starts row 3. A wide control that follows a lone half-line starts a new line
        // and leaves that half empty.
        if (c.wide && slot > 0) {
            ++row;
            slot = 0;
        }
        g->addWidget(new QLabel(c.caption, m_form), row, slot * 2);
        if (c.wide) {
            g->addWidget(w, row++, 1, 1, 5);
            continue;
        }
        g->addWidget(w, row, slot * 2 + 1, 1, slot == 1 ? 3 : 1);
        if (++slot == 2) {
            ++row;
            slot = 0;
        }
    }
    // Only the field columns stretch; the label columns 0, 2 and 4 keep their natural width.
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);

    // Marks a field that the save checks: the tooltip carries the check's message, and line edits
    // also show the required placeholder.
    auto required = [](QWidget* w, const QString& rule) {
        w->setToolTip(rule);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setPlaceholderText(kRequiredPlaceholder);
    };
    required(m_emp, kChooseHandlerText);
    // Only controls whose row has a check message are marked.
    for (const EntryControl& c : m_kind.entryControls)
        if (QWidget* w = control(c.objectName); w && !c.check.isEmpty())
            required(w, c.check);
}

QLineEdit* EntryHeader::edit(const QString& objectName) const { return qobject_cast<QLineEdit*>(control(objectName)); }

PickList* EntryHeader::pickList(const QString& objectName) const { return qobject_cast<PickList*>(control(objectName)); }

// Compares the widget by pointer with each control found by name; a null widget matches nothing.
const EntryControl* EntryHeader::rowOf(const QWidget* widget) const
{
    for (const EntryControl& c : m_kind.entryControls)
        if (widget && control(c.objectName) == widget)
            return &c;
    return nullptr;
}

// Returns null when the kind has no warehouse control.
PickList* EntryHeader::firstWarehouse() const
{
    for (const EntryControl& c : m_kind.entryControls)
        if (c.kind == EntryControlKind::Warehouse)
            return pickList(c.objectName);
    return nullptr;
}

const EntryControl* EntryHeader::warehouseRow(HeaderField field) const
{
    for (const EntryControl& c : m_kind.entryControls)
        if (c.kind == EntryControlKind::Warehouse && c.field == field)
            return &c;
    return nullptr;
}

// The id comes from the current item's data when it has some, otherwise from KeyOf on the item's
// text. No selection, or blank text, gives 0.
qint64 EntryHeader::warehouseOf(const QString& objectName) const
{
    const PickList* list = pickList(objectName);
    if (!list || list->currentIndex() < 0 || list->currentText().trimmed().isEmpty())
        return 0;
    const QVariant key = list->currentData();
    return key.isValid() ? key.toLongLong() : KeyOf(list->currentText());
}

// The three fixed fields always come first; the controls follow in the kind's order, and any that
// were not built are skipped.
QList<QWidget*> EntryHeader::walk() const
{
    QList<QWidget*> fields{m_code, m_date, m_emp};
    for (const EntryControl& c : m_kind.entryControls)
        if (QWidget* w = control(c.objectName))
            fields << w;
    return fields;
}

// Only the first Party control counts, and its text is taken from the line edit that buildControl
// made for it.
QString EntryHeader::partnerCode() const
{
    for (const EntryControl& c : m_kind.entryControls)
        if (c.kind == EntryControlKind::Party)
            return TextBefore(edit(c.objectName)->text(), kSeparator).trimmed();
    return QString();
}

// Every Party control shows the text, and the defaults are then taken by the part before the
// separator.
void EntryHeader::setPartner(const QString& text)
{
    for (const EntryControl& c : m_kind.entryControls)
        if (c.kind == EntryControlKind::Party)
            edit(c.objectName)->setText(text);
    takePartnerDefaults(TextBefore(text, kSeparator));
}

// Address, phone, contact and discount all come from one lookup and are replaced together or not
// at all.
void EntryHeader::takePartnerDefaults(const QString& cusCode)
{
    if (const std::optional<PartnerDefaults> d = partnerDefaults(m_db, cusCode)) {
        m_cusAddr = d->address;
        m_cusPhone = d->phone;
        m_cusMan = d->contact;
        m_discount = d->discount;
    }
}

// The fixed fields are trimmed. The controls then write in the kind's order, so when two controls
// write the same field the later one wins.
void EntryHeader::read(BillHeader& h) const
{
    h.billCode = m_code->text().trimmed();
    h.date = m_date->date();
    h.handler = m_emp->text().trimmed();
    for (const EntryControl& c : m_kind.entryControls) {
        switch (c.kind) {
        case EntryControlKind::Party: {
            const QString cus = edit(c.objectName)->text().trimmed();
            // Example: "C01)东方贸易" gives unitCode "C01" and theUnit "东方贸易". The address, phone and
            // contact come from the members, not from widgets.
            h.unitCode = TextBefore(cus, kSeparator).trimmed();
            h.theUnit = TextAfter(cus, kSeparator).trimmed();
            h.unitAddr = m_cusAddr;
            h.unitPhone = m_cusPhone;
            h.unitMan = m_cusMan;
            break;
        }
        case EntryControlKind::Warehouse: {
            const qint64 id = warehouseOf(c.objectName);
            const QString name = TextAfter(pickList(c.objectName)->currentText(), kSeparator).trimmed();
            if (c.field == HeaderField::OutCK) {
                h.outCk = id;
                h.outCkName = name;
            } else if (c.field == HeaderField::InCK) {
                h.inCk = id;
                h.inCkName = name;
            } else {
                h.ckId = id;
            }
            break;
        }
        case EntryControlKind::InOutType: h.inOutType = pickList(c.objectName)->currentText().trimmed(); break;
        case EntryControlKind::Text:
            if (QString* field = textField(h, c.field)) {
                *field = edit(c.objectName)->text().trimmed();
                // The invoice flag follows the text: a non-empty invoice number sets isFp, and an
                // empty one clears it.
                if (c.field == HeaderField::FpCode)
                    h.isFp = !field->isEmpty();
            }
            break;
        case EntryControlKind::Bank:
            if (const EntryHooks& hooks = entryHooks(m_kind.family); hooks.readControl)
                hooks.readControl(*this, c, h);
            break;
        }
    }
}

// Replaces each control's content from h. The partner's discount is looked up again because the
// header does not store it.
void EntryHeader::load(const BillHeader& h)
{
    m_code->setText(h.billCode);
    m_date->setDate(h.date.isValid() ? h.date : Clock::today());
    m_emp->setText(h.handler);
    // A copy is needed because textField hands out pointers into a non-const header.
    BillHeader shown = h;
    for (const EntryControl& c : m_kind.entryControls) {
        switch (c.kind) {
        case EntryControlKind::Party:
            // When both parts are empty the box is left empty rather than showing a lone ")".
            edit(c.objectName)->setText(h.unitCode.isEmpty() && h.theUnit.isEmpty() ? QString() : h.unitCode + kSeparator + h.theUnit);
            m_cusAddr = h.unitAddr;
            m_cusPhone = h.unitPhone;
            m_cusMan = h.unitMan;
            // The discount falls back to 1 when there is no partner code or the partner's defaults
            // are not found.
            if (const auto d = h.unitCode.isEmpty() ? std::nullopt : partnerDefaults(m_db, h.unitCode))
                m_discount = d->discount;
            else
                m_discount = Money::fromInt(1);
            break;
        case EntryControlKind::Warehouse: {
            PickList* list = pickList(c.objectName);
            // The list is refilled before the selection is made, so that the stored warehouse can
            // match a current item.
            refillChoices(list, m_db, ChoiceList::Warehouses);
            const bool out = c.field == HeaderField::OutCK, in = c.field == HeaderField::InCK;
            const qint64 id = out ? h.outCk : in ? h.inCk : h.ckId;
            // The current name of the warehouse; the stored one when it has gone.
            QString text = id ? GetCKInfo(m_db, id) : QString();
            // Example: if id 7 is no longer found, the text becomes "7)" plus the stored out or in
            // name, or just "7)" for the plain warehouse field.
            if (text.isEmpty() && id)
                text = QString::number(id) + kSeparator + (out ? h.outCkName : in ? h.inCkName : QString());
            if (!text.isEmpty())
                list->setCurrentValue(text);
            break;
        }
        case EntryControlKind::InOutType:
            if (!h.inOutType.isEmpty())
                pickList(c.objectName)->setCurrentValue(h.inOutType);
            break;
        case EntryControlKind::Text: {
            const QString* field = textField(shown, c.field);
            edit(c.objectName)->setText(field ? *field : QString());
            break;
        }
        case EntryControlKind::Bank:
            if (const EntryHooks& hooks = entryHooks(m_kind.family); hooks.loadControl)
                hooks.loadControl(*this, c, h);
            break;
        }
    }
}

// The number and date are left as they are. Each control is cleared according to its widget type,
// and a hook-built widget that is neither a line edit nor a pick list gets an empty header through
// loadControl.
void EntryHeader::clear()
{
    m_emp->clear();
    m_cusAddr.clear();
    m_cusPhone.clear();
    m_cusMan.clear();
    m_discount = Money::fromInt(1);
    const EntryHooks& hooks = entryHooks(m_kind.family);
    for (const EntryControl& c : m_kind.entryControls) {
        if (QLineEdit* e = edit(c.objectName))
            e->clear();
        else if (PickList* list = pickList(c.objectName))
            list->setCurrentIndex(-1);
        else if (hooks.loadControl)
            hooks.loadControl(*this, c, BillHeader{});
    }
}

// Text boxes become read-only instead of disabled. Party boxes are always read-only, so only their
// picker buttons change, and the other controls are disabled.
void EntryHeader::setViewOnly(bool view)
{
    for (QPushButton* b : m_buttons)
        b->setEnabled(!view);
    m_date->setEnabled(!view);
    for (const EntryControl& c : m_kind.entryControls) {
        QWidget* w = control(c.objectName);
        if (c.kind == EntryControlKind::Text)
            edit(c.objectName)->setReadOnly(view);
        else if (c.kind != EntryControlKind::Party && w)
            w->setEnabled(!view);
    }
}

}
