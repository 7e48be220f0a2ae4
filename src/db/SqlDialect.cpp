#include "db/SqlDialect.h"

#include "base/Money.h"

namespace nv {

QString SqlDialect::firstRowOnly() const { return QStringLiteral(" LIMIT 1"); }

QString SqlDialect::boolLiteral(bool v) const
{
    if (isSqlite())
        return v ? QStringLiteral("1") : QStringLiteral("0");
    return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString SqlDialect::yearOf(const QString& expr) const
{
    if (isSqlite())
        return QStringLiteral("substr(%1,1,4)").arg(expr);
    return QStringLiteral("to_char(%1,'YYYY')").arg(expr);
}

QString SqlDialect::yearMonthOf(const QString& expr) const
{
    if (isSqlite())
        return QStringLiteral("substr(%1,1,7)").arg(expr);
    return QStringLiteral("to_char(%1,'YYYY-MM')").arg(expr);
}

QString SqlDialect::dayRange(const QString& column, const QString& p1, const QString& p2) const
{
    return QStringLiteral("%1 BETWEEN %2 AND %3").arg(column, p1, p2);
}

QString SqlDialect::stampRange(const QString& column, const QString& p1, const QString& p2) const
{
    return QStringLiteral("%1 >= %2 AND %1 < %3").arg(column, p1, p2);
}

QVariant SqlDialect::dateValue(const QDate& d) const
{
    if (!d.isValid())
        return QVariant(isSqlite() ? QMetaType(QMetaType::QString) : QMetaType(QMetaType::QDate));
    if (isSqlite())
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QVariant SqlDialect::stampValue(const QDateTime& t) const
{
    if (!t.isValid())
        return QVariant(isSqlite() ? QMetaType(QMetaType::QString) : QMetaType(QMetaType::QDateTime));
    if (isSqlite())
        return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Sent as text without a zone so that the TIMESTAMP column keeps the local wall time.
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QVariant SqlDialect::stampRangeStart(const QDate& d) const
{
    return stampValue(QDateTime(d, QTime(0, 0)));
}

QVariant SqlDialect::stampRangeEnd(const QDate& lastDay) const
{
    return stampValue(QDateTime(lastDay.addDays(1), QTime(0, 0)));
}

QVariant SqlDialect::moneyValue(const Money& m) const
{
    if (isSqlite())
        return m.toDouble();
    return m.toDecimalText();
}

QVariant SqlDialect::boolValue(bool v) const
{
    if (isSqlite())
        return v ? 1 : 0;
    return v;
}

QDate SqlDialect::toDate(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

QDateTime SqlDialect::toStamp(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    QDateTime t = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!t.isValid())
        t = QDateTime::fromString(s, Qt::ISODate);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            t = QDateTime(d, QTime(0, 0));
    }
    return t;
}

bool SqlDialect::toBool(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("t") || s == QLatin1String("true"))
        return true;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok && d != 0;
}

}
