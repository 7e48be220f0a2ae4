// `norvale report` prints the grid as the page shows it: numbers through the display
// patterns of SysSet.ini, on both engines.
#include "core/CliFixture.h"
#include "basedata/ImportWorkbook.h"

#include <QFile>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

using namespace nv;
using namespace nv::test;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

class ReportCommandTest : public CliTest<>
{
protected:
    void exec(const QString& sql)
    {
        QString err;
        ASSERT_TRUE(target().exec(sql, &err)) << err.toStdString();
    }
    // What the command printed, as text.
    QString printedText(const QStringList& words, int* status) { return QString::fromUtf8(printed(words, status)); }
};

TEST_P(ReportCommandTest, NumbersFollowTheDisplayPatterns)
{
    const bool lite = isSqlite();
    exec(S("INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, IsSH) VALUES ('XS.1', '2026-03-02', 'K1', 'K', %1)")
             .arg(lite ? S("1") : S("TRUE")));
    exec(S("INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpName, SpQty, SpMoney) VALUES ('XS.1', 1, 'A1', '甲', 12, 34.5)"));
    const QStringList words = {S("report"), S("mmMonthSaleReport"), S("--from"), S("2026-03-01"), S("--to"), S("2026-03-31")};

    struct Case { const char* count; const char* money; const char* line; };
    const Case cases[] = {
        {nullptr, nullptr, "2026-03,12.00,34.50"},   // no FloatSet: the defaults
        {"0.", "0.000", "2026-03,12,34.500"},
    };
    for (const Case& c : cases) {
        if (c.count) {
            ASSERT_TRUE(SysSet::writeString(S("FloatSet"), S("CountSet"), S(c.count)));
            ASSERT_TRUE(SysSet::writeString(S("FloatSet"), S("MoneySet"), S(c.money)));
        }
        int status = -1;
        const QString out = printedText(words, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, S("月份,总销售数量,总销售金额\n") + S(c.line) + S("\n")) << c.line;
    }
}

TEST_P(ReportCommandTest, PrintsThePartnerLedgerWithItsRunningBalance)
{
    const QString t = isSqlite() ? S("1") : S("TRUE");
    const QString f = isSqlite() ? S("0") : S("FALSE");
    exec(S("INSERT INTO ZlCustom (CusCode, CusName) VALUES ('K1', '客户一')"));
    exec(
        S("INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, BillMoney, IsSH) VALUES ('XS.0', '2026-02-01', 'K1', 'K', 5, %1)")
            .arg(t));
    exec(
        S("INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, BillMoney, IsSH) VALUES ('XS.1', '2026-03-02', 'K1', 'K', 34.5, %1)")
            .arg(t));
    exec(S("INSERT INTO SXSK (BillCode, dDate, UnitCode, GetedMoney, IsSH) VALUES ('SK.1', '2026-03-04', 'K1', 10, %1)").arg(t));
    exec(S("INSERT INTO SXSK (BillCode, dDate, UnitCode, GetedMoney, IsSH) VALUES ('SK.2', '2026-03-05', 'K1', 99, %1)").arg(f));
    int status = -1;
    const QString out = printedText({S("report"), S("mmWLDZMX"), S("--from"), S("2026-03-01"), S("--to"), S("2026-03-31"),
                                 S("--choose"), S("客户应收"), S("--filter"), S("往来单位=K1")},
                                &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, S("单据编号,业务日期,单据类型,往来单位简码,往来单位,经手人,单据金额,收付款金额,余额,备注\n"
                     ",2026-03-01,期初余额,K1,客户一,,,,5.00,\n"
                     "XS.1,2026-03-02,销售出货单,K1,客户一,,34.50,,39.50,\n"
                     "SK.1,2026-03-04,销售收款单,K1,客户一,,,10.00,29.50,\n"
                     ",2026-03-31,期末余额,K1,客户一,,,,29.50,\n"));
}

// Rows are written a batch at a time: a report of many batches comes whole, once each, to
// standard output and to a workbook alike.
TEST_P(ReportCommandTest, ALongReportComesWholeAsTextAndAsWorkbook)
{
    exec(S("INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, IsSH) VALUES ('XS.1', '2026-03-02', 'K1', 'K', %1)")
             .arg(isSqlite() ? S("1") : S("TRUE")));
    exec(S("INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpName, SpQty, SpMoney) "
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
           "SELECT 'XS.1', i, CAST(1000 + i AS TEXT), '甲', 1, 2 FROM n"));
    const QStringList words = {S("report"), S("mmInOutDetail"), S("--from"), S("2026-03-01"), S("--to"), S("2026-03-31")};
    QStringList expected;
    for (int i = 1; i <= 700; ++i)
        expected << QString::number(1000 + i);

    int status = -1;
    QStringList lines = printedText(words, &status).split(QLatin1Char('\n'));
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 702);   // titles, 700 rows, the empty text after the last newline
    EXPECT_EQ(lines.takeFirst(), S("单据编号,业务日期,单据类型,审核状态,库存变动,商品编码,商品名称,规格型号,颜色"));
    lines.removeLast();
    QStringList codes;
    for (const QString& line : std::as_const(lines)) {
        EXPECT_TRUE(line.startsWith(S("XS.1,2026-03-02,销售出货单,已审核,-1.00,"))) << line.toStdString();
        codes << line.section(QLatin1Char(','), 5, 5);
    }
    codes.sort();
    EXPECT_EQ(codes, expected);

    const QString book = m_home->path() + S("inout.xlsx");
    EXPECT_EQ(run(words + QStringList{S("--xlsx"), book}), 0);
    QString error;
    const auto read = ImportWorkbook::read(book, &error);
    ASSERT_TRUE(read) << error.toStdString();
    const ImportSheet& sheet = read->sheets().first();
    ASSERT_EQ(sheet.rows.size(), 700);
    const int code = sheet.columnOf(S("商品编码"));
    ASSERT_GE(code, 0);
    codes.clear();
    for (const QVariantList& row : sheet.rows)
        codes << importCellText(row.value(code));
    codes.sort();
    EXPECT_EQ(codes, expected);
}

NV_ON_BOTH_ENGINES(ReportCommandTest);

}
