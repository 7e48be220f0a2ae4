#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace nv {

// A fixed-point amount: a 64-bit count of ten-thousandths. Money, prices and quantities
// in client arithmetic are Money values, so totals are exact; display patterns only
// format what is shown. Every conversion into Money names its rounding: values with more
// than four decimals round half away from zero (1.23455 -> 1.2346, -1.23455 -> -1.2346).
class Money
{
public:
    static constexpr int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t units) { Money m; m.m_units = units; return m; }
    static constexpr Money fromInt(int64_t whole) { return fromUnits(whole * kScale); }
    // Rounds half away from zero to four decimals.
    static Money fromDouble(double v);
    // Parses "1234.5", "-0.25", "1,234.50", "+3", " 7 "; digits past the fourth decimal
    // round half away from zero. Empty or unreadable text gives nullopt.
    static std::optional<Money> parse(const QString& text);
    // A database or grid value: numbers, numeric texts (PostgreSQL NUMERIC), null -> 0.
    // Unreadable text gives 0 and sets *ok to false.
    static Money fromVariant(const QVariant& v, bool* ok = nullptr);

    constexpr int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(kScale); }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    Money abs() const { return fromUnits(m_units < 0 ? -m_units : m_units); }

    // Exact decimal text with four decimals ("12.3400", "-0.0050"): what goes into
    // PostgreSQL NUMERIC, never through a double.
    QString toDecimalText() const;
    // Rounded half away from zero to the given number of decimals (0..4), no grouping.
    QString toString(int decimals) const;
    // Formats with a display pattern "0." + N zeros ("0." shows no decimal point).
    // Patterns asking for more than four decimals pad with zeros.
    QString format(const QString& pattern) const;

    // Rounds to the given number of decimals (0..4), half away from zero.
    Money rounded(int decimals) const;

    Money operator-() const { return fromUnits(-m_units); }
    Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money& operator+=(Money o) { m_units += o.m_units; return *this; }
    Money& operator-=(Money o) { m_units -= o.m_units; return *this; }
    // Product of two four-decimal values, rounded half away from zero to four decimals.
    Money operator*(Money o) const;
    // Quotient rounded half away from zero to four decimals; division by zero gives 0.
    Money dividedBy(Money o) const;

    auto operator<=>(const Money&) const = default;
    bool operator==(const Money&) const = default;

private:
    int64_t m_units = 0;
};

}

Q_DECLARE_METATYPE(nv::Money)
