#include "bills/ui/OpenItemPicker.h"

#include "base/Prompt.h"
#include "bills/SettlementLines.h"
#include "db/Database.h"
#include "framework/SqlListModel.h"

namespace nv {

namespace {
std::function<QString(BillKind, const QString&)>& standIn()
{
    static std::function<QString(BillKind, const QString&)> f;
    return f;
}

QList<ColumnDef> openItemColumns()
{
    // Field and title are the same text, so each column is found by its title; the format defaults
    // to plain text.
    auto c = [](const char* title, FormatKind f = FormatKind::Text) {
        ColumnDef d;
        d.field = d.title = QString::fromUtf8(title);
        d.format = f;
        return d;
    };
    return {c("单据编号"), c("业务日期", FormatKind::Date), c("往来单位简码"), c("往来单位"), c("经手人"), c("订单号"),
            c("单据金额", FormatKind::Money), c("已结金额", FormatKind::Money), c("未结金额", FormatKind::Money), c("备注")};
}
}

OpenItemPicker::OpenItemPicker(Database& db, BillKind settlementKind, const QString& partnerCode, QWidget* parent)
    : ListPicker(db, QStringLiteral("选择单据(&S)"), QStringLiteral("关闭窗口(&C)"),
                 QStringLiteral("提示：双击表格可选入当前选中的单据"), parent),
      m_code(partnerCode.trimmed())
{
    setObjectName(QStringLiteral("TfrmSelectBill"));
    setWindowTitle(QStringLiteral("单据选择"));
    const BillKindInfo& k = billKind(settlementKind);
    // Only the Sales side gives "OUT"; every other side gives "IN".
    m_type = k.side == SettlementSide::Sales ? QStringLiteral("OUT") : QStringLiteral("IN");
    const OpenItemsQuery q = openItemsQuery(k, db.dialect(), m_code);
    model()->setColumns(openItemColumns());
    // The condition text is empty; only the query's binds are passed with the statement.
    setStatement(q.sql, SqlCondition{QString(), q.binds});
    setLayoutName(objectName());
    resize(860, 420);
}

void OpenItemPicker::choose()
{
    if (!hasCurrentRow()) {
        ShowInfo(QStringLiteral("当前没有业务单据信息。"));
        return;
    }
    // Read by the title "单据编号", which must match the title given in openItemColumns.
    m_result = currentValue(QStringLiteral("单据编号")).toString().trimmed();
    accept();
}

QString runOpenItemPicker(Database& db, BillKind settlementKind, const QString& partnerCode, QWidget* parent)
{
    if (standIn())
        return standIn()(settlementKind, partnerCode);
    OpenItemPicker picker(db, settlementKind, partnerCode, parent);
    picker.exec();
    // Empty when the dialog was closed without a choice, since only choose() sets m_result.
    return picker.GetBillCode();
}

void setOpenItemPickerStandIn(std::function<QString(BillKind, const QString&)> f) { standIn() = std::move(f); }

}
