#include "bills/PriceHistory.h"

#include "base/IniFile.h"
#include "base/SysSet.h"

namespace nv {

QString priceHistoryStatement(const BillKindInfo& k, const SqlDialect& dialect, const PriceHistoryQuery& query)
{
    QString sql = QStringLiteral(
        "SELECT h.dDate AS dDate, h.BillCode AS BillCode, h.UnitCode AS UnitCode, h.TheUnit AS TheUnit, "
        "l.SpCode AS SpCode, l.SpName AS SpName, l.SpQty AS SpQty, l.SpPrice AS SpPrice, l.JK AS JK "
        "FROM %1 h JOIN %2 l ON l.BillCode = h.BillCode WHERE h.IsSH = :audited")
                      .arg(k.headerTable, k.lineTable);
    if (query.partner)
        sql += QStringLiteral(" AND h.UnitCode = :partner");
    if (query.goods)
        sql += QStringLiteral(" AND l.SpCode = :goods");
    if (query.dateRange)
        sql += QStringLiteral(" AND ") + dialect.dayRange(QStringLiteral("h.dDate"), QStringLiteral(":from"), QStringLiteral(":to"));
    sql += QStringLiteral(" ORDER BY h.dDate DESC, h.BillCode DESC, l.SH DESC");
    if (query.limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(query.limit);
    return sql;
}

bool priceHistory(Database& db, BillKind kind, const QString& partner, const QString& spCode, int limit,
                  QList<PriceHistoryRow>* rows, QString* error, const QDate& from, const QDate& to)
{
    rows->clear();
    const bool range = from.isValid() || to.isValid();
    SqlQuery q(db, priceHistoryStatement(billKind(kind), db.dialect(), {true, true, range, limit}));
    q.bindText(QStringLiteral(":partner"), partner.trimmed())
        .bindText(QStringLiteral(":goods"), spCode.trimmed())
        .bindBool(QStringLiteral(":audited"), true);
    if (range) {
        q.bindDate(QStringLiteral(":from"), from.isValid() ? from : QDate(1900, 1, 1));
        q.bindDate(QStringLiteral(":to"), to.isValid() ? to : QDate(9999, 12, 31));
    }
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    while (q.next())
        rows->append({q.date(QStringLiteral("dDate")), q.text(QStringLiteral("BillCode")), q.money(QStringLiteral("SpQty")),
                      q.money(QStringLiteral("SpPrice")), q.money(QStringLiteral("JK"))});
    return true;
}

bool priceMemoryOn()
{
    IniFile ini(SysSet::path());
    ini.load();
    return ini.intValue(QStringLiteral("SysSet"), QStringLiteral("SelectPrice"), 1) != 0;
}

}
