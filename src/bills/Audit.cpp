#include "bills/Audit.h"

#include "base/Money.h"
#include "base/Prompt.h"
#include "bills/StockLedger.h"

namespace nv {

namespace {

// Statements of the audit are prepared once per connection (Database::prepared); each use
// releases its result at the end of the scope so no read snapshot stays open.
struct Finished
{
    SqlQuery& q;
    ~Finished() { q.raw().finish(); }
};

bool isBusy(const SqlQuery& q) { return q.isBusyError(); }

// The per-family effects on the stored bill. Each returns false with *error on failure.
struct EffectContext
{
    Database& db;
    const BillKindInfo& k;
    QString code;
    int sign;              // +1 audit, -1 un-audit
    bool busy = false;
};

bool fail(EffectContext& c, const SqlQuery& q, QString* error)
{
    c.busy = isBusy(q);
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

// Stock bills: every stored line moves the ledger row(s) of its warehouse(s).
bool applyStock(EffectContext& c, QString* error)
{
    const BillKindInfo& k = c.k;
    SqlQuery& h = c.db.prepared(QStringLiteral("SELECT * FROM %1 WHERE BillCode=:code").arg(k.headerTable));
    const Finished hDone{h};
    if (!readHeader(c, h, error))
        return false;
    const bool transfer = k.ledger == LedgerEffect::Transfer;
    const qint64 ck = transfer ? h.intValue(QStringLiteral("InCK")) : h.intValue(QStringLiteral("CKid"));
    const qint64 outCk = transfer ? h.intValue(QStringLiteral("OutCK")) : 0;

    QString cols = QStringLiteral("SpCode, SpName, SpKg, SpDw, SpColor, SpQty");
    if (k.costBearing)
        cols += QStringLiteral(", SpMoney");
    SqlQuery& lines = c.db.prepared(QStringLiteral("SELECT %1 FROM %2 WHERE BillCode=:code ORDER BY SH").arg(cols, k.lineTable));
    const Finished linesDone{lines};
    lines.bindText(QStringLiteral(":code"), c.code);
    if (!lines.exec())
        return fail(c, lines, error);

    // Read every line before moving anything: a PostgreSQL connection streams a forward-only
    // result row by row and drops its remainder when the next statement runs.
    const int direction = (k.ledger == LedgerEffect::Out ? -1 : 1) * c.sign;
    QList<Movement> moves;
    while (lines.next()) {
        Movement m;
        m.stockId = ck;
        m.spCode = lines.text(QStringLiteral("SpCode"));
        m.spName = lines.text(QStringLiteral("SpName"));
        m.spKg = lines.text(QStringLiteral("SpKg"));
        m.spDw = lines.text(QStringLiteral("SpDw"));
        m.spColor = lines.text(QStringLiteral("SpColor"));
        const Money qty = lines.money(QStringLiteral("SpQty"));
        m.count = direction > 0 ? qty : -qty;
        if (k.costBearing) {
            const Money amount = lines.money(QStringLiteral("SpMoney"));
            m.costBearing = true;
            m.money = direction > 0 ? amount : -amount;
            m.cosQty = m.count;
        }
        moves << m;
        if (transfer) {
            m.stockId = outCk;
            m.count = -m.count;
            moves << m;
        }
    }
    StockLedger ledger(c.db);
    for (const Movement& m : moves) {
        if (!ledger.apply(m, error)) {
            c.busy = *error == kBusyText;
            return false;
        }
    }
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
    for (const Move& m : moves) {
        SqlQuery& up = c.db.prepared(QStringLiteral("UPDATE %1 SET GetedMoney=ROUND(COALESCE(GetedMoney, 0) + :d, 4) WHERE BillCode=:item").arg(m.table));
        const Finished upDone{up};
        up.bindMoney(QStringLiteral(":d"), m.amount);
        up.bindText(QStringLiteral(":item"), m.item);
        if (!up.exec())
            return fail(c, up, error);
        if (up.rowsAffected() != 1) {
            *error = QStringLiteral("业务单据【%1】不存在。").arg(m.item);
            return false;
        }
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

AuditResult result(AuditStatus s, const QString& text, const QString& caption, const QString& detail = {})
{
    AuditResult r;
    r.status = s;
    r.text = text;
    r.caption = caption;
    r.detail = detail;
    return r;
}

AuditResult run(Database& db, BillKind kind, const QString& billCode, const QString& operatorName, bool audit)
{
    const BillKindInfo& k = billKind(kind);
    const BillTexts& t = k.texts;
    const QString code = billCode.trimmed();
    const QString noRow = audit ? t.auditNoRow : t.unauditNoRow;
    const QString already = audit ? t.auditAlready : t.unauditNotAudited;
    const QString failPrefix = audit ? kAuditFailPrefix : t.unauditFailPrefix;
    auto failed = [&](const QString& detail, bool busy) {
        if (busy)
            return result(AuditStatus::Busy, kBusyText, kCaptionWarning);
        return result(AuditStatus::Failed, failPrefix + detail, kCaptionError, detail);
    };

    if (code.isEmpty())
        return result(AuditStatus::NoBill, noRow, kCaptionInfo);
    if (db.inTransaction())
        return result(AuditStatus::Busy, t.listBusy, kCaptionInfo);

    Transaction tx(db);
    QString err;
    if (!tx.begin(&err))
        return failed(err, err == kBusyText || err.contains(QLatin1String("locked"), Qt::CaseInsensitive));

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
        return exists ? result(AuditStatus::AlreadyInState, already, kCaptionWarning)
                      : result(AuditStatus::NoBill, noRow, kCaptionInfo);
    }

    if (!audit && !k.referencedBy.isEmpty()) {
        QString e;
        const bool named = namedByLine(db, k.referencedBy, code, &e);
        if (!e.isEmpty())
            return failed(e, false);
        if (named)
            return result(AuditStatus::Referenced, t.unauditReferenced, kCaptionWarning);
    }

    EffectContext ctx{db, k, code, audit ? 1 : -1};
    if (!effectOf(k)(ctx, &err))
        return failed(err, ctx.busy);
    if (!tx.commit(&err))
        return failed(err, err.contains(QLatin1String("locked"), Qt::CaseInsensitive));
    return result(AuditStatus::Done, audit ? t.auditDone : t.unauditDone, kCaptionInfo);
}

}

AuditResult auditBill(Database& db, BillKind kind, const QString& billCode, const QString& operatorName)
{
    return run(db, kind, billCode, operatorName, true);
}

AuditResult unauditBill(Database& db, BillKind kind, const QString& billCode, const QString& operatorName)
{
    return run(db, kind, billCode, operatorName, false);
}

bool CheckSXSKBill(Database& db, const QString& billCode, QString* error)
{
    return namedByLine(db, QStringLiteral("SXSK_2"), billCode, error);
}

bool CheckJHFKBill(Database& db, const QString& billCode, QString* error)
{
    return namedByLine(db, QStringLiteral("JHFK_2"), billCode, error);
}

}
