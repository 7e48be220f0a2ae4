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
    return value.toString();
}

}
