// Reports over a small firm whose figures are worked out by hand below, on both engines.
//
// Goods: A1 "甲" (class 1, lower limit 5), A2 also named "甲" (class 2, no limits),
//        A3 "丙" (upper limit 8), A4 "丁" (no ledger rows). Z9 is in the ledger only.
// Ledger: (1,A1) 3 / money 100 / basis 10; (2,A1) 10 / 100 / 10; (3,A1) 5 / 0 / 0
//         -> A1 average cost 200 / 20 = 10;  (1,A2) 0 / 50 / 0 -> 0;  (1,A3) 9 / 0 / -1 -> 0;
//         (1,Z9) 2.
// Bills (March 2026 unless said; * = unaudited):
//   P1 purchase  03-01 K2 王五  A1 5 / 50
//   T1 p.return  03-04 K2 王五  A1 1 / 10
//   S1 sale      03-02 K1 张三  A1 10 / 150, A2 2 / 40   (bill 190, received 100)
//   S2 sale      03-02 K2 李四  A4 1 / 30                (bill 30, settled)
//   S3 sale*     03-03 K1 张三  A1 5 / 75, line named "甲旧"
//   S4 sale      02-20 K1 张三  A1 1 / 15
//   S5 sale      03-05 K9 赵六  A2 1 / 20                (K9 is no partner)
//   R1 return    03-03 K1 张三  A1 2 / 30
//   R2 return*   03-04 K1 张三  A1 1 / 15
//   C1 count     03-05          A2 counted 3, system 5, difference -2
//   D1 transfer  03-05          A1 4
//   I1 stock-in  03-05          A3 7;   O1 stock-out* 03-05 A2 1
// Opening balances: YS1 receivable 01-10 K1 500; YF1 payable 03-01 K2 100 (40 paid).
// Money (bank 1, opening 1000): SK1 receipt 03-02 +100 (settles S1), FK1 payment 03-03 -20,
//   SR1 income 03-03 +50, ZC1 expense 03-04 -120, ZC2 expense* 03-04 999, SR0 income 02-10 +5
//   -> BankMoney 15, balance 1015.
// Employees: E1 and E2 both named 张三, E3 李四.
#include "base/Clock.h"
#include "core/TestDb.h"
#include "reports/ReportQuery.h"

#include <QVariantMap>

using namespace nv;
using namespace nv::test;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

class ReportsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)));
        fill();
    }
    void TearDown() override
    {
        Clock::setFixed(QDateTime());
        EngineTest::TearDown();
    }

    void insert(const QString& table, const QVariantMap& values)
    {
        QStringList cols, marks;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            cols << it.key();
            marks << QStringLiteral(":v%1").arg(marks.size());
        }
        SqlQuery q(db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), marks.join(',')));
        int i = 0;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            QVariant v = it.value();
            if (v.metaType().id() == QMetaType::Bool)
                v = db().dialect().boolValue(v.toBool());
            else if (v.metaType().id() == QMetaType::QDate)
                v = db().dialect().dateValue(v.toDate());
            q.bind(QStringLiteral(":v%1").arg(i++), v);
        }
        ASSERT_TRUE(q.exec()) << table.toStdString() << ": " << q.errorText().toStdString();
    }

    static QDate d(int m, int day) { return QDate(2026, m, day); }

    struct Line { const char* code; const char* name; double qty; double money; };

    void trade(const char* table, const char* code, QDate date, const char* unit, const char* handler, bool audited,
               std::initializer_list<Line> lines, double geted = 0)
    {
        const QString t = S(table);
        const QString handlerColumn = t == QLatin1String("CKJH") ? S("JhMan") : t == QLatin1String("CKTH") ? S("ThMan") : S("SXMan");
        double total = 0;
        int sh = 0;
        for (const Line& l : lines) {
            total += l.money;
            insert(t + QStringLiteral("_2"), {{"BillCode", S(code)}, {"SH", ++sh}, {"SpCode", S(l.code)}, {"SpName", S(l.name)},
                                              {"SpKg", S("S1")}, {"SpDw", S("件")}, {"SpColor", S("红")}, {"SpQty", l.qty},
                                              {"SpPrice", l.money / l.qty}, {"JK", 1.0}, {"JKPrice", l.money / l.qty},
                                              {"SpMoney", l.money}});
        }
        insert(t, {{"BillCode", S(code)}, {"dDate", date}, {"UnitCode", S(unit)}, {"TheUnit", S("单位") + S(unit)},
                   {handlerColumn, S(handler)}, {"CKid", 1}, {"BillMoney", total}, {"GetedMoney", geted},
                   {"IsSH", audited}, {"SHMan", audited ? S("admin") : QString()}, {"OperMan", S("admin")}});
    }

    void stockBill(const char* table, const char* handlerColumn, const char* code, bool audited, const char* sp, double qty)
    {
        insert(S(table), {{"BillCode", S(code)}, {"dDate", d(3, 5)}, {S(handlerColumn), S("张三")}, {"IsSH", audited}});
        insert(S(table) + QStringLiteral("_2"), {{"BillCode", S(code)}, {"SH", 1}, {"SpCode", S(sp)}, {"SpName", S("名")}, {"SpQty", qty}});
    }

    void money(const char* table, const char* handlerColumn, const char* code, QDate date, bool audited, const char* amountColumn,
               double amount)
    {
        QVariantMap row = {{"BillCode", S(code)}, {"dDate", date}, {S(handlerColumn), S("张三")}, {"IsSH", audited}, {"BankID", 1},
                           {"BankName", S("工行")}, {"BankCode", S("6222")}, {S(amountColumn), amount}};
        if (S(amountColumn) == QLatin1String("GetedMoney"))
            row.insert(QStringLiteral("UnitCode"), S("K1"));
        insert(S(table), row);
    }

    void fill()
    {
        insert("ZlSpInfo", {{"SpCode", "A1"}, {"SpName", S("甲")}, {"SpKg", "S1"}, {"ClassID", 1}, {"SpLow", 5.0}, {"SpHi", 0.0}});
        insert("ZlSpInfo", {{"SpCode", "A2"}, {"SpName", S("甲")}, {"SpKg", "S2"}, {"ClassID", 2}, {"SpLow", 0.0}, {"SpHi", 0.0}});
        insert("ZlSpInfo", {{"SpCode", "A3"}, {"SpName", S("丙")}, {"ClassID", 2}, {"SpLow", 0.0}, {"SpHi", 8.0}});
        insert("ZlSpInfo", {{"SpCode", "A4"}, {"SpName", S("丁")}, {"ClassID", 2}});
        insert("ZlSpClass", {{"MainID", 1}, {"ParentID", 0}, {"ClassName", S("一类")}});
        insert("ZlCKInfo", {{"ID", 1}, {"CKName", S("主仓")}});
        auto ledger = [&](int ck, const char* code, const char* name, double count, double m, double basis) {
            insert("StockInfo", {{"StockID", ck}, {"SpCode", S(code)}, {"SpName", S(name)}, {"SpCount", count}, {"SpMoney", m},
                                 {"SpCosQty", basis}});
        };
        ledger(1, "A1", "甲", 3, 100, 10);
        ledger(2, "A1", "甲", 10, 100, 10);
        ledger(3, "A1", "甲", 5, 0, 0);
        ledger(1, "A2", "甲", 0, 50, 0);
        ledger(1, "A3", "丙", 9, 0, -1);
        ledger(1, "Z9", "旧商品", 2, 0, 0);
        insert("ZlCustom", {{"CusCode", "K1"}, {"CusName", S("客户一")}, {"CusMan", S("甲经理")}, {"CusPhone", "111"}});
        insert("ZlCustom", {{"CusCode", "K2"}, {"CusName", S("客户二")}});
        insert("ZlEmployee", {{"EmpCode", "E1"}, {"EmpName", S("张三")}, {"EmpPhone", "1"}});
        insert("ZlEmployee", {{"EmpCode", "E2"}, {"EmpName", S("张三")}, {"EmpPhone", "2"}});
        insert("ZlEmployee", {{"EmpCode", "E3"}, {"EmpName", S("李四")}});

        trade("CKJH", "P1", d(3, 1), "K2", "王五", true, {{"A1", "甲", 5, 50}});
        trade("CKTH", "T1", d(3, 4), "K2", "王五", true, {{"A1", "甲", 1, 10}});
        trade("SXCH", "S1", d(3, 2), "K1", "张三", true, {{"A1", "甲", 10, 150}, {"A2", "甲", 2, 40}}, 100);
        trade("SXCH", "S2", d(3, 2), "K2", "李四", true, {{"A4", "丁", 1, 30}}, 30);
        trade("SXCH", "S3", d(3, 3), "K1", "张三", false, {{"A1", "甲旧", 5, 75}});
        trade("SXCH", "S4", d(2, 20), "K1", "张三", true, {{"A1", "甲", 1, 15}});
        trade("SXCH", "S5", d(3, 5), "K9", "赵六", true, {{"A2", "甲", 1, 20}});
        trade("SXTH", "R1", d(3, 3), "K1", "张三", true, {{"A1", "甲", 2, 30}});
        trade("SXTH", "R2", d(3, 4), "K1", "张三", false, {{"A1", "甲", 1, 15}});
        insert("KCPD", {{"BillCode", "C1"}, {"dDate", d(3, 5)}, {"PDMan", S("张三")}, {"IsSH", true}});
        insert("KCPD_2", {{"BillCode", "C1"}, {"SH", 1}, {"SpCode", "A2"}, {"SpPDQty", 3.0}, {"SpSysQty", 5.0}, {"SpQty", -2.0}});
        insert("CKDB", {{"BillCode", "D1"}, {"dDate", d(3, 5)}, {"IsSH", true}});
        insert("CKDB_2", {{"BillCode", "D1"}, {"SH", 1}, {"SpCode", "A1"}, {"SpQty", 4.0}});
        stockBill("SPRK", "RKMan", "I1", true, "A3", 7);
        stockBill("SPCK", "CKMan", "O1", false, "A2", 1);
        insert("ZlInitMoney", {{"BillCode", "YS1"}, {"BillType", 1}, {"dDate", d(1, 10)}, {"UnitCode", "K1"}, {"BillMoney", 500.0},
                               {"GetedMoney", 0.0}});
        insert("ZlInitMoney", {{"BillCode", "YF1"}, {"BillType", 2}, {"dDate", d(3, 1)}, {"UnitCode", "K2"}, {"BillMoney", 100.0},
                               {"GetedMoney", 40.0}});
        insert("ZlBank", {{"iID", 1}, {"BankName", S("工行")}, {"BankInitMoney", 1000.0}, {"BankMoney", 15.0}});
        money("SXSK", "SKMan", "SK1", d(3, 2), true, "GetedMoney", 100);
        insert("SXSK_2", {{"BillCode", "SK1"}, {"SH", 1}, {"BusBillCode", "S1"}, {"BillType", S("销售出货单")}, {"ThisGet", 100.0}});
        money("JHFK", "FKMan", "FK1", d(3, 3), true, "GetedMoney", 20);
        money("SRDJ", "SRMan", "SR1", d(3, 3), true, "BillMoney", 50);
        insert("SRDJ_2", {{"BillCode", "SR1"}, {"SH", 1}, {"FeeName", S("房租")}, {"FeeMoney", 50.0}});
        money("SRDJ", "SRMan", "SR0", d(2, 10), true, "BillMoney", 5);
        money("ZCDJ", "ZCMan", "ZC1", d(3, 4), true, "BillMoney", 120);
        insert("ZCDJ_2", {{"BillCode", "ZC1"}, {"SH", 1}, {"FeeName", S("水电")}, {"FeeMoney", 120.0}});
        money("ZCDJ", "ZCMan", "ZC2", d(3, 4), false, "BillMoney", 999);
        insert("ZCDJ_2", {{"BillCode", "ZC2"}, {"SH", 1}, {"FeeName", S("水电")}, {"FeeMoney", 999.0}});
    }

    // A run of a report: its rows as the grid shows them ("field=value" of the asked
    // fields), and its footer sums.
    struct Result
    {
        QStringList rows;
        QMap<QString, QString> sums;
    };

    Result run(ReportKind kind, const ReportParams& p, const QStringList& show)
    {
        const ReportKindInfo& info = reportKind(kind);
        ReportModel m(db(), info);
        QString error;
        EXPECT_TRUE(m.run(p, &error)) << info.key.toStdString() << ": " << error.toStdString();
        while (m.canFetchMore())
            m.fetchMore();
        Result r;
        for (int row = 0; row < m.rowCount(); ++row) {
            QStringList cells;
            for (const QString& f : show)
                cells << m.cellText(row, m.columnOf(f));
            r.rows << cells.join(QLatin1Char('|'));
        }
        r.rows.sort();
        EXPECT_TRUE(m.footerSums(&r.sums, &error)) << error.toStdString();
        return r;
    }

public:
    ReportParams params(ReportKind kind, QDate from = QDate(2026, 3, 1), QDate to = QDate(2026, 3, 31))
    {
        ReportParams p = ReportParams::defaults(reportKind(kind), Clock::today());
        p.from = from;
        p.to = to;
        return p;
    }
    ReportParams& filter(ReportParams& p, ReportKind kind, const char* label, const QString& key)
    {
        FilterValue v;
        QString message;
        const ReportKindInfo& info = reportKind(kind);
        const int i = info.filterIndex(S(label));
        EXPECT_GE(i, 0) << label;
        EXPECT_TRUE(resolveFilter(db(), info.filters.value(i), key, &v, &message)) << message.toStdString();
        p.filters[i] = v.value;
        return p;
    }
    ReportParams& choose(ReportParams& p, ReportKind kind, ChoiceRole role, int option)
    {
        p.chosen[reportKind(kind).choiceIndex(role)] = option;
        return p;
    }
};

struct Case
{
    const char* name;
    ReportKind kind;
    std::function<void(ReportsTest*, ReportParams&)> set;
    QStringList show;
    QStringList rows;
    QMap<QString, QString> sums;
};

TEST_P(ReportsTest, EveryReportGivesTheHandWorkedFigures)
{
    using K = ReportKind;
    const auto none = [](ReportsTest*, ReportParams&) {};
    const QList<Case> cases = {
        {"stock: every ledger row valued at the item's average cost over all warehouses, names beside ids", K::ViewStock, none,
         {"StockID", "CKName", "SpCode", "SpName", "SpCount", "SpAgvPrice", "SpMoney", "SpLow", "SpPinPai"},
         {"1|主仓|A1|甲|3.00|10.00|30.00|5.00|", "1|主仓|A2|甲|0.00|0.00|0.00|0.00|", "1|主仓|A3|丙|9.00|0.00|0.00|0.00|",
          "1|主仓|Z9|旧商品|2.00|0.00|0.00||", "2||A1|甲|10.00|10.00|100.00|5.00|", "3||A1|甲|5.00|10.00|50.00|5.00|"},
         {{"SpCount", "29.00"}, {"SpMoney", "180.00"}}},
        {"stock: one warehouse", K::ViewStock, [](ReportsTest* t, ReportParams& p) { t->filter(p, K::ViewStock, "仓库", "1"); },
         {"SpCode"}, {"A1", "A2", "A3", "Z9"}, {{"SpCount", "14.00"}, {"SpMoney", "30.00"}}},
        {"stock: one class, its own items only", K::ViewStock,
         [](ReportsTest* t, ReportParams& p) { t->filter(p, K::ViewStock, "商品类别", "1"); }, {"StockID", "SpCode"},
         {"1|A1", "2|A1", "3|A1"}, {{"SpCount", "18.00"}, {"SpMoney", "180.00"}}},
        {"stock: name search, exact, within a warehouse", K::ViewStock,
         [](ReportsTest* t, ReportParams& p) {
             t->filter(p, K::ViewStock, "仓库", "1");
             t->filter(p, K::ViewStock, "查询内容", S("甲"));
             t->choose(p, K::ViewStock, ChoiceRole::Variant, 1);
             t->choose(p, K::ViewStock, ChoiceRole::Toggle, 1);
         },
         {"SpCode"}, {"A1", "A2"}, {{"SpCount", "3.00"}, {"SpMoney", "30.00"}}},
        {"stock: a search text with wildcards is taken literally", K::ViewStock,
         [](ReportsTest* t, ReportParams& p) { t->filter(p, K::ViewStock, "查询内容", S("%")); }, {"SpCode"}, {}, {{"SpCount", "0.00"}, {"SpMoney", "0.00"}}},
        {"in/out: audited movements signed, transfers never", K::InOutDetail, none, {"单据编号", "库存变动", "商品编码"},
         {"C1|-2.00|A2", "I1|7.00|A3", "P1|5.00|A1", "R1|2.00|A1", "S1|-10.00|A1", "S1|-2.00|A2", "S2|-1.00|A4", "S5|-1.00|A2",
          "T1|-1.00|A1"},
         {{"库存变动", "-3.00"}}},
        {"in/out: unaudited only", K::InOutDetail,
         [](ReportsTest* t, ReportParams& p) { t->choose(p, K::InOutDetail, ChoiceRole::AuditOption, 1); },
         {"单据编号", "库存变动", "审核状态"}, {"O1|-1.00|未审核", "R2|1.00|未审核", "S3|-5.00|未审核"}, {{"库存变动", "-5.00"}}},
        {"in/out: goods code, not the name it shares", K::InOutDetail,
         [](ReportsTest* t, ReportParams& p) {
             t->choose(p, K::InOutDetail, ChoiceRole::AuditOption, 2);
             t->filter(p, K::InOutDetail, "商品编码", "A1");
         },
         {"单据编号", "库存变动"}, {"P1|5.00", "R1|2.00", "R2|1.00", "S1|-10.00", "S3|-5.00", "T1|-1.00"}, {{"库存变动", "-8.00"}}},
        {"receivables: audited open items, returns negated", K::YsGetCount, none,
         {"单据编号", "单据类型", "单据金额", "已收金额", "应收余额", "结算状态"},
         {"R1|销售退货单|-30.00|0.00|-30.00|未结算", "S1|销售出货单|190.00|100.00|90.00|未结算",
          "S5|销售出货单|20.00|0.00|20.00|未结算"},
         {{"单据金额", "180.00"}, {"已收金额", "100.00"}, {"应收余额", "80.00"}}},
        {"receivables: a wider range shows the opening balance", K::YsGetCount,
         [](ReportsTest*, ReportParams& p) { p.from = QDate(2026, 1, 1); }, {"单据编号", "单据类型", "应收余额"},
         {"R1|销售退货单|-30.00", "S1|销售出货单|90.00", "S4|销售出货单|15.00", "S5|销售出货单|20.00", "YS1|期初应收|500.00"},
         {{"单据金额", "695.00"}, {"已收金额", "100.00"}, {"应收余额", "595.00"}}},
        {"receivables: one handler", K::YsGetCount,
         [](ReportsTest* t, ReportParams& p) { t->filter(p, K::YsGetCount, "经手人", S("张三")); }, {"单据编号"}, {"R1", "S1"},
         {{"单据金额", "160.00"}, {"已收金额", "100.00"}, {"应收余额", "60.00"}}},
        {"payables: receipts, returns and the opening payable", K::YfPayCount, none, {"单据编号", "单据类型", "应付余额"},
         {"P1|采购入库单|50.00", "T1|采购退货单|-10.00", "YF1|期初应付|60.00"},
         {{"单据金额", "140.00"}, {"已付金额", "40.00"}, {"应付余额", "100.00"}}},
        {"bank ledger: audited movements of the range", K::BankDetail, none, {"单据编号", "收支类型", "收支金额"},
         {"FK1|采购支出|-20.00", "SK1|销售收入|100.00", "SR1|日常收入|50.00", "ZC1|日常支出|-120.00"}, {{"收支金额", "10.00"}}},
        {"bank balances", K::ViewBankMoney, none, {"BankName", "BankMoney", "BankInitMoney", "BMoney"},
         {"工行|15.00|1000.00|1015.00"}, {{"BMoney", "1015.00"}}},
        {"day sales: one row per day, whatever the audit state", K::DaySale, none, {"日期", "总销售数量", "总销售金额"},
         {"2026-03-02|13.00|220.00", "2026-03-03|5.00|75.00", "2026-03-05|1.00|20.00"},
         {{"总销售数量", "19.00"}, {"总销售金额", "315.00"}}},
        {"day sales: returns negative", K::DaySale,
         [](ReportsTest* t, ReportParams& p) { t->choose(p, K::DaySale, ChoiceRole::Variant, 1); }, {"日期", "总销售数量", "总销售金额"},
         {"2026-03-03|-2.00|-30.00", "2026-03-04|-1.00|-15.00"}, {{"总销售数量", "-3.00"}, {"总销售金额", "-45.00"}}},
        {"day sales: audited only", K::DaySale,
         [](ReportsTest* t, ReportParams& p) { t->filter(p, K::DaySale, "审核状态", S("已审核")); }, {"日期", "总销售金额"},
         {"2026-03-02|220.00", "2026-03-05|20.00"}, {{"总销售数量", "14.00"}, {"总销售金额", "240.00"}}},
        {"day sales: goods name from its code, other names of that code left out", K::DaySale,
         [](ReportsTest* t, ReportParams& p) { t->filter(p, K::DaySale, "商品名称", "A1"); }, {"日期", "总销售数量"},
         {"2026-03-02|12.00", "2026-03-05|1.00"}, {{"总销售数量", "13.00"}, {"总销售金额", "210.00"}}},
        {"month sales: year and month", K::MonthSale, [](ReportsTest*, ReportParams& p) { p.from = QDate(2026, 1, 1); },
         {"月份", "总销售数量", "总销售金额"}, {"2026-02|1.00|15.00", "2026-03|19.00|315.00"},
         {{"总销售数量", "20.00"}, {"总销售金额", "330.00"}}},
        {"year sales", K::YearSale, [](ReportsTest*, ReportParams& p) { p.from = QDate(2026, 1, 1); p.to = QDate(2026, 12, 31); },
         {"年份", "总销售金额"}, {"2026|330.00"}, {{"总销售数量", "20.00"}, {"总销售金额", "330.00"}}},
        {"partner ranking: returns netted per audit state", K::CustomSale, none, {"客户简码", "审核状态", "销售量", "销售额"},
         {"K1|已审核|10.00|160.00", "K1|未审核|4.00|60.00", "K2|已审核|1.00|30.00", "K9|已审核|1.00|20.00"},
         {{"销售量", "16.00"}, {"销售额", "270.00"}}},
        {"partner ranking: one partner, audited", K::CustomSale,
         [](ReportsTest* t, ReportParams& p) {
             t->filter(p, K::CustomSale, "往来单位", S("K1)客户一"));
             t->filter(p, K::CustomSale, "审核状态", S("已审核"));
         },
         {"客户简码", "销售额"}, {"K1|160.00"}, {{"销售量", "10.00"}, {"销售额", "160.00"}}},
        // The footer of 平均成本 is no sum: total cost ÷ the quantity of the items that have a cost, 80 / 11.
        {"goods profit: average over warehouses, basis 0 gives 0, no ledger gives none", K::CountSpCos, none,
         {"商品编码", "销售总数量", "销售总金额", "平均成本", "销售总成本", "商品利润"},
         {"A1|8.00|120.00|10.00|80.00|40.00", "A2|3.00|60.00|0.00|0.00|60.00", "A4|1.00|30.00|||"},
         {{"销售总数量", "12.00"}, {"销售总金额", "210.00"}, {"平均成本", "7.27"}, {"销售总成本", "80.00"}, {"商品利润", "100.00"}}},
        {"partner profit: partners of the master only", K::CountCustomCos, none,
         {"往来单位编码", "联系人", "销售总数量", "销售总金额", "销售总成本", "客户利润"},
         {"K1|甲经理|10.00|160.00|80.00|80.00", "K2||1.00|30.00||"},
         {{"销售总数量", "11.00"}, {"销售总金额", "190.00"}, {"销售总成本", "80.00"}, {"客户利润", "80.00"}}},
        {"employee profit: a shared name counts for each", K::CountEmpCos, none, {"工号", "销售总金额", "员工利润"},
         {"E1|160.00|80.00", "E2|160.00|80.00", "E3|30.00|"},
         {{"销售总数量", "21.00"}, {"销售总金额", "350.00"}, {"销售总成本", "160.00"}, {"员工利润", "160.00"}}},
        {"purchase detail: no sum of the price column", K::CKJHDetail, none, {"BillCode", "SpQty", "IsSH"}, {"P1|5.00|已审核"},
         {{"SpQty", "5.00"}, {"SpMoney", "50.00"}}},
        {"sales detail: audited lines of the month", K::SXCHDetail, none, {"BillCode", "SpCode"},
         {"S1|A1", "S1|A2", "S2|A4", "S5|A2"}, {{"SpQty", "14.00"}, {"SpMoney", "240.00"}}},
        {"sales detail: one partner, every state", K::SXCHDetail,
         [](ReportsTest* t, ReportParams& p) {
             t->filter(p, K::SXCHDetail, "往来单位", "K1");
             t->choose(p, K::SXCHDetail, ChoiceRole::AuditOption, 2);
         },
         {"BillCode", "SpName", "IsSH"}, {"S1|甲|已审核", "S1|甲|已审核", "S3|甲旧|未审核"},
         {{"SpQty", "17.00"}, {"SpMoney", "265.00"}}},
        {"stock count detail", K::KCPDDetail, none, {"BillCode", "SpPDQty", "SpSysQty", "SpQty"}, {"C1|3.00|5.00|-2.00"},
         {{"SpQty", "-2.00"}}},
        {"receipt lines", K::SXSKDetail, none, {"BillCode", "BusBillCode", "ThisGet"}, {"SK1|S1|100.00"}, {{"ThisGet", "100.00"}}},
        {"receipt headers", K::SKDJDetail, none, {"BillCode", "GetedMoney"}, {"SK1|100.00"}, {{"GetedMoney", "100.00"}}},
        {"expense detail lists unaudited bills too", K::ZCDJDetail, none, {"BillCode", "FeeMoney", "IsSH"},
         {"ZC1|120.00|已审核", "ZC2|999.00|未审核"}, {{"FeeMoney", "1119.00"}}},
        {"income detail by fee item", K::SRDJDetail,
         [](ReportsTest* t, ReportParams& p) { t->filter(p, K::SRDJDetail, "费用项目", S("房租")); }, {"BillCode", "FeeName"},
         {"SR1|房租"}, {{"FeeMoney", "50.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportParams p = params(c.kind);
        c.set(this, p);
        const Result r = run(c.kind, p, c.show);
        QStringList expected = c.rows;
        expected.sort();
        EXPECT_EQ(r.rows, expected);
        EXPECT_EQ(r.sums, c.sums);
    }
}

// The partner ledger keeps the order it shows, as its balance runs in that order.
// Receivables of K1: YS1 500 (01-10), S4 15 (02-20) -> 515 brought forward to March;
// S1 +190, SK1 -100 (both 03-02, S1 first by number), R1 -30; S3 and R2 are unaudited.
// Payables: K2 has YF1 100 and P1 50 (03-01), T1 -10 (03-04); FK1 pays 20 for K1.
TEST_P(ReportsTest, PartnerLedgerBringsTheBalanceForwardAndRunsItEntryByEntry)
{
    using K = ReportKind;
    struct LedgerCase
    {
        const char* name;
        std::function<void(ReportsTest*, ReportParams&)> set;
        QStringList rows;   // 单据编号|业务日期|单据类型|往来单位简码|单据金额|收付款金额|余额
        QMap<QString, QString> sums;
    };
    const auto customer = [](ReportsTest* t, ReportParams& p) { t->filter(p, K::PartnerLedger, "往来单位", S("K1")); };
    const QList<LedgerCase> cases = {
        {"receivables of one customer in March", customer,
         {"|2026-03-01|期初余额|K1|||515.00", "S1|2026-03-02|销售出货单|K1|190.00||705.00",
          "SK1|2026-03-02|销售收款单|K1||100.00|605.00", "R1|2026-03-03|销售退货单|K1|-30.00||575.00",
          "|2026-03-31|期末余额|K1|||575.00"},
         {{"单据金额", "160.00"}, {"收付款金额", "100.00"}}},
        {"a receipt after the end date is not counted",
         [customer](ReportsTest* t, ReportParams& p) {
             customer(t, p);
             p.from = QDate(2026, 2, 1);
             p.to = QDate(2026, 3, 1);
         },
         {"|2026-02-01|期初余额|K1|||500.00", "S4|2026-02-20|销售出货单|K1|15.00||515.00", "|2026-03-01|期末余额|K1|||515.00"},
         {{"单据金额", "15.00"}, {"收付款金额", "0.00"}}},
        {"payables of every supplier, each with its own balance",
         [](ReportsTest* t, ReportParams& p) { t->choose(p, K::PartnerLedger, ChoiceRole::Variant, 1); },
         {"|2026-03-01|期初余额|K1|||0.00", "FK1|2026-03-03|采购付款单|K1||20.00|-20.00", "|2026-03-31|期末余额|K1|||-20.00",
          "|2026-03-01|期初余额|K2|||0.00", "P1|2026-03-01|采购入库单|K2|50.00||50.00",
          "YF1|2026-03-01|期初应付款|K2|100.00||150.00", "T1|2026-03-04|采购退货单|K2|-10.00||140.00",
          "|2026-03-31|期末余额|K2|||140.00"},
         {{"单据金额", "140.00"}, {"收付款金额", "20.00"}}},
    };
    const QStringList show = {"单据编号", "业务日期", "单据类型", "往来单位简码", "单据金额", "收付款金额", "余额"};
    for (const LedgerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReportParams p = params(K::PartnerLedger);
        c.set(this, p);
        ReportModel m(db(), reportKind(K::PartnerLedger));
        QString error;
        ASSERT_TRUE(m.run(p, &error)) << error.toStdString();
        while (m.canFetchMore())
            m.fetchMore();
        QStringList rows;
        for (int row = 0; row < m.rowCount(); ++row) {
            QStringList cells;
            for (const QString& f : show)
                cells << m.cellText(row, m.columnOf(f));
            rows << cells.join(QLatin1Char('|'));
        }
        EXPECT_EQ(rows, c.rows);
        QMap<QString, QString> sums;
        EXPECT_TRUE(m.footerSums(&sums, &error)) << error.toStdString();
        EXPECT_EQ(sums, c.sums);
    }
}

TEST_P(ReportsTest, FiltersResolveKeysAndRefuseUnknownOnes)
{
    struct F { ReportKind kind; const char* label; const char* key; bool ok; const char* display; };
    const F cases[] = {
        {ReportKind::DaySale, "往来单位", "K1", true, "K1)客户一"},
        {ReportKind::DaySale, "往来单位", "K1)别的名字", true, "K1)客户一"},
        {ReportKind::DaySale, "往来单位", "K7", false, ""},
        {ReportKind::DaySale, "商品名称", "A2", true, "甲"},
        {ReportKind::DaySale, "规格型号", "A2", true, "S2"},
        {ReportKind::DaySale, "商品编码", "A9", false, ""},
        {ReportKind::DaySale, "审核状态", "已审核", true, "已审核"},
        {ReportKind::DaySale, "审核状态", "是", false, ""},
        {ReportKind::ViewStock, "仓库", "1", true, "1)主仓"},
        {ReportKind::ViewStock, "仓库", "x", false, ""},
        {ReportKind::BankDetail, "银行帐户", "1)工行)6222", true, "1)工行"},
    };
    for (const F& c : cases) {
        SCOPED_TRACE(std::string(c.label) + "=" + c.key);
        const ReportKindInfo& info = reportKind(c.kind);
        FilterValue v;
        QString message;
        EXPECT_EQ(resolveFilter(db(), info.filters.value(info.filterIndex(S(c.label))), S(c.key), &v, &message), c.ok);
        if (c.ok) {
            EXPECT_EQ(v.display, S(c.display));
        } else {
            EXPECT_TRUE(message.contains(S(c.key)));
        }
    }
}

NV_ON_BOTH_ENGINES(ReportsTest);

TEST(ReportPeriods, RangesOfThePeriodLists)
{
    struct P { const char* option; QDate today; QDate shownEnd; QDate from; QDate to; };
    const P cases[] = {
        {"本月", QDate(2026, 3, 5), QDate(), QDate(2026, 3, 1), QDate(2026, 3, 31)},
        {"上月", QDate(2026, 1, 9), QDate(2026, 1, 31), QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {"下月", QDate(2026, 1, 9), QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2027, 1, 31)},
        {"近2月", QDate(2026, 1, 9), QDate(), QDate(2025, 12, 1), QDate(2026, 1, 31)},
        {"近6月", QDate(2026, 3, 9), QDate(), QDate(2025, 10, 1), QDate(2026, 3, 31)},
        {"近6月", QDate(2026, 8, 9), QDate(), QDate(2026, 3, 1), QDate(2026, 8, 31)},
        {"上半年", QDate(2026, 8, 9), QDate(), QDate(2026, 1, 1), QDate(2026, 6, 30)},
        {"下半年", QDate(2026, 3, 9), QDate(), QDate(2026, 7, 1), QDate(2026, 12, 31)},
        {"去年", QDate(2012, 3, 9), QDate(), QDate(2011, 1, 1), QDate(2011, 12, 31)},
        {"近3年", QDate(2012, 3, 9), QDate(), QDate(2010, 1, 1), QDate(2012, 12, 31)},
        {"近6年", QDate(2012, 3, 9), QDate(), QDate(2007, 1, 1), QDate(2012, 12, 31)},
    };
    for (const P& c : cases) {
        SCOPED_TRACE(c.option);
        QDate from, to;
        ASSERT_TRUE(periodRange(S(c.option), c.today, c.shownEnd, &from, &to));
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
    QDate from, to;
    EXPECT_FALSE(periodRange(S("近11年"), QDate(2012, 3, 9), QDate(), &from, &to));
}

TEST(ReportKindsTable, EveryKindHasOneRowWithUniqueNamesAndDeclaredSums)
{
    QStringList keys, forms;
    for (int i = 0; i < reportKinds().size(); ++i) {
        const ReportKindInfo& r = reportKinds()[i];
        EXPECT_EQ(int(r.kind), i);
        keys << r.key.toLower();
        forms << r.form.toLower();
        for (const QString& s : r.sumFields())
            EXPECT_NE(r.titleOf(s), QString()) << r.key.toStdString();
        for (const ColumnDef& c : r.columns) {
            // Unit prices and average costs are never added up.
            if (c.format == FormatKind::Price) {
                EXPECT_FALSE(r.sumFields().contains(c.field)) << r.key.toStdString() << " " << c.field.toStdString();
            }
            if (!c.averageBy.isEmpty()) {
                EXPECT_GE(columnIndexOf(r.columns, c.averageBy), 0) << r.key.toStdString();
            }
        }
        if (!r.chartValue.isEmpty()) {
            EXPECT_TRUE(std::any_of(r.columns.begin(), r.columns.end(), [&](const ColumnDef& c) { return c.field == r.chartValue; }));
        }
    }
    EXPECT_EQ(keys.removeDuplicates(), 0);
    EXPECT_EQ(forms.removeDuplicates(), 0);
    EXPECT_EQ(int(ReportKind::PartnerLedger) + 1, int(reportKinds().size()));
}

}
