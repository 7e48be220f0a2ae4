#include "reports/ReportKinds.h"

namespace nv {

namespace {

using F = FormatKind;

QString S(const char* s) { return QString::fromUtf8(s); }

ColumnDef col(const char* field, const char* title, F format = F::Text) { return ColumnDef{S(field), S(title), format, false}; }
ColumnDef hidden(const char* field, F format = F::Text) { return ColumnDef{S(field), QString(), format, true}; }
// A column whose SQL alias is its title.
ColumnDef alias(const char* title, F format = F::Text) { return ColumnDef{S(title), S(title), format, false}; }
// The column with its sum in the footer ("合计" under the first column).
ColumnDef summed(ColumnDef c)
{
    c.sum = true;
    return c;
}

const QStringList kAuditOptions = {S("统计已审核单据"), S("统计未审核单据"), S("统计全部单据")};

ReportChoice auditOptions() { return {ChoiceRole::AuditOption, S("状态选项"), kAuditOptions, 0}; }

ReportKindInfo base(ReportKind kind, const char* key, const char* form, const char* caption, ReportFamily family,
                    TBillType print, const char* errorPrefix)
{
    ReportKindInfo r;
    r.kind = kind;
    r.key = S(key);
    r.form = S(form);
    r.caption = S(caption);
    r.family = family;
    r.printKind = print;
    r.errorPrefix = S(errorPrefix);
    r.dateLabels = {S("开始日期 "), S("结束日期 ")};
    return r;
}

QList<ReportKindInfo> stockAndMoney()
{
    QList<ReportKindInfo> t;

    ReportKindInfo stock = base(ReportKind::ViewStock, "mmViewStock", "TfrmViewStock", "查看商品库存", ReportFamily::Stock,
                                TBillType::btStockView, "下载库存数据出错：");
    stock.shape = PageShape::Plain;
    stock.dates = DateDefault::None;
    stock.refreshPadded = true;
    // 成本 is the item's average cost over all warehouses and 金额 the stock at that cost.
    stock.columns = {hidden("ClassID", F::Integer), col("StockID", "仓库ID", F::Integer), col("CKName", "仓库名称"),
                     col("SpCode", "商品编码"), col("SpName", "商品名称"), col("SpKg", "规格型号"), col("SpDw", "单位"),
                     hidden("SpClass"), summed(col("SpCount", "库存数量", F::Count)), col("SpAgvPrice", "成本", F::Price),
                     hidden("SpCosQty", F::Count), summed(col("SpMoney", "金额", F::Money)), col("SpColor", "颜色"),
                     col("SpHI", "库存上限", F::Count),
                     col("SpLow", "库存下限", F::Count), col("SpPinPai", "品牌"), col("SpSN", "条码")};
    QStringList searchCaptions;
    for (const StockSearchField& f : stockSearchFields())
        searchCaptions << f.caption;
    stock.choices = {{ChoiceRole::Variant, S("查询字段 "), searchCaptions, 0},
                     {ChoiceRole::Toggle, S("精确查询"), {QString(), S("精确查询")}, 0}};
    stock.filters = {{FilterKind::GoodsClass, S("商品类别"), S("a.ClassID")},
                     {FilterKind::Warehouse, S("仓库"), S("b.StockID")},
                     {FilterKind::SearchText, S("查询内容"), QString()}};
    t << stock;

    ReportKindInfo inOut = base(ReportKind::InOutDetail, "mmInOutDetail", "TfrmInOutDetail", "商品出入库明细报表",
                                ReportFamily::InOut, TBillType::btInOutReport, "生成商品出入库明细报表错误,请重试：");
    inOut.refreshPadded = true;
    inOut.columns = {alias("单据编号"), alias("业务日期", F::Date), alias("单据类型"), alias("审核状态"),
                     summed(alias("库存变动", F::Count)), alias("商品编码"), alias("商品名称"), alias("规格型号"), alias("颜色")};
    inOut.filters = {{FilterKind::GoodsName, S("商品名称"), S("商品名称")},
                     {FilterKind::GoodsSpec, S("规格型号"), S("规格型号")},
                     {FilterKind::GoodsCode, S("商品编码"), S("商品编码")}};
    inOut.choices = {auditOptions()};
    t << inOut;

    auto statement = [](ReportKind kind, const char* key, const char* form, const char* caption, TBillType print,
                        const char* error, const char* noRows, bool sales) {
        ReportKindInfo r = base(kind, key, form, caption, ReportFamily::Statement, print, error);
        r.variant = sales ? S("sales") : S("purchase");
        r.viewButton = true;
        r.view = ViewTarget::BillByNumber;
        r.noRowsToView = S(noRows);
        const char* done = sales ? "已收金额" : "已付金额";
        const char* open = sales ? "应收余额" : "应付余额";
        r.columns = {alias("单据编号"), alias("业务日期", F::Date), alias("经手人"), alias("单据类型"), alias("往来单位简码"),
                     alias("往来单位"), alias("订单号"), alias("发票号码"), summed(alias("单据金额", F::Money)), summed(alias(done, F::Money)),
                     summed(alias(open, F::Money)), alias("结算状态"), alias("操作员"), alias("审核人"), alias("备注")};
        r.filters = {{FilterKind::Partner, S("往来单位"), S("往来单位简码")}, {FilterKind::Handler, S("经手人"), S("经手人")}};
        return r;
    };
    t << statement(ReportKind::YsGetCount, "mmYSCount", "TfrmYsGetCount", "应收往来账款对账单", TBillType::btNotGet,
                   "统计应收账款对账单时发生错误：", "当前没有往来账款对账单。", true);
    t << statement(ReportKind::YfPayCount, "mmYfCount", "TfrmYfPayCount", "应付往来账款对账单", TBillType::btNotPay,
                   "统计应付账款对账单时发生错误：", "当前没有往来账款单据要统计。", false);

    ReportKindInfo ledger = base(ReportKind::BankDetail, "mmBankDetail", "TfrmBankDetail", "银行帐户收支明细",
                                 ReportFamily::BankLedger, TBillType::btBankDetail, "生成银行帐户收支明细时发生错误,请重试：");
    ledger.shape = PageShape::BankLedger;
    ledger.refreshPadded = true;
    ledger.columns = {alias("单据编号"), alias("业务日期", F::Date), alias("收支类型"), alias("帐户编号", F::Integer),
                      alias("银行名称"), alias("卡号"), summed(alias("收支金额", F::Money))};
    ledger.filters = {{FilterKind::BankAccount, S("银行帐户"), S("帐户编号")}};
    t << ledger;

    ReportKindInfo balance = base(ReportKind::ViewBankMoney, "mmBankView", "TfrmViewBankMoney", "银行帐户余额查询",
                                  ReportFamily::BankBalance, TBillType::btBankMoney, "读取银行帐户余额出错：");
    balance.shape = PageShape::Plain;
    balance.dates = DateDefault::None;
    balance.refreshPadded = true;
    balance.columns = {hidden("iID", F::Integer), col("BankName", "帐户名称"), col("BankCode", "卡号"), col("BankAddr", "开户地址"),
                       col("BankMan", "开户人"), col("BankMoney", "流动金额", F::Money), col("BankInitMoney", "期初金额", F::Money),
                       hidden("BankNote"), hidden("OperMan"), hidden("InputDate"), hidden("LastDate"),
                       summed(col("BMoney", "本帐户余额", F::Money))};
    t << balance;
    return t;
}

QList<ReportKindInfo> salesAndProfit()
{
    QList<ReportKindInfo> t;
    auto period = [](ReportKind kind, const char* key, const char* form, const char* caption, TBillType print,
                     const char* error, const char* variant, const char* keyTitle, const char* sales, const char* returns) {
        ReportKindInfo r = base(kind, key, form, caption, ReportFamily::SalesPeriod, print, error);
        r.variant = S(variant);
        r.refreshPadded = true;
        r.columns = {alias(keyTitle, S(variant) == QLatin1String("day") ? F::Date : F::Text), summed(alias("总销售数量", F::Count)),
                     summed(alias("总销售金额", F::Money))};
        r.choices = {{ChoiceRole::Variant, S("报表类型"), {S(sales), S(returns)}, 0}};
        r.filters = {{FilterKind::Partner, S("往来单位"), S("a.UnitCode")}, {FilterKind::Handler, S("经手人"), S("a.SXMan")},
                     {FilterKind::GoodsCode, S("商品编码"), S("b.SpCode")}, {FilterKind::GoodsName, S("商品名称"), S("b.SpName")},
                     {FilterKind::GoodsSpec, S("规格型号"), S("b.SpKg")}, {FilterKind::AuditState, S("审核状态"), S("a.IsSH")}};
        r.chart = ChartKind::PeriodBars;
        r.chartValue = S("总销售金额");
        return r;
    };
    ReportKindInfo day = period(ReportKind::DaySale, "mmDaySaleReport", "TfrmDaySale", "每日销售报表", TBillType::btDayReport,
                                "生成日销售报表错误：", "day", "日期", "销售出货日报表", "销售退货日报表");
    ReportKindInfo month = period(ReportKind::MonthSale, "mmMonthSaleReport", "TfrmMonthSale", "月度销售报表",
                                  TBillType::btMonthReport, "生成月销售报表错误,请重试：", "month", "月份", "销售出货月报表",
                                  "销售退货月报表");
    month.dateLabels = {S("起日 "), S("止日 ")};
    month.choices << ReportChoice{ChoiceRole::MonthPeriod, S("业务日期"),
                                  {S("本月"), S("上月"), S("下月"), S("近2月"), S("近6月"), S("今年"), S("上半年"), S("下半年")}, 0};
    ReportKindInfo year = period(ReportKind::YearSale, "mmYearSaleReport", "TfrmYearSale", "年终销售报表", TBillType::btYearReport,
                                 "生成年终销售报表错误：", "year", "年份", "销售出货年终报表", "销售退货年终报表");
    year.dateLabels = {S("起日"), S("止日")};
    year.dates = DateDefault::CurrentYear;
    QStringList years = {S("今年"), S("去年")};
    for (int n = 2; n <= 10; ++n)
        years << S("近%1年").arg(n);
    year.choices << ReportChoice{ChoiceRole::YearPeriod, S("业务日期"), years, 0};
    t << day << month << year;

    ReportKindInfo partner = base(ReportKind::CustomSale, "mmCustomSaleReport", "TfrmCustomSale", "客户销售排行榜",
                                  ReportFamily::SalesPartner, TBillType::btCustomReport, "生成客户销售报表错误：");
    partner.refreshPadded = true;
    partner.columns = {alias("客户简码"), alias("客户名称"), alias("审核状态"), summed(alias("销售量", F::Count)), summed(alias("销售额", F::Money))};
    partner.filters = {{FilterKind::Partner, S("往来单位"), S("k.客户简码")}, {FilterKind::AuditState, S("审核状态"), S("k.审核状态")}};
    partner.chart = ChartKind::RankingBars;
    partner.chartValue = S("销售额");
    t << partner;

    auto profit = [](ReportKind kind, const char* key, const char* form, const char* caption, TBillType print,
                     const char* error, const char* variant, QList<ColumnDef> keys, const char* profitTitle) {
        ReportKindInfo r = base(kind, key, form, caption, ReportFamily::Profit, print, error);
        r.variant = S(variant);
        r.viewButton = true;
        r.columns = std::move(keys);
        r.columns << summed(alias("销售总数量", F::Count)) << summed(alias("销售总金额", F::Money));
        if (r.variant == QLatin1String("goods")) {
            ColumnDef average = alias("平均成本", F::Price);
            average.averageBy = S("销售总数量");
            r.columns << average;
        }
        r.columns << summed(alias("销售总成本", F::Money)) << summed(alias(profitTitle, F::Money));
        r.chart = ChartKind::RankingBars;
        r.chartValue = S(profitTitle);
        return r;
    };
    t << profit(ReportKind::CountSpCos, "mmSpSaleLR", "TfrmCountSpCos", "商品利润统计报表", TBillType::btSpCos,
                "生成商品利润报表错误：", "goods",
                {alias("商品编码"), alias("商品名称"), alias("规格型号"), alias("颜色"), alias("单位")}, "商品利润");
    t << profit(ReportKind::CountCustomCos, "mmCusSaleLR", "TfrmCountCustomCos", "客户利润统计报表", TBillType::btCusCos,
                "生成客户利润报表错误：", "partner",
                {alias("往来单位编码"), alias("往来单位名称"), alias("联系人"), alias("联系电话")}, "客户利润");
    t << profit(ReportKind::CountEmpCos, "mmEmpSaleLR", "TfrmCountEmpCos", "员工销售利润统计", TBillType::btEmpCos,
                "生成客户利润报表错误：", "employee", {alias("工号"), alias("姓名"), alias("联系电话")}, "员工利润");
    return t;
}

// The detail reports: one row per bill kind, the columns, filters and texts of each.
struct DetailSpec
{
    ReportKind kind;
    BillKind bill;
    const char* key;
    const char* form;
    const char* caption;
    TBillType print;
    bool headersOnly;
    bool stateOptions;
    const char* noRows;
    const char* error;
    bool warningCaption;
};

QList<ColumnDef> detailColumns(const DetailSpec& d, const BillKindInfo& k)
{
    const QString handler = k.handlerColumn;
    QList<ColumnDef> c = {col("BillCode", "单据编号"), col("dDate", "业务日期", F::Date)};
    auto handlerCol = ColumnDef{handler, S("经手人"), F::Text, false};
    switch (d.bill) {
    case BillKind::CKJH:
    case BillKind::CKTH:
    case BillKind::SXCH:
    case BillKind::SXTH: {
        const bool purchase = d.bill == BillKind::CKJH;
        const bool pReturn = d.bill == BillKind::CKTH;
        const bool sales = d.bill == BillKind::SXCH;
        const char* qty = purchase ? "采购数量" : sales ? "销售数量" : "退货数量";
        const char* price = purchase ? "采购价格" : pReturn ? "退货价格" : "单价";
        const char* money = purchase ? "采购金额" : sales ? "销售金额" : "退货金额";
        const char* note = purchase ? "采购描述" : pReturn ? "退货描述" : "描述";
        c << col("UnitCode", pReturn ? "往来单位简码" : "往来单位编码") << col("TheUnit", "往来单位名称") << handlerCol
          << col("DBillCode", "订货单号") << col("IsSH", "审核状态") << col("SpCode", "商品编码") << col("SpName", "商品名称")
          << col("SpKg", "规格及型号") << col("SpDw", "计量单位") << summed(col("SpQty", qty, F::Count))
          << col("SpPrice", price, F::Price) << summed(col("SpMoney", money, F::Money)) << col("SpNote", note) << col("SHMan", "审核人");
        if (d.bill != BillKind::SXTH)
            c << col("JK", "折扣", F::Price) << col("JKPrice", sales ? "折扣价" : "折后价", F::Price) << col("SpColor", "颜色");
        break;
    }
    case BillKind::SPRK:
    case BillKind::SPCK:
        c << col("InOutType", d.bill == BillKind::SPRK ? "入库类型" : "出库类型") << handlerCol
          << col("BillMoney", "单据金额", F::Money) << col("IsSH", "审核状态") << col("SHMan", "审核人") << col("SpCode", "商品编码")
          << col("SpName", "商品名称") << col("SpKg", "规格及型号") << col("SpDw", "计量单位") << summed(col("SpQty", "数量", F::Count))
          << col("SpPrice", "单价", F::Price) << summed(col("SpMoney", "金额", F::Money)) << col("SpNote", "描述") << col("SpColor", "颜色");
        break;
    case BillKind::KCPD:
        c << handlerCol << col("IsSH", "审核状态") << col("SHMan", "审核人") << col("SpCode", "商品编码") << col("SpName", "商品名称")
          << col("SpKg", "规格及型号") << col("SpDw", "计量单位") << col("SpPDQty", "实际库存", F::Count)
          << col("SpSysQty", "系统库存", F::Count) << summed(col("SpQty", "损溢数量", F::Count)) << col("SpNote", "描述")
          << col("SpColor", "颜色");
        break;
    case BillKind::SXSK:
    case BillKind::JHFK: {
        const bool receipt = d.bill == BillKind::SXSK;
        c << col("UnitCode", "往来单位编码") << col("TheUnit", "往来单位名称") << handlerCol;
        if (d.headersOnly) {
            c << summed(col("GetedMoney", receipt ? "收款金额" : "付款金额", F::Money)) << col("OperMan", "操作员")
              << ColumnDef{k.noteColumn, receipt ? S("描述") : S("付款说明"), F::Text, false};
        } else {
            c << col("IsSH", "审核状态") << col("SHMan", "审核人") << col("BusBillCode", "业务单据号") << col("BillType", "单据类型")
              << summed(col("ThisGet", receipt ? "收款抵账金额" : "付款抵账金额", F::Money)) << col("GetNote", "备注")
              << hidden("BankID", F::Integer);
        }
        c << col("BankCode", "卡号") << col("BankName", "银行名称");
        if (d.headersOnly)
            c << col("IsSH", "审核状态") << col("SHMan", "审核人");
        break;
    }
    case BillKind::SRDJ:
    case BillKind::ZCDJ: {
        const bool income = d.bill == BillKind::SRDJ;
        c << handlerCol << col("FeeName", "费用项目名称") << summed(col("FeeMoney", income ? "收入金额" : "支出金额", F::Money))
          << col("FeeNote", "描述") << col("IsSH", "审核状态");
        if (!income)
            c << col("BankCode", "卡号") << col("BankName", "银行名称") << col("SHMan", "审核人");
        break;
    }
    case BillKind::CKDB:
        break;
    }
    return c;
}

QList<ReportKindInfo> details()
{
    using K = ReportKind;
    using B = BillKind;
    using T = TBillType;
    const DetailSpec specs[] = {
        {K::CKJHDetail, B::CKJH, "mmCKJHDetail", "TfrmCKJHDetail", "采购入库明细统计", T::btJHDetail, false, true,
         "当前没有采购入库明细报表。", "生成采购入库明细报表出错,请重试：", true},
        {K::CKTHDetail, B::CKTH, "mmCKTHDetail", "TfrmCKTHDetail", "采购退货明细报表", T::btTHDetail, false, true,
         "当前没有采购退货明细报表。", "生成采购退货明细报表出错,请重试：", true},
        {K::SXCHDetail, B::SXCH, "mmSXCHDetail", "TfrmSXCHDetail", "销售出库明细报表", T::btSXDetail, false, true,
         "当前没有销售出货明细报表。", "生成销售出货明细报表出错：", false},
        {K::SXTHDetail, B::SXTH, "mmSXTHDetail", "TfrmSXTHDetail", "销售退货明细报表", T::btSTDetail, false, true,
         "当前没有销售退货明细报表。", "生成销售退货明细报表出错,请重试：", true},
        {K::SpRKDetail, B::SPRK, "mmSPRKDetail", "TfrmSpRKDetail", "其它入库明细报表", T::btRKDetail, false, true,
         "当前没有其它入库明细报表。", "生成其它入库明细报表出错,请重试：", true},
        {K::SPCKDetail, B::SPCK, "mmSPCKDetail", "TfrmSPCKDetail", "其它出库明细报表", T::btCKDetail, false, true,
         "当前没有其它出库明细报表。", "生成其它出库明细报表出错,请重试：", true},
        {K::KCPDDetail, B::KCPD, "mmKCPDDetail", "TfrmKCPDDetail", "库存盘点明细报表", T::btPDDetail, false, true,
         "当前没有库存盘点单据。", "生成库存盘点明细报表出错,请重试：", true},
        {K::SXSKDetail, B::SXSK, "mmSKDetail", "TfrmSXSKDetail", "销售收款单明细", T::btSKDetail, false, true,
         "当前没有销售收款明细报表。", "生成销售收款明细报表出错,请重试：", true},
        {K::JHFKDetail, B::JHFK, "mmFKDetail", "TfrmJHFKDetail", "采购付款单据明细", T::btFKDetail, false, true,
         "当前没有采购付款明细报表。", "生成采购付款明细报表出错,请重试：", true},
        {K::SKDJDetail, B::SXSK, "mmSKDJCount", "TfrmSKDJDetail", "收款单据统计报表", T::btSKCount, true, false,
         "当前没有收款单据明细报表。", "生成收款单据明细报表出错：", false},
        {K::FKDJDetail, B::JHFK, "mmFKDJCount", "TfrmFKDJDetail", "付款单据统计报表", T::btFKCount, true, false,
         "当前没有付款单据明细报表。", "生成付款单据明细报表出错：", false},
        {K::SRDJDetail, B::SRDJ, "mmSRDJDetail", "TfrmSRDJDetail", "收入单据明细报表", T::btSRDetail, false, false,
         "当前没有收入单据明细报表。", "生成收入单据明细报表出错：", false},
        {K::ZCDJDetail, B::ZCDJ, "mmZCDJDetail", "TfrmZCDJDetail", "支出单据明细报表", T::btZCDetail, false, false,
         "当前支出单据明细报表。", "生成支出单据明细报表出错：", false},
    };
    QList<ReportKindInfo> t;
    for (const DetailSpec& d : specs) {
        const BillKindInfo& k = billKind(d.bill);
        ReportKindInfo r = base(d.kind, d.key, d.form, d.caption, ReportFamily::BillDetail, d.print, d.error);
        r.errorKind = d.warningCaption ? Prompt::Kind::Warning : Prompt::Kind::Error;
        r.noRowsToView = S(d.noRows);
        r.viewButton = true;
        r.view = ViewTarget::BillOfKind;
        r.bill = d.bill;
        r.variant = d.headersOnly ? S("headers") : S("lines");
        r.handlerColumn = k.handlerColumn;
        r.columns = detailColumns(d, k);
        const ReportFilter partner{FilterKind::Partner, S("往来单位"), S("a.UnitCode")};
        const ReportFilter handler{FilterKind::Handler, S("经手人"), S("a.") + k.handlerColumn};
        const QList<ReportFilter> goods = {{FilterKind::GoodsCode, S("商品编码"), S("b.SpCode")},
                                           {FilterKind::GoodsName, S("商品名称"), S("b.SpName")},
                                           {FilterKind::GoodsSpec, S("商品规格"), S("b.SpKg")}};
        switch (k.family) {
        case BillFamily::Trade: r.filters = QList<ReportFilter>{partner, handler} + goods; break;
        case BillFamily::OtherInOut:
        case BillFamily::StockCount: r.filters = QList<ReportFilter>{handler} + goods; break;
        case BillFamily::Settlement:
            r.filters = d.headersOnly ? QList<ReportFilter>{handler, partner} : QList<ReportFilter>{partner, handler};
            break;
        case BillFamily::Voucher: r.filters = {handler, {FilterKind::FeeItem, S("费用项目"), S("b.FeeName")}}; break;
        case BillFamily::Transfer: break;
        }
        if (d.stateOptions)
            r.choices = {auditOptions()};
        t << r;
    }
    return t;
}

// The price memory of the sales delivery: what each customer got for each goods item.
ReportKindInfo priceHistory()
{
    ReportKindInfo r = base(ReportKind::SpPriceHistory, "mmSpPriceHistory", "TfrmSpPriceHistory", "客户商品历史价格",
                            ReportFamily::PriceHistory, TBillType::btSpPriceHistory, "生成客户商品历史价格出错：");
    r.dates = DateDefault::CurrentYear;
    r.bill = BillKind::SXCH;
    r.viewButton = true;
    r.view = ViewTarget::BillOfKind;
    r.noRowsToView = S("当前没有客户商品历史价格。");
    // The number comes first: "查看" opens the bill of the row's first column.
    r.columns = {col("BillCode", "单据编号"), col("dDate", "日期", F::Date), col("UnitCode", "客户编号"), col("TheUnit", "客户名称"),
                 col("SpCode", "商品编码"), col("SpName", "商品名称"), summed(col("SpQty", "数量", F::Count)),
                 col("SpPrice", "单价", F::Price), col("JK", "折扣", F::Count)};
    r.filters = {{FilterKind::Partner, S("往来单位"), S("h.UnitCode")}, {FilterKind::GoodsCode, S("商品编码"), S("l.SpCode")}};
    return r;
}

// Everything that moved a partner's receivable or payable, in date order, with the balance
// brought forward at the start date, the balance after each entry and the closing balance:
// the open-items statements show only what is still unsettled.
ReportKindInfo partnerLedger()
{
    ReportKindInfo r = base(ReportKind::PartnerLedger, "mmWLDZMX", "TfrmWLDZMX", "往来对账明细", ReportFamily::PartnerLedger,
                            TBillType::btPartnerLedger, "生成往来对账明细时发生错误：");
    r.viewButton = true;
    r.view = ViewTarget::BillByNumber;
    r.noRowsToView = S("当前没有往来对账明细。");
    r.columns = {alias("单据编号"), alias("业务日期", F::Date), alias("单据类型"), alias("往来单位简码"), alias("往来单位"),
                 alias("经手人"), summed(alias("单据金额", F::Money)), summed(alias("收付款金额", F::Money)),
                 alias("余额", F::Money), alias("备注"), hidden("行序", F::Integer)};
    r.choices = {{ChoiceRole::Variant, S("往来类型"), {S("客户应收"), S("供应商应付")}, 0}};
    r.filters = {{FilterKind::Partner, S("往来单位"), S("UnitCode")}};
    return r;
}

QList<ReportKindInfo> build()
{
    QList<ReportKindInfo> t = stockAndMoney() + salesAndProfit() + details();
    t << priceHistory() << partnerLedger();
    std::sort(t.begin(), t.end(), [](const ReportKindInfo& a, const ReportKindInfo& b) { return a.kind < b.kind; });
    return t;
}

}

const ReportChoice* ReportKindInfo::choice(ChoiceRole role) const
{
    const int i = choiceIndex(role);
    return i < 0 ? nullptr : &choices[i];
}

int ReportKindInfo::choiceIndex(ChoiceRole role) const
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].role == role)
            return i;
    return -1;
}

int ReportKindInfo::filterIndex(const QString& label) const
{
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i].label == label.trimmed())
            return i;
    return -1;
}

QString ReportKindInfo::titleOf(const QString& field) const
{
    for (const ColumnDef& c : columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return c.shownTitle();
    return field;
}

bool ReportKindInfo::grouped() const
{
    switch (family) {
    case ReportFamily::BankBalance:
    case ReportFamily::SalesPeriod:
    case ReportFamily::SalesPartner:
    case ReportFamily::Profit:
        return true;
    default:
        return false;
    }
}

const QList<ReportKindInfo>& reportKinds()
{
    static const QList<ReportKindInfo> kinds = build();
    return kinds;
}

const ReportKindInfo& reportKind(ReportKind kind)
{
    const auto& kinds = reportKinds();
    Q_ASSERT(kinds[int(kind)].kind == kind);
    return kinds[int(kind)];
}

const ReportKindInfo* findReportKind(const QString& keyOrForm)
{
    const QString k = keyOrForm.trimmed();
    for (const ReportKindInfo& r : reportKinds())
        if (r.key.compare(k, Qt::CaseInsensitive) == 0 || r.form.compare(k, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

const QList<StockSearchField>& stockSearchFields()
{
    static const QList<StockSearchField> f = {{S("商品编码"), S("b.SpCode")}, {S("商品名称"), S("b.SpName")},
                                              {S("规格型号"), S("b.SpKg")},   {S("计量单位"), S("b.SpDw")},
                                              {S("颜色"), S("b.SpColor")}};
    return f;
}

}
