#pragma once

#include "basedata/OpeningBalances.h"
#include "framework/ui/InputDialog.h"

class QDateEdit;
class QLineEdit;
class QToolButton;

namespace nv {

// The input dialog of an opening receivable or payable (TfrmEditInitMoney), for the side
// the page gives it (iBillType 1 or 2). The number box shows the number a new balance is
// expected to get; the store issues the number at save and the dialog then shows the stored
// one. The partner and handler boxes are filled only by their ">>" pickers; the amount
// accepts digits and "." only.
class OpeningBalanceDialog : public RecordInputDialog
{
    Q_OBJECT
public:
    OpeningBalanceDialog(Database& db, OpeningSide side, QWidget* parent = nullptr);
    int iBillType() const { return m_store.info().billType; }

    void AddRecord() override;
    void EditRecord(const QString& code) override;
    void ViewRecord(const QString& code) override;
    // The same without the modal loop; false (message shown) when the balance cannot be read.
    void prepareAdd();
    bool prepareEdit(const QString& code);
    bool prepareView(const QString& code);

    bool CheckInput() override;
    bool SaveNewRecord() override;
    bool SaveEditRecord() override;

    void pickPartner();   // ">>" beside "往来单位"
    void pickHandler();   // ">>" beside "经办人"

    QLineEdit* edtCode() const { return m_code; }
    QDateEdit* dDate() const { return m_date; }
    QLineEdit* edtUnit() const { return m_unit; }
    QLineEdit* edtMan() const { return m_man; }
    QLineEdit* edtMoney() const { return m_money; }
    QLineEdit* edtNote() const { return m_note; }

signals:
    // After every successful save, with the stored number.
    void saved(const QString& code);

protected:
    void clearForNew() override;

private:
    bool load(const QString& code);
    OpeningBalance collect() const;

    OpeningBalanceStore m_store;
    QLineEdit* m_code;
    QDateEdit* m_date;
    QLineEdit* m_unit;
    QToolButton* m_pickUnit;
    QLineEdit* m_man;
    QToolButton* m_pickMan;
    QLineEdit* m_money;
    QLineEdit* m_note;
};

}
