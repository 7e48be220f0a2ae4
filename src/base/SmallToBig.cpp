/*
 * Writes an amount in Chinese capital numerals by walking its two-decimal text from the right and
 * putting each digit before the place unit of its position.
 */
#include "base/SmallToBig.h"

namespace nv {

QString SmallToBig(const Money& amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰千万拾佰千亿十佰千");

    const Money rounded = amount.rounded(2);
    const QString text = rounded.abs().toString(2);   // "1234.50"
    QString result;
    int place = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.'))
            continue;
        // Positions beyond the unit table reuse its last unit.
        const QChar unit = units[qMin(place, int(units.size()) - 1)];
        result.prepend(unit);
        result.prepend(digits[c.unicode() - '0']);
        ++place;
    }
    // The sign comes from the rounded value, so -0.001 gets no prefix.
    if (rounded.isNegative())
        result.prepend(QStringLiteral("负"));
    return result;
}

QString SmallToBig(double amount) { return SmallToBig(Money::fromDouble(amount)); }

}
