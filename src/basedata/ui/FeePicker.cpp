#include "basedata/ui/FeePicker.h"

#include "base/Prompt.h"
#include "basedata/FeeItems.h"

namespace nv {

namespace {
std::function<QString()>& standIn()
{
    static std::function<QString()> f;
    return f;
}
const QString kNameColumn = QStringLiteral("费用项目名称");
}

FeePicker::FeePicker(Database& db, QWidget* parent)
    : ListPicker(db, QStringLiteral("选择(&S)"), QStringLiteral("关闭(&C)"), QString(), parent)
{
    setObjectName(QStringLiteral("TfrmSelectFee"));
    setWindowTitle(QStringLiteral("费用项目选择"));
    setStatement(kFeeItemsSql);
    setFixedSize(360, 420);
}

void FeePicker::failed(const QString& error) { ShowError(QStringLiteral("获取费用项目失败。") + error); }

void FeePicker::choose()
{
    if (!hasCurrentRow()) {
        ShowWarning(QStringLiteral("当前没有费用项目，请在基础资料中新增。"));
        return;
    }
    const QString name = currentValue(kNameColumn).toString().trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("费用项目名称非法。"));
        return;
    }
    m_name = name;
    accept();
}

QString runFeePicker(Database& db, QWidget* parent)
{
    if (standIn())
        return standIn()();
    FeePicker picker(db, parent);
    picker.exec();
    return picker.FstrFeeName();
}

void setFeePickerStandIn(std::function<QString()> f) { standIn() = std::move(f); }

}
