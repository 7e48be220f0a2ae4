#include "reports/ReportQuery.h"

#include "base/TextUtil.h"
#include "basedata/OpeningBalances.h"
#include "bills/PriceHistory.h"
#include "db/Database.h"
#include "framework/SearchCondition.h"

namespace nv {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

const QString kAudited = S("已审核");
const QString kUnaudited = S("未审核");

// Collects the clauses and binds of a statement; placeholders are numbered so that a
// statement never binds one name twice.
struct Builder
{
    const SqlDialect& d;
    QList<QPair<QString, QVariant>> binds;
    int next = 0;

    QString bind(const QVariant& v)
    {
        const QString name = QStringLiteral(":p%1").arg(next++);
        binds.append({name, v});
        return name;
    }
    QString date(const QDate& day) { return bind(d.dateValue(day)); }
    QString range(const QString& column, const QDate& from, const QDate& to)
    {
        const QString a = date(from);
        return d.dayRange(column, a, date(to));
    }
    QString auditText(const QString& column) const
    {
        return QStringLiteral("CASE WHEN %1 = %2 THEN '%3' ELSE '%4' END").arg(column, d.boolLiteral(true), kAudited, kUnaudited);
    }
    QString isAudited(const QString& column) const { return column + QStringLiteral(" = ") + d.boolLiteral(true); }
};

// The clause of one filter with its value bound.
QString filterClause(Builder& b, const ReportFilter& f, const QVariant& value)
{
    switch (f.kind) {
    case FilterKind::AuditState:
        if (f.column.endsWith(QLatin1String("IsSH"), Qt::CaseInsensitive))
            return f.column + QStringLiteral(" = ") + b.bind(b.d.boolValue(value.toBool()));
        return f.column + QStringLiteral(" = ") + b.bind(value.toBool() ? kAudited : kUnaudited);
    case FilterKind::Warehouse:
    case FilterKind::BankAccount:
    case FilterKind::GoodsClass:
        return f.column + QStringLiteral(" = ") + b.bind(value.toLongLong());
    case FilterKind::SearchText:
        return QString();   // the stock page builds its search itself
    default:
        return f.column + QStringLiteral(" = ") + b.bind(value.toString());
    }
}

// " AND clause" for every filter that is set, in the order of the kind's filters.
QString filterClauses(Builder& b, const ReportKindInfo& kind, const ReportParams& p)
{
    QString out;
    for (int i = 0; i < kind.filters.size(); ++i) {
        const auto it = p.filters.constFind(i);
        if (it == p.filters.constEnd() || !it->isValid())
            continue;
        const QString c = filterClause(b, kind.filters[i], *it);
        if (!c.isEmpty())
            out += QStringLiteral(" AND ") + c;
    }
    return out;
}

// The average cost of every goods item over all its ledger rows: one row per item, so a
// line is costed once whatever the number of warehouses that hold the item. 0 when the
// quantity basis is 0 or less; items without ledger rows have none (null) and count in
// neither cost nor profit.
const QString kAverageCost = QStringLiteral(
    "(SELECT SpCode, CASE WHEN COALESCE(SUM(SpCosQty), 0) > 0 THEN ROUND(SUM(SpMoney) / SUM(SpCosQty), 4) ELSE 0 END "
    "AS AvgCost FROM StockInfo GROUP BY SpCode) c");

// Stock is valued at the item's average cost, the same in every warehouse: a ledger row's
// own pool holds only what was bought into that warehouse and is never lowered by sales,
// stock-outs or counts, so goods that came by transfer would show no value and goods sold
// would keep theirs. 金额 is the quantity on hand times that cost.
QString stockStatement(Builder& b, const ReportKindInfo& kind, const ReportParams& p)
{
    QString sql = QStringLiteral(
        "SELECT a.ClassID AS ClassID, b.StockID AS StockID, w.CKName AS CKName, b.SpCode AS SpCode, b.SpName AS SpName, "
        "b.SpKg AS SpKg, b.SpDw AS SpDw, b.SpClass AS SpClass, b.SpCount AS SpCount, COALESCE(c.AvgCost, 0) AS SpAgvPrice, "
        "b.SpCosQty AS SpCosQty, ROUND(COALESCE(b.SpCount, 0) * COALESCE(c.AvgCost, 0), 4) AS SpMoney, b.SpColor AS SpColor, "
        "a.SpHi AS SpHI, a.SpLow AS SpLow, a.SpPinPai AS SpPinPai, a.SpSN AS SpSN "
        "FROM StockInfo b LEFT JOIN ZlSpInfo a ON a.SpCode = b.SpCode LEFT JOIN ZlCKInfo w ON w.ID = b.StockID "
        "LEFT JOIN %1 ON c.SpCode = b.SpCode WHERE 1=1").arg(kAverageCost);
    sql += filterClauses(b, kind, p);
    const int search = kind.filterIndex(S("查询内容"));
    const QString text = p.filters.value(search).toString().trimmed();
    const int field = p.chosenOption(kind, ChoiceRole::Variant);
    if (!text.isEmpty() && field >= 0 && field < stockSearchFields().size()) {
        const QString column = stockSearchFields()[field].column;
        if (p.chosenOption(kind, ChoiceRole::Toggle) == 1)
            sql += QStringLiteral(" AND %1 = %2").arg(column, b.bind(text));
        else
            sql += QStringLiteral(" AND ") + containsClause(column, FormatKind::Text, b.bind(containsPattern(text)));
    }
    return sql;
}

struct InOutMember
{
    BillKind bill;
    const char* type;
    bool negative;
};

QString inOutStatement(Builder& b, const ReportKindInfo& kind, const ReportParams& p)
{
    const InOutMember members[] = {{BillKind::CKJH, "采购入库单", false}, {BillKind::CKTH, "采购退货单", true},
                                   {BillKind::SXCH, "销售出货单", true},  {BillKind::SXTH, "销售退货单", false},
                                   {BillKind::SPRK, "其它入库单", false}, {BillKind::SPCK, "其它出库单", true},
                                   {BillKind::KCPD, "库存盘点单", false}};
    QStringList parts;
    for (const InOutMember& m : members) {
        const BillKindInfo& k = billKind(m.bill);
        parts << QStringLiteral("SELECT a.BillCode AS 单据编号, a.dDate AS 业务日期, '%1' AS 单据类型, %2 AS 审核状态, "
                                "%3b.SpQty AS 库存变动, b.SpCode AS 商品编码, b.SpName AS 商品名称, b.SpKg AS 规格型号, "
                                "b.SpColor AS 颜色 FROM %4 a INNER JOIN %5 b ON a.BillCode = b.BillCode WHERE %6")
                     .arg(S(m.type), b.auditText(QStringLiteral("a.IsSH")), m.negative ? QStringLiteral("0 - ") : QString(),
                          k.headerTable, k.lineTable, b.range(QStringLiteral("a.dDate"), p.from, p.to));
    }
    QString sql = QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") SPINOUT WHERE 1=1");
    sql += filterClauses(b, kind, p);
    const int option = p.chosenOption(kind, ChoiceRole::AuditOption);
    if (option == 0 || option == 1)
        sql += QStringLiteral(" AND 审核状态 = ") + b.bind(option == 0 ? kAudited : kUnaudited);
    return sql;
}

QString statementStatement(Builder& b, const ReportKindInfo& kind, const ReportParams& p)
{
    const bool sales = kind.variant == QLatin1String("sales");
    const QString done = sales ? S("已收金额") : S("已付金额");
    const QString open = sales ? S("应收余额") : S("应付余额");
    const BillKind bills[2] = {sales ? BillKind::SXCH : BillKind::CKJH, sales ? BillKind::SXTH : BillKind::CKTH};
    const QString types[2] = {sales ? S("销售出货单") : S("采购入库单"), sales ? S("销售退货单") : S("采购退货单")};
    QStringList parts;
    for (int i = 0; i < 2; ++i) {
        const BillKindInfo& k = billKind(bills[i]);
        const QString sign = i == 0 ? QString() : QStringLiteral("0 - ");
        parts << QStringLiteral("SELECT BillCode AS 单据编号, dDate AS 业务日期, %1 AS 经手人, '%2' AS 单据类型, "
                                "UnitCode AS 往来单位简码, TheUnit AS 往来单位, DBillCode AS 订单号, FpCode AS 发票号码, "
                                "%3BillMoney AS 单据金额, %3GetedMoney AS %4, %3(BillMoney - GetedMoney) AS %5, "
                                "CASE WHEN BillMoney = GetedMoney THEN '已结算' ELSE '未结算' END AS 结算状态, "
                                "OperMan AS 操作员, SHMan AS 审核人, %6 AS 备注 FROM %7 "
                                "WHERE %8 AND (BillMoney <> GetedMoney)")
                     .arg(k.handlerColumn, types[i], sign, done, open,
                          k.noteColumn, k.headerTable, b.isAudited(QStringLiteral("IsSH")));
    }
    parts << QStringLiteral("SELECT BillCode AS 单据编号, dDate AS 业务日期, InMan AS 经手人, '%1' AS 单据类型, "
                            "UnitCode AS 往来单位简码, TheUnit AS 往来单位, '' AS 订单号, '' AS 发票号码, BillMoney AS 单据金额, "
                            "GetedMoney AS %2, BillMoney - GetedMoney AS %3, "
                            "CASE WHEN BillMoney = GetedMoney THEN '已结算' ELSE '未结算' END AS 结算状态, "
                            "OperMan AS 操作员, SHMan AS 审核人, InNote AS 备注 FROM ZlInitMoney "
                            "WHERE BillType = %4 AND (BillMoney <> GetedMoney)")
                 .arg(sales ? S("期初应收") : S("期初应付"), done, open, sales ? QStringLiteral("1") : QStringLiteral("2"));
    QString sql = QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") SXTable WHERE ")
                  + b.range(S("业务日期"), p.from, p.to);
    return sql + filterClauses(b, kind, p);
}

QString bankLedgerStatement(Builder& b, const ReportKindInfo& kind, const ReportParams& p)
{
    struct Member { const char* table; const char* type; const char* amount; };
    const Member members[] = {{"SRDJ", "日常收入", "BillMoney"}, {"ZCDJ", "日常支出", "0 - BillMoney"},
                              {"SXSK", "销售收入", "GetedMoney"}, {"JHFK", "采购支出", "0 - GetedMoney"}};
    QStringList parts;
    for (const Member& m : members)
        parts << QStringLiteral("SELECT BillCode AS 单据编号, dDate AS 业务日期, '%1' AS 收支类型, BankID AS 帐户编号, "
                                "BankName AS 银行名称, BankCode AS 卡号, %2 AS 收支金额 FROM %3 WHERE %4 AND %5")
                     .arg(S(m.type), S(m.amount), S(m.table), b.range(QStringLiteral("dDate"), p.from, p.to),
                          b.isAudited(QStringLiteral("IsSH")));
    return QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") BankTable WHERE 1=1")
           + filterClauses(b, kind, p);
}

QString bankBalanceStatement()
{
    return QStringLiteral("SELECT iID, BankName, BankCode, BankAddr, BankMan, BankMoney, BankInitMoney, BankNote, OperMan, "
                          "InputDate, LastDate, COALESCE(BankMoney, 0) + COALESCE(BankInitMoney, 0) AS BMoney FROM ZlBank");
}

// The lines are summed per day first, in the order of the date index, and the few days
// then per month or year: the month or year of each line is never computed.
QString salesPeriodStatement(Builder& b, const ReportKindInfo& kind, const ReportParams& p)
{
    const bool returns = p.chosenOption(kind, ChoiceRole::Variant) == 1;
    const BillKindInfo& k = billKind(returns ? BillKind::SXTH : BillKind::SXCH);
    const QString perDay = QStringLiteral("SELECT a.dDate AS dDate, SUM(b.SpQty) AS Qty, SUM(b.SpMoney) AS Amount "
                                          "FROM %1 a INNER JOIN %2 b ON b.BillCode = a.BillCode WHERE %3%4 GROUP BY a.dDate")
                               .arg(k.headerTable, k.lineTable, b.range(QStringLiteral("a.dDate"), p.from, p.to),
                                    filterClauses(b, kind, p));
    QString key = QStringLiteral("d.dDate");
    if (kind.variant == QLatin1String("month"))
        key = b.d.yearMonthOf(key);
    else if (kind.variant == QLatin1String("year"))
        key = b.d.yearOf(key);
    const QString sign = returns ? QStringLiteral("0 - ") : QString();
    return QStringLiteral("SELECT %1 AS %2, %3COALESCE(SUM(d.Qty), 0) AS 总销售数量, %3COALESCE(SUM(d.Amount), 0) AS 总销售金额 "
                          "FROM (%4) d GROUP BY %1")
        .arg(key, kind.columns.first().field, sign, perDay);
}

QString salesPartnerStatement(Builder& b, const ReportKindInfo& kind, const ReportParams& p)
{
    QStringList parts;
    for (BillKind bill : {BillKind::SXCH, BillKind::SXTH}) {
        const BillKindInfo& k = billKind(bill);
        const QString sign = bill == BillKind::SXTH ? QStringLiteral("0 - ") : QString();
        parts << QStringLiteral("SELECT a.UnitCode AS 客户简码, a.TheUnit AS 客户名称, %1 AS 审核状态, "
                                "%2COALESCE(SUM(b.SpQty), 0) AS 销售量, %2COALESCE(SUM(b.SpMoney), 0) AS 销售额 "
                                "FROM %3 a INNER JOIN %4 b ON a.BillCode = b.BillCode WHERE %5 "
                                "GROUP BY a.UnitCode, a.TheUnit, a.IsSH")
                     .arg(b.auditText(QStringLiteral("a.IsSH")), sign, k.headerTable, k.lineTable,
                          b.range(QStringLiteral("a.dDate"), p.from, p.to));
    }
    return QStringLiteral("SELECT k.客户简码 AS 客户简码, k.客户名称 AS 客户名称, k.审核状态 AS 审核状态, "
                          "SUM(k.销售量) AS 销售量, SUM(k.销售额) AS 销售额 FROM (")
           + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") k WHERE 1=1") + filterClauses(b, kind, p)
           + QStringLiteral(" GROUP BY k.客户简码, k.客户名称, k.审核状态");
}

// A column of the profit lines: the column read and its name in the result.
struct ProfitKey
{
    const char* column;
    const char* name;
};

// Audited sales lines positive, audited return lines negative, each line once, as the
// derived table t: the keys, SpQty and SpMoney. With sumPerKey each bill kind's lines are
// already summed per key (few keys, such as goods items, make the later grouping cheap).
QString profitLines(Builder& b, const ReportParams& p, std::initializer_list<ProfitKey> keys, bool sumPerKey)
{
    QStringList select, columns;
    for (const ProfitKey& k : keys) {
        select << QStringLiteral("%1 AS %2").arg(S(k.column), S(k.name));
        columns << S(k.column);
    }
    const QString sum = sumPerKey ? QStringLiteral("SUM") : QString();
    QStringList parts;
    for (BillKind bill : {BillKind::SXCH, BillKind::SXTH}) {
        const BillKindInfo& k = billKind(bill);
        const QString sign = bill == BillKind::SXTH ? QStringLiteral("0 - ") : QString();
        QString part = QStringLiteral("SELECT %1, %2%3(b.SpQty) AS SpQty, %2%3(b.SpMoney) AS SpMoney "
                                      "FROM %4 a INNER JOIN %5 b ON b.BillCode = a.BillCode WHERE %6 AND %7")
                           .arg(select.join(QStringLiteral(", ")), sign, sum, k.headerTable, k.lineTable,
                                b.isAudited(QStringLiteral("a.IsSH")), b.range(QStringLiteral("a.dDate"), p.from, p.to));
        if (sumPerKey)
            part += QStringLiteral(" GROUP BY ") + columns.join(QStringLiteral(", "));
        parts << part;
    }
    return QStringLiteral("(") + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") t");
}

// Cost of sales is quantity times the item's average cost.
//  - by goods: the lines are summed per item before the cost is joined, so the join meets
//    a few thousand sums instead of every line of the year;
//  - by partner or employee: each line is costed as it is summed per group (a partner and
//    item pair is almost as rare as a line, so summing those pairs first would only sort
//    every line once more).
QString profitStatement(Builder& b, const ReportKindInfo& kind, const ReportParams& p)
{
    if (kind.variant == QLatin1String("goods")) {
        const QString lines = profitLines(b, p,
                                          {{"b.SpCode", "SpCode"}, {"b.SpName", "SpName"}, {"b.SpKg", "SpKg"},
                                           {"b.SpColor", "SpColor"}, {"b.SpDw", "SpDw"}},
                                          true);
        return QStringLiteral("SELECT g.SpCode AS 商品编码, g.SpName AS 商品名称, g.SpKg AS 规格型号, g.SpColor AS 颜色, "
                              "g.SpDw AS 单位, COALESCE(g.Qty, 0) AS 销售总数量, COALESCE(g.Amount, 0) AS 销售总金额, "
                              "c.AvgCost AS 平均成本, g.Qty * c.AvgCost AS 销售总成本, g.Amount - g.Qty * c.AvgCost AS 商品利润 "
                              "FROM (SELECT t.SpCode AS SpCode, t.SpName AS SpName, t.SpKg AS SpKg, t.SpColor AS SpColor, "
                              "t.SpDw AS SpDw, SUM(t.SpQty) AS Qty, SUM(t.SpMoney) AS Amount FROM %1 "
                              "GROUP BY t.SpCode, t.SpName, t.SpKg, t.SpColor, t.SpDw) g LEFT JOIN %2 ON c.SpCode = g.SpCode")
            .arg(lines, kAverageCost);
    }
    const bool partner = kind.variant == QLatin1String("partner");
    const QString lines = profitLines(b, p, {{partner ? "a.UnitCode" : "a.SXMan", "GroupKey"}, {"b.SpCode", "SpCode"}}, false);
    const QString perGroup = QStringLiteral("(SELECT t.GroupKey AS GroupKey, COALESCE(SUM(t.SpQty), 0) AS Qty, "
                                            "COALESCE(SUM(t.SpMoney), 0) AS Amount, SUM(t.SpQty * c.AvgCost) AS Cost, "
                                            "SUM(t.SpMoney - t.SpQty * c.AvgCost) AS Profit FROM %1 "
                                            "LEFT JOIN %2 ON c.SpCode = t.SpCode GROUP BY t.GroupKey) s")
                                 .arg(lines, kAverageCost);
    const QString totals = QStringLiteral("s.Qty AS 销售总数量, s.Amount AS 销售总金额, s.Cost AS 销售总成本, s.Profit AS %1");
    // Partner codes are unique; an employee name held by two employees counts for both, as
    // the names on the bills cannot tell them apart.
    if (partner)
        return QStringLiteral("SELECT m.CusCode AS 往来单位编码, m.CusName AS 往来单位名称, m.CusMan AS 联系人, "
                              "m.CusPhone AS 联系电话, %1 FROM %2 INNER JOIN ZlCustom m ON m.CusCode = s.GroupKey")
            .arg(totals.arg(S("客户利润")), perGroup);
    return QStringLiteral("SELECT m.EmpCode AS 工号, m.EmpName AS 姓名, m.EmpPhone AS 联系电话, %1 FROM %2 "
                          "INNER JOIN ZlEmployee m ON m.EmpName = s.GroupKey")
        .arg(totals.arg(S("员工利润")), perGroup);
}

QString billDetailStatement(Builder& b, const ReportKindInfo& kind, const ReportParams& p)
{
    const BillKindInfo& k = billKind(*kind.bill);
    const bool headersOnly = kind.variant == QLatin1String("headers");
    const QStringList lineOnly = {S("SpCode"), S("SpName"), S("SpKg"), S("SpDw"), S("SpColor"), S("SpQty"), S("SpPrice"),
                                  S("JK"), S("JKPrice"), S("SpMoney"), S("SpNote"), S("SpPDQty"), S("SpSysQty"),
                                  S("BusBillCode"), S("BillType"), S("ThisGet"), S("GetNote"), S("FeeName"), S("FeeMoney"),
                                  S("FeeNote")};
    QStringList select;
    for (const ColumnDef& c : kind.columns) {
        if (c.field.compare(QLatin1String("IsSH"), Qt::CaseInsensitive) == 0)
            select << b.auditText(QStringLiteral("a.IsSH")) + QStringLiteral(" AS IsSH");
        else
            select << (lineOnly.contains(c.field, Qt::CaseInsensitive) ? QStringLiteral("b.") : QStringLiteral("a."))
                          + c.field + QStringLiteral(" AS ") + c.field;
    }
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + k.headerTable
                  + QStringLiteral(" a");
    if (!headersOnly)
        sql += QStringLiteral(" INNER JOIN ") + k.lineTable + QStringLiteral(" b ON a.BillCode = b.BillCode");
    sql += QStringLiteral(" WHERE ") + b.range(QStringLiteral("a.dDate"), p.from, p.to) + filterClauses(b, kind, p);
    const int option = p.chosenOption(kind, ChoiceRole::AuditOption);
    if (option == 0 || option == 1)
        sql += QStringLiteral(" AND a.IsSH = ") + b.bind(b.d.boolValue(option == 0));
    return sql;
}

// The price memory's own statement (the entry form's lookup), its conditions by the filters set.
QString priceHistoryReportStatement(Builder& b, const ReportKindInfo& kind, const ReportParams& p)
{
    const QVariant partner = p.filters.value(kind.filterIndex(S("往来单位")));
    const QVariant goods = p.filters.value(kind.filterIndex(S("商品编码")));
    const QString sql = priceHistoryStatement(billKind(*kind.bill), b.d,
                                              {partner.isValid(), goods.isValid(), true, 0});
    b.binds.append({QStringLiteral(":audited"), b.d.boolValue(true)});
    if (partner.isValid())
        b.binds.append({QStringLiteral(":partner"), partner.toString()});
    if (goods.isValid())
        b.binds.append({QStringLiteral(":goods"), goods.toString()});
    b.binds.append({QStringLiteral(":from"), b.d.dateValue(p.from)});
    b.binds.append({QStringLiteral(":to"), b.d.dateValue(p.to)});
    return sql;
}

// The entries of one side come from the bill kinds: the items a receipt (payment) settles,
// signed as it settles them (returns negated), and the receipts (payments) themselves.
// Trade bills, receipts and payments count once audited, opening balances whatever their
// flag, as settlement takes them. Each partner gets a brought-forward row (行序 0), its
// entries of the range with the balance after each (1) and a closing row (2); the balance
// runs in the order the rows are shown: date, then number.
QString partnerLedgerStatement(Builder& b, const ReportKindInfo& kind, const ReportParams& p)
{
    const SettlementSide side = p.chosenOption(kind, ChoiceRole::Variant) == 1 ? SettlementSide::Purchase : SettlementSide::Sales;
    const BillKindInfo* settlement = nullptr;
    for (const BillKindInfo& k : billKinds())
        if (k.family == BillFamily::Settlement && k.side == side)
            settlement = &k;
    Q_ASSERT(settlement);
    const OpeningSide opening = side == SettlementSide::Sales ? OpeningSide::Receivable : OpeningSide::Payable;
    const QString member = QStringLiteral("SELECT UnitCode, TheUnit, dDate, BillCode, '%1' AS EntryType, %2 AS Handler, "
                                          "%3 AS Note, %4 AS Amount, %5 AS Paid FROM %6 WHERE %7");
    const QString audited = b.isAudited(QStringLiteral("IsSH"));
    // An empty amount typed as a money column: PostgreSQL takes a bare NULL in a union for text.
    const QString none = QStringLiteral("CASE WHEN 1 = 0 THEN %1 END");
    QStringList members;
    for (const SettlementItem& s : settlement->settles) {
        const QString amount = s.sign < 0 ? QStringLiteral("0 - BillMoney") : QStringLiteral("BillMoney");
        if (const std::optional<BillKind> item = billKindByCode(s.table)) {
            const BillKindInfo& k = billKind(*item);
            members << member.arg(s.typeText, k.handlerColumn, k.noteColumn, amount, none.arg(QStringLiteral("BillMoney")),
                                  k.headerTable, audited);
        } else {
            members << member.arg(s.typeText, QStringLiteral("InMan"), QStringLiteral("InNote"), amount,
                                  none.arg(QStringLiteral("BillMoney")), s.table,
                                  QStringLiteral("BillType = %1").arg(int(opening)));
        }
    }
    members << member.arg(settlement->name, settlement->handlerColumn, settlement->noteColumn, none.arg(settlement->totalColumn),
                          settlement->totalColumn, settlement->headerTable, audited);

    const QString change = QStringLiteral("COALESCE(%1Amount, 0) - COALESCE(%1Paid, 0)");
    QString sql = QStringLiteral("WITH e AS (SELECT * FROM (") + members.join(QStringLiteral(" UNION ALL "))
                  + QStringLiteral(") u WHERE dDate <= ") + b.date(p.to) + filterClauses(b, kind, p) + QStringLiteral("), ");
    sql += QStringLiteral("bf AS (SELECT UnitCode, SUM(%1) AS Bal FROM e WHERE dDate < %2 GROUP BY UnitCode), ")
               .arg(change.arg(QString()), b.date(p.from));
    sql += QStringLiteral("tot AS (SELECT UnitCode, MAX(TheUnit) AS TheUnit, SUM(%1) AS Bal FROM e GROUP BY UnitCode) ")
               .arg(change.arg(QString()));
    const QString partner = QStringLiteral("LEFT JOIN ZlCustom c ON c.CusCode = %1.UnitCode ");
    const QString edge = QStringLiteral("SELECT '' AS 单据编号, %1 AS 业务日期, '%2' AS 单据类型, t.UnitCode AS 往来单位简码, "
                                        "COALESCE(c.CusName, t.TheUnit) AS 往来单位, '' AS 经手人, NULL AS 单据金额, "
                                        "NULL AS 收付款金额, %3 AS 余额, '' AS 备注, %4 AS 行序 FROM tot t ");
    sql += edge.arg(b.date(p.from), S("期初余额"), QStringLiteral("COALESCE(bf.Bal, 0)"), QStringLiteral("0"))
           + QStringLiteral("LEFT JOIN bf ON bf.UnitCode = t.UnitCode ") + partner.arg(QStringLiteral("t"));
    sql += QStringLiteral("UNION ALL SELECT e.BillCode, e.dDate, e.EntryType, e.UnitCode, COALESCE(c.CusName, e.TheUnit), "
                          "e.Handler, e.Amount, e.Paid, COALESCE(bf.Bal, 0) + SUM(%1) OVER (PARTITION BY e.UnitCode "
                          "ORDER BY e.dDate, e.BillCode, e.EntryType ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW), "
                          "e.Note, 1 FROM e LEFT JOIN bf ON bf.UnitCode = e.UnitCode ")
               .arg(change.arg(QStringLiteral("e.")))
           + partner.arg(QStringLiteral("e")) + QStringLiteral("WHERE e.dDate >= ") + b.date(p.from) + QStringLiteral(" ");
    sql += QStringLiteral("UNION ALL ") + edge.arg(b.date(p.to), S("期末余额"), QStringLiteral("t.Bal"), QStringLiteral("2"))
           + partner.arg(QStringLiteral("t"));
    return sql;
}

QDate monthStart(int year, int month) { return QDate(year, month, 1); }

}

ReportParams ReportParams::defaults(const ReportKindInfo& kind, const QDate& today)
{
    ReportParams p;
    if (kind.dates == DateDefault::CurrentYear) {
        p.from = QDate(today.year(), 1, 1);
        p.to = QDate(today.year(), 12, 31);
    } else {
        p.from = FirstDayOfMonth(today);
        p.to = LastDayOfMonth(today);
    }
    for (int i = 0; i < kind.choices.size(); ++i)
        p.chosen.insert(i, kind.choices[i].preset);
    return p;
}

int ReportParams::chosenOption(const ReportKindInfo& kind, ChoiceRole role) const
{
    const int i = kind.choiceIndex(role);
    if (i < 0)
        return -1;
    return chosen.value(i, kind.choices[i].preset);
}

bool periodRange(const QString& option, const QDate& today, const QDate& shownEnd, QDate* from, QDate* to)
{
    const int y = today.year();
    const QString o = option.trimmed();
    QDate a, b;
    if (o == S("本月")) {
        a = FirstDayOfMonth(today);
    } else if (o == S("上月") || o == S("下月")) {
        const QDate base = (shownEnd.isValid() ? shownEnd : today);
        a = FirstDayOfMonth(base).addMonths(o == S("上月") ? -1 : 1);
        b = LastDayOfMonth(a);
    } else if (o == S("近2月")) {
        a = FirstDayOfMonth(today).addMonths(-1);
    } else if (o == S("近6月")) {
        a = FirstDayOfMonth(today).addMonths(-5);
    } else if (o == S("今年")) {
        a = monthStart(y, 1);
        b = QDate(y, 12, 31);
    } else if (o == S("上半年")) {
        a = monthStart(y, 1);
        b = QDate(y, 6, 30);
    } else if (o == S("下半年")) {
        // The second half of the year begins on July 1.
        a = monthStart(y, 7);
        b = QDate(y, 12, 31);
    } else if (o == S("去年")) {
        a = monthStart(y - 1, 1);
        b = QDate(y - 1, 12, 31);
    } else if (o.startsWith(S("近")) && o.endsWith(S("年"))) {
        bool ok = false;
        const int n = o.mid(1, o.size() - 2).toInt(&ok);
        if (!ok || n < 2 || n > 10)
            return false;
        a = monthStart(y - n + 1, 1);
        b = QDate(y, 12, 31);
    } else {
        return false;
    }
    if (!b.isValid())
        b = LastDayOfMonth(today);
    *from = a;
    *to = b;
    return true;
}

bool resolveFilter(Database& db, const ReportFilter& filter, const QString& keyIn, FilterValue* out, QString* message)
{
    const QString key = keyIn.trimmed();
    auto unknown = [&] {
        if (message)
            *message = QStringLiteral("“%1”的值“%2”不存在。").arg(filter.label, key);
        return false;
    };
    auto lookup = [&](const QString& sql, const QVariant& v, QString* text) {
        SqlQuery q(db, sql);
        q.bind(QStringLiteral(":k"), v);
        if (!q.exec() || !q.next())
            return false;
        *text = q.value(0).toString().trimmed();
        return true;
    };
    if (key.isEmpty())
        return unknown();
    switch (filter.kind) {
    case FilterKind::Partner: {
        const QString code = key.contains(QLatin1Char(')')) ? TextBefore(key, QStringLiteral(")")).trimmed() : key;
        QString name;
        if (!lookup(QStringLiteral("SELECT CusName FROM ZlCustom WHERE CusCode = :k"), code, &name))
            return unknown();
        *out = {code, code + QLatin1Char(')') + name};
        return true;
    }
    case FilterKind::GoodsCode:
    case FilterKind::GoodsName:
    case FilterKind::GoodsSpec: {
        const QString column = filter.kind == FilterKind::GoodsCode   ? QStringLiteral("SpCode")
                               : filter.kind == FilterKind::GoodsName ? QStringLiteral("SpName")
                                                                      : QStringLiteral("SpKg");
        QString text;
        if (!lookup(QStringLiteral("SELECT %1 FROM ZlSpInfo WHERE SpCode = :k").arg(column), key, &text))
            return unknown();
        *out = {text, text};
        return true;
    }
    case FilterKind::AuditState:
        if (key != kAudited && key != kUnaudited)
            return unknown();
        *out = {key == kAudited, key};
        return true;
    case FilterKind::Warehouse:
    case FilterKind::BankAccount:
    case FilterKind::GoodsClass: {
        bool ok = false;
        const qint64 id = (key.contains(QLatin1Char(')')) ? TextBefore(key, QStringLiteral(")")) : key).trimmed().toLongLong(&ok);
        if (!ok)
            return unknown();
        const QString sql = filter.kind == FilterKind::Warehouse ? QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID = :k")
                            : filter.kind == FilterKind::BankAccount
                                ? QStringLiteral("SELECT BankName FROM ZlBank WHERE iID = :k")
                                : QStringLiteral("SELECT ClassName FROM ZlSpClass WHERE MainID = :k");
        QString name;
        if (!lookup(sql, id, &name))
            return unknown();
        *out = {id, QStringLiteral("%1)%2").arg(id).arg(name)};
        return true;
    }
    case FilterKind::Handler:
    case FilterKind::FeeItem:
    case FilterKind::SearchText:
        *out = {key, key};
        return true;
    }
    return unknown();
}

ReportStatement buildReportStatement(const ReportKindInfo& kind, const ReportParams& p, const SqlDialect& dialect)
{
    Builder b{dialect, {}, 0};
    QString sql;
    switch (kind.family) {
    case ReportFamily::Stock: sql = stockStatement(b, kind, p); break;
    case ReportFamily::InOut: sql = inOutStatement(b, kind, p); break;
    case ReportFamily::Statement: sql = statementStatement(b, kind, p); break;
    case ReportFamily::BankLedger: sql = bankLedgerStatement(b, kind, p); break;
    case ReportFamily::BankBalance: sql = bankBalanceStatement(); break;
    case ReportFamily::SalesPeriod: sql = salesPeriodStatement(b, kind, p); break;
    case ReportFamily::SalesPartner: sql = salesPartnerStatement(b, kind, p); break;
    case ReportFamily::Profit: sql = profitStatement(b, kind, p); break;
    case ReportFamily::BillDetail: sql = billDetailStatement(b, kind, p); break;
    case ReportFamily::PriceHistory: sql = priceHistoryReportStatement(b, kind, p); break;
    case ReportFamily::PartnerLedger: sql = partnerLedgerStatement(b, kind, p); break;
    }
    return {sql, b.binds};
}

ReportModel::ReportModel(Database& db, const ReportKindInfo& kind, QObject* parent)
    : SqlListModel(db, parent), m_kind(kind)
{
    setColumns(kind.columns);
    // A grouped report (or one with an averaged column) reads all its rows to sum them.
    setReadWhole(kind.grouped() || !averagedColumnsOf(kind.columns).isEmpty());
    if (kind.family == ReportFamily::Stock)
        setDefaultOrder(QStringLiteral("StockID, SpCode"));
    else if (kind.family == ReportFamily::BankBalance)
        setDefaultOrder(QStringLiteral("iID"));
    else if (kind.family == ReportFamily::PriceHistory)
        setDefaultOrder(QStringLiteral("dDate DESC, BillCode DESC"));
    else if (kind.family == ReportFamily::PartnerLedger)
        setDefaultOrder(QStringLiteral("往来单位简码, 行序, 业务日期, 单据编号, 单据类型"));
}

bool ReportModel::run(const ReportParams& params, QString* error)
{
    m_params = params;
    m_rowSums.reset();
    const ReportStatement st = buildReportStatement(m_kind, params, database().dialect());
    // The whole statement is one derived table, so title clicks sort by the result's names.
    setBaseStatement(QStringLiteral("SELECT * FROM (") + st.sql + QStringLiteral(") rpt"));
    SqlCondition c;
    c.binds = st.binds;
    if (!refresh(c, error))
        return false;
    const QList<ColumnDef> averaged = averagedColumnsOf(m_kind.columns);
    if (!m_kind.grouped() && averaged.isEmpty())
        return true;
    while (canFetchMore())
        fetchMore();
    if (!errorText().isEmpty()) {
        if (error)
            *error = errorText();
        return false;
    }
    QMap<QString, Money> sums;
    for (const QString& field : m_kind.sumFields()) {
        const int column = columnOf(field);
        Money total;
        for (int row = 0; column >= 0 && row < rowCount(); ++row)
            total += Money::fromVariant(data(index(row, column), Qt::EditRole));
        sums.insert(field, total);
    }
    // A unit figure's footer: its average weighted by the quantity, over the rows that
    // have one (an item never received has no cost and is left out of both sums).
    for (const ColumnDef& a : averaged) {
        const int column = columnOf(a.field);
        const int weight = columnOf(a.averageBy);
        Money weighted, quantity;
        for (int row = 0; column >= 0 && weight >= 0 && row < rowCount(); ++row) {
            const QVariant v = data(index(row, column), Qt::EditRole);
            if (v.isNull() || !v.isValid())
                continue;
            const Money q = Money::fromVariant(data(index(row, weight), Qt::EditRole));
            weighted += Money::fromVariant(v) * q;
            quantity += q;
        }
        sums.insert(a.field, weighted.dividedBy(quantity));
    }
    m_rowSums = sums;
    return true;
}

bool ReportModel::footerSums(QMap<QString, QString>* out, QString* error) const
{
    out->clear();
    QMap<QString, Money> sums;
    if (m_rowSums)
        sums = *m_rowSums;
    else if (!SqlListModel::sums(m_kind.sumFields(), &sums, error))
        return false;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const int c = columnIndexOf(m_kind.columns, it.key());
        const FormatKind f = c >= 0 ? m_kind.columns[c].format : FormatKind::Money;
        out->insert(it.key(), nv::formatValue(f, QVariant::fromValue(it.value().toDecimalText())));
    }
    return true;
}

QString ReportModel::cellText(int row, int column) const { return data(index(row, column), Qt::DisplayRole).toString(); }

QString describeParams(const ReportKindInfo& kind, const ReportParams& p)
{
    QStringList parts;
    if (kind.dates != DateDefault::None)
        parts << QStringLiteral("%1 至 %2").arg(p.from.toString(QStringLiteral("yyyy-MM-dd")), p.to.toString(QStringLiteral("yyyy-MM-dd")));
    for (auto it = p.chosen.cbegin(); it != p.chosen.cend(); ++it) {
        if (it.key() < 0 || it.key() >= kind.choices.size())
            continue;
        const ReportChoice& c = kind.choices[it.key()];
        if (c.role == ChoiceRole::MonthPeriod || c.role == ChoiceRole::YearPeriod)
            continue;   // the dates say it
        const QString option = c.options.value(it.value());
        if (!option.isEmpty())
            parts << option.trimmed();
    }
    for (auto it = p.filters.cbegin(); it != p.filters.cend(); ++it) {
        if (it.key() < 0 || it.key() >= kind.filters.size() || !it->isValid())
            continue;
        const ReportFilter& f = kind.filters[it.key()];
        QString v = it->toString();
        if (f.kind == FilterKind::AuditState)
            v = it->toBool() ? kAudited : kUnaudited;
        parts << QStringLiteral("%1：%2").arg(f.label, v);
    }
    return parts.join(QStringLiteral("　"));
}

}
