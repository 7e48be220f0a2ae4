#include "bills/print/PrintKind.h"

#include "base/Paths.h"
#include "bills/BillKinds.h"

#include <QFileInfo>

namespace nv {

namespace {

// Lines queries name their table as %1: the bill kind's line table fills it.
QString tradeLinesPurchase()
{
    return QStringLiteral("SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpPrice AS 单价,"
                          "SpColor AS 颜色,SpQty AS 数量,JK AS 折扣,JKPrice AS 折后价,SpMoney AS 金额,SpNote AS 备注, "
                          "SH AS 序号 FROM %1 WHERE BillCode=:sCode ");
}

QString tradeLinesSales()
{
    return QStringLiteral("SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpColor AS 颜色,"
                          "SpPrice AS 单价,SpQty AS 数量,JK AS 折扣,JKPrice AS 折后价,SpMoney AS 金额,SpNote AS 备注, "
                          "SH AS 序号 FROM %1 WHERE BillCode=:sCode ");
}

QString stockLines()
{
    return QStringLiteral("SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpColor AS 颜色,"
                          "SpQty AS 数量,SpNote AS 备注, SH AS 序号 FROM %1 WHERE BillCode=:sCode ");
}

QString settleLines(const QString& done, const QString& open, const QString& now)
{
    return QStringLiteral("SELECT BusBillCode AS 业务单据号,BillType AS 单据类型,BillMoney AS 单据金额,GetedMoney AS %2,"
                          "NotGetMoney AS %3,ThisGet AS %4,GetNote AS 备注, SH AS 序号 FROM %1 WHERE BillCode=:sCode ")
        .arg(QStringLiteral("%1"), done, open, now);
}

QString feeLines(const QString& amount)
{
    return QStringLiteral("SELECT FeeName AS 费用项目,FeeMoney AS %2,FeeNote AS 备注, SH AS 序号 FROM %1 WHERE BillCode=:sCode ")
        .arg(QStringLiteral("%1"), amount);
}

// A bill's print kind takes its header table, dataset, title and warehouse from the bill
// kind that names it; only the template and the lines query are its own.
PrintKindInfo bill(TBillType k, const char* name, const char* file, const QString& lines)
{
    const QString n = QString::fromLatin1(name);
    for (const BillKindInfo& b : billKinds())
        if (b.printKind == n)
            return {k, n, QString::fromUtf8(file), b.dataset, b.name, b.headerTable, lines.arg(b.lineTable),
                    b.hasHeader(HeaderField::CKid), false};
    Q_ASSERT_X(false, "printKinds", "a bill print kind names a bill kind");
    return {k, n, QString::fromUtf8(file), {}, {}, {}, lines, false, false};
}

PrintKindInfo report(TBillType k, const char* name, const char* file, const char* ds, const char* title)
{
    return {k, QString::fromLatin1(name), QString::fromUtf8(file), QString::fromLatin1(ds), QString::fromUtf8(title),
            QString(), QString(), false, true};
}

QList<PrintKindInfo> buildKinds()
{
    using K = TBillType;
    QList<PrintKindInfo> t = {
        bill(K::btCKJH, "btCKJH", "采购进货.html", tradeLinesPurchase()),
        bill(K::btCKTH, "btCKTH", "采购退货.html", tradeLinesPurchase()),
        bill(K::btSXCH, "btSXCH", "销售出货.html", tradeLinesSales()),
        bill(K::btSXTH, "btSXTH", "销售退货.html", tradeLinesSales()),
        bill(K::btSPRK, "btSPRK", "商品入库.html", stockLines()),
        bill(K::btSPCK, "btSPCK", "商品出库.html", stockLines()),
        bill(K::btKCPD, "btKCPD", "库存盘点.html", QStringLiteral("SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpColor AS 颜色,SpPDQty AS 实际库存,"
                            "SpSysQty AS 系统库存,SpDW AS 单位,SpQty AS 损溢数量,SpNote AS 备注, SH AS 序号 FROM %1 "
                            "WHERE BillCode=:sCode ")),
        bill(K::btSRDJ, "btSRDJ", "收入单.html", feeLines(QStringLiteral("收入金额"))),
        bill(K::btZCDJ, "btZCDJ", "支出单.html", feeLines(QStringLiteral("支出金额"))),
        bill(K::btSXSK, "btSXSK", "收款单.html", settleLines(QStringLiteral("已收金额"), QStringLiteral("未收金额"), QStringLiteral("本次收款"))),
        bill(K::btCKFK, "btCKFK", "付款单.html", settleLines(QStringLiteral("已付金额"), QStringLiteral("未付金额"), QStringLiteral("本次付款"))),
        report(K::btNotGet, "btNotGet", "应收账款对单.html", "dsQryCountNotGet", "应收账款对账单"),
        report(K::btNotPay, "btNotPay", "应付账款对单.html", "dsQryCountNotPay", "应付账款对账单"),
        report(K::btSXDetail, "btSXDetail", "销售出货明细.html", "dsQrySXCHDetail", "销售出货明细表"),
        report(K::btSTDetail, "btSTDetail", "销售退货明细.html", "dsQrySXTHDetail", "销售退货明细表"),
        report(K::btJHDetail, "btJHDetail", "采购进货明细.html", "dsQryCKJHDetail", "采购进货明细表"),
        report(K::btTHDetail, "btTHDetail", "采购退货明细.html", "dsQryCKTHDetail", "采购退货明细表"),
        report(K::btRKDetail, "btRKDetail", "入库明细.html", "dsQrySpRKDetail", "其它入库明细表"),
        report(K::btCKDetail, "btCKDetail", "出库明细.html", "dsQrySpCKDetail", "其它出库明细表"),
        report(K::btPDDetail, "btPDDetail", "盘点明细.html", "dsQryKCPDDetail", "库存盘点明细表"),
        report(K::btSRDetail, "btSRDetail", "收入明细.html", "dsQrySRDJDetail", "日常收入明细表"),
        report(K::btZCDetail, "btZCDetail", "支出明细.html", "dsQryZCDJDetail", "日常支出明细表"),
        report(K::btSKCount, "btSKCount", "收款统计.html", "dsQrySKDJDetail", "收款统计表"),
        report(K::btFKCount, "btFKCount", "付款统计.html", "dsQryFKDJDetail", "付款统计表"),
        report(K::btDayReport, "btDayReport", "日销售报表.html", "dsQryDaySale", "日销售报表"),
        report(K::btMonthReport, "btMonthReport", "月度销售报表.html", "dsQryMonthSale", "月度销售报表"),
        report(K::btYearReport, "btYearReport", "年终销售报表.html", "dsQryYearSale", "年终销售报表"),
        report(K::btCustomReport, "btCustomReport", "客户销售排行榜.html", "dsQryCustomSale", "客户销售排行榜"),
        report(K::btInOutReport, "btInOutReport", "商品出入库明细报表.html", "dsQryInOutDetail", "商品出入库明细报表"),
        report(K::btStockView, "btStockView", "库存报表.html", "dsQryViewStock", "库存报表"),
        report(K::btFKDetail, "btFKDetail", "付款单明细.html", "dsQryJHFKDetail", "付款单明细表"),
        report(K::btSKDetail, "btSKDetail", "收款单明细.html", "dsQrySXSKDetail", "收款单明细表"),
        report(K::btSpCos, "btSpCos", "商品销售利润.html", "dsQryCountSpCos", "商品销售利润表"),
        report(K::btEmpCos, "btEmpCos", "职员销售利润.html", "dsQryCountEmpCos", "职员销售利润表"),
        report(K::btCusCos, "btCusCos", "客户销售利润.html", "dsQryCountCusCos", "客户销售利润表"),
        // The transfer prints its own lines from CKDB_2, never another bill's.
        bill(K::btCKDB, "btCKDB", "仓库调拨.html", stockLines()),
        report(K::btBankDetail, "btBankDetail", "银行帐户收支明细.html", "dsQryBankDetail", "银行帐户收支明细表"),
        report(K::btBankMoney, "btBankMoney", "银行帐户余额.html", "dsQryViewBankMoney", "银行帐户余额表"),
        report(K::btSpPriceHistory, "btSpPriceHistory", "客户商品历史价格.html", "dsQrySpPriceHistory", "客户商品历史价格表"),
        report(K::btPartnerLedger, "btPartnerLedger", "往来对账明细.html", "dsQryWLDZMX", "往来对账明细表"),
    };
    return t;
}

}

const QList<PrintKindInfo>& printKinds()
{
    static const QList<PrintKindInfo> kinds = buildKinds();
    return kinds;
}

const PrintKindInfo& printKindInfo(TBillType kind)
{
    const auto& kinds = printKinds();
    const int i = int(kind);
    Q_ASSERT(i >= 0 && i < kinds.size() && kinds[i].kind == kind);
    return kinds[qBound(0, i, int(kinds.size()) - 1)];
}

bool isBillPrintKind(TBillType kind) { return !printKindInfo(kind).headerTable.isEmpty(); }

QString reportsFolder(const QString& programDir) { return withTrailingSeparator(programDir) + QStringLiteral("Reports/"); }

QString genericTemplateFile(const QString& programDir)
{
    return resourceFile(QStringLiteral("Reports/") + kGenericTemplateFile, programDir);
}

QString findReportTemplate(TBillType kind, const QString& programDir)
{
    const PrintKindInfo& info = printKindInfo(kind);
    const QString own = resourceFile(QStringLiteral("Reports/") + info.templateFile, programDir);
    if (QFileInfo(own).isFile())
        return own;
    if (info.genericFallback && QFileInfo(genericTemplateFile(programDir)).isFile())
        return genericTemplateFile(programDir);
    return QString();
}

QString findBillTemplate(TBillType kind, const QString& programDir)
{
    if (!isBillPrintKind(kind))
        return QString();
    return findReportTemplate(kind, programDir);
}

}
