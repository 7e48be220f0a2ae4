#include "bills/Audit.h"

#include "admin/PeriodLock.h"
#include "admin/Rights.h"

#include "base/AppState.h"
#include "base/Money.h"
#include "base/Prompt.h"
#include "bills/StockLedger.h"

#include <QHash>
#include <QSqlRecord>
#include <algorithm>

namespace nv {

namespace {

const QString kInitMoneyTable = QStringLiteral("ZlInitMoney");

// The tables a receipt or payment settles, in the order their rows are locked and moved.
QStringList settledTables(const BillKindInfo& k)
{
    QStringList tables;
    for (const SettlementItem& s : k.settles)
        if (!tables.contains(s.table))
            tables << s.table;
    tables.sort();
    return tables;
}

// Statements of the audit are prepared once per connection (Database::prepared); each use
// releases its result at the end of the scope so no read snapshot stays open.
struct Finished
{
    SqlQuery& q;
    ~Finished() { q.raw().finish(); }
};

// The per-family effects on the stored bill. Each returns false with *error on failure;
// a refusal by a rule of the system sets `refused` as well.
struct EffectContext
{
    Database& db;
    const BillKindInfo& k;
    QString code;
    int sign;              // +1 audit, -1 un-audit
    StockRules rules;
    bool busy = false;
    bool refused = false;
};

bool fail(EffectContext& c, const SqlQuery& q, QString* error)
{
    c.busy = q.isBusyError();
    *error = c.busy ? kBusyText : q.errorText();
    return false;
}

bool readHeader(EffectContext& c, SqlQuery& h, QString* error)
{
    h.bindText(QStringLiteral(":code"), c.code);
    if (!h.exec())
        return fail(c, h, error);
    if (!h.next()) {
        *error = kBillMissingText;
        return false;
    }
    return true;
}

QString warehouseName(Database& db, qint64 id)
{
    SqlQuery& q = db.prepared(QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID=:id"));
    const Finished done{q};
    q.bindInt(QStringLiteral(":id"), id);
    const QString name = q.exec() && q.next() ? q.text(QStringLiteral("CKName")) : QString();
    return name.isEmpty() ? QString::number(id) : name;
}

// The refusal of a stock switch for a movement that takes `out` (negative) from a row that
// held `onHand`; empty when the switches let it pass. An un-audit names itself, since the
// bill it takes back brought the goods in.
QString stockRefusal(Database& db, const StockRules& rules, const Movement& m, Money onHand, bool audit)
{
    const Money out = -m.count;
    if (out.units() <= 0)
        return {};
    const bool empty = rules.noOutOfStock && onHand.units() <= 0;
    const bool negative = rules.noNegativeStock && (onHand - out).units() < 0;
    if (!empty && !negative)
        return {};
    const QString item = (m.spCode.trimmed() + QLatin1Char(' ') + m.spName.trimmed()).trimmed();
    const QString pattern = appState().CountFormat;
    if (empty)
        return QStringLiteral("当商品库存小于等于零时不允许出库：商品【%1】在仓库【%2】的库存数量为%3。")
            .arg(item, warehouseName(db, m.stockId), onHand.format(pattern));
    const QString text = audit ? QStringLiteral("不允许负库存：商品【%1】在仓库【%2】的库存数量为%3，本单据出库%4。")
                               : QStringLiteral("不允许负库存：商品【%1】在仓库【%2】的库存数量为%3，去审本单据将减少%4。");
    return text.arg(item, warehouseName(db, m.stockId), onHand.format(pattern), out.format(pattern));
}

// SQLite: the ledger movements of a stock bill as one upsert over its stored lines, summed
// per (warehouse, goods code) with the texts of the last line (SQLite takes the bare columns
// from the row of MAX), applied in (warehouse, goods code) order. The transaction holds the
// file's write lock, so the stock switches can be checked by a read just before.
QString sqliteMovementSource(const BillKindInfo& k)
{
    const bool transfer = k.ledger == LedgerEffect::Transfer;
    const QString sides = transfer
        ? QStringLiteral("SELECT InCK AS StockID, :dir AS sgn FROM %1 WHERE BillCode=:code2 "
                         "UNION ALL SELECT OutCK, -:dir2 FROM %1 WHERE BillCode=:code3").arg(k.headerTable)
        : QStringLiteral("SELECT CKid AS StockID, :dir AS sgn FROM %1 WHERE BillCode=:code2").arg(k.headerTable);
    return QStringLiteral(
        "SELECT w.StockID AS StockID, TRIM(l.SpCode) AS SpCode, TRIM(l.SpName) AS SpName, TRIM(l.SpKg) AS SpKg, "
        "TRIM(l.SpDw) AS SpDw, TRIM(l.SpColor) AS SpColor, MAX(l.SH) AS LastSH, "
        "SUM(CAST(ROUND(COALESCE(l.SpQty, 0) * 10000) AS INTEGER)) * w.sgn AS q%1 "
        "FROM %2 l JOIN (%3) w WHERE l.BillCode = :code GROUP BY w.StockID, TRIM(l.SpCode)")
        .arg(k.costBearing ? QStringLiteral(", SUM(CAST(ROUND(COALESCE(l.SpMoney, 0) * 10000) AS INTEGER)) * w.sgn AS m") : QString(),
             k.lineTable, sides);
}

void bindMovementSource(SqlQuery& q, const BillKindInfo& k, const QString& code, int direction)
{
    q.bindText(QStringLiteral(":code"), code).bindText(QStringLiteral(":code2"), code);
    q.bindInt(QStringLiteral(":dir"), direction);
    if (k.ledger == LedgerEffect::Transfer)
        q.bindText(QStringLiteral(":code3"), code).bindInt(QStringLiteral(":dir2"), direction);
}

bool applyStock(EffectContext& c, QString* error)
{
    const BillKindInfo& k = c.k;
    const int direction = (k.ledger == LedgerEffect::Out ? -1 : 1) * c.sign;
    const QString source = sqliteMovementSource(k);
    if (c.rules.noNegativeStock || c.rules.noOutOfStock) {
        SqlQuery& q = c.db.prepared(QStringLiteral(
            "SELECT m.StockID, m.SpCode, m.SpName, m.q, COALESCE(s.SpCount, 0) AS OnHand FROM (%1) m "
            "LEFT JOIN StockInfo s ON s.StockID = m.StockID AND s.SpCode = m.SpCode "
            "WHERE m.q < 0 AND ((%2 AND ROUND(COALESCE(s.SpCount, 0) * 10000) <= 0) "
            "OR (%3 AND ROUND(COALESCE(s.SpCount, 0) * 10000) + m.q < 0)) ORDER BY m.StockID, m.SpCode LIMIT 1")
                                        .arg(source, c.db.dialect().boolLiteral(c.rules.noOutOfStock),
                                             c.db.dialect().boolLiteral(c.rules.noNegativeStock)));
        const Finished done{q};
        bindMovementSource(q, k, c.code, direction);
        if (!q.exec())
            return fail(c, q, error);
        if (q.next()) {
            Movement m;
            m.stockId = q.intValue(QStringLiteral("StockID"));
            m.spCode = q.text(QStringLiteral("SpCode"));
            m.spName = q.text(QStringLiteral("SpName"));
            m.count = Money::fromUnits(q.intValue(QStringLiteral("q")));
            c.refused = true;
            *error = stockRefusal(c.db, c.rules, m, q.money(QStringLiteral("OnHand")), c.sign > 0);
            return false;
        }
    }
    const bool cost = k.costBearing;
    SqlQuery& up = c.db.prepared(QStringLiteral(
        "INSERT INTO StockInfo (StockID, SpCode, SpName, SpKg, SpDW, SpColor, SpCount%1) "
        "SELECT StockID, SpCode, SpName, SpKg, SpDw, SpColor, q / 10000.0%2 FROM (%3) WHERE true ORDER BY StockID, SpCode "
        "ON CONFLICT (StockID, SpCode) DO UPDATE SET SpName=excluded.SpName, SpKg=excluded.SpKg, SpDW=excluded.SpDW, "
        "SpColor=excluded.SpColor, SpCount=ROUND(COALESCE(StockInfo.SpCount, 0) + excluded.SpCount, 4)%4")
                                     .arg(cost ? QStringLiteral(", SpMoney, SpCosQty") : QString(),
                                          cost ? QStringLiteral(", m / 10000.0, q / 10000.0") : QString(), source,
                                          cost ? QStringLiteral(", SpMoney=ROUND(COALESCE(StockInfo.SpMoney, 0) + excluded.SpMoney, 4), "
                                                                "SpCosQty=ROUND(COALESCE(StockInfo.SpCosQty, 0) + excluded.SpCosQty, 4)")
                                               : QString()));
    const Finished done{up};
    bindMovementSource(up, k, c.code, direction);
    if (!up.exec())
        return fail(c, up, error);
    return true;
}

bool moveBank(EffectContext& c, qint64 bankId, Money amount, QString* error)
{
    SqlQuery& q = c.db.prepared(QStringLiteral("UPDATE ZlBank SET BankMoney=ROUND(COALESCE(BankMoney, 0) + :d, 4) WHERE iID=:id"));
    const Finished qDone{q};
    q.bindMoney(QStringLiteral(":d"), amount);
    q.bindInt(QStringLiteral(":id"), bankId);
    if (!q.exec())
        return fail(c, q, error);
    if (q.rowsAffected() != 1) {
        *error = QStringLiteral("银行帐户（%1）不存在。").arg(bankId);
        return false;
    }
    return true;
}

// Why a settlement line's item could not be moved: missing, or a trade bill not audited.
QString itemFault(Database& db, const QString& table, const QString& item, QString* error)
{
    SqlQuery& q = db.prepared(QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode=:item").arg(table));
    const Finished done{q};
    q.bindText(QStringLiteral(":item"), item);
    if (!q.exec()) {
        *error = q.errorText();
        return {};
    }
    if (q.next() && !q.flag(QStringLiteral("IsSH")))
        return QStringLiteral("业务单据【%1】尚未审核，不能结算。").arg(item);
    return QStringLiteral("业务单据【%1】不存在。").arg(item);
}

// Receipts and payments: every line moves the settled amount of the item it names (by its
// type text), then the bank account takes the bill's total.
bool applySettlement(EffectContext& c, QString* error)
{
    const BillKindInfo& k = c.k;
    SqlQuery& h = c.db.prepared(QStringLiteral("SELECT BankID, GetedMoney FROM %1 WHERE BillCode=:code").arg(k.headerTable));
    const Finished hDone{h};
    if (!readHeader(c, h, error))
        return false;
    const qint64 bankId = h.intValue(QStringLiteral("BankID"));
    const Money total = h.money(QStringLiteral("GetedMoney"));

    SqlQuery& lines = c.db.prepared(QStringLiteral("SELECT BusBillCode, BillType, ThisGet FROM %1 WHERE BillCode=:code ORDER BY SH").arg(k.lineTable));
    const Finished linesDone{lines};
    lines.bindText(QStringLiteral(":code"), c.code);
    if (!lines.exec())
        return fail(c, lines, error);
    struct Move { QString table; QString item; Money amount; };
    QList<Move> moves;
    while (lines.next()) {
        const QString type = lines.text(QStringLiteral("BillType"));
        for (const SettlementItem& s : k.settles) {
            if (s.typeText != type)
                continue;
            const Money got = lines.money(QStringLiteral("ThisGet"));
            moves << Move{s.table, lines.text(QStringLiteral("BusBillCode")), (s.sign * c.sign) > 0 ? got : -got};
            break;
        }
    }
    // Items in a fixed order, so two receipts naming the same bills never deadlock.
    std::stable_sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) {
        return a.table != b.table ? a.table < b.table : a.item < b.item;
    });
    for (const Move& m : moves) {
        // A trade bill is settled only while audited; an opening balance by its key alone.
        // Un-audit takes the amount back whatever the item's state.
        const bool needsAudited = c.sign > 0 && m.table != kInitMoneyTable;
        SqlQuery& up = c.db.prepared(QStringLiteral("UPDATE %1 SET GetedMoney=ROUND(COALESCE(GetedMoney, 0) + :d, 4) WHERE BillCode=:item%2")
                                         .arg(m.table, needsAudited ? QStringLiteral(" AND IsSH=:t") : QString()));
        const Finished upDone{up};
        up.bindMoney(QStringLiteral(":d"), m.amount);
        up.bindText(QStringLiteral(":item"), m.item);
        if (needsAudited)
            up.bindBool(QStringLiteral(":t"), true);
        if (!up.exec())
            return fail(c, up, error);
        const int n = up.rowsAffected();
        if (n == 1)
            continue;
        if (n == 0 && c.sign < 0)
            continue;   // the item is gone: nothing to take back
        QString dbError;
        const QString fault = n == 0 ? itemFault(c.db, m.table, m.item, &dbError)
                                     : QStringLiteral("业务单据【%1】不唯一。").arg(m.item);
        *error = dbError.isEmpty() ? fault : dbError;
        return false;
    }
    return moveBank(c, bankId, (k.bankSign * c.sign) > 0 ? total : -total, error);
}

bool applyVoucher(EffectContext& c, QString* error)
{
    const BillKindInfo& k = c.k;
    SqlQuery& h = c.db.prepared(QStringLiteral("SELECT BankID, BillMoney FROM %1 WHERE BillCode=:code").arg(k.headerTable));
    const Finished hDone{h};
    if (!readHeader(c, h, error))
        return false;
    const Money total = h.money(QStringLiteral("BillMoney"));
    return moveBank(c, h.intValue(QStringLiteral("BankID")), (k.bankSign * c.sign) > 0 ? total : -total, error);
}

using Effect = bool (*)(EffectContext&, QString*);

Effect effectOf(const BillKindInfo& k)
{
    switch (k.family) {
    case BillFamily::Settlement: return applySettlement;
    case BillFamily::Voucher: return applyVoucher;
    default: return applyStock;
    }
}

bool namedByLine(Database& db, const QString& lineTable, const QString& billCode, QString* error)
{
    SqlQuery& q = db.prepared(QStringLiteral("SELECT BillCode FROM %1 WHERE BusBillCode=:sCode%2").arg(lineTable, db.dialect().firstRowOnly()));
    const Finished qDone{q};
    q.bindText(QStringLiteral(":sCode"), billCode.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return true;
    }
    return q.next();
}

bool haveBill(Database& db, const BillKindInfo& k, const QString& code, QString* error)
{
    SqlQuery& q = db.prepared(QStringLiteral("SELECT BillCode FROM %1 WHERE BillCode=:code").arg(k.headerTable));
    const Finished qDone{q};
    q.bindText(QStringLiteral(":code"), code);
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    return q.next();
}

AuditResult result(AuditStatus s, const QString& text, Prompt::Kind severity, const QString& detail = {})
{
    AuditResult r;
    r.status = s;
    r.text = text;
    r.severity = severity;
    r.detail = detail;
    return r;
}

// PostgreSQL: the whole audit as the one statement of postgresAuditStatement, run outside a
// transaction block (a statement is atomic by itself), so one round trip per bill; its result
// row tells which step stopped it.
AuditResult runOnPostgres(Database& db, BillKind kind, const QString& code, const QString& operatorName, bool audit,
                          const StockRules& rules)
{
    const BillKindInfo& k = billKind(kind);
    const BillTexts& t = k.texts;
    // The statement text is made once per kind, direction and switches (per thread).
    static thread_local QHash<int, PostgresAuditStatement> made;
    const int key = int(kind) * 8 + (audit ? 4 : 0) + (rules.noNegativeStock ? 2 : 0) + (rules.noOutOfStock ? 1 : 0);
    auto it = made.find(key);
    if (it == made.end())
        it = made.insert(key, postgresAuditStatement(kind, audit, rules));
    const PostgresAuditStatement& st = *it;
    const bool code3 = st.sql.contains(QLatin1String(":code3"));
    auto failed = [&](const QString& detail, bool busy) {
        if (busy)
            return result(AuditStatus::Busy, kBusyText, Prompt::Kind::Warning);
        const QString prefix = audit ? kAuditFailPrefix : t.unauditFailPrefix;
        return result(AuditStatus::Failed, prefix + detail, Prompt::Kind::Error, detail);
    };
    // A row changed between this statement's snapshot and its lock: run it again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        SqlQuery& q = db.prepared(st.sql);
        const Finished done{q};
        q.bindText(QStringLiteral(":code"), code).bindText(QStringLiteral(":code2"), code);
        if (code3)
            q.bindText(QStringLiteral(":code3"), code);
        q.bindBool(QStringLiteral(":f"), !audit).bindBool(QStringLiteral(":t"), audit);
        q.bindText(QStringLiteral(":m"), operatorName.trimmed());
        for (const auto& [name, value] : st.fixed)
            q.bind(name, value);
        if (!q.exec() || !q.next())
            return failed(q.errorText(), q.isBusyError());
        // The result's columns are looked up once: each lookup by name builds the record anew.
        const QSqlRecord columns = q.raw().record();
        auto at = [&](const char* c) {
            const int i = columns.indexOf(QLatin1String(c));
            return i < 0 ? QVariant() : q.raw().value(i);
        };
        auto count = [&](const char* c) { return at(c).toLongLong(); };
        auto has = [&](const char* c) { return !at(c).isNull(); };
        if (count("flipped") == 1) {
            if (count("moved") != count("wanted"))
                return failed(QStringLiteral("%1更新失败：单据 %2。")
                                  .arg(k.isStockBill() ? QStringLiteral("库存账") : QStringLiteral("结算金额或帐户余额"), code),
                              false);
            return result(AuditStatus::Done, audit ? t.auditDone : t.unauditDone, Prompt::Kind::Info);
        }
        if (count("present") == 0)
            return result(AuditStatus::NoBill, audit ? t.auditNoRow : t.unauditNoRow, Prompt::Kind::Info);
        if (count("held") == 0)
            return result(AuditStatus::AlreadyInState, audit ? t.auditAlready : t.unauditNotAudited, Prompt::Kind::Warning);
        if (count("fresh") == 0)
            continue;
        if (has("closedTo")) {
            const QString why = PeriodLock::lockedText(SqlDialect::toDate(at("closedTo")));
            return result(AuditStatus::Refused, why, Prompt::Kind::Warning, why);
        }
        if (has("named") && count("named") > 0)
            return result(AuditStatus::Referenced, t.unauditReferenced, Prompt::Kind::Warning);
        if (has("badCode")) {
            Movement m;
            m.stockId = count("badStock");
            m.spCode = q.text(QStringLiteral("badCode"));
            m.spName = q.text(QStringLiteral("badName"));
            m.count = q.money(QStringLiteral("badCount"));
            const QString why = stockRefusal(db, rules, m, q.money(QStringLiteral("onHand")), audit);
            return result(AuditStatus::Refused, why, Prompt::Kind::Warning, why);
        }
        if (has("badItem")) {
            // Items in the order of the statement's tables (settledTables).
            const QString table = settledTables(k).value(int(count("badTab")) - 1);
            const QString item = q.text(QStringLiteral("badItem"));
            if (count("badRows") > 1)
                return failed(QStringLiteral("业务单据【%1】不唯一。").arg(item), false);
            QString dbError;
            const QString fault = itemFault(db, table, item, &dbError);
            return failed(dbError.isEmpty() ? fault : dbError, false);
        }
        if (has("banked") && count("banked") != 1)
            return failed(QStringLiteral("银行帐户（%1）不存在。").arg(count("bankId")), false);
        return failed(kBillMissingText, false);
    }
    return result(AuditStatus::Busy, kBusyText, Prompt::Kind::Warning);
}

AuditResult run(Database& db, BillKind kind, const QString& billCode, const QString& operatorName, bool audit,
                const StockRules& switches)
{
    const StockRules rules = audit ? switches : switches.forUnaudit();
    const BillKindInfo& k = billKind(kind);
    const BillTexts& t = k.texts;
    const QString code = billCode.trimmed();
    const QString noRow = audit ? t.auditNoRow : t.unauditNoRow;
    const QString already = audit ? t.auditAlready : t.unauditNotAudited;
    const QString failPrefix = audit ? kAuditFailPrefix : t.unauditFailPrefix;
    auto failed = [&](const QString& detail, bool busy) {
        if (busy)
            return result(AuditStatus::Busy, kBusyText, Prompt::Kind::Warning);
        return result(AuditStatus::Failed, failPrefix + detail, Prompt::Kind::Error, detail);
    };

    if (code.isEmpty())
        return result(AuditStatus::NoBill, noRow, Prompt::Kind::Info);
    if (db.inTransaction())
        return result(AuditStatus::Busy, t.listBusy, Prompt::Kind::Info);

    if (!db.isSqlite())
        return runOnPostgres(db, kind, code, operatorName, audit, rules);

    Transaction tx(db);
    DbError why;
    if (!tx.begin(&why))
        return failed(why.message(), why.kind == DbErrorKind::Busy);
    QString err;

    SqlQuery& flip = db.prepared(QStringLiteral("UPDATE %1 SET IsSH=:t, SHMan=:m WHERE BillCode=:code AND IsSH=:f").arg(k.headerTable));
    const Finished flipDone{flip};
    flip.bindBool(QStringLiteral(":t"), audit);
    flip.bindText(QStringLiteral(":m"), operatorName.trimmed());
    flip.bindText(QStringLiteral(":code"), code);
    flip.bindBool(QStringLiteral(":f"), !audit);
    if (!flip.exec())
        return failed(flip.errorText(), flip.isBusyError());
    if (flip.rowsAffected() != 1) {
        tx.rollback();
        QString e;
        const bool exists = haveBill(db, k, code, &e);
        if (!e.isEmpty())
            return failed(e, false);
        return exists ? result(AuditStatus::AlreadyInState, already, Prompt::Kind::Warning)
                      : result(AuditStatus::NoBill, noRow, Prompt::Kind::Info);
    }

    {
        SqlQuery& dated = db.prepared(QStringLiteral("SELECT dDate FROM %1 WHERE BillCode=:code").arg(k.headerTable));
        const Finished datedDone{dated};
        dated.bindText(QStringLiteral(":code"), code);
        if (!dated.exec())
            return failed(dated.errorText(), dated.isBusyError());
        const QDate date = dated.next() ? dated.date(QStringLiteral("dDate")) : QDate();
        QString e;
        const QString closed = PeriodLock::refusal(db, {date}, &e);
        if (!e.isEmpty())
            return failed(e, false);
        if (!closed.isEmpty())
            return result(AuditStatus::Refused, closed, Prompt::Kind::Warning, closed);
    }

    // The flip holds the bill's row; a receipt saved meanwhile has claimed the same row, so
    // this read (a statement of its own, with a fresh snapshot) sees its lines.
    if (!audit && !k.referencedBy.isEmpty()) {
        QString e;
        const bool named = namedByLine(db, k.referencedBy, code, &e);
        if (!e.isEmpty())
            return failed(e, false);
        if (named)
            return result(AuditStatus::Referenced, t.unauditReferenced, Prompt::Kind::Warning);
    }

    EffectContext ctx{db, k, code, audit ? 1 : -1, rules};
    if (!effectOf(k)(ctx, &err)) {
        if (ctx.refused)
            return result(AuditStatus::Refused, err, Prompt::Kind::Warning, err);
        return failed(err, ctx.busy);
    }
    if (!tx.commit(&why))
        return failed(why.message(), why.kind == DbErrorKind::Busy);
    return result(AuditStatus::Done, audit ? t.auditDone : t.unauditDone, Prompt::Kind::Info);
}

}

namespace {

// The rights service's answer for the page button the direction stands for.
std::optional<AuditResult> refusedRight(Database& db, BillKind kind, const Actor& actor, bool audit)
{
    const QString refused = Rights::refusal(db, actor, billKind(kind).moduleKey,
                                            audit ? QStringLiteral("btnSh") : QStringLiteral("btnNoSh"));
    if (refused.isEmpty())
        return std::nullopt;
    return result(AuditStatus::Refused, refused, Prompt::Kind::Warning, refused);
}

}

namespace {

// Whatever step failed, a connection the program cut because the server stopped answering
// is told as such: the operator must reconnect, and trying again on it cannot help.
AuditResult toldIfUnanswered(Database& db, AuditResult r)
{
    if (r.ok() || !db.watch() || !db.watch()->wasCut())
        return r;
    r.status = AuditStatus::Failed;
    r.text = r.detail = kNotAnsweringText;
    r.severity = Prompt::Kind::Error;
    r.dbKind = DbErrorKind::NotAnswering;
    return r;
}

AuditResult checkedRun(Database& db, BillKind kind, const QString& billCode, const Actor& actor, bool audit,
                       const std::optional<StockRules>& given)
{
    if (const auto refused = refusedRight(db, kind, actor, audit))
        return toldIfUnanswered(db, *refused);
    StockRules rules;
    if (given) {
        rules = *given;
    } else {
        QString why;
        rules = StockRules::of(BookkeepingRules::read(db, &why));
        if (!why.isEmpty()) {
            const QString prefix = audit ? kAuditFailPrefix : billKind(kind).texts.unauditFailPrefix;
            return toldIfUnanswered(db, result(AuditStatus::Failed, prefix + why, Prompt::Kind::Error, why));
        }
    }
    return toldIfUnanswered(db, run(db, kind, billCode, actor.recordedName(), audit, rules));
}

}

AuditResult auditBill(Database& db, BillKind kind, const QString& billCode, const Actor& actor,
                      const std::optional<StockRules>& rules)
{
    return checkedRun(db, kind, billCode, actor, true, rules);
}

AuditResult unauditBill(Database& db, BillKind kind, const QString& billCode, const Actor& actor,
                        const std::optional<StockRules>& rules)
{
    return checkedRun(db, kind, billCode, actor, false, rules);
}

// ---- PostgreSQL: an audit or un-audit as one statement ----
//
// Every step of the protocol in one data-modifying statement, run outside a transaction
// block: one round trip per bill. In order of dependence:
//   snap/h/fresh  the header row as this statement's snapshot sees it, and the same row locked
//                 FOR UPDATE in the state the flip starts from. A lock that had to wait returns
//                 the newest version; when its xmin differs from the snapshot's, the row changed
//                 meanwhile (an edit, or a receipt save claiming it) and nothing here may decide
//                 on the older lines or receipt lines: the statement does nothing and is run
//                 again with a new snapshot;
//   named         un-audit of a trade bill: a receipt/payment line naming it;
// then the effects of the kind's family, each first read (and locked) and checked, and
// only applied after the flip:
//   stock         ln/mv: the lines, signed, summed per (warehouse, goods code), texts of the
//                 last line; cur/bad: with a stock switch on, the ledger rows locked in
//                 (warehouse, goods code) order and the first movement the switches refuse;
//                 up: the ledger upserts in (warehouse, goods code) order;
//   settlement    mv: the lines' amounts per settled item, signed; lk1…: the items' rows
//                 locked table by table in (table, number) order (each table waits for the one
//                 before), a trade bill only while audited on audit; bad: the first item
//                 without exactly one row (un-audit: more than one); up1…: the settled amounts;
//   bank          (receipts, payments, vouchers) the account row locked after the items, and
//                 moved by the bill's total: exactly one row;
//   flip          the conditional flip, only when nothing refuses.
// The result row tells which of these happened.
namespace {

QString settlementPart(const BillKindInfo& k, bool audit, PostgresAuditStatement& st, QStringList& flipIf,
                       QStringList& post, QStringList& wanted, QStringList& moved, QStringList& results)
{
    const int sign = audit ? 1 : -1;
    const QStringList tables = settledTables(k);
    QStringList types;
    for (const SettlementItem& s : k.settles) {
        const QString name = QStringLiteral(":ty%1").arg(types.size() + 1);
        st.fixed << qMakePair(name, QVariant(s.typeText));
        types << QStringLiteral("(CAST(%1 AS TEXT), %2, %3)").arg(name).arg(tables.indexOf(s.table) + 1).arg(s.sign * sign);
    }
    QString sql = QStringLiteral(
        "mv AS (SELECT s.tab, COALESCE(TRIM(l.BusBillCode), '') AS item, SUM(COALESCE(l.ThisGet, 0) * s.sgn) AS d "
        "FROM fresh f JOIN %1 l ON l.BillCode = f.BillCode JOIN (VALUES %2) AS s(ty, tab, sgn) ON s.ty = TRIM(l.BillType) "
        "GROUP BY s.tab, COALESCE(TRIM(l.BusBillCode), '')), ")
                      .arg(k.lineTable, types.join(QStringLiteral(", ")));
    QStringList all;
    for (int i = 1; i <= tables.size(); ++i) {
        const QString& table = tables[i - 1];
        // A trade bill is settled only while audited; an opening balance by its key alone.
        // Un-audit takes the amount back whatever the item's state.
        const QString audited = audit && table != kInitMoneyTable ? QStringLiteral(" AND x.IsSH = true") : QString();
        sql += QStringLiteral("lk%1 AS (SELECT x.BillCode FROM %2 x WHERE x.BillCode IN (SELECT item FROM mv WHERE tab = %1)%3%4 "
                              "ORDER BY x.BillCode COLLATE \"C\" FOR UPDATE), ")
                   .arg(i)
                   .arg(table, audited,
                        i > 1 ? QStringLiteral(" AND (SELECT COUNT(*) FROM lk%1) >= 0").arg(i - 1) : QString());
        all << QStringLiteral("SELECT %1 AS tab, BillCode FROM lk%1").arg(i);
        post << QStringLiteral("up%1 AS (UPDATE %2 x SET GetedMoney = ROUND(COALESCE(x.GetedMoney, 0) + mv.d, 4) FROM mv "
                               "WHERE mv.tab = %1 AND x.BillCode = mv.item%3 AND EXISTS (SELECT 1 FROM flip) RETURNING 1)")
                    .arg(i)
                    .arg(table, audited);
        moved << QStringLiteral("(SELECT COUNT(*) FROM up%1)").arg(i);
    }
    sql += QStringLiteral("lk AS (%1), "
                          "bad AS (SELECT mv.tab, mv.item, COUNT(lk.BillCode) AS n FROM mv LEFT JOIN lk ON lk.tab = mv.tab "
                          "AND lk.BillCode = mv.item GROUP BY mv.tab, mv.item HAVING COUNT(lk.BillCode) %2 "
                          "ORDER BY mv.tab, mv.item COLLATE \"C\" LIMIT 1), ")
               .arg(all.join(QStringLiteral(" UNION ALL ")), audit ? QStringLiteral("<> 1") : QStringLiteral("> 1"));
    flipIf << QStringLiteral("NOT EXISTS (SELECT 1 FROM bad)");
    wanted << QStringLiteral("(SELECT COUNT(*) FROM lk)");
    results << QStringLiteral("(SELECT tab FROM bad) AS badTab, (SELECT item FROM bad) AS badItem, (SELECT n FROM bad) AS badRows");
    return sql;
}

QString stockPart(const BillKindInfo& k, bool audit, const StockRules& rules, PostgresAuditStatement& st, QStringList& flipIf,
                  QStringList& post, QStringList& wanted, QStringList& moved, QStringList& results)
{
    const bool transfer = k.ledger == LedgerEffect::Transfer;
    const bool check = rules.noNegativeStock || rules.noOutOfStock;
    const bool cost = k.costBearing;
    auto when = [](bool c, const QString& text) { return c ? text : QString(); };
    const QString on = QStringLiteral("true"), off = QStringLiteral("false");
    const int direction = (k.ledger == LedgerEffect::Out ? -1 : 1) * (audit ? 1 : -1);
    st.fixed << qMakePair(QStringLiteral(":dir"), QVariant(direction));
    if (transfer)
        st.fixed << qMakePair(QStringLiteral(":dir2"), QVariant(direction));

    QString sql = QStringLiteral(
        "ln AS (SELECT w.StockID, TRIM(l.SpCode) AS SpCode, l.SH, TRIM(l.SpName) AS SpName, TRIM(l.SpKg) AS SpKg, "
        "TRIM(l.SpDw) AS SpDw, TRIM(l.SpColor) AS SpColor, ROUND(CAST(COALESCE(l.SpQty, 0) AS NUMERIC), 4) * w.sgn AS cnt%1 "
        "FROM fresh f JOIN %2 l ON l.BillCode = f.BillCode CROSS JOIN LATERAL %3 AS w(StockID, sgn)), "
        "mv AS (SELECT DISTINCT ON (StockID, SpCode) StockID, SpCode, SpName, SpKg, SpDw, SpColor, "
        "SUM(cnt) OVER k AS cnt%4 FROM ln WINDOW k AS (PARTITION BY StockID, SpCode) ORDER BY StockID, SpCode, SH DESC), ")
                      .arg(when(cost, QStringLiteral(", ROUND(CAST(COALESCE(l.SpMoney, 0) AS NUMERIC), 4) * w.sgn AS mny")), k.lineTable,
                           transfer ? QStringLiteral("(VALUES (f.InCK, CAST(:dir AS NUMERIC)), (f.OutCK, -CAST(:dir2 AS NUMERIC)))")
                                    : QStringLiteral("(VALUES (f.CKid, CAST(:dir AS NUMERIC)))"),
                           when(cost, QStringLiteral(", SUM(mny) OVER k AS mny")));
    if (check) {
        sql += QStringLiteral(
            "cur AS (SELECT s.StockID, s.SpCode, s.SpCount FROM StockInfo s JOIN mv ON mv.StockID = s.StockID AND mv.SpCode = s.SpCode "
            "ORDER BY s.StockID, s.SpCode FOR UPDATE OF s), "
            "bad AS (SELECT mv.StockID, mv.SpCode, mv.SpName, COALESCE(cur.SpCount, 0) AS OnHand, mv.cnt "
            "FROM mv LEFT JOIN cur ON cur.StockID = mv.StockID AND cur.SpCode = mv.SpCode "
            "WHERE mv.cnt < 0 AND ((%1 AND COALESCE(cur.SpCount, 0) <= 0) OR (%2 AND COALESCE(cur.SpCount, 0) + mv.cnt < 0)) "
            "ORDER BY mv.StockID, mv.SpCode LIMIT 1), ")
                   .arg(rules.noOutOfStock ? on : off, rules.noNegativeStock ? on : off);
        flipIf << QStringLiteral("NOT EXISTS (SELECT 1 FROM bad)");
        results << QStringLiteral("(SELECT StockID FROM bad) AS badStock, (SELECT SpCode FROM bad) AS badCode, "
                                  "(SELECT SpName FROM bad) AS badName, (SELECT OnHand FROM bad) AS onHand, "
                                  "(SELECT cnt FROM bad) AS badCount");
    }
    post << QStringLiteral(
                "up AS (INSERT INTO StockInfo (StockID, SpCode, SpName, SpKg, SpDW, SpColor, SpCount%1) "
                "SELECT StockID, SpCode, SpName, SpKg, SpDw, SpColor, cnt%2 FROM mv WHERE EXISTS (SELECT 1 FROM flip) "
                "ORDER BY StockID, SpCode ON CONFLICT (StockID, SpCode) DO UPDATE SET SpName=excluded.SpName, SpKg=excluded.SpKg, "
                "SpDW=excluded.SpDW, SpColor=excluded.SpColor, SpCount=ROUND(COALESCE(StockInfo.SpCount, 0) + excluded.SpCount, 4)%3 "
                "RETURNING 1)")
                .arg(when(cost, QStringLiteral(", SpMoney, SpCosQty")), when(cost, QStringLiteral(", mny, cnt")),
                     when(cost, QStringLiteral(", SpMoney=ROUND(COALESCE(StockInfo.SpMoney, 0) + excluded.SpMoney, 4), "
                                               "SpCosQty=ROUND(COALESCE(StockInfo.SpCosQty, 0) + excluded.SpCosQty, 4)")));
    wanted << QStringLiteral("(SELECT COUNT(*) FROM mv)");
    moved << QStringLiteral("(SELECT COUNT(*) FROM up)");
    return sql;
}

}

PostgresAuditStatement postgresAuditStatement(BillKind kind, bool audit, const StockRules& switches)
{
    const StockRules rules = audit ? switches : switches.forUnaudit();
    const BillKindInfo& k = billKind(kind);
    PostgresAuditStatement st;
    const bool guard = !audit && !k.referencedBy.isEmpty();
    const bool bank = k.bankSign != 0;
    QString columns = k.ledger == LedgerEffect::Transfer ? QStringLiteral("InCK, OutCK") : QStringLiteral("CKid");
    if (!k.isStockBill())
        columns = QStringLiteral("BankID, %1 AS total").arg(k.totalColumn);
    columns = QStringLiteral("dDate, ") + columns;

    QString sql = QStringLiteral(
        "WITH snap AS (SELECT xmin AS x FROM %1 WHERE BillCode=:code), "
        "h AS (SELECT BillCode, %2, xmin AS x FROM %1 WHERE BillCode=:code2 AND IsSH=:f FOR UPDATE), "
        "fresh AS (SELECT h.* FROM h JOIN snap ON snap.x = h.x), ")
                      .arg(k.headerTable, columns);
    QStringList flipIf, post, wanted, moved, results;
    // A bill dated in a closed period stays as it is.
    sql += QStringLiteral("closed AS (SELECT c.LockDate AS d FROM ZlCompany c JOIN fresh f ON f.dDate <= c.LockDate LIMIT 1), ");
    flipIf << QStringLiteral("NOT EXISTS (SELECT 1 FROM closed)");
    results << QStringLiteral("(SELECT d FROM closed) AS closedTo");
    if (guard) {
        sql += QStringLiteral("named AS (SELECT 1 AS n FROM %1 WHERE BusBillCode=:code3 LIMIT 1), ").arg(k.referencedBy);
        flipIf << QStringLiteral("NOT EXISTS (SELECT 1 FROM named)");
        results << QStringLiteral("(SELECT COUNT(*) FROM named) AS named");
    }
    if (k.isStockBill())
        sql += stockPart(k, audit, rules, st, flipIf, post, wanted, moved, results);
    else if (!k.settles.isEmpty())
        sql += settlementPart(k, audit, st, flipIf, post, wanted, moved, results);
    if (bank) {
        sql += QStringLiteral("bank AS (SELECT b.iID FROM ZlBank b JOIN fresh f ON b.iID = f.BankID%1 FOR UPDATE OF b), ")
                   .arg(k.settles.isEmpty() ? QString() : QStringLiteral(" WHERE (SELECT COUNT(*) FROM lk) >= 0"));
        flipIf << QStringLiteral("EXISTS (SELECT 1 FROM bank)");
        post << QStringLiteral("bk AS (UPDATE ZlBank b SET BankMoney = ROUND(COALESCE(b.BankMoney, 0) + %1 * COALESCE(f.total, 0), 4) "
                               "FROM fresh f WHERE b.iID = f.BankID AND EXISTS (SELECT 1 FROM flip) RETURNING 1)")
                    .arg(k.bankSign * (audit ? 1 : -1));
        wanted << QStringLiteral("(SELECT COUNT(*) FROM bank)");
        moved << QStringLiteral("(SELECT COUNT(*) FROM bk)");
        results << QStringLiteral("(SELECT COUNT(*) FROM bank) AS banked, (SELECT COALESCE(BankID, 0) FROM fresh) AS bankId");
    }
    QString conditions;
    for (const QString& c : flipIf)
        conditions += QStringLiteral(" AND ") + c;
    sql += QStringLiteral("flip AS (UPDATE %1 SET IsSH=:t, SHMan=:m WHERE BillCode IN (SELECT BillCode FROM fresh)%2 RETURNING BillCode)")
               .arg(k.headerTable, conditions);
    for (const QString& p : post)
        sql += QStringLiteral(", ") + p;
    if (wanted.isEmpty())
        wanted << QStringLiteral("0");
    if (moved.isEmpty())
        moved << QStringLiteral("0");
    sql += QStringLiteral(
        " SELECT (SELECT COUNT(*) FROM snap) AS present, (SELECT COUNT(*) FROM h) AS held, (SELECT COUNT(*) FROM fresh) AS fresh, "
        "(SELECT COUNT(*) FROM flip) AS flipped, %1 AS wanted, %2 AS moved")
               .arg(wanted.join(QStringLiteral(" + ")), moved.join(QStringLiteral(" + ")));
    for (const QString& r : results)
        sql += QStringLiteral(", ") + r;
    st.sql = sql;
    return st;
}


bool CheckSXSKBill(Database& db, const QString& billCode, QString* error)
{
    return namedByLine(db, QStringLiteral("SXSK_2"), billCode, error);
}

bool CheckJHFKBill(Database& db, const QString& billCode, QString* error)
{
    return namedByLine(db, QStringLiteral("JHFK_2"), billCode, error);
}

bool isNamedBySettlement(Database& db, BillKind tradeKind, const QString& billCode, QString* error)
{
    const BillKindInfo& k = billKind(tradeKind);
    return !k.referencedBy.isEmpty() && namedByLine(db, k.referencedBy, billCode, error);
}

QString namedBillDeleteText(BillKind tradeKind)
{
    return billKind(tradeKind).side == SettlementSide::Sales
               ? QStringLiteral("不能删除，原因：在销售收款单管理中已有本单据的收款记录")
               : QStringLiteral("不能删除，原因：在采购付款单管理中已有本单据的付款记录");
}

bool claimSettledItems(Database& db, BillKind settlementKind, const QList<QPair<QString, QString>>& typeAndCode,
                       QString* error, DbErrorKind* kind)
{
    const BillKindInfo& k = billKind(settlementKind);
    QList<QPair<QString, QString>> items;   // (table, number)
    for (const auto& [type, code] : typeAndCode) {
        for (const SettlementItem& s : k.settles) {
            if (s.typeText == type.trimmed() && s.table != kInitMoneyTable && !code.trimmed().isEmpty()) {
                items << qMakePair(s.table, code.trimmed());
                break;
            }
        }
    }
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    for (const auto& [table, code] : items) {
        // A write that changes nothing: on PostgreSQL it takes the row's lock and makes a new
        // row version, which an un-audit or delete waiting on the row notices.
        SqlQuery& q = db.prepared(QStringLiteral("UPDATE %1 SET IsSH=IsSH WHERE BillCode=:c AND IsSH=:t").arg(table));
        const Finished done{q};
        q.bindText(QStringLiteral(":c"), code);
        q.bindBool(QStringLiteral(":t"), true);
        if (!q.exec()) {
            *error = q.isBusyError() ? kBusyText : q.errorText();
            if (kind)
                *kind = q.error().kind;
            return false;
        }
        if (q.rowsAffected() != 1) {
            QString dbError;
            const QString fault = itemFault(db, table, code, &dbError);
            *error = dbError.isEmpty() ? fault : dbError;
            return false;
        }
    }
    return true;
}

}
