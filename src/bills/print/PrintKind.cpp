#include "bills/print/PrintKind.h"

#include "base/Paths.h"

#include <QFileInfo>

namespace nv {

namespace {

QString tradeLinesPurchase(const QString& table)
{
    return QStringLiteral("SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpPrice AS 单价,"
                          "SpColor AS 颜色,SpQty AS 数量,JK AS 折扣,JKPrice AS 折后价,SpMoney AS 金额,SpNote AS 备注, "
                          "SH AS 序号 FROM %1 WHERE BillCode=:sCode ")
        .arg(table);
}

QString tradeLinesSales(const QString& table)
{
    return QStringLiteral("SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpColor AS 颜色,"
                          "SpPrice AS 单价,SpQty AS 数量,JK AS 折扣,JKPrice AS 折后价,SpMoney AS 金额,SpNote AS 备注, "
                          "SH AS 序号 FROM %1 WHERE BillCode=:sCode ")
        .arg(table);
}

QString stockLines(const QString& table)
{
    return QStringLiteral("SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpDW AS 单位,SpColor AS 颜色,"
                          "SpQty AS 数量,SpNote AS 备注, SH AS 序号 FROM %1 WHERE BillCode=:sCode ")
        .arg(table);
}

QString settleLines(const QString& table, const QString& done, const QString& open, const QString& now)
{
    return QStringLiteral("SELECT BusBillCode AS 业务单据号,BillType AS 单据类型,BillMoney AS 单据金额,GetedMoney AS %2,"
                          "NotGetMoney AS %3,ThisGet AS %4,GetNote AS 备注, SH AS 序号 FROM %1 WHERE BillCode=:sCode ")
        .arg(table, done, open, now);
}

QString feeLines(const QString& table, const QString& amount)
{
    return QStringLiteral("SELECT FeeName AS 费用项目,FeeMoney AS %2,FeeNote AS 备注, SH AS 序号 FROM %1 WHERE BillCode=:sCode ")
        .arg(table, amount);
}

enum Warehouse { NoWarehouse, InWarehouse };

PrintKindInfo bill(TBillType k, const char* name, const char* file, const char* ds, const char* title,
                   const char* table, Warehouse w, const QString& lines)
{
    return {k, QString::fromLatin1(name), QString::fromUtf8(file), QString::fromLatin1(ds), QString::fromUtf8(title),
            QString::fromLatin1(table), lines, w == InWarehouse, false};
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
        bill(K::btCKJH, "btCKJH", "采购进货.html", "dsQryCKJH1", "采购入库单", "CKJH", InWarehouse, tradeLinesPurchase(QStringLiteral("CKJH_2"))),
        bill(K::btCKTH, "btCKTH", "采购退货.html", "dsQryCKTH1", "采购退货单", "CKTH", InWarehouse, tradeLinesPurchase(QStringLiteral("CKTH_2"))),
        bill(K::btSXCH, "btSXCH", "销售出货.html", "dsQrySXCH1", "销售出库单", "SXCH", InWarehouse, tradeLinesSales(QStringLiteral("SXCH_2"))),
        bill(K::btSXTH, "btSXTH", "销售退货.html", "dsQrySXTH1", "销售退货单", "SXTH", InWarehouse, tradeLinesSales(QStringLiteral("SXTH_2"))),
        bill(K::btSPRK, "btSPRK", "商品入库.html", "dsQrySPRK1", "其它入库单", "SPRK", InWarehouse, stockLines(QStringLiteral("SPRK_2"))),
        bill(K::btSPCK, "btSPCK", "商品出库.html", "dsQrySPCK1", "其它出库单", "SPCK", InWarehouse, stockLines(QStringLiteral("SPCK_2"))),
        bill(K::btKCPD, "btKCPD", "库存盘点.html", "dsQryKCPD1", "仓库盘点单", "KCPD", InWarehouse,
             QStringLiteral("SELECT SpCode AS 商品编码,SpName AS 商品名称,SpKg AS 规格型号,SpColor AS 颜色,SpPDQty AS 实际库存,"
                            "SpSysQty AS 系统库存,SpDW AS 单位,SpQty AS 损溢数量,SpNote AS 备注, SH AS 序号 FROM KCPD_2 "
                            "WHERE BillCode=:sCode ")),
        bill(K::btSRDJ, "btSRDJ", "收入单.html", "dsQrySRDJ1", "日常收入单", "SRDJ", NoWarehouse, feeLines(QStringLiteral("SRDJ_2"), QStringLiteral("收入金额"))),
        bill(K::btZCDJ, "btZCDJ", "支出单.html", "dsQryZCDJ1", "日常支出单", "ZCDJ", NoWarehouse, feeLines(QStringLiteral("ZCDJ_2"), QStringLiteral("支出金额"))),
        bill(K::btSXSK, "btSXSK", "收款单.html", "dsQrySK1", "销售收款单", "SXSK", NoWarehouse,
             settleLines(QStringLiteral("SXSK_2"), QStringLiteral("已收金额"), QStringLiteral("未收金额"), QStringLiteral("本次收款"))),
        bill(K::btCKFK, "btCKFK", "付款单.html", "dsQryFK1", "采购付款单", "JHFK", NoWarehouse,
             settleLines(QStringLiteral("JHFK_2"), QStringLiteral("已付金额"), QStringLiteral("未付金额"), QStringLiteral("本次付款"))),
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
        bill(K::btCKDB, "btCKDB", "仓库调拨.html", "dsQryCKDB", "仓库调拨单", "CKDB", NoWarehouse, stockLines(QStringLiteral("CKDB_2"))),
        report(K::btBankDetail, "btBankDetail", "银行帐户收支明细.html", "dsQryBankDetail", "银行帐户收支明细表"),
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

QString findReportTemplate(TBillType kind, const QString& programDir)
{
    const PrintKindInfo& info = printKindInfo(kind);
    const QString own = reportsFolder(programDir) + info.templateFile;
    if (QFileInfo(own).isFile())
        return own;
    if (info.genericFallback) {
        const QString generic = reportsFolder(programDir) + kGenericTemplateFile;
        if (QFileInfo(generic).isFile())
            return generic;
    }
    return QString();
}

QString findBillTemplate(TBillType kind, const QString& programDir)
{
    if (!isBillPrintKind(kind))
        return QString();
    return findReportTemplate(kind, programDir);
}

}
