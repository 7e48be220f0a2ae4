/*
 * Pins the text helpers with case tables. It covers key-and-name strings split at ')', text before
 * and after a separator, upper-cased splitting, cutting a WHERE clause, strict date checks and
 * month ends, extension checks, amounts written in uppercase Chinese numerals, and the version
 * texts. Each table row streams its input as the failure message, so a failing case names itself.
 */
#include "base/SmallToBig.h"
#include "base/TextUtil.h"
#include "base/VersionInfo.h"

#include <gtest/gtest.h>

using namespace nv;

namespace {

// key is -1 when no number can be read; middle and last are the parts after the first and the
// second ')'.
struct KeyCase { const char* text; int key; const char* middle; const char* last; };

TEST(TextUtil, KeyAndNameParts)
{
    // From the rows: the key is the trimmed text before the first ')', or -1 when that is missing
    // or not a number. The middle part runs to the second ')', and the last part is everything
    // after it, so "5)a)b)c" gives 5, "a" and "b)c", and a lone ')' leaves both parts empty.
    const KeyCase cases[] = {
        {"12)主仓库", 12, "", ""},
        {"3)工商银行)6222", 3, "工商银行", "6222"},
        {"主仓库", -1, "", ""},
        {"", -1, "", ""},
        {"abc)名称", -1, "", ""},          // a key that is not a number never reads as 0
        {")名称", -1, "", ""},
        {" 7 )名称)", 7, "名称", ""},
        {"5)a)b)c", 5, "a", "b)c"},
    };
    for (const auto& c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(KeyOf(t), c.key) << c.text;
        EXPECT_EQ(MiddlePart(t), QString::fromUtf8(c.middle)) << c.text;
        EXPECT_EQ(LastPart(t), QString::fromUtf8(c.last)) << c.text;
    }
    // KeyAndName trims the name, and KeyOf reads back the same key.
    EXPECT_EQ(KeyAndName(3, QStringLiteral(" 主仓库 ")), QStringLiteral("3)主仓库"));
    EXPECT_EQ(KeyOf(KeyAndName(42, QStringLiteral("x"))), 42);
}

TEST(TextUtil, BeforeAfterAndSplit)
{
    // Both helpers give an empty string when the separator is absent, and TextAfter splits at the
    // first occurrence only.
    EXPECT_EQ(TextBefore(QStringLiteral("3)主仓库"), QStringLiteral(")")), QStringLiteral("3"));
    EXPECT_EQ(TextBefore(QStringLiteral("主仓库"), QStringLiteral(")")), QString());
    EXPECT_EQ(TextAfter(QStringLiteral("a=b=c"), QStringLiteral("=")), QStringLiteral("b=c"));
    EXPECT_EQ(TextAfter(QStringLiteral("abc"), QStringLiteral("=")), QString());

    EXPECT_EQ(SplitUpper(QStringLiteral("单据金额,已付金额"), QStringLiteral(",")),
              QStringList({QStringLiteral("单据金额"), QStringLiteral("已付金额")}));
    // Parts are upper-cased; an empty part between two separators is dropped, while a trailing
    // empty part is kept.
    EXPECT_EQ(SplitUpper(QStringLiteral("a,,b"), QStringLiteral(",")), QStringList({"A", "B"}));
    EXPECT_EQ(SplitUpper(QStringLiteral("a,"), QStringLiteral(",")), QStringList({"A", ""}));
    EXPECT_EQ(SplitUpper(QStringLiteral("x"), QStringLiteral(",")), QStringList({"X"}));
}

TEST(TextUtil, StripWhere)
{
    // A query without WHERE comes back untouched. One with WHERE is cut at the first WHERE of any
    // case, keeps the space before it and is upper-cased.
    EXPECT_EQ(StripWhere(QStringLiteral("select * from CKJH order by dDate")),
              QStringLiteral("select * from CKJH order by dDate"));
    EXPECT_EQ(StripWhere(QStringLiteral("select a.SpCode from ZlSpInfo a where a.SpCode='x'")),
              QStringLiteral("SELECT A.SPCODE FROM ZLSPINFO A "));
    EXPECT_EQ(StripWhere(QStringLiteral("SELECT * FROM T Where x=1 WHERE y=2")), QStringLiteral("SELECT * FROM T "));
}

TEST(TextUtil, Dates)
{
    // Only a four-digit year with hyphens passes; surrounding spaces and one-digit month or day
    // are allowed, while slashes, full-width digits and trailing text are not. 2012 is a leap year
    // and 2013 is not.
    struct { const char* text; bool valid; } cases[] = {
        {"2012-02-29", true}, {" 2012-3-5 ", true}, {"2013-02-29", false}, {"2012-13-01", false},
        {"2012/03/05", false}, {"12-03-05", false}, {"", false}, {"2012-03-05x", false}, {"２０１２-03-05", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidDate(QString::fromUtf8(c.text)), c.valid) << c.text;
    EXPECT_EQ(ParseDate(QStringLiteral("2012-3-5")), QDate(2012, 3, 5));

    // Every day of February 2012 maps to the 29th, and a date already at the month's end stays
    // where it is.
    for (int day : {1, 15, 29})
        EXPECT_EQ(LastDayOfMonth(QDate(2012, 2, day)), QDate(2012, 2, 29));
    EXPECT_EQ(LastDayOfMonth(QDate(2013, 2, 10)), QDate(2013, 2, 28));
    EXPECT_EQ(LastDayOfMonth(QDate(2011, 12, 5)), QDate(2011, 12, 31));
    EXPECT_EQ(LastDayOfMonth(QDate(2012, 4, 30)), QDate(2012, 4, 30));
    EXPECT_EQ(FirstDayOfMonth(QDate(2012, 12, 31)), QDate(2012, 12, 1));
}

TEST(TextUtil, HasExtension)
{
    EXPECT_TRUE(hasExtension(QStringLiteral("report.xlsx"), QStringLiteral(".xlsx")));
    EXPECT_TRUE(hasExtension(QStringLiteral("REPORT.XLSX"), QStringLiteral(".xlsx")));
    EXPECT_FALSE(hasExtension(QStringLiteral("report.xlsx.bak"), QStringLiteral(".xlsx")));
    EXPECT_FALSE(hasExtension(QStringLiteral("report"), QStringLiteral(".xlsx")));
}

TEST(SmallToBig, Examples)
{
    // Each digit position from the highest down to the cents is written with its unit, zeros
    // included. Amounts are rounded half up to cents first, so 0.005 becomes one cent, and -0.004
    // rounds to zero and loses its sign.
    struct { const char* amount; const char* text; } cases[] = {
        {"1234.5", "壹千贰佰叁拾肆元伍角零分"},
        {"0", "零元零角零分"},
        {"-0.5", "负零元伍角零分"},
        {"100", "壹佰零拾零元零角零分"},
        {"0.005", "零元零角壹分"},            // half up before writing
        {"-0.005", "负零元零角壹分"},
        {"0.004", "零元零角零分"},
        {"-0.004", "零元零角零分"},            // rounds to nothing: no "负"
        {"12345678.9", "壹千贰佰叁拾肆万伍千陆佰柒拾捌元玖角零分"},
        {"123456789012", "壹千贰佰叁十肆亿伍千陆佰柒拾捌万玖千零佰壹拾贰元零角零分"},
        {"100000000000", "壹千零佰零十零亿零千零佰零拾零万零千零佰零拾零元零角零分"},
        {"1234567890123", "壹千贰千叁佰肆十伍亿陆千柒佰捌拾玖万零千壹佰贰拾叁元零角零分"},
    };
    for (const auto& c : cases) {
        // The optional from Money::parse is dereferenced directly, since every amount in the table
        // parses.
        const Money m = *Money::parse(QString::fromLatin1(c.amount));
        EXPECT_EQ(SmallToBig(m), QString::fromUtf8(c.text)) << c.amount;
    }
    EXPECT_EQ(SmallToBig(0.005), QStringLiteral("零元零角壹分"));
    EXPECT_EQ(SmallToBig(1.005), QStringLiteral("壹元零角壹分"));   // the decimal typed, not the binary double
    EXPECT_EQ(SmallToBig(-1234.5), QStringLiteral("负壹千贰佰叁拾肆元伍角零分"));
}

TEST(VersionInfo, Texts)
{
    // The file version text begins with major.minor followed by a dot, and major.minor holds
    // exactly one dot.
    EXPECT_TRUE(GetFileVersionText().startsWith(GetVersionMajorMinor() + QLatin1Char('.')));
    EXPECT_EQ(GetVersionMajorMinor().count(QLatin1Char('.')), 1);
}

}
