#include "bills/SettlementLines.h"

namespace nv {

namespace {

const QString kInitTable = QStringLiteral("ZlInitMoney");

bool isOpeningBalance(const SettlementItem& s) { return s.table == kInitTable; }

int openingBillType(const BillKindInfo& k) { return k.side == SettlementSide::Sales ? 1 : 2; }

// "x" or "0-x" for an amount of a member, by the item's sign inside a receipt or payment.
QString signedExpr(const QString& expr, int sign)
{
    return sign < 0 ? QStringLiteral("0-(%1)").arg(expr) : expr;
}

QString member(const BillKindInfo& k, const SettlementItem& s, const SqlDialect& d, const QString& placeholder)
{
    QString handler, note, order, audited;
    if (isOpeningBalance(s)) {
        handler = QStringLiteral("t.InMan");
        note = QStringLiteral("t.InNote");
        order = QStringLiteral("''");
        audited = QStringLiteral("t.BillType=%1").arg(openingBillType(k));
    } else {
        const BillKindInfo& trade = billKind(*billKindByCode(s.table));
        handler = QStringLiteral("t.") + trade.handlerColumn;
        note = QStringLiteral("t.") + trade.noteColumn;
        order = QStringLiteral("t.DBillCode");
        audited = QStringLiteral("t.IsSH=") + d.boolLiteral(true);
    }
    return QStringLiteral(
               "SELECT t.BillCode AS 单据编号, t.dDate AS 业务日期, t.UnitCode AS 往来单位简码, t.TheUnit AS 往来单位, "
               "%1 AS 经手人, %2 AS 订单号, %3 AS 单据金额, %4 AS 已结金额, %5 AS 未结金额, %6 AS 备注 "
               "FROM %7 t WHERE %8 AND t.BillMoney<>t.GetedMoney AND t.UnitCode=%9")
        .arg(handler, order, signedExpr(QStringLiteral("t.BillMoney"), s.sign),
             signedExpr(QStringLiteral("t.GetedMoney"), s.sign),
             signedExpr(QStringLiteral("ROUND(t.BillMoney-t.GetedMoney, 4)"), s.sign), note, s.table, audited,
             placeholder);
}

}

OpenItemsQuery openItemsQuery(const BillKindInfo& k, const SqlDialect& dialect, const QString& partnerCode)
{
    OpenItemsQuery q;
    QStringList members;
    int n = 0;
    for (const SettlementItem& s : k.settles) {
        const QString ph = QStringLiteral(":sUnit%1").arg(++n);
        members << member(k, s, dialect, ph);
        q.binds.append({ph, partnerCode.trimmed()});
    }
    q.sql = members.join(QStringLiteral(" UNION ALL "));
    return q;
}

const SettlementItem* settlementItemOf(const BillKindInfo& k, const QString& number)
{
    const QString prefix = number.trimmed().left(2).toUpper();
    for (const SettlementItem& s : k.settles)
        if (s.prefix == prefix)
            return &s;
    return nullptr;
}

std::optional<SettledItem> findSettledItem(Database& db, const BillKindInfo& k, const QString& number, QString* error)
{
    if (error)
        error->clear();
    const SettlementItem* s = settlementItemOf(k, number);
    if (!s)
        return std::nullopt;
    // The audit moves a trade bill only while it is audited; an unaudited one is not offered.
    const QString audited = isOpeningBalance(*s) ? QString() : QStringLiteral(" AND IsSH=") + db.dialect().boolLiteral(true);
    SqlQuery q(db, QStringLiteral("SELECT BillCode, BillMoney, GetedMoney FROM %1 WHERE BillCode=:strCode%2")
                       .arg(s->table, audited));
    q.bindText(QStringLiteral(":strCode"), number.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    SettledItem item;
    item.billCode = q.text(QStringLiteral("BillCode"));
    item.typeText = s->typeText;
    item.amount = q.money(QStringLiteral("BillMoney"));
    item.settled = q.money(QStringLiteral("GetedMoney"));
    if (s->sign < 0) {
        item.amount = -item.amount;
        item.settled = -item.settled;
    }
    return item;
}

bool loadSettlementLines(Database& db, const BillKindInfo& k, const QString& billCode,
                         QList<SettlementLineState>* out, QString* error)
{
    out->clear();
    // Each line is joined to the item its type text names (the audit classifies lines the
    // same way); a line whose item is gone keeps its place with empty amounts.
    QString select = QStringLiteral("SELECT l.SH AS SH, l.BusBillCode AS BusBillCode, l.BillType AS BillType, "
                                    "l.ThisGet AS ThisGet, l.GetNote AS GetNote");
    QString joins;
    int n = 0;
    for (const SettlementItem& s : k.settles) {
        ++n;
        select += QStringLiteral(", i%1.BillCode AS Item%1, i%1.BillMoney AS Amount%1, i%1.GetedMoney AS Settled%1").arg(n);
        joins += QStringLiteral(" LEFT JOIN %1 i%2 ON i%2.BillCode=l.BusBillCode AND l.BillType=:type%2").arg(s.table).arg(n);
    }
    SqlQuery q(db, select + QStringLiteral(" FROM ") + k.lineTable + QStringLiteral(" l") + joins +
                       QStringLiteral(" WHERE l.BillCode=:sCode ORDER BY l.SH"));
    n = 0;
    for (const SettlementItem& s : k.settles)
        q.bindText(QStringLiteral(":type%1").arg(++n), s.typeText);
    q.bindText(QStringLiteral(":sCode"), billCode.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    while (q.next()) {
        SettlementLineState line;
        line.sh = int(q.intValue(QStringLiteral("SH")));
        line.busBillCode = q.text(QStringLiteral("BusBillCode"));
        line.billType = q.text(QStringLiteral("BillType"));
        line.thisGet = q.money(QStringLiteral("ThisGet"));
        line.getNote = q.text(QStringLiteral("GetNote"));
        n = 0;
        for (const SettlementItem& s : k.settles) {
            ++n;
            if (q.value(QStringLiteral("Item%1").arg(n)).isNull())
                continue;
            SettledItem item;
            item.billCode = q.text(QStringLiteral("Item%1").arg(n));
            item.typeText = s.typeText;
            item.amount = q.money(QStringLiteral("Amount%1").arg(n));
            item.settled = q.money(QStringLiteral("Settled%1").arg(n));
            if (s.sign < 0) {
                item.amount = -item.amount;
                item.settled = -item.settled;
            }
            line.item = item;
            break;
        }
        out->append(line);
    }
    return true;
}

Money gridTotal(const QList<GridCells>& rows)
{
    Money total;
    for (const GridCells& r : rows) {
        bool complete = true;
        for (const QString& c : r.required)
            complete = complete && !c.trimmed().isEmpty();
        if (complete && !r.amount.trimmed().isEmpty())
            total += Money::parse(r.amount).value_or(Money());
    }
    return total;
}

}
