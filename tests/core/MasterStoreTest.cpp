#include "core/TestDb.h"

#include "base/Clock.h"
#include "basedata/MasterStore.h"
#include "framework/ClassStore.h"
#include "framework/SearchCondition.h"
#include "framework/SqlListModel.h"

#include <QSet>

using namespace nv;
using namespace nv::test;

namespace {

MasterRow goodsRow(const QString& code, const QString& name = QStringLiteral("螺丝"))
{
    return {{"SpCode", code}, {"SpName", name}, {"SpKg", "M6"}, {"ClassID", 1}, {"SpState", "启用"},
            {"SpPrice", ""}, {"SpOutPrice", "12.5"}, {"SpHi", ""}, {"SpLow", ""}, {"SpDw", "个"}};
}

bool yes(const QString&) { return true; }
bool no(const QString&) { return false; }

}

// Every kind enum value has exactly one row, and every row is consistent in itself.
TEST(MasterKindsTest, EveryKindHasOneConsistentRow)
{
    QSet<int> seen;
    for (MasterKind k : allMasterKinds()) {
        EXPECT_FALSE(seen.contains(int(k)));
        seen.insert(int(k));
        const MasterKindInfo& info = kindInfo(k);
        EXPECT_EQ(info.kind, k);
        QSet<QString> listed;
        for (const auto& c : info.columns)
            listed.insert(c.field);
        for (const auto& step : info.checks)
            EXPECT_NE(findField(info, step.column), nullptr) << info.formName.toStdString() << " " << step.column.toStdString();
        for (const auto& use : info.inUse)
            EXPECT_TRUE(listed.contains(use.valueColumn)) << info.formName.toStdString();
        for (const auto& f : info.fields)
            EXPECT_TRUE(listed.contains(f.column)) << info.formName.toStdString() << " " << f.column.toStdString();
        EXPECT_TRUE(listed.contains(info.keyColumn));
    }
    EXPECT_EQ(seen.size(), kMasterKindCount);
    QSet<int> lists;
    for (ValueListKind k : allValueListKinds()) {
        EXPECT_EQ(valueListInfo(k).kind, k);
        lists.insert(int(k));
    }
    EXPECT_EQ(lists.size(), kValueListKindCount);
    QSet<int> classes;
    for (ClassKind k : allClassKinds()) {
        EXPECT_EQ(classKindInfo(k).kind, k);
        classes.insert(int(k));
    }
    EXPECT_EQ(classes.size(), kClassKindCount);
}

TEST(SearchConditionTest, PatternEscapesWildcardsAndDateNeedsAValidDay)
{
    EXPECT_EQ(containsPattern(QStringLiteral("50%")), QStringLiteral("%50\\%%"));
    EXPECT_EQ(containsPattern(QStringLiteral("a_b\\c")), QStringLiteral("%a\\_b\\\\c%"));
    const SqlDialect d(Engine::Sqlite);
    EXPECT_EQ(buildFieldSearch(d, {"入职日期", "EmpInDate", FormatKind::Date}, "2011-13-01", false).outcome,
              SearchOutcome::InvalidDate);
    EXPECT_EQ(buildFieldSearch(d, {"工号", "EmpCode"}, "   ", true).outcome, SearchOutcome::All);
}

class MasterStoreTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    }
    void TearDown() override
    {
        Clock::setFixed({});
        EngineTest::TearDown();
    }

    // The operator the rows record.
    const Actor clerk = Actor::of(QStringLiteral("zs"), QStringLiteral("张三"));

    QStringList listCodes(SqlListModel& m, const QString& field)
    {
        QStringList r;
        while (m.canFetchMore())
            m.fetchMore();
        for (int i = 0; i < m.rowCount(); ++i)
            r.append(m.rawValue(i, field).toString().trimmed());
        return r;
    }

    QStringList search(MasterKind kind, const QString& column, const QString& key, bool exact)
    {
        MasterStore store(db(), kind, clerk);
        TFieldObj field;
        for (const auto& f : store.info().searchFields)
            if (f.FEnName == column)
                field = f;
        const SearchResult r = buildFieldSearch(db().dialect(), field, key, exact);
        EXPECT_NE(r.outcome, SearchOutcome::InvalidDate);
        SqlListModel m(db());
        m.setBaseStatement(store.listStatement());
        m.setColumns(store.info().columns);
        m.setDefaultOrder(store.info().orderBy);
        QString err;
        EXPECT_TRUE(m.refresh(r.condition, &err)) << err.toStdString();
        return listCodes(m, store.info().codeColumn);
    }

    void addGoods(const QString& code, const QString& name)
    {
        MasterStore store(db(), MasterKind::Goods, clerk);
        QString err;
        ASSERT_TRUE(store.insert(goodsRow(code, name), nullptr, &err)) << err.toStdString();
    }
};

// Containment is literal (%, _ and \ are data, quotes too) and ignores case; exact finds
// only the whole value; numbers compare as numbers.
TEST_P(MasterStoreTest, FieldSearchTakesTheTypedTextLiterally)
{
    const QList<QPair<QString, QString>> goods = {{"A1", "50%折扣"},   {"XA12", "500个装"}, {"AB", "ab_c"},
                                                  {"Q1", "it's"},     {"CN", "中文商品"},  {"BS", "back\\slash"}};
    for (const auto& g : goods)
        addGoods(g.first, g.second);
    run(db(), "UPDATE ZlSpInfo SET SpPrice = 12.5 WHERE SpCode = 'XA12'");
    struct Case { QString column, key; bool exact; QStringList expected; };
    const QList<Case> cases = {
        {"SpName", "50%", false, {"A1"}},
        {"SpName", "b_", false, {"AB"}},
        {"SpName", "AB", false, {"AB"}},
        {"SpName", "it's", false, {"Q1"}},
        {"SpName", "中文", false, {"CN"}},
        {"SpName", "\\", false, {"BS"}},
        {"SpCode", "A1", true, {"A1"}},
        {"SpCode", "A1", false, {"A1", "XA12"}},
        {"SpPrice", "12.50", true, {"XA12"}},
        {"SpPrice", "abc", true, {}},
        {"SpCode", "", true, {"A1", "AB", "BS", "CN", "Q1", "XA12"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(MasterKind::Goods, c.column, c.key, c.exact), c.expected)
            << c.column.toStdString() << " " << c.key.toStdString();
}

TEST_P(MasterStoreTest, DateSearchFindsTheDayOfJoining)
{
    MasterStore store(db(), MasterKind::Employee, clerk);
    QString err;
    for (const auto& [code, day] : QList<QPair<QString, QDate>>{{"E1", {2011, 1, 1}}, {"E2", {2011, 1, 2}}}) {
        MasterRow r{{"EmpCode", code}, {"EmpName", code}, {"EmpSex", "男性"}, {"ClassID", 1}, {"EmpState", "在职"}, {"EmpInDate", day}};
        ASSERT_TRUE(store.insert(r, nullptr, &err)) << err.toStdString();
    }
    EXPECT_EQ(search(MasterKind::Employee, "EmpInDate", "2011-01-01", false), QStringList{"E1"});
    const auto loaded = store.load("E2", &err);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(SqlDialect::toDate(loaded->value("EmpInDate")), QDate(2011, 1, 2));
}

// CheckInput of every kind: required fields in order, defaults, duplicates on add only,
// the state question.
TEST_P(MasterStoreTest, CheckInputRunsTheKindsStepsInOrder)
{
    addGoods("A1", "螺丝");
    MasterStore partners(db(), MasterKind::Partner, clerk);
    QString err;
    ASSERT_TRUE(partners.insert({{"CusCode", "C'1"}, {"CusName", "华东"}, {"CusState", "启用"}, {"ClassID", 2}}, nullptr, &err));
    MasterStore banks(db(), MasterKind::Bank, clerk);
    ASSERT_TRUE(banks.insert({{"BankName", "现金"}, {"BankCode", ""}}, nullptr, &err));
    ASSERT_TRUE(banks.insert({{"BankName", "工行"}, {"BankCode", "6222"}}, nullptr, &err));

    struct Case {
        MasterKind kind;
        InputMode mode;
        MasterRow row;
        CheckOutcome::Status status;
        QString text;
    };
    const QList<Case> cases = {
        {MasterKind::Goods, InputMode::Add, goodsRow(""), CheckOutcome::Refused, "商品编码不能为空。"},
        {MasterKind::Goods, InputMode::Add, goodsRow("A1"), CheckOutcome::Refused,
         "注：商品编码具有唯一性，不能重复。系统已存在了相同的商品资料编码，重新录入。"},
        {MasterKind::Goods, InputMode::Edit, goodsRow("A1"), CheckOutcome::Passed, ""},
        {MasterKind::Goods, InputMode::Add, [] { auto r = goodsRow("B1"); r.remove("ClassID"); return r; }(),
         CheckOutcome::Refused, "该商品所属分类不能为空，请检查是否添加了商品分类信息。"},
        {MasterKind::Goods, InputMode::Add, [] { auto r = goodsRow("B1"); r["SpState"] = "停用"; return r; }(),
         CheckOutcome::Declined, ""},
        {MasterKind::Partner, InputMode::Add, {{"CusCode", "C'1"}, {"CusName", "X"}, {"CusState", "启用"}, {"ClassID", 1}},
         CheckOutcome::Refused, "系统已存在相同的往来单位名称，重新录入。"},
        {MasterKind::Partner, InputMode::Add, {{"CusCode", "C2"}, {"CusName", "X"}, {"ClassID", 1}}, CheckOutcome::Refused,
         "使用状态不能为空。"},
        {MasterKind::Employee, InputMode::Add, {{"EmpCode", "E1"}, {"EmpName", "李四"}, {"EmpSex", "男性"}, {"EmpState", "在职"}},
         CheckOutcome::Refused, "请选择所属分类。"},
        {MasterKind::Warehouse, InputMode::Add, {{"CKName", "主仓"}, {"CKMan", "李四"}}, CheckOutcome::Refused, "联系人不能为空。"},
        {MasterKind::Bank, InputMode::Add, {{"BankName", "建行"}, {"BankCode", "6222"}}, CheckOutcome::Refused,
         "系统已存在了相同的银行帐户，请输入另外一个。"},
        {MasterKind::Bank, InputMode::Add, {{"BankName", "备用金"}, {"BankCode", ""}}, CheckOutcome::Passed, ""},
        {MasterKind::FeeItem, InputMode::Add, {{"FeeName", " "}}, CheckOutcome::Refused, "类别名称不能为空。"},
    };
    for (const Case& c : cases) {
        MasterStore store(db(), c.kind, clerk);
        MasterRow row = c.row;
        const CheckOutcome out = store.checkInput(c.mode, row, no);
        EXPECT_EQ(out.status, c.status) << store.info().formName.toStdString() << " " << c.text.toStdString();
        EXPECT_EQ(out.text, c.text);
    }

    // Defaults: empty prices and limits become 0, an empty discount 1; the question on Yes passes.
    MasterStore goods(db(), MasterKind::Goods, clerk);
    MasterRow g = goodsRow("B1");
    g["SpState"] = "停用";
    QStringList asked;
    EXPECT_TRUE(goods.checkInput(InputMode::Add, g, [&](const QString& q) { asked << q; return true; }).passed());
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(g.value("SpPrice").toString(), "0");
    EXPECT_EQ(g.value("SpLow").toString(), "0");
    MasterRow p{{"CusCode", "C9"}, {"CusName", "X"}, {"CusState", "启用"}, {"ClassID", 1}, {"CusPrice", ""}};
    EXPECT_TRUE(partners.checkInput(InputMode::Add, p, yes).passed());
    EXPECT_EQ(p.value("CusPrice").toString(), "1");
}

// A save writes the dialog's own columns and stamps; balances kept by bills stay.
TEST_P(MasterStoreTest, SaveWritesOnlyTheDialogsColumns)
{
    QString err;
    MasterStore partners(db(), MasterKind::Partner, clerk);
    MasterRow p{{"CusCode", "C1"}, {"CusName", "华东'商行"}, {"CusState", "启用"}, {"ClassID", 2}, {"CusPrice", "0.9"}};
    ASSERT_TRUE(partners.insert(p, nullptr, &err)) << err.toStdString();
    run(db(), "UPDATE ZlCustom SET YsMoney = 150.25, YfMoney = 7 WHERE CusCode = 'C1'");
    Clock::setFixed(QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    p["CusName"] = QStringLiteral("  华东商行  ");
    ASSERT_TRUE(partners.update("C1", p, &err)) << err.toStdString();
    auto row = partners.load("C1", &err);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value("CusName").toString(), "华东商行");
    EXPECT_EQ(Money::fromVariant(row->value("YsMoney")), Money::fromUnits(1502500));
    EXPECT_EQ(Money::fromVariant(row->value("CusPrice")), Money::fromUnits(9000));
    EXPECT_EQ(SqlDialect::toStamp(row->value("InputDate")).date(), QDate(2026, 3, 5));
    EXPECT_EQ(SqlDialect::toStamp(row->value("LastModDate")).date(), QDate(2026, 3, 6));
    EXPECT_EQ(row->value("OperMan").toString().trimmed(), "张三");

    MasterStore banks(db(), MasterKind::Bank, clerk);
    QVariant id;
    ASSERT_TRUE(banks.insert({{"BankName", "工行"}, {"BankCode", "6222"}, {"BankInitMoney", "100.005"}}, &id, &err));
    run(db(), "UPDATE ZlBank SET BankMoney = 40 WHERE iID = :p0", {id});
    ASSERT_TRUE(banks.update(id, {{"BankName", "工行"}, {"BankCode", "6223"}, {"BankInitMoney", "200"}}, &err));
    EXPECT_EQ(Money::fromVariant(scalar(db(), "SELECT BankMoney + BankInitMoney FROM ZlBank WHERE iID = :p0", {id})),
              Money::fromInt(240));

    MasterStore goods(db(), MasterKind::Goods, clerk);
    ASSERT_TRUE(goods.insert(goodsRow("G1"), nullptr, &err));
    run(db(), "UPDATE ZlSpInfo SET SpCount = 3 WHERE SpCode = 'G1'");
    auto g = goodsRow("G1", "新名");
    ASSERT_TRUE(goods.update("G1", g, &err));
    EXPECT_EQ(scalar(db(), "SELECT SpCount FROM ZlSpInfo WHERE SpCode = 'G1'").toDouble(), 3.0);
    EXPECT_EQ(Money::fromVariant(scalar(db(), "SELECT SpPrice FROM ZlSpInfo WHERE SpCode = 'G1'")), Money());

    // A row deleted meanwhile is reported, never saved silently.
    ASSERT_TRUE(goods.remove("G1").removed());
    EXPECT_FALSE(goods.update("G1", g, &err));
    EXPECT_FALSE(err.isEmpty());
}

// Each reference that forbids a delete, with the kind's message; stock rows count only
// while they hold a quantity.
TEST_P(MasterStoreTest, DeleteIsRefusedWhileTheRowIsInUse)
{
    QString err;
    QVariant ck, bank;
    ASSERT_TRUE(MasterStore(db(), MasterKind::Warehouse, clerk)
                    .insert({{"CKName", "主仓"}, {"CKMan", "a"}, {"CKLinkMan", "b"}}, &ck, &err));
    ASSERT_TRUE(MasterStore(db(), MasterKind::Bank, clerk).insert({{"BankName", "工行"}}, &bank, &err));
    const MasterRow goods{{"SpCode", "G'1"}};
    const MasterRow partner{{"CusCode", "C1"}};
    const MasterRow employee{{"EmpCode", "E1"}, {"EmpName", "王五"}};
    const MasterRow warehouse{{"ID", ck}};
    const MasterRow account{{"iID", bank}};
    struct Case { MasterKind kind; MasterRow row; QString sql; QVariantList values; bool refused; };
    const QList<Case> cases = {
        {MasterKind::Goods, goods, "INSERT INTO KCPD_2 (BillCode, SH, SpCode) VALUES ('PD.1', 1, :p0)", {"G'1"}, true},
        {MasterKind::Goods, goods, "INSERT INTO CKDB_2 (BillCode, SH, SpCode) VALUES ('DB.1', 1, :p0)", {"G'1"}, true},
        {MasterKind::Goods, goods, "INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (1, :p0, 0)", {"G'1"}, false},
        {MasterKind::Goods, goods, "UPDATE StockInfo SET SpCount = 2 WHERE SpCode = :p0", {"G'1"}, true},
        {MasterKind::Partner, partner, "INSERT INTO ZlInitMoney (BillCode, BillType, UnitCode) VALUES ('YS.1', 1, :p0)", {"C1"}, true},
        {MasterKind::Partner, partner, "INSERT INTO SXSK (BillCode, UnitCode) VALUES ('SK.1', :p0)", {"C1"}, true},
        {MasterKind::Employee, employee, "INSERT INTO SPRK (BillCode, RKMan) VALUES ('RK.1', :p0)", {"王五"}, false},
        {MasterKind::Employee, employee, "INSERT INTO SXTH (BillCode, SXMan) VALUES ('ST.1', :p0)", {"王五"}, true},
        {MasterKind::Warehouse, warehouse, "INSERT INTO CKDB (BillCode, OutCK, InCK) VALUES ('DB.2', 99, :p0)", {ck}, true},
        {MasterKind::Warehouse, warehouse, "INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (:p0, 'X', -1)", {ck}, true},
        {MasterKind::Bank, account, "INSERT INTO ZCDJ (BillCode, BankID) VALUES ('ZC.1', :p0)", {bank}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        // Each case starts from no references at all.
        for (const char* t : {"KCPD_2", "CKDB_2", "StockInfo", "ZlInitMoney", "SXSK", "SPRK", "SXTH", "CKDB", "ZCDJ"})
            run(db(), QStringLiteral("DELETE FROM %1").arg(t));
        MasterStore store(db(), c.kind, clerk);
        QString refusal;
        ASSERT_TRUE(store.inUse(c.row, &refusal, &err)) << err.toStdString();
        EXPECT_TRUE(refusal.isEmpty());
        if (c.sql.startsWith("UPDATE"))
            run(db(), "INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (1, :p0, 0)", c.values);
        run(db(), c.sql, c.values);
        ASSERT_TRUE(store.inUse(c.row, &refusal, &err)) << err.toStdString();
        EXPECT_EQ(refusal, c.refused ? store.info().inUseText : QString());
    }
}

// Remove tests and deletes in one transaction and reports what happened; nothing is deleted
// unless the outcome is Removed.
TEST_P(MasterStoreTest, RemoveReportsRemovedInUseMissingOrFailed)
{
    QString err;
    MasterStore employees(db(), MasterKind::Employee, clerk);
    ASSERT_TRUE(employees.insert({{"EmpCode", "E1"}, {"EmpName", "王五"}, {"EmpSex", "男性"}, {"ClassID", 1},
                                  {"EmpState", "在职"}, {"EmpInDate", QDate(2026, 1, 2)}}, nullptr, &err)) << err.toStdString();
    addGoods("G1", "螺丝");
    addGoods("G2", "螺母");
    run(db(), "INSERT INTO CKDB_2 (BillCode, SH, SpCode) VALUES ('DB.1', 1, 'G2')");
    run(db(), "INSERT INTO SXCH (BillCode, SXMan) VALUES ('XS.1', '王五')");
    struct Case { const char* name; MasterKind kind; QString key; bool inTransaction; RemoveResult::Outcome outcome; int rows; };
    const QList<Case> cases = {
        {"in use by a transfer line", MasterKind::Goods, "G2", false, RemoveResult::InUse, 0},
        {"in use by the stored name", MasterKind::Employee, "E1", false, RemoveResult::InUse, 0},
        {"already deleted", MasterKind::Goods, "G9", false, RemoveResult::Missing, 0},
        {"connection busy", MasterKind::Goods, "G1", true, RemoveResult::Failed, 0},
        {"unused", MasterKind::Goods, "G1", false, RemoveResult::Removed, 1},
        {"unused, twice", MasterKind::Goods, "G1", false, RemoveResult::Missing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MasterStore store(db(), c.kind, clerk);
        if (c.inTransaction) {
            ASSERT_TRUE(db().begin());
        }
        const RemoveResult r = store.remove(c.key);
        if (c.inTransaction)
            db().rollback();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.rows, c.rows);
        const QString expected = c.outcome == RemoveResult::InUse     ? store.info().inUseText
                                 : c.outcome == RemoveResult::Missing ? kRecordMissingText
                                 : c.outcome == RemoveResult::Failed  ? kBusyText
                                                                      : QString();
        EXPECT_EQ(r.message, expected);
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM ZlSpInfo").toInt(), 1);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM ZlEmployee").toInt(), 1);
}

TEST_P(MasterStoreTest, ClassTreeKeepsOrphansAndRefusesUsedClasses)
{
    QString err;
    const QString t = QStringLiteral("ZlSpClass");
    ASSERT_TRUE(InsertClassRow(db(), t, 0, QStringLiteral("五金'件"), &err)) << err.toStdString();
    const int top = scalar(db(), "SELECT MAX(MainID) FROM ZlSpClass").toInt();
    ASSERT_TRUE(InsertClassRow(db(), t, top, QStringLiteral("螺丝"), &err));
    const int child = scalar(db(), "SELECT MAX(MainID) FROM ZlSpClass").toInt();
    ASSERT_TRUE(InsertClassRow(db(), t, 9999, QStringLiteral("孤儿"), &err));
    QList<ClassRow> rows;
    ASSERT_TRUE(LoadClassRows(db(), t, &rows, &err));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].name, "五金'件");
    EXPECT_EQ(rows[1].depth, 2);
    EXPECT_EQ(rows[2].name, "孤儿");
    EXPECT_EQ(rows[2].depth, 1);

    EXPECT_EQ(DeleteClassRow(db(), t, "ZlSpInfo", top, &err), ClassDeleteResult::HasChildren);
    addGoods("A1", "x");
    run(db(), "UPDATE ZlSpInfo SET ClassID = :p0", {child});
    EXPECT_EQ(DeleteClassRow(db(), t, "ZlSpInfo", child, &err), ClassDeleteResult::InUse);
    run(db(), "UPDATE ZlSpInfo SET ClassID = :p0", {top});
    ASSERT_TRUE(db().begin());
    EXPECT_EQ(DeleteClassRow(db(), t, "ZlSpInfo", child, &err), ClassDeleteResult::Failed);
    EXPECT_EQ(err, kBusyText);
    db().rollback();
    EXPECT_EQ(DeleteClassRow(db(), t, "ZlSpInfo", child, &err), ClassDeleteResult::Deleted);
    EXPECT_EQ(DeleteClassRow(db(), t, "ZlSpInfo", child, &err), ClassDeleteResult::Missing);
    EXPECT_FALSE(db().inTransaction());
    ASSERT_TRUE(RenameClassRow(db(), t, top, QStringLiteral("工具"), &err));
    EXPECT_EQ(scalar(db(), "SELECT ClassName FROM ZlSpClass WHERE MainID = :p0", {top}).toString(), "工具");
}

// Title clicks re-query in order; sums come from one query over the filter.
TEST_P(MasterStoreTest, ListSortsAndSumsOverTheFilter)
{
    MasterStore store(db(), MasterKind::Bank, clerk);
    QString err;
    for (const auto& [name, money] : QList<QPair<QString, QString>>{{"B", "10.5"}, {"A", "0.25"}, {"C", "-3"}})
        ASSERT_TRUE(store.insert({{"BankName", name}, {"BankInitMoney", money}}, nullptr, &err));
    SqlListModel m(db());
    m.setBaseStatement(store.listStatement());
    m.setColumns(store.info().columns);
    ASSERT_TRUE(m.refresh({}, &err)) << err.toStdString();
    const int nameCol = m.columnOf("BankName");
    m.sort(nameCol, Qt::AscendingOrder);
    EXPECT_EQ(listCodes(m, "BankName"), (QStringList{"A", "B", "C"}));
    m.sort(nameCol, Qt::DescendingOrder);
    EXPECT_EQ(listCodes(m, "BankName"), (QStringList{"C", "B", "A"}));
    QMap<QString, Money> sums;
    ASSERT_TRUE(m.sums({"BankInitMoney"}, &sums, &err)) << err.toStdString();
    EXPECT_EQ(sums.value("BankInitMoney"), Money::fromUnits(77500));
    SqlCondition c;
    c.andAlso("BankName <> :n", {{":n", "C"}});
    ASSERT_TRUE(m.refresh(c, &err));
    ASSERT_TRUE(m.sums({"BankInitMoney"}, &sums, &err));
    EXPECT_EQ(sums.value("BankInitMoney"), Money::fromUnits(107500));
    EXPECT_EQ(m.totalRows(), 2);
    EXPECT_TRUE(m.isHiddenColumn(m.columnOf("iID")));
    EXPECT_EQ(m.headerData(nameCol, Qt::Horizontal).toString(), "帐户名称");
}

TEST_P(MasterStoreTest, ValueListsAddRenameAndDeleteByValue)
{
    QString err;
    QStringList values;
    ASSERT_TRUE(ValueListStore::add(db(), ValueListKind::Colour, QStringLiteral(" 红'色 "), &err)) << err.toStdString();
    ASSERT_TRUE(ValueListStore::add(db(), ValueListKind::Colour, QStringLiteral("蓝"), &err));
    ASSERT_TRUE(ValueListStore::rename(db(), ValueListKind::Colour, QStringLiteral("红'色"), QStringLiteral("深红"), &err));
    ASSERT_TRUE(ValueListStore::remove(db(), ValueListKind::Colour, QStringLiteral("蓝"), &err));
    ASSERT_TRUE(ValueListStore::values(db(), ValueListKind::Colour, &values, &err));
    EXPECT_EQ(values, QStringList{"深红"});
}

NV_ON_BOTH_ENGINES(MasterStoreTest);
