/*
 * Parses and builds "<key>)<name>" selection texts by locating the ")" separators, slices text
 * around a separator, cuts statements at WHERE, reads fixed-format dates and finds month bounds.
 * Malformed input gives -1, an empty string or an invalid QDate rather than failing.
 */
#include "base/TextUtil.h"

namespace nv {

namespace {
const QChar kKeySep = QLatin1Char(')');
}

int KeyOf(const QString& text)
{
    const qsizetype p = text.indexOf(kKeySep);
    if (p < 0)
        return -1;
    bool ok = false;
    // The key text is trimmed before conversion, so " 3 )主仓库" gives 3, while "A)x" fails toInt and
    // gives -1.
    const int key = text.left(p).trimmed().toInt(&ok);
    return ok ? key : -1;
}

namespace {
// The positions of the first two separators; false when there are fewer.
bool twoSeparators(const QString& text, qsizetype* first, qsizetype* second)
{
    *first = text.indexOf(kKeySep);
    *second = *first < 0 ? -1 : text.indexOf(kKeySep, *first + 1);
    // The second search starts after the first separator, so "3)a)b" gives positions 1 and 3; with
    // no first separator the second is not searched.
    return *second >= 0;
}
}

QString MiddlePart(const QString& text)
{
    qsizetype first, second;
    // For "2)工商银行)6222" first is 1 and second 6, so mid(2, 4) yields "工商银行".
    return twoSeparators(text, &first, &second) ? text.mid(first + 1, second - first - 1) : QString();
}

QString LastPart(const QString& text)
{
    qsizetype first, second;
    return twoSeparators(text, &first, &second) ? text.mid(second + 1) : QString();
}

QString KeyAndName(qint64 key, const QString& name)
{
    return QString::number(key) + kKeySep + name.trimmed();
}

QString TextBefore(const QString& text, const QString& separator)
{
    if (separator.isEmpty())
        return {};
    const qsizetype p = text.indexOf(separator);
    return p < 0 ? QString() : text.left(p);
}

QString TextAfter(const QString& text, const QString& separator)
{
    if (separator.isEmpty())
        return {};
    const qsizetype p = text.indexOf(separator);
    return p < 0 ? QString() : text.mid(p + separator.size());
}

QStringList SplitUpper(const QString& text, const QString& separator)
{
    QStringList out;
    if (separator.isEmpty()) {
        out << text.toUpper();
        return out;
    }
    const QStringList pieces = text.split(separator);
    // The loop stops before the last piece so that piece is kept even when empty: "a,,b," split at
    // "," gives A, B and an empty string.
    for (int i = 0; i + 1 < pieces.size(); ++i)
        if (!pieces[i].isEmpty())
            out << pieces[i].toUpper();
    out << pieces.last().toUpper();
    return out;
}

QString StripWhere(const QString& statement)
{
    const QString upper = statement.toUpper();
    const qsizetype p = upper.indexOf(QLatin1String("WHERE"));
    return p < 0 ? statement : upper.left(p);
}

QDate ParseDate(const QString& text)
{
    const QString t = text.trimmed();
    // Only digits and two dashes: QDate::fromString would accept more than the fixed format.
    const QStringList parts = t.split(QLatin1Char('-'));
    // The year must be exactly four characters, month and day one or two: "2024-3-1" passes,
    // "24-03-01" does not.
    if (parts.size() != 3 || parts[0].size() != 4 || parts[1].isEmpty() || parts[1].size() > 2
        || parts[2].isEmpty() || parts[2].size() > 2)
        return {};
    int v[3];
    for (int i = 0; i < 3; ++i) {
        for (const QChar c : parts[i])
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        v[i] = parts[i].toInt();
    }
    return QDate(v[0], v[1], v[2]);   // invalid for 2013-02-29, 2012-13-01 ...
}

bool IsValidDate(const QString& text) { return ParseDate(text).isValid(); }

QDate LastDayOfMonth(const QDate& date)
{
    if (!date.isValid())
        return {};
    // Going back a day from the first of the next month avoids day clamping: February 2024 gives
    // 2024-02-29.
    return QDate(date.year(), date.month(), 1).addMonths(1).addDays(-1);
}

QDate FirstDayOfMonth(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QDate(date.year(), date.month(), 1);
}

bool hasExtension(const QString& fileName, const QString& extension)
{
    return !extension.isEmpty() && fileName.trimmed().endsWith(extension, Qt::CaseInsensitive);
}

}
