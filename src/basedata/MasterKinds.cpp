#include "basedata/MasterKinds.h"

#include <algorithm>

#include <QHash>

namespace nv {

namespace {

using F = FormatKind;

ColumnDef col(const QString& field, const QString& title, F format = F::Text) { return {field, title, format, false}; }
ColumnDef hidden(const QString& field, F format = F::Text) { return {field, QString(), format, true}; }

FieldDef text(const QString& control, const QString& label, const QString& column, int maxLength = 50)
{
    FieldDef f;
    f.control = control;
    f.label = label;
    f.column = column;
    f.maxLength = maxLength;
    return f;
}

FieldDef withKind(FieldDef f, FieldKind k, F format = F::Text)
{
    f.kind = k;
    f.format = format;
    return f;
}

FieldDef choice(const QString& control, const QString& label, const QString& column, const QStringList& items,
                const QString& preset)
{
    FieldDef f = withKind(text(control, label, column, 255), FieldKind::FixedChoice);
    f.items = items;
    f.preset = preset;
    return f;
}

FieldDef valueList(const QString& control, const QString& label, const QString& column, ValueListKind list)
{
    FieldDef f = withKind(text(control, label, column), FieldKind::ValueList);
    f.list = list;
    return f;
}

CheckStep required(const QString& column, const QString& text, bool openDropDown = false)
{
    return {CheckStep::Required, column, text, QString(), openDropDown};
}
CheckStep defaultWhenEmpty(const QString& column, const QString& value) { return {CheckStep::DefaultWhenEmpty, column, value, value}; }
CheckStep uniqueOnAdd(const QString& column, const QString& text) { return {CheckStep::UniqueOnAdd, column, text, QString()}; }
CheckStep confirmState(const QString& column, const QString& value, const QString& question)
{
    return {CheckStep::ConfirmState, column, question, value};
}

QList<InUseCheck> sameColumn(const QStringList& tables, const QString& column, const QString& valueColumn)
{
    QList<InUseCheck> r;
    for (const QString& t : tables)
        r.append({t, column, valueColumn, QString()});
    return r;
}

MasterKindInfo goods()
{
    MasterKindInfo k{};
    k.kind = MasterKind::Goods;
    k.table = QStringLiteral("ZlSpInfo");
    k.keyColumn = k.codeColumn = QStringLiteral("SpCode");
    k.generatedKey = false;
    k.pageCaption = QStringLiteral("商品资料管理");
    k.formName = QStringLiteral("TfrmZlSp");
    k.dialogName = QStringLiteral("TfrmEditSp");
    k.menuName = k.moduleKey = QStringLiteral("mmSpInfo");
    k.classKind = ClassKind::Goods;
    k.hasClassTree = true;
    k.showRefresh = false;
    k.hasImport = true;
    k.columns = {col("SpCode", "商品编码"), col("SpName", "商品名称"), col("SpKg", "规格型号"), hidden("ClassID", F::Integer),
                 col("SpDw", "单位"), col("SpPrice", "采购进货价", F::Price), col("SpOutPrice", "销售出货价", F::Price),
                 col("SpNote", "商品描述"), hidden("SpCount", F::Count), col("InputDate", "录入时间", F::Text),
                 col("LastModDate", "最后修改时间", F::Text), col("OperMan", "操作员"), col("SpState", "状态"),
                 hidden("SpCosPrice", F::Price), col("SpLow", "库存下限", F::Count), col("SpHi", "库存上限", F::Count),
                 col("SpColor", "颜色"), col("SpPinPai", "品牌"), col("SpSN", "条形码")};
    k.searchFields = {{"编码", "SpCode"}, {"商品名称", "SpName"}, {"规格型号", "SpKg"}, {"计量单位", "SpDW"},
                      {"预设进价", "SpPrice", F::Price}, {"预设售价", "SpOutPrice", F::Price},
                      {"库存数量", "SpCount", F::Count}, {"状态", "SpState"}};
    k.orderBy = QStringLiteral("SpCode");
    k.emptyText = k.deleteEmptyText = QStringLiteral("当前没有商品记录。");
    // Bill lines of every goods bill, transfer lines included, and stock still held.
    k.inUse = sameColumn({"CKJH_2", "CKTH_2", "SXCH_2", "SXTH_2", "SPRK_2", "SPCK_2", "KCPD_2", "CKDB_2"}, "SpCode", "SpCode");
    k.inUse.append({QStringLiteral("StockInfo"), QStringLiteral("SpCode"), QStringLiteral("SpCode"), QStringLiteral("SpCount <> 0")});
    k.inUseText = QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。");
    k.deleteQuestion = QStringLiteral("是否真的要删除当前选中的商品资料。");
    k.fields = {text("edtCode", "商品编码", "SpCode"),
                text("edtName", "商品名称", "SpName"),
                valueList("edtKg", "规格型号", "SpKg", ValueListKind::Model),
                withKind(text("edtClass", "所属分类", "ClassID"), FieldKind::ClassBox),
                text("edtDw", "计量单位", "SpDw", 255),
                withKind(text("edtPrices", "预设进价", "SpPrice"), FieldKind::Number, F::Price),
                withKind(text("edtOutPrice", "预设售价", "SpOutPrice"), FieldKind::Number, F::Price),
                withKind(text("edtHi", "库存上限", "SpHi"), FieldKind::Number, F::Count),
                withKind(text("edtLow", "库存下限", "SpLow"), FieldKind::Number, F::Count),
                valueList("cbbColor", "商品颜色", "SpColor", ValueListKind::Colour),
                valueList("cbbPinPai", "商品品牌", "SpPinPai", ValueListKind::Brand),
                choice("cbbState", "商品状态 ", "SpState", {"停用", "启用"}, "启用"),
                text("edtSN", "条形码", "SpSN"),
                text("edtRemark", "商品备注", "SpNote", 255)};
    k.firstEditFocus = QStringLiteral("edtName");
    k.codeEditableInEdit = false;
    k.checks = {required("SpCode", "商品编码不能为空。"),
                required("SpName", "商品名称不能为空。"),
                required("SpKg", "规格型号不能为空。"),
                required("ClassID", "该商品所属分类不能为空，请检查是否添加了商品分类信息。"),
                required("SpState", "使用状态不能为空。", true),
                defaultWhenEmpty("SpPrice", "0"),
                defaultWhenEmpty("SpOutPrice", "0"),
                defaultWhenEmpty("SpHi", "0"),
                defaultWhenEmpty("SpLow", "0"),
                uniqueOnAdd("SpCode", "注：商品编码具有唯一性，不能重复。系统已存在了相同的商品资料编码，重新录入。"),
                confirmState("SpState", "停用", "是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？")};
    k.inputDateColumn = QStringLiteral("InputDate");
    k.lastDateColumn = QStringLiteral("LastModDate");
    k.zeroOnInsert = {QStringLiteral("SpCount")};
    k.stateColumn = QStringLiteral("SpState");
    k.activeState = QStringLiteral("启用");
    return k;
}

MasterKindInfo partner()
{
    MasterKindInfo k{};
    k.kind = MasterKind::Partner;
    k.table = QStringLiteral("ZlCustom");
    k.keyColumn = k.codeColumn = QStringLiteral("CusCode");
    k.generatedKey = false;
    k.pageCaption = QStringLiteral("往来单位信息管理");
    k.formName = QStringLiteral("TfrmZlCustom");
    k.dialogName = QStringLiteral("TfrmEditCustom");
    k.menuName = k.moduleKey = QStringLiteral("mmCustom");
    k.classKind = ClassKind::Partner;
    k.hasClassTree = true;
    k.showRefresh = false;
    k.hasImport = true;
    k.columns = {col("CusCode", "往来单位编码"), col("CusName", "往来单位名称"), col("CusMan", "联系人"),
                 col("CusAddr", "联系地址"), col("CusPhone", "联系电话"), col("CusEmail", "电子邮箱"),
                 col("CusUrl", "企业网址"), col("CusFax", "传真号码"), col("CusNote", "备注"), col("CusBank", "开户行"),
                 col("CusAccNo", "银行账号"), col("CusTaxNo", "税号"), hidden("CusType"), col("CusState", "状态"),
                 col("InputDate", "录入时间", F::Text), col("LastModDate", "最后修改时间", F::Text),
                 col("OperMan", "操作员"), {"YsMoney", "应收金额", F::Money, true}, {"YfMoney", "应付金额", F::Money, true},
                 col("CusPrice", "参考折扣", F::Price), hidden("ClassID", F::Integer)};
    k.searchFields = {{"编码", "CusCode"}, {"单位名称", "CusName"}, {"负责人", "CusMan"}, {"联系地址", "CusAddr"},
                      {"联系电话", "CusPhone"}, {"电子邮箱", "CusEmail"}, {"单位网址", "CusUrl"}, {"传真号码", "CusFax"},
                      {"开户行", "CusBank"}, {"帐号", "CusAccNo"}, {"税号", "CusTaxNo"}, {"状态", "CusState"}};
    k.orderBy = QStringLiteral("CusCode");
    k.emptyText = k.deleteEmptyText = QStringLiteral("当前没有往来单位记录。");
    // Trade bills, receipts and payments, and opening balances.
    k.inUse = sameColumn({"CKJH", "CKTH", "SXCH", "SXTH", "JHFK", "SXSK", "ZlInitMoney"}, "UnitCode", "CusCode");
    k.inUseText = QStringLiteral("该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。");
    k.deleteQuestion = QStringLiteral("是否真的要删除当前选中的往来单位信息。");
    k.fields = {text("edtCode", "编码", "CusCode"),
                text("edtName", "单位名称", "CusName"),
                text("edtMan", "联系人", "CusMan"),
                text("edtPhone", "联系电话", "CusPhone"),
                text("edtFax", "传真", "CusFax"),
                text("edtAddr", "联系地址", "CusAddr"),
                text("edtEmail", "电子邮箱", "CusEmail"),
                text("edtUrl", "网址", "CusUrl"),
                text("edtBank", "开户行", "CusBank", 255),
                text("edtAcc", "帐号", "CusAccNo", 255),
                text("edtTax", "税号", "CusTaxNo", 255),
                text("edtRemark", "备注", "CusNote"),
                choice("cbbState", "使用状态 ", "CusState", {"启用", "停用"}, "启用"),
                withKind(text("edtClass", "所属分类", "ClassID"), FieldKind::ClassBox),
                withKind(text("edtJK", "参考折扣", "CusPrice"), FieldKind::Number, F::Price)};
    k.firstEditFocus = QStringLiteral("edtName");
    k.codeEditableInEdit = false;
    k.checks = {required("CusCode", "往来单位编码不能为空。"),
                required("CusName", "往来单位名称不能为空。"),
                required("CusState", "使用状态不能为空。", true),
                required("ClassID", "所属分类不能为空。"),
                defaultWhenEmpty("CusPrice", "1"),
                uniqueOnAdd("CusCode", "系统已存在相同的往来单位名称，重新录入。"),
                confirmState("CusState", "停用", "是否要停用该往来单位信息？停用后在业务单据中将不能使用本信息，继续吗？")};
    k.inputDateColumn = QStringLiteral("InputDate");
    k.lastDateColumn = QStringLiteral("LastModDate");
    k.zeroOnInsert = {QStringLiteral("YsMoney"), QStringLiteral("YfMoney")};
    k.stateColumn = QStringLiteral("CusState");
    k.activeState = QStringLiteral("启用");
    return k;
}

MasterKindInfo employee()
{
    MasterKindInfo k{};
    k.kind = MasterKind::Employee;
    k.table = QStringLiteral("ZlEmployee");
    k.keyColumn = k.codeColumn = QStringLiteral("EmpCode");
    k.generatedKey = false;
    k.pageCaption = QStringLiteral("公司职员信息管理");
    k.formName = QStringLiteral("TfrmZlEmployee");
    k.dialogName = QStringLiteral("TfrmEditEmployee");
    k.menuName = k.moduleKey = QStringLiteral("mmEmp");
    k.classKind = ClassKind::Employee;
    k.hasClassTree = true;
    k.showRefresh = false;
    k.hasImport = true;
    k.columns = {col("EmpCode", "工号"), col("EmpName", "姓名"), col("EmpSex", "性别"), col("EmpPhone", "联系电话"),
                 col("EmpAddr", "联系地址"), col("EmpInDate", "入职日期", F::Date), col("EmpNote", "备注"),
                 col("EmpState", "状态"), col("OperMan", "操作员"), col("InputDate", "录入时间", F::Text),
                 col("LastModDate", "最后修改时间", F::Text), hidden("ClassID", F::Integer)};
    k.searchFields = {{"工号", "EmpCode"}, {"姓名", "EmpName"}, {"性别", "EmpSex"}, {"联系电话", "EmpPhone"},
                      {"联系地址", "EmpAddr"}, {"入职日期", "EmpInDate", F::Date}, {"职员状态", "EmpState"}};
    k.orderBy = QStringLiteral("EmpCode");
    k.emptyText = k.deleteEmptyText = QStringLiteral("当前没有职员记录。");
    // Bills store their handler by name.
    k.inUse = {{"CKJH", "JHMan", "EmpName", {}}, {"CKTH", "THMan", "EmpName", {}}, {"SXCH", "SXMan", "EmpName", {}},
               {"SXTH", "SXMan", "EmpName", {}}, {"JHFK", "FKMan", "EmpName", {}}, {"SXSK", "SKMan", "EmpName", {}}};
    k.inUseText = QStringLiteral("该人事资料已经开始使用，不能删除，如不使用请修改为离职状态。");
    k.deleteQuestion = QStringLiteral("是否真的要删除该人事资料。");
    k.fields = {text("edtCode", "工号", "EmpCode"),
                text("edtName", "职员姓名", "EmpName"),
                choice("cbbSex", "性别 ", "EmpSex", {"男性", "女性", "未知"}, "男性"),
                text("edtPhone", "联系电话", "EmpPhone"),
                text("edtAddr", "联系地址", "EmpAddr"),
                withKind(text("dDate", "入职日期", "EmpInDate"), FieldKind::Date, F::Date),
                choice("cbbState", "职员状态", "EmpState", {"在职", "离职"}, "在职"),
                withKind(text("edtClass", "所属分类", "ClassID"), FieldKind::ClassBox),
                withKind(text("mmNote", "备注 ", "EmpNote"), FieldKind::Memo)};
    k.firstEditFocus = QStringLiteral("edtName");
    k.codeEditableInEdit = false;
    k.checks = {required("EmpCode", "工号不能为空。"),
                required("EmpName", "姓名不能为空。"),
                required("EmpSex", "请选择性别。", true),
                required("ClassID", "请选择所属分类。"),
                required("EmpState", "请选择职员状态。", true),
                uniqueOnAdd("EmpCode", "系统已存在相同的工号。")};
    k.inputDateColumn = QStringLiteral("InputDate");
    k.lastDateColumn = QStringLiteral("LastModDate");
    k.stateColumn = QStringLiteral("EmpState");
    k.activeState = QStringLiteral("在职");
    return k;
}

MasterKindInfo warehouse()
{
    MasterKindInfo k{};
    k.kind = MasterKind::Warehouse;
    k.table = QStringLiteral("ZlCKInfo");
    k.keyColumn = QStringLiteral("ID");
    k.generatedKey = true;
    k.codeColumn = QStringLiteral("CKName");
    k.pageCaption = QStringLiteral("仓库位置管理");
    k.formName = QStringLiteral("TfrmZlCKInfo");
    k.dialogName = QStringLiteral("TfrmEditCKInfo");
    k.menuName = QStringLiteral("mmCkInfo");
    k.moduleKey = QStringLiteral("mmCkInfo");   // the menu item's name, as the rights rows spell it
    k.hasClassTree = false;
    k.showRefresh = true;
    k.hasImport = false;
    k.columns = {hidden("ID", F::Integer), col("CKName", "仓库名称"), col("CKMan", "仓库管理员"), col("CKLinkMan", "联系人"),
                 col("CKPhone", "联系电话"), col("CKAddr", "所在地址"), col("CKNote", "备注"),
                 col("InputDate", "录入时间", F::Text), col("LastDate", "最后修改时间", F::Text), col("OperMan", "操作员")};
    k.orderBy = QStringLiteral("ID");
    k.emptyText = k.deleteEmptyText = QStringLiteral("当前没有仓库位置管理记录。");
    // Bills of one warehouse, both ends of a transfer, and stock still held.
    k.inUse = sameColumn({"CKJH", "CKTH", "SXCH", "SXTH", "SPRK", "SPCK", "KCPD"}, "CKid", "ID");
    k.inUse += {{"CKDB", "OutCK", "ID", {}}, {"CKDB", "InCK", "ID", {}}, {"StockInfo", "StockID", "ID", "SpCount <> 0"}};
    k.inUseText = QStringLiteral("该仓库已经开始在使用，不能删除，如不使用请修改为停用状态。");
    k.deleteQuestion = QStringLiteral("是否真的要删除当前选中的仓库位置管理记录。");
    k.fields = {text("edtCode", "仓库名称", "CKName"),
                withKind(text("edtCKMan", "仓库管理员", "CKMan"), FieldKind::EmployeeName),
                withKind(text("edtLinkMan", "联系人", "CKLinkMan"), FieldKind::EmployeeName),
                text("edtPhone", "联系电话", "CKPhone"),
                text("edtAddr", "所在位置", "CKAddr"),
                text("edtNote", "备注", "CKNote")};
    k.codeEditableInEdit = true;
    k.checks = {required("CKName", "仓库名称不能为空。"),
                required("CKMan", "仓库管理员不能为空。"),
                required("CKLinkMan", "联系人不能为空。"),
                uniqueOnAdd("CKName", "系统已存在相同的仓库名称，请重新录入一个。")};
    k.inputDateColumn = QStringLiteral("InputDate");
    k.lastDateColumn = QStringLiteral("LastDate");
    return k;
}

MasterKindInfo bank()
{
    MasterKindInfo k{};
    k.kind = MasterKind::Bank;
    k.table = QStringLiteral("ZlBank");
    k.keyColumn = QStringLiteral("iID");
    k.generatedKey = true;
    k.codeColumn = QStringLiteral("BankCode");
    k.pageCaption = QStringLiteral("银行帐户资料管理");
    k.formName = QStringLiteral("TfrmZlBank");
    k.dialogName = QStringLiteral("TfrmEditBank");
    k.menuName = k.moduleKey = QStringLiteral("mmBank");
    k.hasClassTree = false;
    k.showRefresh = false;
    k.hasImport = false;
    k.columns = {hidden("iID", F::Integer), col("BankName", "帐户名称"), col("BankCode", "银行卡号"), col("BankAddr", "开户行地址"),
                 col("BankMan", "开户人"), {"BankMoney", "帐户余额", F::Money, true}, col("BankInitMoney", "初始余额", F::Money),
                 col("BankNote", "帐户备注"), col("OperMan", "操作员"), col("InputDate", "录入时间", F::Text),
                 col("LastDate", "最后修改时间", F::Text)};
    k.orderBy = QStringLiteral("iID");
    k.emptyText = k.deleteEmptyText = QStringLiteral("当前没有银行帐户信息。");
    k.inUse = sameColumn({"SRDJ", "ZCDJ", "JHFK", "SXSK"}, "BankID", "iID");
    k.inUseText = QStringLiteral("该银行帐户已经开始在使用，不能删除，如不使用本帐户请修改为停止状态。");
    k.deleteQuestion = QStringLiteral("是否真的要删除当前选中的银行帐户信息。");
    k.fields = {text("edtCode", "银行帐号", "BankCode"),
                text("edtName", "帐户名称", "BankName"),
                text("edtMan", "开户人", "BankMan"),
                text("edtAddr", "开户地址", "BankAddr"),
                withKind(text("edtInitMoney", "期初余额", "BankInitMoney"), FieldKind::Number, F::Money),
                text("edtNote", "备注", "BankNote", 255)};
    k.firstAddFocus = QStringLiteral("edtName");
    k.codeEditableInEdit = true;
    k.checks = {required("BankName", "帐户名称不能为空。"),
                defaultWhenEmpty("BankInitMoney", "0"),
                uniqueOnAdd("BankCode", "系统已存在了相同的银行帐户，请输入另外一个。")};
    k.inputDateColumn = QStringLiteral("InputDate");
    k.lastDateColumn = QStringLiteral("LastDate");
    return k;
}

MasterKindInfo feeItem()
{
    MasterKindInfo k{};
    k.kind = MasterKind::FeeItem;
    k.table = QStringLiteral("ZlFeeClass");
    k.keyColumn = QStringLiteral("ID");
    k.generatedKey = true;
    k.codeColumn = QStringLiteral("FeeName");
    k.pageCaption = QStringLiteral("费用项目(名称)管理");
    k.formName = QStringLiteral("TfrmZlFeeClass");
    k.dialogName = QStringLiteral("TfrmEditFeeClass");
    k.menuName = k.moduleKey = QStringLiteral("mmFeeClass");
    k.hasClassTree = false;
    k.showRefresh = true;
    k.hasImport = false;
    k.columns = {hidden("ID", F::Integer), col("FeeName", "费用名称"), col("OperMan", "操作员"), col("InputDate", "录入时间", F::Text)};
    k.orderBy = QStringLiteral("ID");
    k.emptyText = QStringLiteral("当前没有费用项目记录。");
    k.deleteEmptyText = QStringLiteral("当前没有费用项目类别记录。");
    k.deleteQuestion = QStringLiteral("是否真的要删除当前选中的费用项目类别。");
    k.fields = {text("edtCode", "费用名称", "FeeName", 255)};
    k.codeEditableInEdit = true;
    k.checks = {required("FeeName", "类别名称不能为空。"), uniqueOnAdd("FeeName", "系统已存在相同的费用类别名称。")};
    k.inputDateColumn = QStringLiteral("InputDate");
    return k;
}

const QList<MasterKindInfo>& masterRows()
{
    static const QList<MasterKindInfo> rows = {goods(), partner(), employee(), warehouse(), bank(), feeItem()};
    return rows;
}

}

const MasterKindInfo& kindInfo(MasterKind k)
{
    static const QHash<int, const MasterKindInfo*> byKind = [] {
        QHash<int, const MasterKindInfo*> h;
        for (const auto& r : masterRows())
            h.insert(int(r.kind), &r);
        return h;
    }();
    return *byKind.value(int(k));
}

QList<MasterKind> allMasterKinds()
{
    QList<MasterKind> r;
    for (const auto& row : masterRows())
        r.append(row.kind);
    return r;
}

const FieldDef* findField(const MasterKindInfo& info, const QString& column)
{
    for (const auto& f : info.fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString inputRule(const MasterKindInfo& info, const QString& column)
{
    QStringList rules;
    for (const CheckStep& c : info.checks)
        if ((c.kind == CheckStep::Required || c.kind == CheckStep::UniqueOnAdd)
            && c.column.compare(column, Qt::CaseInsensitive) == 0)
            rules << c.text;
    return rules.join(QLatin1Char('\n'));
}

bool isRequired(const MasterKindInfo& info, const QString& column)
{
    return std::any_of(info.checks.begin(), info.checks.end(), [&](const CheckStep& c) {
        return c.kind == CheckStep::Required && c.column.compare(column, Qt::CaseInsensitive) == 0;
    });
}

namespace {
const QList<ValueListInfo>& valueRows()
{
    static const QList<ValueListInfo> rows = {
        {ValueListKind::Colour, "ZlSpColor", "SpColor", "商品颜色管理", "新增商品颜色", "输入新的商品颜色", "mmColor"},
        {ValueListKind::Brand, "ZlSpPinPai", "SpPinPai", "商品品牌管理", "新增商品品牌", "输入新的商品品牌", "mmPinPai"},
        {ValueListKind::Model, "ZlSpKg", "SpKg", "商品规格管理", "新增商品规格", "输入新的商品规格", "mmkg"},
        {ValueListKind::InOutType, "ZlInOutType", "ClassName", "出入库类型管理", "新增出入库类型", "输入新的出入库类型", "mmInOutType"},
    };
    return rows;
}

const QList<ClassKindInfo>& classRows()
{
    static const QList<ClassKindInfo> rows = {
        {ClassKind::Goods, "ZlSpClass", "ZlSpInfo", "商品资料分类管理", "TfrmZlSpInfoClass", "mmSpClass"},
        {ClassKind::Partner, "ZlCustomClass", "ZlCustom", "往来单位分类管理", "TfrmZlCustomClass", "mmCustomClass"},
        {ClassKind::Employee, "ZlEmployeeClass", "ZlEmployee", "职员分类管理", "TfrmZlEmployeeClass", "mmEmpClass"},
    };
    return rows;
}
}

const ValueListInfo& valueListInfo(ValueListKind k)
{
    for (const auto& r : valueRows())
        if (r.kind == k)
            return r;
    return valueRows().first();
}

QList<ValueListKind> allValueListKinds()
{
    QList<ValueListKind> r;
    for (const auto& row : valueRows())
        r.append(row.kind);
    return r;
}

const ClassKindInfo& classKindInfo(ClassKind k)
{
    for (const auto& r : classRows())
        if (r.kind == k)
            return r;
    return classRows().first();
}

QList<ClassKind> allClassKinds()
{
    QList<ClassKind> r;
    for (const auto& row : classRows())
        r.append(row.kind);
    return r;
}

}
