/*
 * Turns a typed search key into a SQL condition whose values are all bound placeholders.
 * buildFieldSearch builds one of three forms: a one-day range for a field whose caption holds
 * "日期", equality for an exact search, or a LIKE match that ignores case, built from
 * containsPattern and containsClause. The outcome tells the caller whether to filter, show
 * everything or report a bad date.
 */
#include "framework/SearchCondition.h"

#include "base/Money.h"

#include <QDate>

namespace nv {

QString containsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        // Backslash is escaped too, because containsClause names it as the ESCAPE character: "50%"
        // gives "%50\%%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString containsClause(const QString& column, FormatKind kind, const QString& placeholder)
{
    // Numbers and dates are searched in their text form.
    const QString expr = kind == FormatKind::Text ? column : QStringLiteral("CAST(%1 AS TEXT)").arg(column);
    return QStringLiteral("lower(%1) LIKE lower(%2) ESCAPE '\\'").arg(expr, placeholder);
}

bool isValidIsoDate(const QString& text)
{
    const QString t = text.trimmed();
    // The length test asks for zero-padded input, such as "2011-01-01".
    return t.size() == 10 && QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid();
}

SearchResult buildFieldSearch(const SqlDialect& dialect, const TFieldObj& field, const QString& key, bool exact)
{
    SearchResult r;
    const QString k = key.trimmed();
    const QString column = field.FEnName.trimmed();
    // An empty key or column leaves the outcome All with an empty condition.
    if (k.isEmpty() || column.isEmpty())
        return r;
    r.outcome = SearchOutcome::Filter;
    if (field.FChName.contains(QStringLiteral("日期"))) {
        if (!isValidIsoDate(k)) {
            r.outcome = SearchOutcome::InvalidDate;
            return r;
        }
        // One day, from its start to the start of the next: serves day-only dates and stamps.
        const QDate day = QDate::fromString(k, QStringLiteral("yyyy-MM-dd"));
        // The range is half-open: for "2011-01-01", 23:59 that day matches and midnight of
        // 2011-01-02 does not.
        r.condition.andAlso(QStringLiteral("%1 >= :sDay1 AND %1 < :sDay2").arg(column),
                            {{QStringLiteral(":sDay1"), dialect.dateValue(day)},
                             {QStringLiteral(":sDay2"), dialect.dateValue(day.addDays(1))}});
        return r;
    }
    if (exact) {
        if (isNumericKind(field.kind)) {
            const auto m = Money::parse(k);
            if (!m) {
                // A key that is no number becomes a condition that finds no rows.
                r.condition.andAlso(QStringLiteral("1=0"));
                return r;
            }
            r.condition.andAlso(QStringLiteral("%1 = :sKey").arg(column), {{QStringLiteral(":sKey"), dialect.moneyValue(*m)}});
            return r;
        }
        r.condition.andAlso(QStringLiteral("%1 = :sKey").arg(column), {{QStringLiteral(":sKey"), k}});
        return r;
    }
    r.condition.andAlso(containsClause(column, field.kind, QStringLiteral(":sKey")),
                        {{QStringLiteral(":sKey"), containsPattern(k)}});
    return r;
}

}
