#include "db/BookkeepingRules.h"

#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/SysSet.h"

#include <algorithm>

namespace nv {

namespace {

// Decimals beyond the system parameters' choices (0 to 8) never come from a stored value.
int boundedDecimals(qint64 n) { return int(std::clamp<qint64>(n, 0, 8)); }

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
    BookkeepingRules r = fromSysSet();
    SqlQuery q(db, QStringLiteral("SELECT MAX(IfZeroStock) AS z, MAX(NoOutStock) AS o, MAX(PriceDecimals) AS p, "
                                  "MAX(MoneyDecimals) AS m FROM ZlCompany"));
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return r;
    }
    if (error)
        error->clear();
    if (!q.next())
        return r;
    if (!q.value(QStringLiteral("z")).isNull())
        r.noNegativeStock = q.intValue(QStringLiteral("z")) != 0;
    if (!q.value(QStringLiteral("o")).isNull())
        r.noOutOfStock = q.intValue(QStringLiteral("o")) != 0;
    if (!q.value(QStringLiteral("p")).isNull())
        r.priceDecimals = boundedDecimals(q.intValue(QStringLiteral("p")));
    if (!q.value(QStringLiteral("m")).isNull())
        r.moneyDecimals = boundedDecimals(q.intValue(QStringLiteral("m")));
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
