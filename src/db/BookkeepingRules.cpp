#include "db/BookkeepingRules.h"

#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/SysSet.h"

#include <algorithm>

namespace nv {

namespace {

// Decimals beyond the system parameters' choices never come from a stored value.
int boundedDecimals(qint64 n) { return int(std::clamp<qint64>(n, 0, BookkeepingRules::kMaxDecimals)); }

}

BookkeepingRules BookkeepingRules::fromSysSet()
{
    IniFile ini(SysSet::path());
    ini.load();   // a missing file has every default
    BookkeepingRules r;
    r.noNegativeStock = ini.intValue(QStringLiteral("SysSet"), QStringLiteral("IfZeroStock"), 0) != 0;
    r.noOutOfStock = ini.intValue(QStringLiteral("SysSet"), QStringLiteral("NoOutStock"), 0) != 0;
    r.priceDecimals = boundedDecimals(decimalsOfPattern(ini.value(QStringLiteral("FloatSet"), QStringLiteral("PriceSet"), QStringLiteral("0.00"))));
    r.moneyDecimals = boundedDecimals(decimalsOfPattern(ini.value(QStringLiteral("FloatSet"), QStringLiteral("MoneySet"), QStringLiteral("0.00"))));
    return r;
}

BookkeepingRules BookkeepingRules::read(Database& db, QString* error)
{
    SqlQuery q(db, QStringLiteral("SELECT MAX(IfZeroStock) AS z, MAX(NoOutStock) AS o, MAX(PriceDecimals) AS p, "
                                  "MAX(MoneyDecimals) AS m FROM ZlCompany"));
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return fromSysSet();
    }
    if (error)
        error->clear();
    const bool held = q.next();
    auto stored = [&](const char* column) { return held ? q.value(QString::fromLatin1(column)) : QVariant(); };
    const QVariant z = stored("z"), o = stored("o"), p = stored("p"), m = stored("m");
    // Every audit reads the rules: SysSet.ini is read only for what the set does not hold.
    BookkeepingRules r = z.isNull() || o.isNull() || p.isNull() || m.isNull() ? fromSysSet() : BookkeepingRules{};
    if (!z.isNull())
        r.noNegativeStock = z.toLongLong() != 0;
    if (!o.isNull())
        r.noOutOfStock = o.toLongLong() != 0;
    if (!p.isNull())
        r.priceDecimals = boundedDecimals(p.toLongLong());
    if (!m.isNull())
        r.moneyDecimals = boundedDecimals(m.toLongLong());
    return r;
}

bool BookkeepingRules::write(Database& db, QString* error) const
{
    auto bind = [this](SqlQuery& q) -> SqlQuery& {
        return q.bindInt(QStringLiteral(":z"), noNegativeStock ? 1 : 0)
            .bindInt(QStringLiteral(":o"), noOutOfStock ? 1 : 0)
            .bindInt(QStringLiteral(":p"), boundedDecimals(priceDecimals))
            .bindInt(QStringLiteral(":m"), boundedDecimals(moneyDecimals));
    };
    SqlQuery up(db, QStringLiteral("UPDATE ZlCompany SET IfZeroStock=:z, NoOutStock=:o, PriceDecimals=:p, MoneyDecimals=:m"));
    if (!bind(up).exec()) {
        if (error)
            *error = up.errorText();
        return false;
    }
    if (up.rowsAffected() > 0)
        return true;
    // A set without its firm row: the row carries the rules until the firm is named.
    SqlQuery ins(db, QStringLiteral("INSERT INTO ZlCompany (CompanyName, IfZeroStock, NoOutStock, PriceDecimals, MoneyDecimals) "
                                    "VALUES ('', :z, :o, :p, :m)"));
    if (!bind(ins).exec()) {
        if (error)
            *error = ins.errorText();
        return false;
    }
    return true;
}

}
