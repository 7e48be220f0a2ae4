#pragma once

#include "bills/Bill.h"
#include "bills/BillDraft.h"
#include "bills/BillKinds.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <optional>

class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace nv {

class Database;
class PickList;

// The header of a bill entry form, built from the kind's row and bound to the bill's header:
// the number (read-only: a new bill's is provisional), the date and the handler, then the
// kind's entry controls (BillKindInfo::entryControls) two to a line, a wide one on a line of
// its own. Each control writes one field of the header (read) and shows it (load):
//  - Party: "code)name" from the partner picker; the partner's address, phone and contact
//    go with it into the header;
//  - Warehouse: "id)name" from the warehouse list (refilled on every drop-down), its id into
//    CKid, OutCK or InCK and, for the last two, its name beside it;
//  - InOutType: the type's text; Text: its field;
//  - Bank and any other kind: built and bound by the family's EntryHooks.
// The controls a save requires say so where they are filled, in the words of the save's check.
class EntryHeader : public QObject
{
    Q_OBJECT
public:
    EntryHeader(Database& db, const BillKindInfo& kind, QWidget* form);

    Database& database() const { return m_db; }
    const BillKindInfo& kind() const { return m_kind; }
    QWidget* form() const { return m_form; }

    // Creates the widgets into the form's header grid.
    void build(QGridLayout* grid);
    void read(BillHeader& h) const;
    void load(const BillHeader& h);
    void clear();
    // A bill only looked at: nothing can be changed or picked.
    void setViewOnly(bool view);

    // Shows the partner chosen ("C01)东方贸易") and takes its contact details into the
    // header and its discount for new lines (both kept when the partner is not found).
    void setPartner(const QString& text);
    // Takes the details and the discount of partner cusCode (kept when it is not found).
    void takePartnerDefaults(const QString& cusCode);
    // The discount proposed for new lines: the partner's; 1 without a partner, or when the
    // partner of a stored bill is gone.
    Money discount() const { return m_discount; }
    // The partner code shown ("C01)东方贸易" gives "C01"); empty when none.
    QString partnerCode() const;

    QLineEdit* code() const { return m_code; }
    QDateEdit* date() const { return m_date; }
    QLineEdit* handler() const { return m_emp; }
    // Controls by object name; null when the kind has no such control.
    QWidget* control(const QString& objectName) const { return m_controls.value(objectName); }
    QLineEdit* edit(const QString& objectName) const;
    PickList* pickList(const QString& objectName) const;
    // The entry control a widget is, or null (the number, date and handler are none).
    const EntryControl* rowOf(const QWidget* widget) const;
    // The first warehouse list of the kind, and the list writing a warehouse field.
    PickList* firstWarehouse() const;
    const EntryControl* warehouseRow(HeaderField field) const;
    // The warehouse id chosen in a list (0 when none is chosen).
    qint64 warehouseOf(const QString& objectName) const;
    // The fields in the order Enter and Tab walk them: number, date, handler, then the controls.
    QList<QWidget*> walk() const;

signals:
    void changed();
    void handlerPickWanted();
    void partnerPickWanted();

private:
    QWidget* buildControl(const EntryControl& c);
    QLineEdit* lineEdit(const QString& name, bool readOnly);

    Database& m_db;
    const BillKindInfo& m_kind;
    QWidget* m_form;
    QLineEdit* m_code = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_emp = nullptr;
    QList<QPushButton*> m_buttons;             // the pickers of the handler and the partner
    QHash<QString, QWidget*> m_controls;       // entry controls by object name
    QString m_cusAddr, m_cusPhone, m_cusMan;   // the partner's details, kept with the header
    Money m_discount = Money::fromInt(1);
};

}
