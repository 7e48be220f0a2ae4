#include "db/ModuleTable.h"

namespace nv {

const QList<ModuleRow>& moduleTable()
{
    using P = PageKind;
    constexpr bool sep = true;
    constexpr bool no = false;
    static const QList<ModuleRow> rows = {
        {"mnuSystem", "【系统管理】(&X)", "", P::None},
        {"mmSysSet", "系统参数设置(&P)", "mnuSystem", P::SystemParameters, no, "", "$sysset$"},
        {"mmNetConn", "服务器连接设置(&N)", "mnuSystem", P::None, sep},
        {"mmOperMan", "系统操作员管理(&O)", "mnuSystem", P::OperatorPage, no, "", "$operMan$"},
        {"mmModWen", "修改密码提示问题(&Q)", "mnuSystem", P::None},
        {"mmModPas", "修改当前操作员密码(&M)", "mnuSystem", P::None, sep},
        {"mmBackup", "备份当前账套数据(&B)", "mnuSystem", P::None, no, "", "$bakdb$"},
        {"mmRest", "恢复旧的账套数据(&R)", "mnuSystem", P::None, no, "", "$redb$"},
        {"mmReBuildData", "维护\\整理当前账套(&W)", "mnuSystem", P::None, sep},
        {"mmClean", "系统初始化\\清除系统所有数据(&I)", "mnuSystem", P::None},
        {"mmClose", "关闭当前打开的所有页面(&G)", "mnuSystem", P::None, sep},
        {"mmOut", "退出系统(&X)", "mnuSystem", P::None, no, "", "sub7.html"},

        {"mnuBaseData", "【基础资料】(&B)", "", P::None},
        {"mmEmpClass", "职员分类管理(&E)", "mnuBaseData", P::ClassPage, no, "", "$zlemployeeclass$"},
        {"mmSpClass", "商品分类管理(&G)", "mnuBaseData", P::ClassPage, no, "", "$zlspclass$"},
        {"mmCustomClass", "往来单位分类(&U)", "mnuBaseData", P::ClassPage, no, "", "$zlcustomclass$"},
        {"mmCkInfo", "仓库分布管理(&W)", "mnuBaseData", P::BaseList, sep, "", "$zlckinfo$"},
        {"mmPinPai", "商品品牌管理(&B)", "mnuBaseData", P::None, no, "", "$zlpinpai$"},
        {"mmkg", "商品规格管理(&S)", "mnuBaseData", P::None, no, "", "$zlkg$"},
        {"mmColor", "商品颜色管理(&C)", "mnuBaseData", P::None, sep, "", "$zlcolor$"},
        {"mmFeeClass", "费用项目分类(&F)", "mnuBaseData", P::BaseList, no, "", "$zlfeeclass$"},
        {"mmBank", "银行帐户管理(&A)", "mnuBaseData", P::BaseList, sep, "", "$zlbank$"},
        {"mmEmp", "公司职员信息管理(&P)", "mnuBaseData", P::BaseListWithImport, no, "", "$zlemployee$"},
        {"mmCustom", "往来单位资料管理(&L)", "mnuBaseData", P::BaseListWithImport, no, "", "$zlcustom$"},
        {"mmSpInfo", "商品基础资料管理(&I)", "mnuBaseData", P::BaseListWithImport, no, "", "$zlspinfo$"},

        {"mnuTrade", "【进销管理】(&T)", "", P::None},
        {"mmCKJH", "采购入库单管理(&P)", "mnuTrade", P::BillList, no, "", "$ckjh$"},
        {"mmCKTH", "采购退货单管理(&T)", "mnuTrade", P::BillList, sep, "", "$ckth$"},
        {"mmSXCH", "销售出库单管理(&S)", "mnuTrade", P::BillList, no, "", "$sxch$"},
        {"mmSXTH", "销售退货单管理(&R)", "mnuTrade", P::BillList, no, "", "$sxth$"},

        {"mnuStock", "【仓库管理】(&K)", "", P::None},
        {"mmInOutType", "出入库类型设置(&T)", "mnuStock", P::None, sep},
        {"mmRKDJ", "其它入库单据管理(&I)", "mnuStock", P::BillList, no, "", "$sprk$"},
        {"mmCKDJ", "其它出库单据管理(&O)", "mnuStock", P::BillList, no, "", "$spck$"},
        {"mmCKDB", "仓库调拨单据管理(&D)", "mnuStock", P::BillList, no, "", "$ckdb$"},
        {"mmKCPD", "仓库盘点单据管理(&C)", "mnuStock", P::BillList, sep, "", "$kcpd$"},
        {"mmViewStock", "查看商品库存状况(&V)", "mnuStock", P::QueryPage, no, "", "$viewstock$"},

        {"mnuFinance", "【财务管理】(&F)", "", P::None},
        {"mmYsMoney", "应收账款期初管理(&R)", "mnuFinance", P::BaseList, no, "", "$ysmoney$"},
        {"mmYfMoney", "应付账款期初管理(&P)", "mnuFinance", P::BaseList, sep, "", "$yfmoney$"},
        {"mmSRDJ", "日常收入管理(&I)", "mnuFinance", P::BillList, no, "", "$srdj$"},
        {"mmZCDJ", "日常支出管理(&E)", "mnuFinance", P::BillList, sep, "", "$zcdj$"},
        {"mmSXSK", "销售收款单据管理(&K)", "mnuFinance", P::BillList, no, "", "$sxsk$"},
        {"mmCKFK", "采购付款单据管理(&F)", "mnuFinance", P::BillList, sep, "", "$jhfk$"},
        {"mmYSCount", "应收客户账款对账单(&C)", "mnuFinance", P::QueryPage},
        {"mmYfCount", "应付供应商账款对账单(&U)", "mnuFinance", P::QueryPage, sep},
        {"mmBankDetail", "银行帐户收支明细(&D)", "mnuFinance", P::QueryPage},
        {"mmBankView", "银行帐户余额查询(&B)", "mnuFinance", P::QueryPage},
        {"mmWLDZMX", "往来对账明细(&W)", "mnuFinance", P::QueryPage},

        {"mnuReport", "【报表中心】(&R)", "", P::None},
        {"mmDaySaleReport", "每日销售报表(&D)", "mnuReport", P::QueryPage, no, "", "$daysale$"},
        {"mmMonthSaleReport", "月度销售报表(&M)", "mnuReport", P::QueryPage, no, "", "$monthsale$"},
        {"mmYearSaleReport", "年终销售报表(&Y)", "mnuReport", P::QueryPage, no, "", "$yearsale$"},
        {"mmCustomSaleReport", "客户销售排行榜(&R)", "mnuReport", P::QueryPage, sep, "", "$customsale$"},
        {"mmSpSaleLR", "商品利润统计报表(&G)", "mnuReport", P::QueryPage, no, "", "$splr$"},
        {"mmCusSaleLR", "客户利润统计报表(&C)", "mnuReport", P::QueryPage, no, "", "$customlr$"},
        {"mmEmpSaleLR", "职员销售业绩统计(&E)", "mnuReport", P::QueryPage, sep, "", "$emplr$"},
        {"mmCKJHDetail", "采购入库明细报表(&P)", "mnuReport", P::QueryPage, no, "", "$ckjhdetail$"},
        {"mmCKTHDetail", "采购退货明细报表(&T)", "mnuReport", P::QueryPage, no, "", "$ckthdetail$"},
        {"mmSXCHDetail", "销售出库明细报表(&S)", "mnuReport", P::QueryPage, no, "", "$sxchdetail$"},
        {"mmSXTHDetail", "销售退货明细报表(&X)", "mnuReport", P::QueryPage, sep, "", "$sxthdetail$"},
        {"mmSPRKDetail", "商品其它入库明细报表(&I)", "mnuReport", P::QueryPage, no, "", "$sprkdetail$"},
        {"mmSPCKDetail", "商品其它出库明细报表(&O)", "mnuReport", P::QueryPage, no, "", "$spckdetail$"},
        {"mmKCPDDetail", "库存盘点单明细报表(&N)", "mnuReport", P::QueryPage, sep, "", "$kcpddetail$"},
        {"mmSRDJDetail", "日常收入单明细报表(&V)", "mnuReport", P::QueryPage},
        {"mmZCDJDetail", "日常支出单明细报表(&Z)", "mnuReport", P::QueryPage},
        {"mmSKDetail", "销售收款单明细报表(&K)", "mnuReport", P::QueryPage, no, "", "$skdetail$"},
        {"mmFKDetail", "采购付款单明细报表(&F)", "mnuReport", P::QueryPage, no, "", "$fkdetail$"},
        {"mmSKDJCount", "销售收款单统计报表(&A)", "mnuReport", P::QueryPage},
        {"mmFKDJCount", "采购付款单统计报表(&B)", "mnuReport", P::QueryPage, sep},
        {"mmInOutDetail", "商品出入库明细报表(&J)", "mnuReport", P::QueryPage, no, "", "$spinout$"},
        {"mmSpPriceHistory", "客户商品历史价格(&H)", "mnuReport", P::QueryPage},

        {"mnuHelp", "【系统帮助】(&H)", "", P::None},
        {"N40", "系统帮助手册(&H)", "mnuHelp", P::None, sep, "F1"},
        {"N3", "升级到网络版(&N)", "mnuHelp", P::None},
        {"N4", "转换到单机版(&S)", "mnuHelp", P::None, sep},
        {"N65", "关于(&A)...", "mnuHelp", P::None},
    };
    return rows;
}

QString plainCaption(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        // "(&X)": the whole bracket goes.
        if (c == QLatin1Char('(') && i + 3 < caption.size() && caption.at(i + 1) == QLatin1Char('&')
            && caption.at(i + 2) != QLatin1Char('&') && caption.at(i + 3) == QLatin1Char(')')) {
            i += 3;
            continue;
        }
        if (c == QLatin1Char('&')) {
            // "&&" is a literal ampersand; a lone "&" marks the next letter.
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
                out.append(c);
                ++i;
            }
            continue;
        }
        out.append(c);
    }
    return out;
}

const ModuleRow* moduleRow(const QString& name)
{
    const QString key = name.trimmed();
    for (const ModuleRow& row : moduleTable())
        if (key.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

// The import of goods, partners and employees is governed by its page's btnPrint: the
// button that prints on other pages imports on these.
const QList<GovernedButton>& governedButtons(PageKind kind)
{
    static const QList<GovernedButton> none;
    static const QList<GovernedButton> billList = {{"btnAdd", "新建"},  {"btnMod", "修改"},   {"btnDel", "删除"},
                                                   {"btnView", "查看"}, {"btnExcel", "导出"}, {"btnPrint", "打印"},
                                                   {"btnSh", "审核"},   {"btnNoSh", "去审"}};
    static const QList<GovernedButton> baseList = {
        {"btnAdd", "新增"}, {"btnMod", "修改"}, {"btnDel", "删除"}, {"btnView", "查看"}, {"btnExcel", "导出"}};
    static const QList<GovernedButton> baseListWithImport = {{"btnAdd", "新增"},  {"btnMod", "修改"},   {"btnDel", "删除"},
                                                             {"btnView", "查看"}, {"btnExcel", "导出"}, {"btnPrint", "导入"}};
    static const QList<GovernedButton> classPage = {
        {"btnAdd", "新建同级"}, {"btnAddSub", "新建下级"}, {"btnMod", "修改"}, {"btnDel", "删除"}};
    static const QList<GovernedButton> queryPage = {{"btnExcel", "导出"}, {"btnPrint", "打印"}};
    static const QList<GovernedButton> operatorPage = {{"btnAdd", "新建"},      {"btnMod", "修改"},       {"btnDel", "删除"},
                                                       {"btnSave", "保存权限"}, {"btnSelectAll", "全选"}, {"btnClean", "全清"}};
    static const QList<GovernedButton> systemParameters = {{"edtLockDate", "结账日期"}};
    switch (kind) {
    case PageKind::None: return none;
    case PageKind::BillList: return billList;
    case PageKind::BaseList: return baseList;
    case PageKind::BaseListWithImport: return baseListWithImport;
    case PageKind::ClassPage: return classPage;
    case PageKind::QueryPage: return queryPage;
    case PageKind::OperatorPage: return operatorPage;
    case PageKind::SystemParameters: return systemParameters;
    }
    return none;
}

}
