#include "app/ui/MenuTable.h"

namespace nv {

const QList<MenuRow>& mainMenuRows()
{
    constexpr bool sep = true;
    static const QList<MenuRow> rows = {
        {"mnuSystem", QStringLiteral("【系统管理】"), ""},
        {"mmSysSet", QStringLiteral("系统参数设置"), "mnuSystem"},
        {"mmNetConn", QStringLiteral("服务器连接设置"), "mnuSystem", sep},
        {"mmOperMan", QStringLiteral("系统操作员管理"), "mnuSystem"},
        {"mmModWen", QStringLiteral("修改密码提示问题"), "mnuSystem"},
        {"mmModPas", QStringLiteral("修改当前操作员密码"), "mnuSystem", sep},
        {"mmBackup", QStringLiteral("备份当前账套数据"), "mnuSystem"},
        {"mmRest", QStringLiteral("恢复旧的账套数据"), "mnuSystem"},
        {"mmReBuildData", QStringLiteral("维护\\整理当前账套"), "mnuSystem", sep},
        {"mmClean", QStringLiteral("系统初始化\\清除系统所有数据"), "mnuSystem"},
        {"mmClose", QStringLiteral("关闭当前打开的所有页面"), "mnuSystem", sep},
        {"mmOut", QStringLiteral("退出系统"), "mnuSystem"},

        {"mnuBaseData", QStringLiteral("【基础资料】"), ""},
        {"mmEmpClass", QStringLiteral("职员分类管理"), "mnuBaseData"},
        {"mmSpClass", QStringLiteral("商品分类管理"), "mnuBaseData"},
        {"mmCustomClass", QStringLiteral("往来单位分类"), "mnuBaseData"},
        {"mmCkInfo", QStringLiteral("仓库分布管理"), "mnuBaseData", sep},
        {"mmPinPai", QStringLiteral("商品品牌管理"), "mnuBaseData"},
        {"mmkg", QStringLiteral("商品规格管理"), "mnuBaseData"},
        {"mmColor", QStringLiteral("商品颜色管理"), "mnuBaseData", sep},
        {"mmFeeClass", QStringLiteral("费用项目分类"), "mnuBaseData"},
        {"mmBank", QStringLiteral("银行帐户管理"), "mnuBaseData", sep},
        {"mmEmp", QStringLiteral("公司职员信息管理"), "mnuBaseData"},
        {"mmCustom", QStringLiteral("往来单位资料管理"), "mnuBaseData"},
        {"mmSpInfo", QStringLiteral("商品基础资料管理"), "mnuBaseData"},

        {"mnuTrade", QStringLiteral("【进销管理】"), ""},
        {"mmCKJH", QStringLiteral("采购入库单管理"), "mnuTrade"},
        {"mmCKTH", QStringLiteral("采购退货单管理"), "mnuTrade", sep},
        {"mmSXCH", QStringLiteral("销售出库单管理"), "mnuTrade"},
        {"mmSXTH", QStringLiteral("销售退货单管理"), "mnuTrade"},

        {"mnuStock", QStringLiteral("【仓库管理】"), ""},
        {"mmInOutType", QStringLiteral("出入库类型设置"), "mnuStock", sep},
        {"mmRKDJ", QStringLiteral("其它入库单据管理"), "mnuStock"},
        {"mmCKDJ", QStringLiteral("其它出库单据管理"), "mnuStock"},
        {"mmCKDB", QStringLiteral("仓库调拨单据管理"), "mnuStock"},
        {"mmKCPD", QStringLiteral("仓库盘点单据管理"), "mnuStock", sep},
        {"mmViewStock", QStringLiteral("查看商品库存状况"), "mnuStock"},

        {"mnuFinance", QStringLiteral("【财务管理】"), ""},
        {"mmYsMoney", QStringLiteral("应收账款期初管理"), "mnuFinance"},
        {"mmYfMoney", QStringLiteral("应付账款期初管理"), "mnuFinance", sep},
        {"mmSRDJ", QStringLiteral("日常收入管理"), "mnuFinance"},
        {"mmZCDJ", QStringLiteral("日常支出管理"), "mnuFinance", sep},
        {"mmSXSK", QStringLiteral("销售收款单据管理"), "mnuFinance"},
        {"mmCKFK", QStringLiteral("采购付款单据管理"), "mnuFinance", sep},
        {"mmYSCount", QStringLiteral("应收客户账款对账单"), "mnuFinance"},
        {"mmYfCount", QStringLiteral("应付供应商账款对账单"), "mnuFinance", sep},
        {"mmBankDetail", QStringLiteral("银行帐户收支明细"), "mnuFinance"},
        {"mmBankView", QStringLiteral("银行帐户余额查询"), "mnuFinance"},

        {"mnuReport", QStringLiteral("【报表中心】"), ""},
        {"mmDaySaleReport", QStringLiteral("每日销售报表"), "mnuReport"},
        {"mmMonthSaleReport", QStringLiteral("月度销售报表"), "mnuReport"},
        {"mmYearSaleReport", QStringLiteral("年终销售报表"), "mnuReport"},
        {"mmCustomSaleReport", QStringLiteral("客户销售排行榜"), "mnuReport", sep},
        {"mmSpSaleLR", QStringLiteral("商品利润统计报表"), "mnuReport"},
        {"mmCusSaleLR", QStringLiteral("客户利润统计报表"), "mnuReport"},
        {"mmEmpSaleLR", QStringLiteral("职员销售业绩统计"), "mnuReport", sep},
        {"mmCKJHDetail", QStringLiteral("采购入库明细报表"), "mnuReport"},
        {"mmCKTHDetail", QStringLiteral("采购退货明细报表"), "mnuReport"},
        {"mmSXCHDetail", QStringLiteral("销售出库明细报表"), "mnuReport"},
        {"mmSXTHDetail", QStringLiteral("销售退货明细报表"), "mnuReport", sep},
        {"mmSPRKDetail", QStringLiteral("商品其它入库明细报表"), "mnuReport"},
        {"mmSPCKDetail", QStringLiteral("商品其它出库明细报表"), "mnuReport"},
        {"mmKCPDDetail", QStringLiteral("库存盘点单明细报表"), "mnuReport", sep},
        {"mmSRDJDetail", QStringLiteral("日常收入单明细报表"), "mnuReport"},
        {"mmZCDJDetail", QStringLiteral("日常支出单明细报表"), "mnuReport"},
        {"mmSKDetail", QStringLiteral("销售收款单明细报表"), "mnuReport"},
        {"mmFKDetail", QStringLiteral("采购付款单明细报表"), "mnuReport"},
        {"mmSKDJCount", QStringLiteral("销售收款单统计报表"), "mnuReport"},
        {"mmFKDJCount", QStringLiteral("采购付款单统计报表"), "mnuReport", sep},
        {"mmInOutDetail", QStringLiteral("商品出入库明细报表"), "mnuReport"},
        {"mmSpPriceHistory", QStringLiteral("客户商品历史价格"), "mnuReport"},

        {"mnuHelp", QStringLiteral("【系统帮助】"), ""},
        {"N40", QStringLiteral("系统帮助手册"), "mnuHelp", sep, "F1"},
        {"N3", QStringLiteral("升级到网络版"), "mnuHelp"},
        {"N4", QStringLiteral("转换到单机版"), "mnuHelp", sep},
        {"N65", QStringLiteral("关于..."), "mnuHelp"},
    };
    return rows;
}

}
