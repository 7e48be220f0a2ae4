#include "base/Money.h"

#include <gtest/gtest.h>

using nv::Money;

namespace {

struct ParseCase { const char* text; const char* decimal; };

// Rounding into Money is half away from zero on both signs.
TEST(Money, ParsesAndRoundsHalfAwayFromZero)
{
    const ParseCase cases[] = {
        {"1.23456", "1.2346"},   {"-1.23456", "-1.2346"}, {"1.23455", "1.2346"}, {"-1.23455", "-1.2346"},
        {"1.23454", "1.2345"},   {"0.00005", "0.0001"},   {"-0.00005", "-0.0001"}, {"1,234.5", "1234.5000"},
        {" +7 ", "7.0000"},      {".5", "0.5000"},        {"12.", "12.0000"},     {"1e-05", "0.0000"},
        {"2.5E2", "250.0000"},   {"99999999999999.9999", "99999999999999.9999"},
    };
    for (const ParseCase& c : cases) {
        auto m = Money::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->toDecimalText().toStdString(), c.decimal) << c.text;
    }
}

TEST(Money, RejectsUnreadableText)
{
    for (const char* t : {"", "  ", "abc", "1.2.3", "1-2", "--1", "12a", "1e", "１２"})
        EXPECT_FALSE(Money::parse(QString::fromUtf8(t)).has_value()) << t;
}

TEST(Money, FromDoubleUsesTheDecimalTheUserMeant)
{
    // 1.23455 as a double is 1.2345499999...; it still rounds as the decimal text.
    EXPECT_EQ(Money::fromDouble(1.23455).toDecimalText(), "1.2346");
    EXPECT_EQ(Money::fromDouble(-2.675).toString(2), "-2.68");
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).toDecimalText(), "0.3000");
}

TEST(Money, ArithmeticIsExact)
{
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += *Money::parse("0.1");
    EXPECT_EQ(sum, Money::fromInt(1));
    EXPECT_EQ((*Money::parse("12.34") * *Money::parse("0.9")).toDecimalText(), "11.1060");
    EXPECT_EQ((*Money::parse("-1.0001") * *Money::parse("0.5")).toDecimalText(), "-0.5001");   // -0.50005
    EXPECT_EQ(Money::fromInt(10).dividedBy(Money::fromInt(3)).toDecimalText(), "3.3333");
    EXPECT_EQ(Money::fromInt(-20).dividedBy(Money::fromInt(3)).toDecimalText(), "-6.6667");
    EXPECT_EQ(Money::fromInt(5).dividedBy(Money()), Money());
}

TEST(Money, FormatsWithDisplayPatterns)
{
    const Money m = *Money::parse("1234.5678");
    EXPECT_EQ(m.format("0.00"), "1234.57");
    EXPECT_EQ(m.format("0."), "1235");
    EXPECT_EQ(m.format("0"), "1235");
    EXPECT_EQ(m.format("0.000000"), "1234.567800");
    EXPECT_EQ((-m).format("0.0"), "-1234.6");
    EXPECT_EQ(Money::parse("-0.004")->format("0.00"), "0.00");
}

TEST(Money, ReadsDatabaseValues)
{
    bool ok = true;
    EXPECT_EQ(Money::fromVariant(QVariant()), Money());
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("12.3400"))).toDecimalText(), "12.3400");
    EXPECT_EQ(Money::fromVariant(QVariant(7)), Money::fromInt(7));
    EXPECT_EQ(Money::fromVariant(QVariant(2.5)).toDecimalText(), "2.5000");
    Money::fromVariant(QVariant(QStringLiteral("x1")), &ok);
    EXPECT_FALSE(ok);
}

}
