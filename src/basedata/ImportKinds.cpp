/*
 * Builds the three import descriptions from small helpers that fill a field's texts, mark it
 * required or make a class or fixed-list choice, and hands them out by kind, command word or
 * master list. importKindInfo builds a static list once, in the enum's order, and the lookups by
 * command and by master read those rows through it. The UTF-8 literals are converted to QString
 * when that list is first built.
 */
#include "basedata/ImportKinds.h"

#include <QDate>

namespace nv {

namespace {

using V = ImportField::Value;

// Examples default to empty QVariants, which leave the template's example cells empty; a new field
// is optional and of type Text unless changed.
ImportField field(const char* label, const char* control, const char* column, V value = V::Text,
                  QVariant example1 = {}, QVariant example2 = {})
{
    ImportField f;
    f.label = QString::fromUtf8(label);
    f.control = QString::fromUtf8(control);
    f.column = QString::fromUtf8(column);
    f.value = value;
    f.example1 = std::move(example1);
    f.example2 = std::move(example2);
    return f;
}

// Takes the field by value and returns the changed copy, so it wraps field(...) inline in the
// lists below.
ImportField required(ImportField f, const char* missing, const char* emptyCell)
{
    f.required = true;
    f.missingText = QString::fromUtf8(missing);
    f.emptyCellText = QString::fromUtf8(emptyCell);
    return f;
}

// Every class choice shares the label 所属类别 and the column ClassID, with isClass set and no fixed
// items or preset.
ImportChoice classChoice(const char* control, const char* missing)
{
    return {QStringLiteral("所属类别"), QString::fromUtf8(control), QStringLiteral("ClassID"), true, {}, {},
            QString::fromUtf8(missing)};
}

// The preset is the first item, so items must not be empty: states start at 启用 or 在职, sex at 男性.
ImportChoice fixedChoice(const char* label, const char* control, const char* column, const QStringList& items,
                         const char* missing)
{
    return {QString::fromUtf8(label), QString::fromUtf8(control), QString::fromUtf8(column), false, items,
            items.first(), QString::fromUtf8(missing)};
}

// kHelpSecond is the second help line of every kind; kHelpFirstGoods is the first line of the
// goods and employee kinds.
const QString kHelpFirstGoods = QStringLiteral("点打开要导入的EXCEL文件按钮选择要导入的商品文件，");
const QString kHelpSecond = QStringLiteral("格式必须按照模版中的格式设置，请选择“打开导入模板”按钮");

ImportKindInfo goods()
{
    // Every kind starts value-initialised so its enums and lists begin empty before each member is
    // set.
    ImportKindInfo k{};
    k.kind = ImportKind::Goods;
    k.master = MasterKind::Goods;
    k.formName = QStringLiteral("TfrmExcelToSp");
    k.caption = QStringLiteral("商品资料导入");
    k.command = QStringLiteral("goods");
    k.templateFile = QStringLiteral("Excel/商品资料模板.xlsx");
    k.groupTitle = QStringLiteral("请选择与系统商品表对应的字段");
    k.codeLabel = QStringLiteral("商品编码");
    // Field order is the template's column order: writeImportTemplate writes one title and one
    // example cell per field, in this order.
    k.fields = {
        required(field("商品编码", "cbbSpCode", "SpCode", V::Text, "SP0001", "SP0002"),
                 "请选择商品编码对应的EXCEL列。", "EXCEL文件中的商品编码字段为空，不能导入。请填好EXCEL列。"),
        field("商品条码", "cbbSpSn", "SpSN", V::Text, "6901234567892", {}),
        required(field("商品名称", "cbbSpName", "SpName", V::Text, "不锈钢螺丝", "六角螺母"),
                 "请选择商品名称对应的EXCEL列。", "EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。"),
        field("商品规格", "cbbSpKg", "SpKg", V::Text, "M6×20", "M6"),
        field("商品品牌", "cbbSpPinPai", "SpPinPai", V::Text, "国标", "国标"),
        field("商品颜色", "cbbSpColor", "SpColor", V::Text, "银色", "黑色"),
        field("计量单位", "cbbSpDw", "SpDw", V::Text, "个", "个"),
        field("预设进价", "cbbSpInPrice", "SpPrice", V::Money, 0.12, 0.05),
        field("预设售价", "cbbSpOutPrice", "SpOutPrice", V::Money, 0.2, 0.1),
        field("备注", "cbbSpNote", "SpNote", V::Text, "示例行，导入前请删除", {}),
    };
    // Goods have two choices, the class from the class table and the fixed state list.
    k.choices = {classChoice("cbbSpClass", "请选择商品类别，如果没有商品类别请在商品资料中新增。"),
                 fixedChoice("使用状态", "cbbSpState", "SpState", {"启用", "停用"}, "请选择商品的使用状态。")};
    k.helpLines = {kHelpFirstGoods, kHelpSecond, QStringLiteral("查看模版，其中商品编码，商品名称，所属类别，使用状态为必填项。"),
                   QStringLiteral("请检查待导入的商品资料文件是否规范，商品编码具有唯一性，不能重复。")};
    k.successText = QStringLiteral("导入商品资料成功。");
    k.failureText = QStringLiteral("导入商品资料失败：");
    return k;
}

ImportKindInfo partner()
{
    ImportKindInfo k{};
    k.kind = ImportKind::Partner;
    k.master = MasterKind::Partner;
    k.formName = QStringLiteral("TfrmExcelToCustom");
    k.caption = QStringLiteral("往来单位EXCEL文件导入");
    k.command = QStringLiteral("partners");
    k.templateFile = QStringLiteral("Excel/往来单位模板.xlsx");
    k.groupTitle = QStringLiteral("请选择与系统往来单位表对应的字段");
    k.codeLabel = QStringLiteral("单位编码");
    // Fields without examples, such as 传真 and 网址, leave their template cells empty in both example
    // rows.
    k.fields = {
        required(field("单位编码", "cbbCusCode", "CusCode", V::Text, "KH001", "GYS001"),
                 "请选择单位编码对应的EXCEL列。", "EXCEL文件中的单位编码字段为空，不能导入。请填好EXCEL列。"),
        required(field("单位名称", "cbbCusName", "CusName", V::Text, "华东五金商行", "宏达紧固件厂"),
                 "请选择单位名称对应的EXCEL列。", "EXCEL文件中的单位名称字段为空，不能导入。请填好EXCEL列。"),
        field("联系人", "cbbCusMan", "CusMan", V::Text, "李明", "王芳"),
        field("参考折扣", "cbbCusPrice", "CusPrice", V::Money, 0.95, 1),
        field("联系电话", "cbbCusPhone", "CusPhone", V::Text, "021-55550101", "0571-55550202"),
        field("联系地址", "cbbCusAddr", "CusAddr", V::Text, "上海市长宁路1号", "杭州市文一路2号"),
        field("电子邮箱", "cbbCusEmail", "CusEmail", V::Text, "li@example.com", {}),
        field("传真", "cbbCusFax", "CusFax", V::Text, {}, {}),
        field("网址", "cbbCusUrl", "CusUrl", V::Text, {}, {}),
        field("开户行", "cbbCusBank", "CusBank", V::Text, "工商银行长宁支行", {}),
        field("税号", "cbbCusTaxNo", "CusTaxNo", V::Text, "91310000000000000X", {}),
        field("帐号", "cbbCusAccNo", "CusAccNo", V::Text, "6222000000000000", {}),
        field("备注", "cbbCusNote", "CusNote", V::Text, "示例行，导入前请删除", {}),
    };
    k.choices = {classChoice("cbbCusClass", "请选择往来单位类别，如果没有单位类别请在基础资料中新增。"),
                 fixedChoice("使用状态", "cbbCusState", "CusState", {"启用", "停用"}, "请选择往来单位的使用状态。")};
    k.helpLines = {QStringLiteral("点打开要导入的EXCEL文件按钮选择要导入的往来单位信息文件，"), kHelpSecond,
                   QStringLiteral("查看模版，其中单位编码，单位名称，所属类别，使用状态为必选项。"),
                   QStringLiteral("请检查待导入的资料文件是否规范，单位编码具有唯一性，不能重复。")};
    k.successText = QStringLiteral("导入往来单位资料成功。");
    k.failureText = QStringLiteral("导入往来单位资料失败：");
    return k;
}

ImportKindInfo employee()
{
    ImportKindInfo k{};
    k.kind = ImportKind::Employee;
    k.master = MasterKind::Employee;
    k.formName = QStringLiteral("TfrmExceltoEmp");
    k.caption = QStringLiteral("职员信息EXCEL文件导入");
    k.command = QStringLiteral("employees");
    k.templateFile = QStringLiteral("Excel/职员模板.xlsx");
    k.groupTitle = QStringLiteral("请选择与系统职员表对应的字段");
    k.codeLabel = QStringLiteral("工号");
    // 入职日期 is the only date field of the three kinds; its QDate examples put real dates, not text,
    // into the template.
    k.fields = {
        required(field("工号", "cbbEmpCode", "EmpCode", V::Text, "0001", "0002"), "请选择工号对应的EXCEL列。",
                 "EXCEL文件中的工号字段为空，不能导入。请填好EXCEL列。"),
        required(field("姓名", "cbbEmpName", "EmpName", V::Text, "张伟", "刘洋"), "请选择姓名对应的EXCEL列。",
                 "EXCEL文件中的姓名字段为空，不能导入。请填好EXCEL列。"),
        field("联系电话", "cbbEmpPhone", "EmpPhone", V::Text, "13800000001", "13800000002"),
        field("联系地址", "cbbEmpAddr", "EmpAddr", V::Text, "上海市", "杭州市"),
        field("入职日期", "cbbEmpInDate", "EmpInDate", V::Date, QDate(2024, 3, 1), QDate(2025, 7, 15)),
        field("备注", "cbbEmpNote", "EmpNote", V::Text, "示例行，导入前请删除", {}),
    };
    // Employees have three choices, sex first and the class between sex and state.
    k.choices = {fixedChoice("姓别", "cbbEmpSex", "EmpSex", {"男性", "女性", "未知"}, "请选择性别对应的EXCEL列。"),
                 classChoice("cbbEmpClass", "请选择职员类别，如果没有职员类别请在类别资料中新增。"),
                 fixedChoice("使用状态", "cbbEmpState", "EmpState", {"在职", "离职"}, "请选择职员的在职状态。")};
    k.helpLines = {kHelpFirstGoods, kHelpSecond, QStringLiteral("查看模版，其中工号，姓名，性别，所属类别，使用状态为必填项。"),
                   QStringLiteral("请检查待导入的资料文件是否规范，工号具有唯一性，不能重复。")};
    k.successText = QStringLiteral("导入职员信息成功。");
    k.failureText = QStringLiteral("导入职员信息失败：");
    return k;
}

}

const ImportKindInfo& importKindInfo(ImportKind k)
{
    // Built on first call and kept; rows[int(k)] requires this list to follow the ImportKind
    // enum's order.
    static const QList<ImportKindInfo> rows = {goods(), partner(), employee()};
    return rows[int(k)];
}

// In the enum's order, so the searches below return the first match in that order.
QList<ImportKind> allImportKinds() { return {ImportKind::Goods, ImportKind::Partner, ImportKind::Employee}; }

bool importKindForCommand(const QString& word, ImportKind* kind)
{
    // The word is trimmed but compared with case: " goods" finds Goods, "Goods" finds nothing.
    for (ImportKind k : allImportKinds())
        if (importKindInfo(k).command == word.trimmed()) {
            *kind = k;
            return true;
        }
    return false;
}

bool importKindForMaster(MasterKind master, ImportKind* kind)
{
    // Each kind names a different master, so at most one matches.
    for (ImportKind k : allImportKinds())
        if (importKindInfo(k).master == master) {
            *kind = k;
            return true;
        }
    return false;
}

// A label must match exactly, a column name without regard to case: "spcode" finds the SpCode
// field. The pointer points into info.fields and lives as long as they do.
const ImportField* findImportField(const ImportKindInfo& info, const QString& labelOrColumn)
{
    const QString key = labelOrColumn.trimmed();
    for (const auto& f : info.fields)
        if (f.label == key || f.column.compare(key, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

}
