#include "framework/ColumnFormat.h"

#include "base/AppState.h"
#include "base/Money.h"

#include <QDate>
#include <QDateTime>

namespace nv {

QString patternOf(FormatKind kind)
{
    const AppState& s = appState();
    switch (kind) {
    case FormatKind::Money: return s.MoneyFormat;
    case FormatKind::Count: return s.CountFormat;
    case FormatKind::Price: return s.PriceFormat;
    case FormatKind::Integer: return QStringLiteral("0.");
    default: return {};
    }
}

int decimalsOf(FormatKind kind)
{
    return isNumericKind(kind) ? decimalsOfPattern(patternOf(kind)) : 4;
}

QString formatValue(FormatKind kind, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    if (type == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (type == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (isNumericKind(kind)) {
        bool ok = true;
        const Money m = Money::fromVariant(value, &ok);
        if (ok)
            return m.format(patternOf(kind));
    }
    if (kind == FormatKind::Date) {
        const QString t = value.toString();
        return t.left(10);
    }
    if (kind == FormatKind::Stamp) {
        // SQLite keeps stamps as text; some drivers hand them over with a "T".
        QString t = value.toString().left(19);
        if (t.size() > 10 && t.at(10) == QLatin1Char('T'))
            t[10] = QLatin1Char(' ');
        return t;
    }
    if (kind == FormatKind::Flag) {
        if (value.metaType().id() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
        const QString t = value.toString().trimmed().toLower();
        const bool on = !(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("f")
                          || t == QStringLiteral("否"));
        return on ? QStringLiteral("是") : QStringLiteral("否");
    }
    return value.toString();
}

}
