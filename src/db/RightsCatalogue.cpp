#include "db/RightsCatalogue.h"

namespace nv {

namespace {

enum class PageKind { None, BillList, BaseList, BaseListWithImport, ClassPage, QueryPage, OperatorPage, SystemParameters };

struct MenuItem
{
    const char* name;
    const char* caption;
    PageKind page;
};

struct Menu
{
    const char* name;
    const char* caption;
    QList<MenuItem> items;
};

struct Button
{
    const char* name;
    const char* caption;
};

QList<Button> buttonsOf(PageKind kind)
{
    switch (kind) {
    case PageKind::None:
        return {};
    case PageKind::BillList:
        return {{"btnAdd", "新建"}, {"btnMod", "修改"}, {"btnDel", "删除"}, {"btnView", "查看"},
                {"btnExcel", "导出"}, {"btnPrint", "打印"}, {"btnSh", "审核"}, {"btnNoSh", "去审"}};
    case PageKind::BaseList:
        return {{"btnAdd", "新增"}, {"btnMod", "修改"}, {"btnDel", "删除"}, {"btnView", "查看"}, {"btnExcel", "导出"}};
    case PageKind::BaseListWithImport:
        return {{"btnAdd", "新增"}, {"btnMod", "修改"}, {"btnDel", "删除"}, {"btnView", "查看"},
                {"btnExcel", "导出"}, {"btnPrint", "导入"}};
    case PageKind::ClassPage:
        return {{"btnAdd", "新建同级"}, {"btnAddSub", "新建下级"}, {"btnMod", "修改"}, {"btnDel", "删除"}};
    case PageKind::QueryPage:
        return {{"btnExcel", "导出"}, {"btnPrint", "打印"}};
    case PageKind::OperatorPage:
        return {{"btnAdd", "新建"}, {"btnMod", "修改"}, {"btnDel", "删除"}, {"btnSave", "保存权限"},
                {"btnSelectAll", "全选"}, {"btnClean", "全清"}};
    case PageKind::SystemParameters:
        return {{"edtLockDate", "结账日期"}};
    }
    return {};
}

// The main menu in its order. Appending keeps existing keys; never reorder.
const QList<Menu>& mainMenu()
{
    using P = PageKind;
    static const QList<Menu> menus = {
        {"mnuSystem", "【系统管理】",
         {{"mmSysSet", "系统参数设置", P::SystemParameters},
          {"mmNetConn", "服务器连接设置", P::None},
          {"mmOperMan", "系统操作员管理", P::OperatorPage},
          {"mmModWen", "修改密码提示问题", P::None},
          {"mmModPas", "修改当前操作员密码", P::None},
          {"mmBackup", "备份当前账套数据", P::None},
          {"mmRest", "恢复旧的账套数据", P::None},
          {"mmReBuildData", "维护\\整理当前账套", P::None},
          {"mmClean", "系统初始化\\清除系统所有数据", P::None},
          {"mmClose", "关闭当前打开的所有页面", P::None},
          {"mmOut", "退出系统", P::None}}},
        {"mnuBaseData", "【基础资料】",
         {{"mmEmpClass", "职员分类管理", P::ClassPage},
          {"mmSpClass", "商品分类管理", P::ClassPage},
          {"mmCustomClass", "往来单位分类", P::ClassPage},
          {"mmCkInfo", "仓库分布管理", P::BaseList},
          {"mmPinPai", "商品品牌管理", P::None},
          {"mmkg", "商品规格管理", P::None},
          {"mmColor", "商品颜色管理", P::None},
          {"mmFeeClass", "费用项目分类", P::BaseList},
          {"mmBank", "银行帐户管理", P::BaseList},
          {"mmEmp", "公司职员信息管理", P::BaseListWithImport},
          {"mmCustom", "往来单位资料管理", P::BaseListWithImport},
          {"mmSpInfo", "商品基础资料管理", P::BaseListWithImport}}},
        {"mnuTrade", "【进销管理】",
         {{"mmCKJH", "采购入库单管理", P::BillList},
          {"mmCKTH", "采购退货单管理", P::BillList},
          {"mmSXCH", "销售出库单管理", P::BillList},
          {"mmSXTH", "销售退货单管理", P::BillList}}},
        {"mnuStock", "【仓库管理】",
         {{"mmInOutType", "出入库类型设置", P::None},
          {"mmRKDJ", "其它入库单据管理", P::BillList},
          {"mmCKDJ", "其它出库单据管理", P::BillList},
          {"mmCKDB", "仓库调拨单据管理", P::BillList},
          {"mmKCPD", "仓库盘点单据管理", P::BillList},
          {"mmViewStock", "查看商品库存状况", P::QueryPage}}},
        {"mnuFinance", "【财务管理】",
         {{"mmYsMoney", "应收账款期初管理", P::BaseList},
          {"mmYfMoney", "应付账款期初管理", P::BaseList},
          {"mmSRDJ", "日常收入管理", P::BillList},
          {"mmZCDJ", "日常支出管理", P::BillList},
          {"mmSXSK", "销售收款单据管理", P::BillList},
          {"mmCKFK", "采购付款单据管理", P::BillList},
          {"mmYSCount", "应收客户账款对账单", P::QueryPage},
          {"mmYfCount", "应付供应商账款对账单", P::QueryPage},
          {"mmBankDetail", "银行帐户收支明细", P::QueryPage},
          {"mmBankView", "银行帐户余额查询", P::QueryPage}}},
        {"mnuReport", "【报表中心】",
         {{"mmDaySaleReport", "每日销售报表", P::QueryPage},
          {"mmMonthSaleReport", "月度销售报表", P::QueryPage},
          {"mmYearSaleReport", "年终销售报表", P::QueryPage},
          {"mmCustomSaleReport", "客户销售排行榜", P::QueryPage},
          {"mmSpSaleLR", "商品利润统计报表", P::QueryPage},
          {"mmCusSaleLR", "客户利润统计报表", P::QueryPage},
          {"mmEmpSaleLR", "职员销售业绩统计", P::QueryPage},
          {"mmCKJHDetail", "采购入库明细报表", P::QueryPage},
          {"mmCKTHDetail", "采购退货明细报表", P::QueryPage},
          {"mmSXCHDetail", "销售出库明细报表", P::QueryPage},
          {"mmSXTHDetail", "销售退货明细报表", P::QueryPage},
          {"mmSPRKDetail", "商品其它入库明细报表", P::QueryPage},
          {"mmSPCKDetail", "商品其它出库明细报表", P::QueryPage},
          {"mmKCPDDetail", "库存盘点单明细报表", P::QueryPage},
          {"mmSRDJDetail", "日常收入单明细报表", P::QueryPage},
          {"mmZCDJDetail", "日常支出单明细报表", P::QueryPage},
          {"mmSKDetail", "销售收款单明细报表", P::QueryPage},
          {"mmFKDetail", "采购付款单明细报表", P::QueryPage},
          {"mmSKDJCount", "销售收款单统计报表", P::QueryPage},
          {"mmFKDJCount", "采购付款单统计报表", P::QueryPage},
          {"mmInOutDetail", "商品出入库明细报表", P::QueryPage},
          {"mmSpPriceHistory", "客户商品历史价格", P::QueryPage}}},
        {"mnuHelp", "【系统帮助】",
         {{"N40", "系统帮助手册", P::None},
          {"N3", "升级到网络版", P::None},
          {"N4", "转换到单机版", P::None},
          {"N65", "关于...", P::None}}},
    };
    return menus;
}

QList<RightsModule> build()
{
    QList<RightsModule> rows;
    int m = 0;
    for (const Menu& menu : mainMenu()) {
        const int menuKey = ++m * 10000;
        rows.append({menuKey, 0, QString::fromUtf8(menu.name), QString::fromUtf8(menu.caption), 1});
        int i = 0;
        for (const MenuItem& item : menu.items) {
            const int itemKey = menuKey + ++i * 100;
            rows.append({itemKey, menuKey, QString::fromUtf8(item.name), QString::fromUtf8(item.caption), 1});
            int j = 0;
            for (const Button& b : buttonsOf(item.page))
                rows.append({itemKey + ++j, itemKey, QString::fromUtf8(b.name), QString::fromUtf8(b.caption), 0});
        }
    }
    return rows;
}

}

const QList<RightsModule>& rightsCatalogue()
{
    static const QList<RightsModule> rows = build();
    return rows;
}

const RightsModule* rightsMenuItem(const QString& menuObjectName)
{
    for (const RightsModule& r : rightsCatalogue())
        if (r.ifForm == 1 && r.upKey != 0 && r.moduleEnName.compare(menuObjectName, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

const RightsModule* rightsControl(const QString& menuObjectName, const QString& control)
{
    const RightsModule* item = rightsMenuItem(menuObjectName);
    if (!item)
        return nullptr;
    for (const RightsModule& r : rightsCatalogue())
        if (r.ifForm == 0 && r.upKey == item->mainKey && r.moduleEnName == control.trimmed())
            return &r;
    return nullptr;
}

}
