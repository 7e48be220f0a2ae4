#include "bills/BillKinds.h"

#include "db/Database.h"

namespace nv {

namespace {

using F = FormatKind;
using H = HeaderField;
using L = LineField;

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

ColumnDef col(const char* field, const char* title, F format = F::Text)
{
    return ColumnDef{S(field), S(title), format, false};
}

ColumnDef hidden(const char* field, const char* title = "", F format = F::Text)
{
    return ColumnDef{S(field), S(title), format, true};
}

// A list column whose footer shows its sum.
ColumnDef summed(const char* field, const char* title, F format = F::Money)
{
    ColumnDef c{S(field), S(title), format, false};
    c.sum = true;
    return c;
}

// A column of the entry grid; typed into when editable.
ColumnDef cell(const char* field, const char* title, F format = F::Text, bool editable = false)
{
    ColumnDef c{S(field), S(title), format, false};
    c.editable = editable;
    return c;
}
ColumnDef typed(const char* field, const char* title, F format = F::Text) { return cell(field, title, format, true); }
// A column as wide as the given number of characters (a whole bill number: 17).
ColumnDef wide(ColumnDef c, int chars)
{
    c.width = chars;
    return c;
}

TFieldObj search(const char* field, const char* title) { return TFieldObj{S(title), S(field), F::Text}; }

const QList<H> kCommonHeader = {H::BillCode, H::dDate, H::Handler, H::IsSH, H::SHMan,
                                H::OperMan, H::InputDate, H::LastDate};

QList<H> header(std::initializer_list<H> extra)
{
    QList<H> r = kCommonHeader;
    r.append(QList<H>(extra));
    return r;
}

const QList<L> kTradeLines = {L::SpCode, L::SpName, L::SpKg, L::SpDw, L::SpColor, L::SpQty,
                              L::SpPrice, L::JK, L::JKPrice, L::SpMoney, L::SpNote};
const QList<L> kInOutLines = {L::SpCode, L::SpName, L::SpKg, L::SpDw, L::SpColor, L::SpQty,
                              L::SpPrice, L::SpMoney, L::SpNote};
const QList<L> kTransferLines = {L::SpCode, L::SpName, L::SpKg, L::SpDw, L::SpColor, L::SpQty, L::SpNote};
const QList<L> kCountLines = {L::SpCode, L::SpName, L::SpKg, L::SpDw, L::SpColor, L::SpPDQty,
                              L::SpSysQty, L::SpQty, L::SpNote};
const QList<L> kSettlementLines = {L::BusBillCode, L::BillType, L::ThisGet, L::GetNote};
const QList<L> kVoucherLines = {L::FeeName, L::FeeMoney, L::FeeNote};

// The parts every kind shares: names derived from the code, the shared list texts.
BillKindInfo base(BillKind kind, const char* code, const char* name, BillFamily family, const char* prefix)
{
    BillKindInfo k;
    k.kind = kind;
    k.code = S(code);
    k.name = S(name);
    k.family = family;
    k.headerTable = k.code;
    k.lineTable = k.code + QStringLiteral("_2");
    k.prefix = S(prefix);
    k.moduleKey = QStringLiteral("mm") + k.code;
    k.listForm = QStringLiteral("Tfrm") + k.code;
    k.entryForm = QStringLiteral("Tfrm") + k.code + QStringLiteral("Bill");
    k.dataset = QStringLiteral("dsQry") + k.code + QStringLiteral("1");
    k.printKind = QStringLiteral("bt") + k.code;
    k.texts.auditDone = S("单据审核成功。");
    k.texts.unauditDone = S("单据去审成功。");
    k.texts.unauditFailPrefix = S("单据去审失败。");
    k.texts.listBusy = kListBusyText;
    k.texts.formBusy = kBusyText;
    k.texts.formSaveFailure = S("审核失败，原因：正在保存本次修改的单据信息时发生异常错误。");
    k.texts.formNotSaved = S("单据尚未保存，不能执行审核操作。");
    k.texts.formErrorPrefix = S("错误：");
    k.texts.formErrorKind = Prompt::Kind::Error;
    k.texts.deleteFailPrefix = S("删除失败。错误信息：");
    return k;
}

// The entry grid of goods lines: the line number, the goods code and its texts, then the
// family's own columns.
QList<ColumnDef> goodsGrid(std::initializer_list<ColumnDef> rest)
{
    QList<ColumnDef> r = {cell("SH", "序号", F::Integer), cell("SpCode", "商品编码"), cell("SpName", "商品名称"),
                          cell("SpColor", "颜色"), cell("SpKg", "规格型号"), cell("SpDw", "单位")};
    r.append(QList<ColumnDef>(rest));
    return r;
}

// The four trade bills share their shape; the differences come in as arguments.
BillKindInfo trade(BillKind kind, const char* code, const char* name, const char* prefix,
                   const char* handler, const char* note, SettlementSide side, int ledgerSign,
                   bool cost, const char* priceHeading, const char* gotTitle, const char* notGotTitle,
                   const char* noteTitle, const char* unitCodeTitle, const char* orderTitle)
{
    BillKindInfo k = base(kind, code, name, BillFamily::Trade, prefix);
    k.lookupKind = k.prefix.left(2);
    k.handlerColumn = S(handler);
    k.noteColumn = S(note);
    k.totalColumn = QStringLiteral("BillMoney");
    k.headerFields = header({H::Note, H::UnitCode, H::TheUnit, H::UnitAddr, H::UnitPhone, H::UnitMan,
                             H::DBillCode, H::CKid, H::BillMoney, H::GetedMoney, H::NotGetMoney,
                             H::IsOver, H::IsFp, H::FpCode});
    k.lineFields = kTradeLines;
    k.ledger = ledgerSign > 0 ? LedgerEffect::In : LedgerEffect::Out;
    k.costBearing = cost;
    k.side = side;
    k.referencedBy = side == SettlementSide::Sales ? QStringLiteral("SXSK_2") : QStringLiteral("JHFK_2");
    k.settlementTypeText = k.name == S("销售出库单") ? S("销售出货单") : k.name;
    k.listColumns = {
        col("BillCode", "单据编号"), col("dDate", "业务日期", F::Date), col(handler, "经手人"),
        col("UnitCode", unitCodeTitle), col("TheUnit", "往来单位名称"),
        hidden("UnitAddr"), hidden("UnitPhone"), hidden("UnitMan"),
        col("DBillCode", orderTitle), summed("BillMoney", "单据金额"),
        summed("GetedMoney", gotTitle), hidden("NotGetMoney", notGotTitle, F::Money),
        col(note, noteTitle), col("IsSH", "审核状态", F::Flag), hidden("IsOver", "", F::Flag),
        hidden("IsPrint", "", F::Flag), col("OperMan", "操作员"), col("InputDate", "录入时间", F::Stamp),
        col("LastDate", "最后修改时间", F::Stamp), col("IsFp", "开票状态", F::Flag),
        col("FpCode", "发票号码"), col("SHMan", "审核人")};
    k.searchFields = {search("BillCode", "单据编号"), search(handler, "经手人"), search("UnitCode", "往来单位简码"),
                      search("TheUnit", "往来单位名称"), search("DBillCode", "订单号")};
    k.lineColumns = goodsGrid({typed("SpQty", "数量", F::Count), typed("SpPrice", priceHeading, F::Price),
                               typed("JK", "折扣", F::Price), typed("JKPrice", "折后价", F::Price),
                               cell("SpMoney", "金额", F::Money), typed("SpNote", "备注")});
    k.enterWalk = {{S("SpCode"), S("SpQty")}, {S("SpQty"), S("SpPrice")}, {S("SpPrice"), S("JK")},
                   {S("JK"), S("SpNote")}, {S("SpNote"), QString()}};
    return k;
}

BillKindInfo otherInOut(BillKind kind, const char* code, const char* name, const char* prefix,
                        const char* handler, const char* note, const char* remark, bool in)
{
    BillKindInfo k = base(kind, code, name, BillFamily::OtherInOut, prefix);
    k.lookupKind = k.prefix.left(2);
    k.handlerColumn = S(handler);
    k.noteColumn = S(note);
    k.remarkColumn = S(remark);
    k.totalColumn = QStringLiteral("BillMoney");
    k.headerFields = header({H::Note, H::Remark, H::CKid, H::InOutType, H::BillMoney});
    k.lineFields = kInOutLines;
    k.ledger = in ? LedgerEffect::In : LedgerEffect::Out;
    k.costBearing = in;
    k.listColumns = {col("BillCode", "单据编号"), col("dDate", "业务日期", F::Date), col(handler, "经手人"),
                     col(note, in ? "入库说明" : "出库说明"), col(remark, "备注"),
                     col("IsSH", "审核状态", F::Flag), hidden("IsPrint", "", F::Flag), col("OperMan", "操作员"),
                     col("InputDate", "录入时间", F::Stamp), col("LastDate", "最后修改时间", F::Stamp),
                     col("SHMan", "审核人"), summed("BillMoney", "单据金额"),
                     col("InOutType", in ? "入库类型" : "出库类型")};
    k.searchFields = {search("BillCode", "单据编号"), search(handler, "经手人"),
                      search("InOutType", in ? "入库类型" : "出库类型")};
    // The line amount is quantity x price, shown and stored with the price decimals.
    k.lineColumns = goodsGrid({typed("SpQty", "数量", F::Count), typed("SpPrice", "单价", F::Price),
                               cell("SpMoney", "金额", F::Price), typed("SpNote", "备注")});
    k.enterWalk = {{S("SpCode"), S("SpQty")}, {S("SpQty"), S("SpPrice")}, {S("SpPrice"), QString()}};
    k.texts.editAudited = S("已审核的单据不能修改，请去审后再修改。");
    k.texts.deleteAudited = S("单据已审核不能删除，请去审后再删除。");
    k.texts.deleteFailPrefix = S("单据删除失败。错误信息：");
    k.texts.checkGrid = S("表格中的商品资料填写不完整。");
    k.texts.remarkCaption = S("备注信息");
    k.texts.moneyCaption = S("单据金额");
    return k;
}

BillKindInfo settlement(BillKind kind, const char* code, const char* name, const char* prefix,
                        const char* handler, const char* note, SettlementSide side)
{
    const bool sales = side == SettlementSide::Sales;
    BillKindInfo k = base(kind, code, name, BillFamily::Settlement, prefix);
    k.handlerColumn = S(handler);
    k.noteColumn = S(note);
    k.totalColumn = QStringLiteral("GetedMoney");
    k.headerFields = header({H::Note, H::UnitCode, H::TheUnit, H::BankID, H::BankName, H::BankCode, H::GetedMoney});
    k.lineFields = kSettlementLines;
    k.side = side;
    k.bankSign = sales ? 1 : -1;
    if (sales)
        k.settles = {{S("销售出货单"), S("SXCH"), S("SX"), 1},
                     {S("销售退货单"), S("SXTH"), S("ST"), -1},
                     {S("期初应收款"), S("ZlInitMoney"), S("YS"), 1}};
    else
        k.settles = {{S("采购入库单"), S("CKJH"), S("JH"), 1},
                     {S("采购退货单"), S("CKTH"), S("TH"), -1},
                     {S("期初应付款"), S("ZlInitMoney"), S("YF"), 1}};
    const char* moneyTitle = sales ? "收款金额" : "付款金额";
    QList<ColumnDef> cols = {col("BillCode", "单据编号"), col("dDate", "业务日期", F::Date), col(handler, "经手人"),
                              col("UnitCode", "往来单位简码"), col("TheUnit", "往来单位名称"),
                              col(note, sales ? "收款说明" : "付款说明"), summed("GetedMoney", moneyTitle),
                              hidden(sales ? "SKMoney" : "FKMoney", "", F::Money), col("OperMan", "操作员"),
                              col("IsSH", "审核状态", F::Flag), col("InputDate", "录入时间", F::Stamp),
                              col("LastDate", "最后修改时间", F::Stamp)};
    if (sales)
        cols << col("BankCode", "卡号") << hidden("BankID", "", F::Integer);
    else
        cols << hidden("BankID", "", F::Integer) << col("BankCode", "卡号");
    cols << col("BankName", "银行名称") << col("SHMan", "审核人");
    k.listColumns = cols;
    k.searchFields = {search("BillCode", "单据编号"), search(handler, "经手人"), search("TheUnit", "往来单位名称"),
                      search("UnitCode", "往来单位简码")};
    k.lineColumns = {cell("SH", "序号", F::Integer), wide(cell("BusBillCode", "业务单号"), 18), cell("BillType", "单据类型"),
                     cell("BillMoney", sales ? "应收金额" : "应付金额", F::Money),
                     cell("GetedMoney", sales ? "已收金额" : "已付金额", F::Money),
                     cell("NotGetMoney", sales ? "未收金额" : "未付金额", F::Money),
                     typed("ThisGet", moneyTitle, F::Money), typed("GetNote", "备注")};
    k.enterWalk = {{S("BusBillCode"), S("ThisGet")}, {S("ThisGet"), S("GetNote")}, {S("GetNote"), QString()}};
    BillTexts& t = k.texts;
    t.listCaption = sales ? S("收款单据管理") : S("采购付款单据管理");
    t.addCaption = sales ? S("新建收款单") : S("新建付款单");
    t.editCaption = sales ? S("编辑收款单") : S("编辑付款单");
    t.viewCaption = sales ? S("浏览收款单") : S("浏览付款单");
    t.editNoRow = t.viewNoRow = t.deleteNoRow = S("当前没有收款单记录。");
    t.editAudited = S("已审核的单据不能修改，请去审后再修改。");
    t.deleteAudited = S("已审核的单据不能删除，请作去审处理后再删除。");
    t.deleteQuestion = S("是否真的要删除当前选中的收款单？");
    t.deleteFailPrefix = sales ? S("删除失败。错误信息：") : S("单据删除失败。错误信息：");
    t.auditNoRow = t.unauditNoRow = S("当前没有收款单据。");
    t.auditAlready = S("单据已经处于审核状态，不需执行此操作。");
    t.auditDone = S("单据审核已成功。");
    t.unauditNotAudited = sales ? S("单据已经处于未审核状态，不需执行此操作。") : S("单据已经处于去审状态，不需执行此操作。");
    t.unauditDone = S("单据去审已成功。");
    t.formNotSaved = S("本单据尚未保存，不能执行审核操作。");
    t.formErrorPrefix = sales ? QString() : S("提示：");
    t.formErrorKind = sales ? Prompt::Kind::Error : Prompt::Kind::Warning;
    t.checkBank = sales ? S("请选择收入帐户。") : S("请选择付款帐户。");
    t.checkParty = sales ? S("请选择待收款的客户名称。") : S("请选择待付款的供应商名称。");
    t.checkGrid = S("表格中的业务单据信息填写不完整。");
    t.partyCaption = sales ? S("销售客户") : S("供 应  商");
    t.bankCaption = sales ? S("收入帐户 ") : S("付款帐户 ");
    t.moneyCaption = sales ? S("本次收款") : S("付款金额");
    t.remarkCaption = sales ? S("收款备注") : S("付款备注");
    return k;
}

BillKindInfo voucher(BillKind kind, const char* code, const char* name, const char* prefix,
                     const char* handler, const char* note, const char* remark, bool income)
{
    BillKindInfo k = base(kind, code, name, BillFamily::Voucher, prefix);
    k.handlerColumn = S(handler);
    k.noteColumn = S(note);
    k.remarkColumn = S(remark);
    k.totalColumn = QStringLiteral("BillMoney");
    k.headerFields = header({H::Note, H::Remark, H::BankID, H::BankName, H::BankCode, H::BillMoney});
    k.lineFields = kVoucherLines;
    k.bankSign = income ? 1 : -1;
    k.listColumns = {col("BillCode", "单据编号"), col("dDate", "业务日期", F::Date), col(handler, "经手人"),
                     summed("BillMoney", "单据金额"), col(note, income ? "收入说明" : "支出说明"),
                     col(remark, "备注"), col("IsSH", "审核状态", F::Flag), hidden("IsPrint", "", F::Flag),
                     col("OperMan", "操作员"), col("InputDate", "录入时间", F::Stamp),
                     col("LastDate", "最后修改时间", F::Stamp), hidden("BankID", "", F::Integer),
                     col("BankCode", "卡号"), col("BankName", "银行名称"), col("SHMan", "审核人")};
    k.searchFields = {search("BillCode", "单据编号"), search(handler, "经手人")};
    k.lineColumns = {cell("SH", "序号", F::Integer), cell("FeeName", "费用项目(名称)"),
                     typed("FeeMoney", income ? "收入金额" : "支出金额", F::Money), typed("FeeNote", "备注")};
    k.enterWalk = {{S("FeeName"), S("FeeMoney")}, {S("FeeMoney"), S("FeeNote")}, {S("FeeNote"), QString()}};
    BillTexts& t = k.texts;
    t.listCaption = income ? S("日常收入管理") : S("日常支出管理");
    t.addCaption = income ? S("新建收入单据") : S("新建支出单据");
    t.editCaption = income ? S("编辑收入单据") : S("编辑支出单据");
    t.viewCaption = income ? S("浏览收入单") : S("浏览支出单");
    t.auditNoRow = income ? S("没有收入单据记录。") : S("没有支出单据记录。");
    t.unauditNoRow = t.editNoRow = t.viewNoRow = t.deleteNoRow =
        income ? S("当前没有收入单据记录。") : S("当前没有支出单据记录。");
    t.editAudited = income ? S("已审核的单据不能修改，请作去审处理后再修改。") : S("本单据已审核，修改失败，请作去审处理后再修改。");
    t.deleteAudited = income ? S("单据已审核不能删除，请作去审处理后再删除。") : S("本单据已审核不能删除，请作去审处理后再删除。");
    t.deleteQuestion = income ? S("是否真的要删除当前选中的收入单据？") : S("是否真的要删除当前选中的支出单据？");
    t.deleteFailPrefix = S("单据删除失败。错误信息：");
    t.auditAlready = S("此单据已经处于审核状态，不需执行此操作。");
    t.unauditNotAudited = S("此单据已经处于未审核状态，不需执行此操作。");
    t.listBusy = t.formBusy = S("系统正在忙。。。请稍后。");
    t.formNotSaved = S("本单据尚未保存，不能执行审核操作。");
    t.formErrorPrefix = income ? S("审核失败。") : S("单据审核失败。");
    t.checkBank = income ? S("请选择收入帐户。") : S("请选择支出帐户。");
    t.checkTotalEmpty = S("本次发生的单据金额不能为空。");
    t.checkTotalZero = S("本次发生的单据金额为0,请您认真填写好商品的单价或数量。");
    t.checkGrid = S("表格中的费用项目资料填写不完整。");
    t.bankCaption = income ? S("收入帐户 ") : S("支出帐户 ");
    t.moneyCaption = S("单据金额");
    t.noteCaption = income ? S("收入说明") : S("支出说明");
    t.remarkCaption = income ? S("摘要说明") : S("备注信息");
    return k;
}

EntryControl control(const char* name, const QString& caption, EntryControlKind kind, HeaderField field,
                     const QString& check = QString(), int checkOrder = 0, const QString& enterTo = QString())
{
    return EntryControl{S(name), caption, kind, field, check, checkOrder, enterTo, false, QString()};
}

EntryControl wide(EntryControl c)
{
    c.wide = true;
    return c;
}

// The header rows of each family, from the kind's captions and check texts.
QList<EntryControl> entryControlsOf(const BillKindInfo& k)
{
    using K = EntryControlKind;
    const BillTexts& t = k.texts;
    switch (k.family) {
    case BillFamily::Trade: {
        EntryControl party = control("edtCus", t.partyCaption, K::Party, H::UnitCode, t.checkParty, 1);
        party.buttonCaption = k.kind == BillKind::SXTH ? S("...") : S(">>");
        return {control("cbbCK", t.warehouseCaption, K::Warehouse, H::CKid, t.checkWarehouse, 2), party,
                control("edtDBillCode", S("订单号"), K::Text, H::DBillCode),
                control("edtFpCode", S("开票号码"), K::Text, H::FpCode),
                wide(control("edtRemark", t.remarkCaption, K::Text, H::Note, {}, 0, kEnterToGrid))};
    }
    case BillFamily::OtherInOut:
        return {control("cbbInStock", t.warehouseCaption, K::Warehouse, H::CKid, t.checkWarehouse, 1),
                control(k.kind == BillKind::SPRK ? "cbbRkType" : "cbbCKType", t.typeCaption, K::InOutType,
                        H::InOutType, t.checkType, 2),
                wide(control("edtNote", t.noteCaption, K::Text, H::Note, {}, 0, S("edtRemark"))),
                wide(control("edtRemark", t.remarkCaption, K::Text, H::Remark, {}, 0, kEnterToGrid))};
    case BillFamily::Transfer:
        return {control("cbbOutCK", t.outWarehouseCaption, K::Warehouse, H::OutCK, t.checkOutWarehouse, 2),
                control("cbbInCK", t.warehouseCaption, K::Warehouse, H::InCK, t.checkWarehouse, 1),
                wide(control("edtRemark", t.remarkCaption, K::Text, H::Note, {}, 0, kEnterToGrid))};
    case BillFamily::StockCount:
        return {control("cbbInStock", t.warehouseCaption, K::Warehouse, H::CKid, t.checkWarehouse, 1),
                wide(control("edtNote", t.noteCaption, K::Text, H::Note, {}, 0, S("edtRemark"))),
                wide(control("edtRemark", t.remarkCaption, K::Text, H::Remark, {}, 0, kEnterToGrid))};
    case BillFamily::Settlement:
        // The bank account is checked before the partner.
        return {control("edtCus", t.partyCaption, K::Party, H::UnitCode, t.checkParty, 2),
                control("cbbBank", t.bankCaption, K::Bank, H::BankID, t.checkBank, 1),
                wide(control("edtRemark", t.remarkCaption, K::Text, H::Note, {}, 0, kEnterToGrid))};
    case BillFamily::Voucher:
        return {control("cbbBank", t.bankCaption, K::Bank, H::BankID, t.checkBank, 1),
                wide(control("edtNote", t.noteCaption, K::Text, H::Note, {}, 0, S("edtRemark"))),
                wide(control("edtRemark", t.remarkCaption, K::Text, H::Remark, {}, 0, kEnterToGrid))};
    }
    return {};
}

QList<BillKindInfo> buildKinds()
{
    QList<BillKindInfo> all;

    {   // purchase receipt
        BillKindInfo k = trade(BillKind::CKJH, "CKJH", "采购入库单", "JH.", "JhMan", "JhNote", SettlementSide::Purchase,
                               +1, true, "进价", "已付金额", "未付金额", "采购说明", "往来单位编码", "订单号码");
        BillTexts& t = k.texts;
        t.listCaption = S("采购入库单管理");
        t.addCaption = S("新建采购入库单"); t.editCaption = S("编辑采购入库单"); t.viewCaption = S("查看采购入库单");
        t.editNoRow = S("当前没有采购入库单记录。");
        t.editAudited = S("已审核单据不能修改，请去审后再修改。");
        t.editEmptyNumber = S("单据编号不能为空。");
        t.deleteNoRow = S("当前没有采购进货单记录。");
        t.deleteAudited = S("已审核的单据不能删除，请去审后再删除。");
        t.deleteQuestion = S("是否真的要删除当前选中的采购进货单？");
        t.viewNoRow = S("当前没有采购进货单记录。");
        t.auditNoRow = S("当前没有采购入库单据。");
        t.auditAlready = S("单据已经处于审核状态，不需再执行此操作。");
        t.unauditNoRow = S("没有采购入库单据。");
        t.unauditNotAudited = S("单据已经处于未审核状态，不需再执行此操作。");
        t.unauditReferenced = S("单据去审失败，已发生付款记录，此单据不能去审。");
        t.checkParty = S("请选择供应商。"); t.checkWarehouse = S("请选择入库的仓库。");
        t.checkGrid = S("表格中的商品资料填写不完整。如，数量，单价等");
        t.partyCaption = S("供 应  商"); t.warehouseCaption = S("入库仓库 "); t.remarkCaption = S("采购备注");
        t.moneyCaption = S("合计金额");
        all << k;
    }
    {   // purchase return
        BillKindInfo k = trade(BillKind::CKTH, "CKTH", "采购退货单", "TH.", "ThMan", "ThNote", SettlementSide::Purchase,
                               -1, true, "退价", "已收账款", "未收账款", "退货说明", "往来单位简码", "订货单号");
        BillTexts& t = k.texts;
        t.listCaption = S("采购退货单管理");
        t.addCaption = S("新建采购退货单"); t.editCaption = S("编辑采购退货单"); t.viewCaption = S("浏览采购退货单");
        t.editNoRow = t.deleteNoRow = t.viewNoRow = S("当前没有采购退货单记录。");
        t.editAudited = S("已审核的单据不能修改，请去审后再修改。");
        t.editEmptyNumber = t.viewEmptyNumber = S("单据编号不能为空。");
        t.deleteAudited = S("已审核的单据不能删除，请去审后再删除。");
        t.deleteQuestion = S("是否真的要删除当前选中的采购退货单？");
        t.auditNoRow = t.unauditNoRow = S("当前没有采购退货单据。");
        t.auditAlready = S("单据已经处于审核状态，不能执行此操作。");
        t.unauditNotAudited = S("单据已经处于未审核状态。不需执行此操作。");
        t.unauditReferenced = S("单据去审失败，已有付款记录，不能去审。");
        t.formSaveFailure = S("单据审核失败，原因：正在保存本次修改的单据信息时发生异常错误。");
        t.checkParty = S("请选择待退货的供应商名称。"); t.checkWarehouse = S("请选择退货的出货仓库。");
        t.checkGrid = S("表格中的商品资料填写不完整。");
        t.partyCaption = S("供 应  商"); t.warehouseCaption = S("退货仓库 "); t.remarkCaption = S("退货备注");
        t.moneyCaption = S("合计金额");
        all << k;
    }
    {   // sales delivery
        BillKindInfo k = trade(BillKind::SXCH, "SXCH", "销售出库单", "SX.", "SXMan", "SxNote", SettlementSide::Sales,
                               -1, false, "售价", "已收金额", "未收金额", "销售说明", "往来单位简码", "订货单号");
        BillTexts& t = k.texts;
        t.listCaption = S("销售出库单管理");
        t.addCaption = S("新建销售出货单"); t.editCaption = S("编辑销售出库单"); t.viewCaption = S("浏览销售出货单");
        t.editNoRow = t.deleteNoRow = t.viewNoRow = S("当前没有销售出货单记录。");
        t.editAudited = S("已审核的单据不能修改，请去审后再修改。");
        t.editEmptyNumber = t.viewEmptyNumber = S("单据编号不能为空。");
        t.deleteAudited = S("单据已审核不能删除，请去审后再删除。");
        t.deleteQuestion = S("是否真的要删除当前选中的销售出货单？");
        t.deleteFailPrefix = S("单据删除失败。错误信息：");
        t.auditNoRow = t.unauditNoRow = S("当前没有销售出货单据。");
        t.auditAlready = S("单据已经处于审核状态，不需执行此操作。");
        t.unauditNotAudited = S("单据已经处于未审核状态，不需执行此操作。");
        t.unauditReferenced = S("单据去审失败，已有收款记录，不能去审。");
        t.formSaveFailure = S("单据审核失败，原因：正在保存本次修改的单据信息时发生异常错误。");
        t.formErrorPrefix = S("提示："); t.formErrorKind = Prompt::Kind::Warning;
        t.checkParty = S("请选择销售出库客户。"); t.checkWarehouse = S("请选择出库仓库。");
        t.checkGrid = S("表格中的商品资料填写不完整。如数量，单价等");
        t.partyCaption = S("销售客户"); t.warehouseCaption = S("出库仓库 "); t.remarkCaption = S("销售备注");
        t.moneyCaption = S("合计金额");
        all << k;
    }
    {   // sales return
        BillKindInfo k = trade(BillKind::SXTH, "SXTH", "销售退货单", "ST.", "SXMan", "SxNote", SettlementSide::Sales,
                               +1, false, "退价", "已付金额", "未付金额", "销退说明", "往来单位简码", "订货单号");
        BillTexts& t = k.texts;
        t.listCaption = S("销售退货单管理");
        t.addCaption = S("新建销售退货单"); t.editCaption = S("编辑销售退货单"); t.viewCaption = S("浏览销售退货单");
        t.editNoRow = t.deleteNoRow = t.viewNoRow = S("当前没有销售退货单记录。");
        t.editAudited = S("已审核单据不能修改，请去审后再修改。。。");
        t.deleteAudited = S("已审核的单据不能删除，请去审后再删除。");
        t.deleteQuestion = S("是否真的要删除当前选中的销售退货单？");
        t.deleteFailPrefix = S("单据删除失败。错误信息：");
        t.auditNoRow = t.unauditNoRow = S("当前没有销售退货单据。");
        t.auditAlready = S("单据已经处于审核状态。不需要执行此操作");
        t.unauditNotAudited = S("单据已经处于未审核状态。不需要执行此操作");
        t.unauditReferenced = S("单据去审失败，已有收款记录，不能去审。");
        t.formNotSaved = S("本单据尚未保存，不能执行审核操作。");
        t.formSaveFailure = S("单据审核失败，原因：正在保存本次修改的单据信息时发生异常错误。");
        t.formErrorPrefix = S("提示："); t.formErrorKind = Prompt::Kind::Warning;
        t.checkParty = S("请选择销退的客户名称。"); t.checkWarehouse = S("请选择退货仓库。");
        t.checkGrid = S("表格中的商品资料填写不完整。");
        t.partyCaption = S("销售客户"); t.warehouseCaption = S("退货仓库 "); t.remarkCaption = S("销退备注");
        t.moneyCaption = S("合计金额");
        all << k;
    }
    {   // other stock-in
        BillKindInfo k = otherInOut(BillKind::SPRK, "SPRK", "其它入库单", "RK.", "RKMan", "RKNote", "RKRemark", true);
        k.moduleKey = S("mmRKDJ");
        BillTexts& t = k.texts;
        t.listCaption = S("其它入库单管理");
        t.addCaption = S("新建其它入库单"); t.editCaption = S("编辑其它入库单"); t.viewCaption = S("浏览其它入库单");
        t.editNoRow = t.deleteNoRow = t.viewNoRow = S("当前没有其它入库单记录。");
        t.deleteQuestion = S("是否真的要删除当前选中的其它入库单？");
        t.auditNoRow = S("没有其它入库单据。");
        t.auditAlready = S("单据已经处于审核状态，不需执行此操作。");
        t.unauditNoRow = S("当前没有其它入库单据。");
        t.unauditNotAudited = S("单据已经处于未审核状态，不需执行此操作。");
        t.formErrorPrefix = S("提示："); t.formErrorKind = Prompt::Kind::Warning;
        t.checkWarehouse = S("请选择入库仓库。"); t.checkType = S("请选择入库类型。");
        t.warehouseCaption = S("入库仓库 "); t.typeCaption = S("入库类型"); t.noteCaption = S("入库说明");
        all << k;
    }
    {   // other stock-out
        BillKindInfo k = otherInOut(BillKind::SPCK, "SPCK", "其它出库单", "CK.", "CKMan", "CKNote", "CKRemark", false);
        k.moduleKey = S("mmCKDJ");
        BillTexts& t = k.texts;
        t.listCaption = S("其它出库单管理");
        t.addCaption = S("新建商品出库单"); t.editCaption = S("编辑商品出库单"); t.viewCaption = S("浏览商品出库单");
        t.editNoRow = t.deleteNoRow = t.viewNoRow = S("当前没有其它出库单记录。");
        t.editEmptyNumber = S("单据编号不能为空。");
        t.deleteQuestion = S("是否真的要删除当前选中的商品出库？");
        t.auditNoRow = t.unauditNoRow = S("当前没有其它出库单据。");
        t.auditAlready = S("单据已经处于审核状态。。。不需要执行此操作。");
        t.unauditNotAudited = S("单据已经处于未审核状态。不需执行此操作。。。");
        t.formNotSaved = S("本单据尚未保存，不能执行审核操作。");
        t.formErrorPrefix = S("审核失败。"); t.formErrorKind = Prompt::Kind::Error;
        t.checkWarehouse = S("请选择出库的仓库。"); t.checkType = S("请选择出库类型。");
        t.warehouseCaption = S("出库仓库"); t.typeCaption = S("出库类型"); t.noteCaption = S("出库说明");
        all << k;
    }
    {   // warehouse transfer
        BillKindInfo k = base(BillKind::CKDB, "CKDB", "仓库调拨单", BillFamily::Transfer, "DB.");
        k.lookupKind = S("DB");
        k.handlerColumn = S("DBMan");
        k.noteColumn = S("DBNote");
        k.headerFields = header({H::Note, H::OutCK, H::OutCKName, H::InCK, H::InCKName});
        k.lineFields = kTransferLines;
        k.ledger = LedgerEffect::Transfer;
        k.dataset = S("dsQryCKDB");
        k.listColumns = {col("BillCode", "单据编号"), col("dDate", "业务日期", F::Date), col("DBMan", "经手人"),
                         col("DBNote", "调拨说明"), col("IsSH", "审核状态", F::Flag), hidden("IsPrint", "", F::Flag),
                         col("OperMan", "操作员"), col("InputDate", "录入时间", F::Stamp),
                         col("LastDate", "最后修改时间", F::Stamp), hidden("OutCK", "", F::Integer),
                         hidden("InCK", "", F::Integer), col("SHMan", "审核人"), col("InCKName", "调入仓库"),
                         col("OutCKName", "调出仓库")};
        k.searchFields = {search("BillCode", "单据编号"), search("DBMan", "经手人")};
        k.lineColumns = goodsGrid({typed("SpQty", "数量", F::Count), typed("SpNote", "备注")});
        k.enterWalk = {{S("SpCode"), S("SpQty")}, {S("SpQty"), S("SpNote")}, {S("SpNote"), QString()}};
        BillTexts& t = k.texts;
        t.listCaption = S("仓库调拨单据管理");
        t.addCaption = S("新建仓库调拨单"); t.editCaption = S("编辑仓库调拨单"); t.viewCaption = S("查看仓库调拨单");
        t.editNoRow = t.viewNoRow = S("当前没有仓库调拨单记录。");
        t.editAudited = S("已审核单据不能修改，请去审后再修改。");
        t.editEmptyNumber = S("单据编号不能为空。");
        t.deleteNoRow = S("当前没有仓库调拨记录。");
        t.deleteAudited = S("已审核的单据不能删除，请去审后再删除。");
        t.deleteQuestion = S("是否真的要删除当前选中的仓库调拨？");
        t.auditNoRow = t.unauditNoRow = S("当前没有仓库调拨单据。");
        t.auditAlready = S("单据已经处于审核状态，不需再执行此操作。");
        t.unauditNotAudited = S("单据已经处于去核状态，不需再执行此操作。");
        t.unauditDone = S("单据去核成功。");
        t.unauditFailPrefix = S("单据去核失败。");
        t.formErrorPrefix = S("提示："); t.formErrorKind = Prompt::Kind::Warning;
        t.checkWarehouse = S("请选择调入的仓库。"); t.checkOutWarehouse = S("请选择调出的仓库。");
        t.checkSameWarehouse = S("调出与调入仓库相同，不能执行操作，请重新选择。");
        t.checkGrid = S("表格中的商品资料填写不完整。如数量");
        t.warehouseCaption = S("调入仓库"); t.outWarehouseCaption = S("调出仓库"); t.remarkCaption = S("摘要说明");
        all << k;
    }
    {   // stock count
        BillKindInfo k = base(BillKind::KCPD, "KCPD", "仓库盘点单", BillFamily::StockCount, "PD.");
        k.handlerColumn = S("PDMan");
        k.noteColumn = S("PDNote");
        k.remarkColumn = S("PDRemark");
        k.headerFields = header({H::Note, H::Remark, H::CKid});
        k.lineFields = kCountLines;
        k.ledger = LedgerEffect::Count;
        k.listColumns = {col("BillCode", "单据编号"), col("dDate", "业务日期", F::Date), col("PDMan", "经手人"),
                         col("PDNote", "盘点说明"), col("PDRemark", "备注"), col("IsSH", "审核状态", F::Flag),
                         hidden("IsPrint", "", F::Flag), col("OperMan", "操作员"),
                         col("InputDate", "录入时间", F::Stamp), col("LastDate", "最后修改时间", F::Stamp),
                         col("SHMan", "审核人")};
        k.searchFields = {search("BillCode", "单据编号"), search("PDMan", "经手人")};
        k.lineColumns = goodsGrid({typed("SpPDQty", "实际库存", F::Count), cell("SpSysQty", "系统库存", F::Count),
                                   cell("SpQty", "损溢数量", F::Count), typed("SpNote", "备注")});
        k.enterWalk = {{S("SpCode"), S("SpPDQty")}, {S("SpPDQty"), S("SpNote")}, {S("SpNote"), QString()}};
        BillTexts& t = k.texts;
        t.listCaption = S("商品库存盘点单管理");
        t.addCaption = S("新建商品盘点单"); t.editCaption = S("编辑商品盘点单"); t.viewCaption = S("浏览商品盘点单");
        t.editNoRow = S("当前没有库存盘点单记录。");
        t.viewNoRow = t.deleteNoRow = S("当前没有商品库存盘点单记录。");
        t.editAudited = S("已审核的单据不能修改，请去审后再修改。");
        t.deleteAudited = S("已审核的单据不能删除，请去审后再删除。");
        t.deleteQuestion = S("是否真的要删除当前选中的商品库存盘点单？");
        t.deleteFailPrefix = S("单据删除失败。错误信息：");
        t.auditNoRow = t.unauditNoRow = S("当前没有商品库存盘点单据。");
        t.auditAlready = S("单据已经处于审核状态，不需再执行此操作。");
        t.unauditNotAudited = S("单据已经处于未审核状态，不需执行此操作。");
        t.formNotSaved = S("本单据尚未保存，不能执行审核操作。");
        t.checkWarehouse = S("请选择盘点的仓库。");
        t.checkGrid = S("表格中的商品资料填写不完整。");
        t.warehouseCaption = S("盘点仓库"); t.noteCaption = S("盘点说明"); t.remarkCaption = S("盘点备注");
        all << k;
    }
    {   // sales receipt
        BillKindInfo k = settlement(BillKind::SXSK, "SXSK", "销售收款单", "SK.", "SKMan", "SKNote", SettlementSide::Sales);
        k.dataset = S("dsQrySK1");
        all << k;
    }
    {   // purchase payment
        BillKindInfo k = settlement(BillKind::JHFK, "JHFK", "采购付款单", "FK.", "FKMan", "FKNote", SettlementSide::Purchase);
        k.moduleKey = S("mmCKFK");
        k.printKind = S("btCKFK");
        k.dataset = S("dsQryFK1");
        all << k;
    }
    {   // income voucher
        BillKindInfo k = voucher(BillKind::SRDJ, "SRDJ", "日常收入单", "SR.", "SRMan", "SRNote", "SRRemark", true);
        all << k;
    }
    {   // expense voucher
        BillKindInfo k = voucher(BillKind::ZCDJ, "ZCDJ", "日常支出单", "ZC.", "ZCMan", "ZCNote", "ZCRemark", false);
        all << k;
    }
    for (BillKindInfo& k : all)
        k.entryControls = entryControlsOf(k);
    return all;
}

}

const QList<BillKindInfo>& billKinds()
{
    static const QList<BillKindInfo> kinds = buildKinds();
    return kinds;
}

const BillKindInfo& billKind(BillKind kind)
{
    const auto& all = billKinds();
    for (const BillKindInfo& k : all)
        if (k.kind == kind)
            return k;
    Q_ASSERT_X(false, "billKind", "every kind has a row");
    return all.first();
}

std::optional<BillKind> billKindByCode(const QString& code)
{
    const QString c = code.trimmed();
    for (const BillKindInfo& k : billKinds())
        if (k.code.compare(c, Qt::CaseInsensitive) == 0)
            return k.kind;
    return std::nullopt;
}

std::optional<BillKind> billKindOfNumber(const QString& billCode)
{
    const QString c = billCode.trimmed();
    for (const BillKindInfo& k : billKinds())
        if (c.startsWith(k.prefix, Qt::CaseInsensitive))
            return k.kind;
    return std::nullopt;
}

std::optional<BillKind> billKindByModuleKey(const QString& moduleKey)
{
    const QString m = moduleKey.trimmed();
    for (const BillKindInfo& k : billKinds())
        if (k.moduleKey.compare(m, Qt::CaseInsensitive) == 0)
            return k.kind;
    return std::nullopt;
}

QString headerColumn(const BillKindInfo& k, HeaderField f)
{
    switch (f) {
    case H::BillCode: return QStringLiteral("BillCode");
    case H::dDate: return QStringLiteral("dDate");
    case H::Handler: return k.handlerColumn;
    case H::Note: return k.noteColumn;
    case H::Remark: return k.remarkColumn;
    case H::IsSH: return QStringLiteral("IsSH");
    case H::SHMan: return QStringLiteral("SHMan");
    case H::OperMan: return QStringLiteral("OperMan");
    case H::InputDate: return QStringLiteral("InputDate");
    case H::LastDate: return QStringLiteral("LastDate");
    case H::UnitCode: return QStringLiteral("UnitCode");
    case H::TheUnit: return QStringLiteral("TheUnit");
    case H::UnitAddr: return QStringLiteral("UnitAddr");
    case H::UnitPhone: return QStringLiteral("UnitPhone");
    case H::UnitMan: return QStringLiteral("UnitMan");
    case H::DBillCode: return QStringLiteral("DBillCode");
    case H::CKid: return QStringLiteral("CKid");
    case H::BillMoney: return QStringLiteral("BillMoney");
    case H::GetedMoney: return QStringLiteral("GetedMoney");
    case H::NotGetMoney: return QStringLiteral("NotGetMoney");
    case H::IsOver: return QStringLiteral("IsOver");
    case H::IsFp: return QStringLiteral("IsFp");
    case H::FpCode: return QStringLiteral("FpCode");
    case H::InOutType: return QStringLiteral("InOutType");
    case H::OutCK: return QStringLiteral("OutCK");
    case H::OutCKName: return QStringLiteral("OutCKName");
    case H::InCK: return QStringLiteral("InCK");
    case H::InCKName: return QStringLiteral("InCKName");
    case H::BankID: return QStringLiteral("BankID");
    case H::BankName: return QStringLiteral("BankName");
    case H::BankCode: return QStringLiteral("BankCode");
    }
    return {};
}

QString lineColumn(LineField f)
{
    switch (f) {
    case L::SpCode: return QStringLiteral("SpCode");
    case L::SpName: return QStringLiteral("SpName");
    case L::SpKg: return QStringLiteral("SpKg");
    case L::SpDw: return QStringLiteral("SpDw");
    case L::SpColor: return QStringLiteral("SpColor");
    case L::SpQty: return QStringLiteral("SpQty");
    case L::SpPrice: return QStringLiteral("SpPrice");
    case L::JK: return QStringLiteral("JK");
    case L::JKPrice: return QStringLiteral("JKPrice");
    case L::SpMoney: return QStringLiteral("SpMoney");
    case L::SpNote: return QStringLiteral("SpNote");
    case L::SpPDQty: return QStringLiteral("SpPDQty");
    case L::SpSysQty: return QStringLiteral("SpSysQty");
    case L::BusBillCode: return QStringLiteral("BusBillCode");
    case L::BillType: return QStringLiteral("BillType");
    case L::ThisGet: return QStringLiteral("ThisGet");
    case L::GetNote: return QStringLiteral("GetNote");
    case L::FeeName: return QStringLiteral("FeeName");
    case L::FeeMoney: return QStringLiteral("FeeMoney");
    case L::FeeNote: return QStringLiteral("FeeNote");
    }
    return {};
}


}
