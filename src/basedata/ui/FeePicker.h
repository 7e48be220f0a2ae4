#pragma once

#include "basedata/ui/ListPicker.h"

#include <functional>

namespace nv {

// The fee item picker (TfrmSelectFee, "费用项目选择"): every fee item by name. Choosing
// needs a row with a name; the chosen name, trimmed, is FstrFeeName. "关闭(&C)" closes with
// an empty result.
class FeePicker : public ListPicker
{
    Q_OBJECT
public:
    explicit FeePicker(Database& db, QWidget* parent = nullptr);
    QString FstrFeeName() const { return m_name; }
    void choose() override;

protected:
    void failed(const QString& error) override;

private:
    QString m_name;
};

// Shows the fee picker modally and returns the chosen name (empty when none).
QString runFeePicker(Database& db, QWidget* parent);
// Tests answer runFeePicker in place of the dialog; an empty function restores it.
void setFeePickerStandIn(std::function<QString()> standIn);

}
