#pragma once

#include "basedata/ui/ListPicker.h"
#include "bills/BillKinds.h"

#include <functional>

namespace nv {

// The open-item picker (TfrmSelectBill, "单据选择") of a receipt or payment: the partner's
// open items of its side (FType "OUT" for sales, "IN" for purchases), audited trade bills
// and opening balances, with the amounts signed as the receipt or payment shows them.
// "选择单据(&S)", a double-click or Enter return the current row's number (GetBillCode);
// "关闭窗口(&C)" closes without a choice. The grid's layout is kept under the form's name.
class OpenItemPicker : public ListPicker
{
    Q_OBJECT
public:
    OpenItemPicker(Database& db, BillKind settlementKind, const QString& partnerCode, QWidget* parent = nullptr);
    QString FType() const { return m_type; }
    QString FCode() const { return m_code; }
    QString GetBillCode() const { return m_result; }
    void choose() override;

private:
    QString m_type;
    QString m_code;
    QString m_result;
};

// Shows the picker modally and returns the chosen number (empty when none).
QString runOpenItemPicker(Database& db, BillKind settlementKind, const QString& partnerCode, QWidget* parent);
// Tests answer runOpenItemPicker in place of the dialog (given the kind and partner code).
void setOpenItemPickerStandIn(std::function<QString(BillKind, const QString&)> standIn);

}
