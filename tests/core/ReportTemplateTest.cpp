#include "base/AppState.h"
#include "base/Money.h"
#include "bills/print/PrintData.h"
#include "bills/print/PrintKind.h"
#include "bills/print/ReportTemplate.h"
#include "core/TestDb.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using namespace nv;

namespace {

QString shippedReports() { return QDir(QStringLiteral(NV_FIXTURES_DIR "/../../resources/Reports")).absolutePath() + '/'; }

QString readShipped(const QString& file)
{
    QFile f(shippedReports() + file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

ReportColumn col(const QString& name, FormatKind f = FormatKind::Text, bool sum = false)
{
    ReportColumn c;
    c.name = c.title = name;
    c.format = f;
    c.sum = sum;
    return c;
}

// A purchase receipt with two lines, as the bill loader would hand it over.
ReportData smallBill()
{
    ReportTable header;
    header.columns = {col("BillCode"), col("TheUnit"), col("BillMoney", FormatKind::Money), col("IsSH", FormatKind::Flag),
                      col("dDate", FormatKind::Date)};
    header.rows = {{"JH.20260305-00001", "华东五金", 1234.5, 1, "2026-03-05"}};
    ReportTable lines;
    lines.columns = {col("序号"), col("商品名称"), col("数量", FormatKind::Count, true), col("单价", FormatKind::Price),
                     col("金额", FormatKind::Money, true)};
    lines.rows = {{1, "螺丝", 3.0, 0.1, 0.1}, {2, "螺母", 2.5, 0.2, 0.2}};
    ReportData d = billReport(TBillType::btCKJH, header, lines);
    return d;
}

AppState state()
{
    AppState s;
    s.CompanyName = QStringLiteral("诺瓦勒商贸");
    s.CompanyAddr = QStringLiteral("上海市");
    s.PriceFormat = QStringLiteral("0.000");
    s.CountFormat = QStringLiteral("0.0");
    s.MoneyFormat = QStringLiteral("0.00");
    s.CurrentUserName = QStringLiteral("张三");
    return s;
}

QString render(const QString& tmpl, ReportData d, QStringList* problems = nullptr)
{
    const AppState s = state();
    d.rebuildVariables(s);
    return ReportTemplate::parse(tmpl).render(d, s, problems);
}

}

TEST(PrintKinds, EveryKindHasOneRowInOrderAndBillsReadTheirOwnTables)
{
    ASSERT_EQ(printKinds().size(), kPrintKindCount);
    QSet<QString> files;
    for (int i = 0; i < kPrintKindCount; ++i) {
        const PrintKindInfo& k = printKinds()[i];
        EXPECT_EQ(int(k.kind), i) << k.name.toStdString();
        EXPECT_TRUE(k.templateFile.endsWith(".html")) << k.name.toStdString();
        files.insert(k.templateFile);
        if (isBillPrintKind(k.kind)) {
            // A bill's lines come from its own line table, never another bill's.
            EXPECT_TRUE(k.linesSql.contains(" FROM " + k.headerTable + "_2 WHERE BillCode=:sCode")) << k.name.toStdString();
            EXPECT_FALSE(k.genericFallback);
        } else {
            EXPECT_TRUE(k.genericFallback) << k.name.toStdString();
        }
    }
    EXPECT_EQ(files.size(), kPrintKindCount) << "two kinds share a template file";
    EXPECT_EQ(printKindInfo(TBillType::btCKJH).templateFile, QStringLiteral("采购进货.html"));
    EXPECT_EQ(printKindInfo(TBillType::btCusCos).templateFile, QStringLiteral("客户销售利润.html"));
    EXPECT_EQ(printKindInfo(TBillType::btCKDB).headerTable, QStringLiteral("CKDB"));
    EXPECT_EQ(printKindInfo(TBillType::btBankDetail).masterDataset, QStringLiteral("dsQryBankDetail"));
}

TEST(PrintKinds, TemplateLookupFallsBackOnlyForReports)
{
    test::TestHome home;
    const QString reports = reportsFolder(home.path());
    // No Reports/ folder at all: nothing is found.
    EXPECT_TRUE(findReportTemplate(TBillType::btCKJH, home.path()).isEmpty());
    EXPECT_TRUE(findReportTemplate(TBillType::btDayReport, home.path()).isEmpty());

    ASSERT_TRUE(QDir().mkpath(reports));
    QFile(reports + kGenericTemplateFile).open(QIODevice::WriteOnly);
    EXPECT_EQ(findReportTemplate(TBillType::btDayReport, home.path()), reports + kGenericTemplateFile);
    EXPECT_TRUE(findReportTemplate(TBillType::btCKJH, home.path()).isEmpty()) << "bills never print another layout";

    QFile(reports + QStringLiteral("日销售报表.html")).open(QIODevice::WriteOnly);
    QFile(reports + QStringLiteral("采购进货.html")).open(QIODevice::WriteOnly);
    EXPECT_EQ(findReportTemplate(TBillType::btDayReport, home.path()), reports + QStringLiteral("日销售报表.html"));
    EXPECT_EQ(findBillTemplate(TBillType::btCKJH, home.path()), reports + QStringLiteral("采购进货.html"));
    EXPECT_TRUE(findBillTemplate(TBillType::btDayReport, home.path()).isEmpty()) << "entry forms print bill kinds only";
}

TEST(ReportTemplate, TagsRenderAsDocumented)
{
    struct Case { const char* name; QString tmpl; QString expected; };
    const QList<Case> cases = {
        {"master field", "{{主表.BillCode}}", "JH.20260305-00001"},
        {"field names ignore case", "{{主表.billcode}}", "JH.20260305-00001"},
        {"money column uses the money pattern", "{{主表.BillMoney}}", "1234.50"},
        {"filter overrides the format", "{{主表.BillMoney|price}}", "1234.500"},
        {"date column", "{{主表.dDate}}", "2026-03-05"},
        {"rows repeat with their formats", "{{#从表}}[{{Line}}:{{从表.商品名称}} {{从表.数量}}x{{从表.单价}}]{{/从表}}",
         "[1:螺丝 3.0x0.100][2:螺母 2.5x0.200]"},
        {"detail field outside its block is empty", "<{{从表.商品名称}}>", "<>"},
        {"sum is exact, not a float sum", "{{Sum(从表.金额)|money}}", "0.30"},
        {"SmallToBig of a column", "{{SmallToBig(主表.BillMoney)}}", "壹千贰佰叁拾肆元伍角零分"},
        {"SmallToBig of a sum", "{{SmallToBig(Sum(从表.金额))}}", "零元叁角零分"},
        {"SmallToBig of a number", "{{SmallToBig(100)}}", "壹佰零拾零元零角零分"},
        {"variables bare and with category", "{{RecordCount}}/{{SumRow}}/{{企业信息.CompanyName}}/{{CompanyAddress}}",
         "2/10/诺瓦勒商贸/上海市"},
        {"blank rows fill up to SumRow", "{{#BlankRows}}-{{/BlankRows}}", "--------"},
        {"flag condition", "{{#主表.IsSH}}已审核{{/主表.IsSH}}{{^主表.IsSH}}未审核{{/主表.IsSH}}", "已审核"},
        {"inverted detail block skipped when rows exist", "a{{^从表}}none{{/从表}}b", "ab"},
        {"columns with footer", "{{#Columns}}{{Column.Title}}={{Column.Footer}};{{/Columns}}",
         "序号=合计;商品名称=;数量=5.5;单价=;金额=0.30;"},
        {"comments print nothing", "x{{! a note }}y", "xy"},
        {"unknown field shows a marker", "{{主表.NoSuch}}|{{Nothing}}|{{Frobnicate(1)}}", "[?主表.NoSuch]|[?Nothing]|[?Frobnicate(1)]"},
        {"unclosed section runs to the end", "{{#从表}}{{从表.序号}}", "12"},
        {"stray closing tag is ignored", "a{{/从表}}b", "ab"},
        {"unclosed tag stays as text", "a{{主表.BillCode", "a{{主表.BillCode"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render(c.tmpl, smallBill()), c.expected) << c.name;
}

TEST(ReportTemplate, DataNeverBecomesMarkupOrTags)
{
    ReportData d = smallBill();
    d.master.rows[0][1] = QStringLiteral("<b>&\"'</b>{{主表.BillCode}}\n二行");
    QStringList problems;
    const QString out = render("<td title=\"{{主表.TheUnit}}\">{{主表.TheUnit}}</td>", d, &problems);
    const QString escaped = "&lt;b&gt;&amp;&quot;&#39;&lt;/b&gt;{{主表.BillCode}}<br>二行";
    EXPECT_EQ(out, "<td title=\"" + escaped + "\">" + escaped + "</td>");
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST(ReportTemplate, ProblemsAreListedOnce)
{
    QStringList problems;
    render("{{主表.Nope}}{{主表.Nope}}{{#从表}}{{/其它}}{{主表.BillCode|nosuchformat}}", smallBill(), &problems);
    EXPECT_EQ(problems.size(), 4) << problems.join('\n').toStdString();   // field, stray close, unclosed, format
    EXPECT_TRUE(problems.join('\n').contains("主表.Nope"));
}

TEST(ReportTemplate, EmptyDetailPrintsZeroRecordsAndAFullBlankForm)
{
    ReportData d = smallBill();
    d.detail.rows.clear();
    const QString out = render("{{RecordCount}}|{{#从表}}row{{/从表}}{{^从表}}none{{/从表}}|{{#BlankRows}}.{{/BlankRows}}|"
                               "{{Sum(从表.金额)|money}}",
                               d);
    EXPECT_EQ(out, "0|none|..........|0.00");
}

TEST(ReportTemplate, PaperComesFromTheMetaTag)
{
    EXPECT_EQ(ReportTemplate::parse("<html>").page().size, "A4");
    const PageSpec p = ReportTemplate::parse("<meta name=\"page\" content=\"A5 landscape\">").page();
    EXPECT_EQ(p.size, "A5");
    EXPECT_TRUE(p.landscape);
}

namespace {

// A two-column grid as a list page would show it.
class GridModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex& = {}) const override { return 3; }
    int columnCount(const QModelIndex& = {}) const override { return 3; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        static const char* cells[3][3] = {{"SX.1", "x", "10.50"}, {"SX.2", "y", "-0.25"}, {"SX.3", "<i>", "100"}};
        return role == Qt::DisplayRole ? QVariant(QString::fromUtf8(cells[i.row()][i.column()])) : QVariant();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        static const char* titles[3] = {"单据编号", "隐藏", "单据金额"};
        return o == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(QString::fromUtf8(titles[s])) : QVariant();
    }
};

}

TEST(ReportTemplate, GenericTemplatePrintsVisibleGridColumnsAndSums)
{
    GridModel m;
    GridPrintRequest r;
    r.model = &m;
    r.columns = {0, 2};
    r.title = QStringLiteral("销售出货明细表");
    r.sumTitles = {QStringLiteral("单据金额")};
    r.currentRow = 1;
    ReportData d = gridReport(QStringLiteral("x"), r);
    EXPECT_EQ(render("{{Title}}:{{主表.单据编号}}:{{#从表}}{{#Columns}}{{Column.Value}},{{/Columns}}{{/从表}}"
                     "{{#Columns}}{{Column.Footer}};{{/Columns}}",
                     d),
              "销售出货明细表:SX.2:SX.1,10.50,SX.2,-0.25,SX.3,100,合计;110.25;");

    QStringList problems;
    const QString out = render(readShipped(kGenericTemplateFile), d, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_TRUE(out.contains("<th>单据金额</th>"));
    EXPECT_FALSE(out.contains("隐藏"));
    EXPECT_TRUE(out.contains("110.25"));
}

// Every shipped bill template against a bill stored in a fresh account set: all its tags
// name columns the bill really has, and the bill's data is on the page.
class BillPrintTest : public test::EngineTest
{
protected:
    void exec(const QString& sql, const QVariantMap& values)
    {
        SqlQuery q(db(), sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        ASSERT_TRUE(q.exec()) << q.errorText().toStdString() << "\n" << sql.toStdString();
    }
    void addBill(const PrintKindInfo& k, const QString& code, bool audited)
    {
        SqlQuery q(db(), QStringLiteral("INSERT INTO %1 (BillCode, dDate, IsSH) VALUES (:c, :d, :s)").arg(k.headerTable));
        q.bindText(":c", code).bindDate(":d", QDate(2026, 3, 5)).bindBool(":s", audited);
        ASSERT_TRUE(q.exec()) << q.errorText().toStdString();
    }
};

TEST_P(BillPrintTest, EveryShippedBillTemplateFitsItsBill)
{
    for (const PrintKindInfo& k : printKinds()) {
        if (!isBillPrintKind(k.kind))
            continue;
        const QString code = k.headerTable + ".20260305-00001";
        addBill(k, code, false);
        exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH) VALUES (:c, 1)").arg(k.headerTable), {{":c", code}});
        ReportData d;
        QString error;
        ASSERT_EQ(loadBillReport(db(), k.kind, " " + code + " ", &d, &error), PrintLoad::Ok) << error.toStdString();
        const QString tmpl = readShipped(k.templateFile);
        ASSERT_FALSE(tmpl.isEmpty()) << k.templateFile.toStdString();
        QStringList problems;
        const QString out = render(tmpl, d, &problems);
        EXPECT_TRUE(problems.isEmpty()) << k.name.toStdString() << ": " << problems.join('\n').toStdString();
        EXPECT_TRUE(out.contains(code)) << k.name.toStdString();
        EXPECT_TRUE(out.contains(k.title.at(0))) << k.name.toStdString();
    }
}

TEST_P(BillPrintTest, PurchaseReceiptPrintsLinesInOrderWithTotalsAndCapitals)
{
    exec("INSERT INTO ZlCKInfo (CKName) VALUES (:n)", {{":n", QStringLiteral("主仓库")}});
    SqlQuery wh(db(), "SELECT ID FROM ZlCKInfo");
    ASSERT_TRUE(wh.exec() && wh.next());
    SqlQuery h(db(), "INSERT INTO CKJH (BillCode, dDate, TheUnit, CKid, BillMoney, IsSH, JhMan) "
                     "VALUES (:c, :d, :u, :w, :m, :s, :j)");
    h.bindText(":c", "JH.20260305-00007").bindDate(":d", QDate(2026, 3, 5)).bindText(":u", "<b>&\"'华东")
        .bindInt(":w", wh.intValue("ID")).bindMoney(":m", Money::parse("1234.5").value()).bindBool(":s", true)
        .bindText(":j", QStringLiteral("李四"));
    ASSERT_TRUE(h.exec()) << h.errorText().toStdString();
    // Stored out of order: the print follows the line numbers.
    for (auto [sh, name, qty, money] : {std::tuple{2, "螺母", "2.5", "234.5"}, std::tuple{1, "螺丝", "10", "1000"}}) {
        SqlQuery l(db(), "INSERT INTO CKJH_2 (BillCode, SH, SpName, SpQty, SpPrice, JK, JKPrice, SpMoney) "
                         "VALUES (:c, :sh, :n, :q, :p, :jk, :p, :m)");
        l.bindText(":c", "JH.20260305-00007").bindInt(":sh", sh).bindText(":n", QString::fromUtf8(name))
            .bindMoney(":q", Money::parse(qty).value()).bindMoney(":p", Money::parse("100").value())
            .bindMoney(":jk", Money::fromInt(1)).bindMoney(":m", Money::parse(money).value());
        ASSERT_TRUE(l.exec()) << l.errorText().toStdString();
    }

    ReportData d;
    QString error;
    ASSERT_EQ(loadBillReport(db(), TBillType::btCKJH, "JH.20260305-00007", &d, &error), PrintLoad::Ok) << error.toStdString();
    ASSERT_EQ(d.detail.rowCount(), 2);
    EXPECT_EQ(d.detail.columns.first().name, QStringLiteral("序号"));
    EXPECT_EQ(d.detail.value(0, d.detail.indexOf("商品名称")).toString(), QStringLiteral("螺丝"));

    QStringList problems;
    const QString out = render(readShipped("采购进货.html"), d, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_LT(out.indexOf("螺丝"), out.indexOf("螺母"));
    for (const char* part : {"诺瓦勒商贸", "采 购 入 库 单", "主仓库", "李四", "2026-03-05", "1234.50", "12.5",
                             "壹千贰佰叁拾肆元伍角零分", "（已审核）", "&lt;b&gt;&amp;&quot;&#39;华东"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(part))) << part;
    EXPECT_FALSE(out.contains("<b>&\"'华东"));
    EXPECT_EQ(out.count("<td>&nbsp;</td>"), 8 * 12) << "eight blank lines fill the form to ten";
}

TEST_P(BillPrintTest, MissingBillIsNotFoundAndBrokenTableIsAReadError)
{
    ReportData d;
    QString error;
    EXPECT_EQ(loadBillReport(db(), TBillType::btSXCH, "SX.20260305-00001", &d, &error), PrintLoad::NotFound);
    EXPECT_EQ(loadBillReport(db(), TBillType::btDayReport, "x", &d, &error), PrintLoad::NotFound);
    // A bill number is a value, never SQL.
    addBill(printKindInfo(TBillType::btSXCH), "SX.1", false);
    EXPECT_EQ(loadBillReport(db(), TBillType::btSXCH, "x' OR '1'='1", &d, &error), PrintLoad::NotFound);

    ASSERT_TRUE(db().exec("DROP TABLE SXCH_2"));
    EXPECT_EQ(loadBillReport(db(), TBillType::btSXCH, "SX.1", &d, &error), PrintLoad::ReadError);
    EXPECT_FALSE(error.isEmpty());
}

NV_ON_BOTH_ENGINES(BillPrintTest);
