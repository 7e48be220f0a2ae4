/*
 * Converts doubles, text and variants into Money's count of ten-thousandths and turns it back into
 * decimal text, and does the rounding multiply and divide. Text is the hub of the conversions:
 * fromDouble and fromVariant both hand their value to parse, which rounds on the fifth decimal
 * itself. rounded, toString, format, operator* and dividedBy round through divRound, which works
 * on 128-bit values so a product of two unit counts cannot overflow before it is divided.
 */
#include "base/Money.h"

#include <cmath>

namespace nv {

namespace {

// Divides rounding half away from zero; d > 0.
int64_t divRound(__int128 n, __int128 d)
{
    // Rounds the magnitude and then puts the sign back, which gives half away from zero: n = -5, d
    // = 10 gives (5 + 5) / 10 = 1, then -1.
    const bool neg = n < 0;
    if (neg)
        n = -n;
    // With d = 1, d / 2 is 0 and q is n unchanged, so rounding to four decimals is exact.
    __int128 q = (n + d / 2) / d;
    return int64_t(neg ? -q : q);
}

// Callers pass 0..4, so the result is 1..10000; n <= 0 gives 1.
int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

}

Money Money::fromDouble(double v)
{
    // NaN and infinities become zero.
    if (!std::isfinite(v))
        return Money();
    // Go through the shortest decimal text of the double so that 1.23455 (stored as
    // 1.2345499999...) rounds as the decimal number the user typed.
    const QString text = QString::number(v, 'g', 15);
    // 15 significant digits give the decimal text; small values come out in exponent form
    // ("1e-05"), which parse accepts.
    if (auto m = parse(text))
        return *m;
    // Reached only when parse rejects that text, for example when the exponent is outside -30..15.
    return fromUnits(int64_t(std::llround(v * double(kScale))));
}

std::optional<Money> Money::parse(const QString& input)
{
    QString t = input.trimmed();
    // Commas are dropped wherever they stand, so "1,2,3" reads as 123.
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return std::nullopt;
    bool neg = false;
    int i = 0;
    // At most one leading sign; a second one fails the digit check below.
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        i = 1;
    }
    // Exponent form (from doubles such as 1e-05).
    const qsizetype e = t.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    int exponent = 0;
    // The mantissa is the text between the sign and the 'e', or to the end when there is no
    // exponent.
    QString mantissa = t.mid(i, e < 0 ? -1 : e - i);
    if (e >= 0) {
        bool ok = false;
        exponent = t.mid(e + 1).toInt(&ok);
        // Exponents outside -30..15 are refused.
        if (!ok || exponent > 15 || exponent < -30)
            return std::nullopt;
    }
    const qsizetype dot = mantissa.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? mantissa : mantissa.left(dot);
    QString frac = dot < 0 ? QString() : mantissa.mid(dot + 1);
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    // isDigit also accepts non-ASCII digits, which all lie above '9'; the second test keeps only
    // 0-9, and it also rejects a second '.' or sign.
    for (const QChar c : whole + frac)
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    // Apply the exponent by moving the decimal point.
    QString digits = whole + frac;
    // "1.5e-3": digits "15", pointPos 1 - 3 = -2; two zeros are prepended ("0015", pointPos 0), so
    // whole is "" and frac "0015", which gives 15 units (0.0015).
    qsizetype pointPos = whole.size() + exponent;   // digits before the point
    while (pointPos < 0) {
        digits.prepend(QLatin1Char('0'));
        ++pointPos;
    }
    // "12e3": pointPos 5 > 2, so the digits become "12000" and frac is empty.
    while (pointPos > digits.size())
        digits.append(QLatin1Char('0'));
    whole = digits.left(pointPos);
    frac = digits.mid(pointPos);
    // Strip leading zeros to keep the integer part short.
    while (whole.size() > 1 && whole[0] == QLatin1Char('0'))
        whole.remove(0, 1);
    // 14 whole digits times 10000 stay below 10^18, inside int64 even after the rounding step.
    if (whole.size() > 14)
        return std::nullopt;   // beyond what 64 bits of ten-thousandths can hold
    __int128 units = whole.isEmpty() ? 0 : whole.toLongLong();
    units *= kScale;
    // frac is padded to four digits: "5" becomes "5000".
    const QString first4 = (frac + QStringLiteral("0000")).left(4);
    units += first4.toLongLong();
    // Half away from zero on the fifth decimal.
    if (frac.size() > 4 && frac[4].unicode() >= '5')
        units += 1;
    return fromUnits(int64_t(neg ? -units : units));
}

Money Money::fromVariant(const QVariant& v, bool* ok)
{
    // Only unreadable text below sets *ok to false; null, numbers and blank text leave it true.
    if (ok)
        *ok = true;
    if (!v.isValid() || v.isNull())
        return Money();
    if (v.canConvert<Money>() && v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integer types are taken as whole amounts.
        return fromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default:
        break;
    }
    // Every other type, text and database NUMERIC values included, is read through its string
    // form.
    const QString text = v.toString();
    if (text.trimmed().isEmpty())
        return Money();
    if (auto m = parse(text))
        return *m;
    if (ok)
        *ok = false;
    return Money();
}

QString Money::toDecimalText() const
{
    return toString(4);
}

Money Money::rounded(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    // decimals 2 gives step 100: 12345 units (1.2345) gives divRound(12345, 100) = 123, so the
    // result is 12300 (1.23).
    const int64_t step = pow10(4 - decimals);
    return fromUnits(divRound(m_units, step) * step);
}

QString Money::toString(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    // The value is rounded first, so the sign comes from the rounded value: -0.001 at two decimals
    // prints "0.00", not "-0.00".
    const int64_t r = rounded(decimals).m_units;
    const bool neg = r < 0;
    const uint64_t a = neg ? uint64_t(-r) : uint64_t(r);
    const uint64_t whole = a / kScale;
    // The fraction is divided by the step: -1.2345 at 2 decimals gives r = -12300, whole 1, frac
    // 2300 / 100 = 23, so "-1.23".
    const uint64_t frac = (a % kScale) / uint64_t(pow10(4 - decimals));
    QString s = neg ? QStringLiteral("-") : QString();
    s += QString::number(whole);
    if (decimals > 0)
        s += QLatin1Char('.') + QStringLiteral("%1").arg(frac, decimals, 10, QLatin1Char('0'));
    return s;
}

QString Money::format(const QString& pattern) const
{
    // The number of characters after the first '.': "0.00" gives 2, while "0." and "0" give 0.
    const int decimals = [&] {
        const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
        return dot < 0 ? 0 : int(pattern.size() - dot - 1);
    }();
    if (decimals <= 4)
        return toString(decimals);
    // "0.000000" asks for 6 decimals: four real decimals and then "00".
    return toString(4) + QString(decimals - 4, QLatin1Char('0'));
}

Money Money::operator*(Money o) const
{
    // The product is in 10^8ths and is scaled back: 1.5 x 2.25 gives 15000 x 22500 = 337500000,
    // divided by 10000 is 33750 (3.375).
    return fromUnits(divRound(__int128(m_units) * o.m_units, kScale));
}

Money Money::dividedBy(Money o) const
{
    if (o.m_units == 0)
        return Money();
    // The numerator is scaled by kScale so the quotient comes out in units; both signs are flipped
    // when the divisor is negative, because divRound needs d > 0. 1 / 3 gives 10^8 / 30000,
    // rounded to 3333 (0.3333).
    __int128 n = __int128(m_units) * kScale;
    __int128 d = o.m_units;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return fromUnits(divRound(n, d));
}

}
