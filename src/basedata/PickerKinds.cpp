#include "basedata/PickerKinds.h"

#include "framework/SearchCondition.h"

namespace nv {

namespace {

using F = FormatKind;

const QList<PickerKindInfo>& rows()
{
    static const QList<PickerKindInfo> r = {
        {PickerKind::Goods, MasterKind::Goods, "商品选择", "TfrmSelectSp", "查询字段", "双击可选中商品信息", "ZlSpInfo",
         {{"SpCode", "商品编码"}, {"SpName", "商品名称"}, {"SpKg", "规格型号"}, {"SpDw", "单位"},
          {"SpPrice", "参考进价", F::Price}, {"SpOutPrice", "参考售价", F::Price}, {"SpState", "状态"}, {"SpColor", "颜色"}},
         {{"商品编码", "SpCode"}, {"商品名称", "SpName"}, {"规格型号", "SpKg"}, {"单位", "SpDw"}},
         "SpState", "启用", false, "增加(&A)", "返回(&E)", "没有商品信息。"},
        {PickerKind::Partner, MasterKind::Partner, "往来单位选择", "TfrmSelectCustom", "查询字段： ", "双击可选中往来单位信息",
         "ZlCustom",
         {{"CusCode", "往来单位简码"}, {"CusName", "往来单位名称"}, {"CusMan", "联系人"}, {"CusAddr", "联系地址"},
          {"CusPhone", "联系电话"}, {"CusEmail", "电子邮箱"}, {"CusUrl", "企业网址"}, {"CusFax", "传真号码"}},
         {{"往来单位简码", "CusCode"}, {"往来单位名称", "CusName"}, {"联系人", "CusMan"}, {"联系地址", "CusAddr"},
          {"联系电话", "CusPhone"}, {"电子邮箱", "CusEmail"}, {"网址", "CusUrl"}, {"传真", "CusFax"}},
         "CusState", "启用", true, "增加(&A)", "返回(&C)", "没有往来单位信息。"},
        {PickerKind::Employee, MasterKind::Employee, "员工选择", "TfrmSelectEmp", "查询字段： ", "双击可选中经手人信息",
         "ZlEmployee",
         {{"EmpCode", "工号"}, {"EmpName", "姓名"}, {"EmpSex", "性别"}, {"EmpPhone", "联系电话"}, {"EmpAddr", "联系地址"},
          {"EmpInDate", "入职日期", F::Date}, {"EmpNote", "描述"}},
         {{"工号", "EmpCode"}, {"姓名", "EmpName"}, {"性别", "EmpSex"}, {"电话", "EmpPhone"}, {"地址", "EmpAddr"}},
         "EmpState", "在职", true, "增加员工", "返回(&C)", "没有经手人信息。"},
    };
    return r;
}

}

const PickerKindInfo& pickerInfo(PickerKind k)
{
    for (const auto& r : rows())
        if (r.kind == k)
            return r;
    return rows().first();
}

QList<PickerKind> allPickerKinds()
{
    QList<PickerKind> r;
    for (const auto& row : rows())
        r.append(row.kind);
    return r;
}

QString pickerStatement(const PickerKindInfo& info)
{
    QStringList cols;
    for (const auto& c : info.columns)
        cols.append(c.field);
    return QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), info.table);
}

SqlCondition pickerTreeCondition(const PickerKindInfo& info, int classId)
{
    SqlCondition c;
    if (classId > 0)
        c.andAlso(QStringLiteral("ClassID = :iClass"), {{QStringLiteral(":iClass"), classId}});
    if (info.treeAppliesState)
        c.andAlso(info.stateColumn + QStringLiteral(" = :sState"), {{QStringLiteral(":sState"), info.activeState}});
    return c;
}

SqlCondition pickerSearchCondition(const PickerKindInfo& info, const QString& column, const QString& key)
{
    SqlCondition c;
    c.andAlso(info.stateColumn + QStringLiteral(" = :sState"), {{QStringLiteral(":sState"), info.activeState}});
    c.andAlso(containsClause(column, FormatKind::Text, QStringLiteral(":sKey")),
              {{QStringLiteral(":sKey"), containsPattern(key.trimmed())}});
    return c;
}

PickerResult pickerResultOf(const PickerKindInfo& info, const QVariantMap& row)
{
    PickerResult r;
    r.row = row;
    auto text = [&](const char* col) {
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            if (it.key().compare(QLatin1String(col), Qt::CaseInsensitive) == 0)
                return it.value().toString().trimmed();
        return QString();
    };
    switch (info.kind) {
    case PickerKind::Goods:
        r.code = text("SpCode");
        r.name = text("SpName");
        r.text = r.code;
        break;
    case PickerKind::Partner:
        r.code = text("CusCode");
        r.name = text("CusName");
        r.text = r.code.isEmpty() ? QString() : r.code + QLatin1Char(')') + r.name;
        break;
    case PickerKind::Employee:
        r.code = text("EmpCode");
        r.name = text("EmpName");
        r.text = r.name;
        break;
    }
    return r;
}

}
