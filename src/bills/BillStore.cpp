/*
 * Saves, deletes and loads bills, driven by each kind's BillKindInfo: its tables, header and line
 * fields, family and total column. saveNew and saveEdit follow the same order: the rights check,
 * input validation, selecting and numbering the keyed lines, then a transaction in which the
 * closed-period check comes before any write. Every early return happens before commit, and the
 * caller's bill gets its number, operator, stamps and lines only after commit succeeds. An edit
 * needs the bill still unaudited with LastDate as loaded, and remove likewise deletes only an
 * unaudited header. bindHeader, readHeader, bindLine and readLine map each field enum to its
 * column and value type.
 */
#include "bills/BillStore.h"

#include "admin/PeriodLock.h"
#include "admin/Rights.h"
#include "base/Clock.h"
#include "bills/Audit.h"
#include "db/DataServices.h"

#include <QSet>

namespace nv {

using H = HeaderField;
using L = LineField;

// Lines that already have a positive number keep it, and a repeated positive number returns false
// before any line is changed. Lines numbered zero or less are then numbered after the larger of
// highestStored and the highest kept number. For example, highestStored 3 with numbers {2, 0, 7,
// 0} gives the zeros 8 and 9.
bool numberNewLines(QList<BillLine>& lines, int highestStored)
{
    int next = highestStored;
    QSet<int> seen;
    for (const BillLine& l : lines) {
        if (l.sh > 0) {
            if (seen.contains(l.sh))
                return false;
            seen.insert(l.sh);
            next = std::max(next, l.sh);
        }
    }
    for (BillLine& l : lines)
        if (l.sh <= 0)
            l.sh = ++next;
    return true;
}

namespace {

// Text fields are trimmed before binding. The placeholder name comes from the caller, so the same
// function serves both INSERT and UPDATE.
void bindHeader(SqlQuery& q, const QString& ph, HeaderField f, const BillHeader& h)
{
    switch (f) {
    case H::BillCode: q.bindText(ph, h.billCode.trimmed()); break;
    case H::dDate: q.bindDate(ph, h.date); break;
    case H::Handler: q.bindText(ph, h.handler.trimmed()); break;
    case H::Note: q.bindText(ph, h.note.trimmed()); break;
    case H::Remark: q.bindText(ph, h.remark.trimmed()); break;
    case H::IsSH: q.bindBool(ph, h.isSH); break;
    case H::SHMan: q.bindText(ph, h.shMan.trimmed()); break;
    case H::OperMan: q.bindText(ph, h.operMan.trimmed()); break;
    case H::InputDate: q.bindStamp(ph, h.inputDate); break;
    case H::LastDate: q.bindStamp(ph, h.lastDate); break;
    case H::UnitCode: q.bindText(ph, h.unitCode.trimmed()); break;
    case H::TheUnit: q.bindText(ph, h.theUnit.trimmed()); break;
    case H::UnitAddr: q.bindText(ph, h.unitAddr.trimmed()); break;
    case H::UnitPhone: q.bindText(ph, h.unitPhone.trimmed()); break;
    case H::UnitMan: q.bindText(ph, h.unitMan.trimmed()); break;
    case H::DBillCode: q.bindText(ph, h.dBillCode.trimmed()); break;
    case H::CKid: q.bindInt(ph, h.ckId); break;
    case H::BillMoney: q.bindMoney(ph, h.billMoney); break;
    case H::GetedMoney: q.bindMoney(ph, h.getedMoney); break;
    case H::NotGetMoney: q.bindMoney(ph, h.notGetMoney); break;
    case H::IsOver: q.bindBool(ph, h.isOver); break;
    case H::IsFp: q.bindBool(ph, h.isFp); break;
    case H::FpCode: q.bindText(ph, h.fpCode.trimmed()); break;
    case H::InOutType: q.bindText(ph, h.inOutType.trimmed()); break;
    case H::OutCK: q.bindInt(ph, h.outCk); break;
    case H::OutCKName: q.bindText(ph, h.outCkName.trimmed()); break;
    case H::InCK: q.bindInt(ph, h.inCk); break;
    case H::InCKName: q.bindText(ph, h.inCkName.trimmed()); break;
    case H::BankID: q.bindInt(ph, h.bankId); break;
    case H::BankName: q.bindText(ph, h.bankName.trimmed()); break;
    case H::BankCode: q.bindText(ph, h.bankCode.trimmed()); break;
    }
}

// The column name comes from headerColumn for this kind. Each field is read with the same type its
// bind uses.
void readHeader(const SqlQuery& q, const BillKindInfo& k, HeaderField f, BillHeader& h)
{
    const QString c = headerColumn(k, f);
    switch (f) {
    case H::BillCode: h.billCode = q.text(c); break;
    case H::dDate: h.date = q.date(c); break;
    case H::Handler: h.handler = q.text(c); break;
    case H::Note: h.note = q.text(c); break;
    case H::Remark: h.remark = q.text(c); break;
    case H::IsSH: h.isSH = q.flag(c); break;
    case H::SHMan: h.shMan = q.text(c); break;
    case H::OperMan: h.operMan = q.text(c); break;
    case H::InputDate: h.inputDate = q.stamp(c); break;
    case H::LastDate: h.lastDate = q.stamp(c); break;
    case H::UnitCode: h.unitCode = q.text(c); break;
    case H::TheUnit: h.theUnit = q.text(c); break;
    case H::UnitAddr: h.unitAddr = q.text(c); break;
    case H::UnitPhone: h.unitPhone = q.text(c); break;
    case H::UnitMan: h.unitMan = q.text(c); break;
    case H::DBillCode: h.dBillCode = q.text(c); break;
    case H::CKid: h.ckId = q.intValue(c); break;
    case H::BillMoney: h.billMoney = q.money(c); break;
    case H::GetedMoney: h.getedMoney = q.money(c); break;
    case H::NotGetMoney: h.notGetMoney = q.money(c); break;
    case H::IsOver: h.isOver = q.flag(c); break;
    case H::IsFp: h.isFp = q.flag(c); break;
    case H::FpCode: h.fpCode = q.text(c); break;
    case H::InOutType: h.inOutType = q.text(c); break;
    case H::OutCK: h.outCk = q.intValue(c); break;
    case H::OutCKName: h.outCkName = q.text(c); break;
    case H::InCK: h.inCk = q.intValue(c); break;
    case H::InCKName: h.inCkName = q.text(c); break;
    case H::BankID: h.bankId = q.intValue(c); break;
    case H::BankName: h.bankName = q.text(c); break;
    case H::BankCode: h.bankCode = q.text(c); break;
    }
}

void bindLine(SqlQuery& q, const QString& ph, LineField f, const BillLine& l)
{
    switch (f) {
    case L::SpCode: q.bindText(ph, l.spCode.trimmed()); break;
    case L::SpName: q.bindText(ph, l.spName.trimmed()); break;
    case L::SpKg: q.bindText(ph, l.spKg.trimmed()); break;
    case L::SpDw: q.bindText(ph, l.spDw.trimmed()); break;
    case L::SpColor: q.bindText(ph, l.spColor.trimmed()); break;
    case L::SpQty: q.bindMoney(ph, l.qty); break;
    case L::SpPrice: q.bindMoney(ph, l.price); break;
    case L::JK: q.bindMoney(ph, l.jk); break;
    case L::JKPrice: q.bindMoney(ph, l.jkPrice); break;
    case L::SpMoney: q.bindMoney(ph, l.amount); break;
    case L::SpNote: q.bindText(ph, l.spNote.trimmed()); break;
    case L::SpPDQty: q.bindMoney(ph, l.pdQty); break;
    case L::SpSysQty: q.bindMoney(ph, l.sysQty); break;
    case L::BusBillCode: q.bindText(ph, l.busBillCode.trimmed()); break;
    case L::BillType: q.bindText(ph, l.billType.trimmed()); break;
    case L::ThisGet: q.bindMoney(ph, l.thisGet); break;
    case L::GetNote: q.bindText(ph, l.getNote.trimmed()); break;
    case L::FeeName: q.bindText(ph, l.feeName.trimmed()); break;
    case L::FeeMoney: q.bindMoney(ph, l.feeMoney); break;
    case L::FeeNote: q.bindText(ph, l.feeNote.trimmed()); break;
    }
}

// Line columns depend only on the field, not on the kind.
void readLine(const SqlQuery& q, LineField f, BillLine& l)
{
    const QString c = lineColumn(f);
    switch (f) {
    case L::SpCode: l.spCode = q.text(c); break;
    case L::SpName: l.spName = q.text(c); break;
    case L::SpKg: l.spKg = q.text(c); break;
    case L::SpDw: l.spDw = q.text(c); break;
    case L::SpColor: l.spColor = q.text(c); break;
    case L::SpQty: l.qty = q.money(c); break;
    case L::SpPrice: l.price = q.money(c); break;
    case L::JK: l.jk = q.money(c); break;
    case L::JKPrice: l.jkPrice = q.money(c); break;
    case L::SpMoney: l.amount = q.money(c); break;
    case L::SpNote: l.spNote = q.text(c); break;
    case L::SpPDQty: l.pdQty = q.money(c); break;
    case L::SpSysQty: l.sysQty = q.money(c); break;
    case L::BusBillCode: l.busBillCode = q.text(c); break;
    case L::BillType: l.billType = q.text(c); break;
    case L::ThisGet: l.thisGet = q.money(c); break;
    case L::GetNote: l.getNote = q.text(c); break;
    case L::FeeName: l.feeName = q.text(c); break;
    case L::FeeMoney: l.feeMoney = q.money(c); break;
    case L::FeeNote: l.feeNote = q.text(c); break;
    }
}

// Stamps are stored to the second; a save of changes always moves LastDate forward so the
// loaded value of an earlier save never matches again.
QDateTime saveStamp(const QDateTime& loaded)
{
    QDateTime now = Clock::now();
    // Milliseconds are dropped so the value matches what is stored. If the loaded stamp has second
    // 5 and now truncates to second 5, the result is second 6, which keeps the stamp strictly
    // later.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    if (loaded.isValid() && now <= loaded)
        now = loaded.addSecs(1);
    return now;
}

// A failure with the text to show: the fixed text of a transient error, else the database's
// (or the refusal's) own text.
StoreResult failure(const DbError& e)
{
    StoreResult r;
    // busy lets a caller tell a busy database apart from other failures.
    r.busy = e.kind == DbErrorKind::Busy;
    r.message = e.reportText();
    return r;
}

StoreResult refusal(const QString& text)
{
    StoreResult r;
    r.message = text;
    r.refused = true;
    return r;
}

// The first input problem of the bill, as a refusal; nullopt when the bill passes.
std::optional<StoreResult> inputRefusal(const Bill& bill, bool stored)
{
    // Only the first problem is returned, both as text and as the DraftProblem itself. stored
    // tells the draft whether the bill already exists.
    const QList<DraftProblem> problems = BillDraft(bill, stored).validate();
    if (problems.isEmpty())
        return std::nullopt;
    StoreResult r = refusal(problems.first().text);
    r.problem = problems.first();
    return r;
}

StoreResult statementFailure(const SqlQuery& q)
{
    return failure(q.error());
}

// A failure whose text was made elsewhere (a composed message or a refusal by a check).
DbError otherError(const QString& text)
{
    return {DbErrorKind::Other, text};
}

// Header columns a save of changes writes: everything but the number, the audit state,
// the creation stamp and the values fixed at creation (NotGetMoney, IsOver; the settled
// amount of a trade bill, which only receipts and payments move).
bool editable(const BillKindInfo& k, HeaderField f)
{
    switch (f) {
    // These are never written by an edit.
    case H::BillCode: case H::IsSH: case H::SHMan: case H::OperMan: case H::InputDate: case H::LastDate:
    case H::NotGetMoney: case H::IsOver:
        return false;
    case H::GetedMoney:
        // GetedMoney is rewritten only when it is the kind's total column.
        return k.totalColumn == QLatin1String("GetedMoney");
    default:
        return true;
    }
}

void setTotal(const BillKindInfo& k, BillHeader& h, Money total)
{
    // A kind whose total column is neither of these leaves the header's amounts as they are.
    if (k.totalColumn == QLatin1String("BillMoney"))
        h.billMoney = total;
    else if (k.totalColumn == QLatin1String("GetedMoney"))
        h.getedMoney = total;
}

QList<BillLine> keyedLines(const BillKindInfo& k, const QList<BillLine>& lines)
{
    QList<BillLine> r;
    // A line is dropped when its key is empty. The key is not trimmed here.
    for (const BillLine& l : lines)
        if (!l.key(k).isEmpty())
            r << l;
    return r;
}

const QString kDuplicateLineText = QStringLiteral("表格中的行号重复，不能保存。");

// The closed-period refusal for the dates a write touches, asked inside its transaction.
std::optional<StoreResult> lockRefusal(Database& db, const QList<QDate>& dates)
{
    QString err;
    // A non-empty err means the check itself failed. That is reported as a failure and takes
    // precedence over any refusal text.
    const QString refused = PeriodLock::refusal(db, dates, &err);
    if (!err.isEmpty())
        return failure(otherError(err));
    if (!refused.isEmpty())
        return refusal(refused);
    return std::nullopt;
}

// The stored bill's date (invalid when the bill is missing: the write itself then says so)
// and its closed-period refusal together with the date it is to have (when valid).
std::optional<StoreResult> storedLockRefusal(Database& db, const BillKindInfo& k, const QString& code, const QDate& newDate)
{
    // Reads the stored date inside the same transaction as the write that follows.
    SqlQuery q(db, QStringLiteral("SELECT dDate FROM %1 WHERE BillCode=:code").arg(k.headerTable));
    q.bindText(QStringLiteral(":code"), code);
    if (!q.exec())
        return statementFailure(q);
    const QDate stored = q.next() ? q.date(QStringLiteral("dDate")) : QDate();
    return lockRefusal(db, {stored, newDate});
}

}

bool BillStore::insertHeader(const BillKindInfo& k, const Bill& bill, const QString& code, const QString& op,
                             const QDateTime& now, DbError* error, bool* duplicate)
{
    // A fresh bill is forced unaudited, recorded under the operator and stamped twice with the
    // same time. A trade bill also starts with nothing settled and all of BillMoney unpaid, and
    // its invoice flag follows whether FpCode is filled.
    BillHeader h = bill.header;
    h.billCode = code;
    h.isSH = false;
    h.shMan.clear();
    h.operMan = op;
    h.inputDate = h.lastDate = now;
    if (k.family == BillFamily::Trade) {
        h.getedMoney = Money();
        h.notGetMoney = h.billMoney;
        h.isOver = false;
        h.isFp = !h.fpCode.trimmed().isEmpty();
    }
    QStringList cols, phs;
    // Placeholders :h0, :h1 and so on follow the order of headerFields, which the binding loop
    // below repeats.
    for (int i = 0; i < k.headerFields.size(); ++i) {
        cols << headerColumn(k, k.headerFields[i]);
        phs << QStringLiteral(":h%1").arg(i);
    }
    SqlQuery q(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(k.headerTable, cols.join(QLatin1Char(',')), phs.join(QLatin1Char(','))));
    for (int i = 0; i < k.headerFields.size(); ++i)
        bindHeader(q, phs[i], k.headerFields[i], h);
    if (!q.exec()) {
        *error = q.error();
        *duplicate = error->kind == DbErrorKind::UniqueViolation;
        return false;
    }
    return true;
}

bool BillStore::insertLines(const BillKindInfo& k, const QString& code, const QList<BillLine>& lines, DbError* error)
{
    if (k.family == BillFamily::Settlement) {
        // The bills a receipt or payment names must stay audited while it names them.
        QList<QPair<QString, QString>> named;
        for (const BillLine& l : lines)
            named << qMakePair(l.billType, l.busBillCode);
        QString why;
        DbErrorKind kind = DbErrorKind::Other;
        if (!claimSettledItems(m_db, k.kind, named, &why, &kind)) {
            *error = {kind, why};
            return false;
        }
    }
    // BillCode and SH are always the first two columns, so line field i binds to phs[i + 2].
    QStringList cols = {QStringLiteral("BillCode"), QStringLiteral("SH")};
    QStringList phs = {QStringLiteral(":code"), QStringLiteral(":sh")};
    for (int i = 0; i < k.lineFields.size(); ++i) {
        cols << lineColumn(k.lineFields[i]);
        phs << QStringLiteral(":l%1").arg(i);
    }
    SqlQuery q(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(k.lineTable, cols.join(QLatin1Char(',')), phs.join(QLatin1Char(','))));
    // One statement is rebound for each line. The first failing line stops the loop, and the lines
    // already inserted stay inside the open transaction.
    for (const BillLine& l : lines) {
        q.bindText(QStringLiteral(":code"), code);
        q.bindInt(QStringLiteral(":sh"), l.sh);
        for (int i = 0; i < k.lineFields.size(); ++i)
            bindLine(q, phs[i + 2], k.lineFields[i], l);
        if (!q.exec()) {
            *error = q.error();
            return false;
        }
    }
    return true;
}

// The rights service's answer for the list button whose work the save does.
std::optional<StoreResult> rightsRefusal(Database& db, const Actor& actor, BillKind kind, const char* control)
{
    const QString refused = Rights::refusal(db, actor, billKind(kind).moduleKey, QLatin1String(control));
    if (refused.isEmpty())
        return std::nullopt;
    return refusal(refused);
}

StoreResult BillStore::saveNew(Bill& bill, const Actor& actor)
{
    // Rights are checked before validation, so an actor without the right gets the rights text
    // even when the input is also invalid.
    if (auto refused = rightsRefusal(m_db, actor, bill.kind, "btnAdd"))
        return *refused;
    const QString operatorName = actor.recordedName();
    if (auto refused = inputRefusal(bill, false))
        return *refused;
    const BillKindInfo& k = billKind(bill.kind);
    QList<BillLine> lines = keyedLines(k, bill.lines);
    // A new bill has no stored lines, so numbering starts after 0. Repeated numbers are refused
    // before any transaction opens.
    if (!numberNewLines(lines, 0))
        return refusal(kDuplicateLineText);
    BillHeader& h = bill.header;
    // The total is written into the caller's header here, before the transaction, from the keyed
    // lines only.
    setTotal(k, h, billTotal(k, lines));

    Transaction tx(m_db);
    DbError why;
    if (!tx.begin(&why))
        return failure(why);
    // The closed-period check runs inside the transaction, against the date being saved.
    if (auto refused = lockRefusal(m_db, {h.date}))
        return *refused;
    // With an invalid loaded stamp, the result is simply the current time truncated to the second.
    const QDateTime now = saveStamp(QDateTime());
    QString code, err;
    DbError insertError;   // the last attempt's failure, classified where it arose
    DbErrorKind numberingKind = DbErrorKind::None;
    // insertWithBillNumber supplies candidate codes from the kind's prefix. The callback inserts
    // the header and then the lines under each candidate, and clears insertError first so it
    // describes only the latest attempt.
    const bool ok = insertWithBillNumber(
        m_db, k.headerTable, QStringLiteral("BillCode"), k.prefix,
        [&](const QString& c, QString* e, bool* dup) {
            insertError = {};
            if (insertHeader(k, bill, c, operatorName, now, &insertError, dup) && insertLines(k, c, lines, &insertError))
                return true;
            *e = insertError.text;
            return false;
        },
        &code, &err, &numberingKind);
    if (!ok) {
        // A numbering statement's kind, else the insert's when its failure is the one reported.
        DbErrorKind kind = numberingKind;
        // A numbering statement's own kind is reported first. Otherwise the insert's kind is used
        // when its text is the one reported, which keeps a busy or unique-violation
        // classification; anything else becomes Other.
        if (kind == DbErrorKind::None)
            kind = !insertError.ok() && insertError.text == err ? insertError.kind : DbErrorKind::Other;
        return failure({kind, err});
    }
    if (!tx.commit(&why))
        return failure(why);

    // After commit, the caller's header takes the values insertHeader wrote.
    h.billCode = code;
    h.isSH = false;
    h.operMan = operatorName;
    h.inputDate = h.lastDate = now;
    if (k.family == BillFamily::Trade) {
        h.getedMoney = Money();
        h.notGetMoney = h.billMoney;
        h.isFp = !h.fpCode.trimmed().isEmpty();
    }
    // The caller's lines become the saved ones: keyless rows are dropped and new lines carry their
    // assigned numbers.
    bill.lines = lines;
    StoreResult r;
    r.ok = true;
    r.code = code;
    return r;
}

StoreResult BillStore::saveEdit(Bill& bill, const Actor& actor)
{
    if (auto refused = rightsRefusal(m_db, actor, bill.kind, "btnMod"))
        return *refused;
    const QString operatorName = actor.recordedName();
    if (auto refused = inputRefusal(bill, true))
        return *refused;
    const BillKindInfo& k = billKind(bill.kind);
    BillHeader& h = bill.header;
    // The trimmed code is used both for the update and for the line rewrite.
    const QString code = h.billCode.trimmed();
    QList<BillLine> lines = keyedLines(k, bill.lines);
    const Money total = billTotal(k, lines);

    Transaction tx(m_db);
    DbError why;
    if (!tx.begin(&why))
        return failure(why);
    if (auto refused = storedLockRefusal(m_db, k, code, h.date))
        return *refused;

    // The loaded LastDate is passed in so the new stamp is strictly later than the one the edit
    // started from.
    const QDateTime now = saveStamp(h.lastDate);
    // The write goes through a copy, so the caller's header is changed only after commit.
    BillHeader w = h;
    setTotal(k, w, total);
    if (k.family == BillFamily::Trade)
        w.isFp = !w.fpCode.trimmed().isEmpty();
    QStringList sets;
    QList<HeaderField> fields;
    for (HeaderField f : k.headerFields) {
        if (!editable(k, f))
            continue;
        // Placeholders are numbered by position in fields, so skipped fields leave no gaps. For
        // example, BillCode, dDate and Handler give dDate :h0 and Handler :h1.
        sets << QStringLiteral("%1=:h%2").arg(headerColumn(k, f)).arg(fields.size());
        fields << f;
    }
    sets << QStringLiteral("OperMan=:op") << QStringLiteral("LastDate=:now");
    // A bill loaded without LastDate only matches a row whose LastDate is still NULL.
    const QString tokenCondition = h.lastDate.isValid() ? QStringLiteral("LastDate=:loaded") : QStringLiteral("LastDate IS NULL");
    SqlQuery up(m_db, QStringLiteral("UPDATE %1 SET %2 WHERE BillCode=:code AND IsSH=:f AND %3")
                          .arg(k.headerTable, sets.join(QLatin1Char(',')), tokenCondition));
    for (int i = 0; i < fields.size(); ++i)
        bindHeader(up, QStringLiteral(":h%1").arg(i), fields[i], w);
    up.bindText(QStringLiteral(":op"), operatorName.trimmed());
    up.bindStamp(QStringLiteral(":now"), now);
    up.bindText(QStringLiteral(":code"), code);
    up.bindBool(QStringLiteral(":f"), false);
    if (h.lastDate.isValid())
        up.bindStamp(QStringLiteral(":loaded"), h.lastDate);
    if (!up.exec())
        return statementFailure(up);
    // No row updated means the bill is missing, audited, or saved by someone else since it was
    // loaded. A second read tells these apart: no row gives the missing text, IsSH gives the
    // kind's audited text, and anything else is a stale edit.
    if (up.rowsAffected() != 1) {
        SqlQuery st(m_db, QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode=:code").arg(k.headerTable));
        st.bindText(QStringLiteral(":code"), code);
        if (!st.exec())
            return statementFailure(st);
        if (!st.next())
            return refusal(kBillMissingText);
        return refusal(st.flag(QStringLiteral("IsSH")) ? k.texts.editAudited : kStaleEditText);
    }

    // The stored lines become exactly the saved rows.
    const int highest = highestLineNumber(bill.kind, code, &why);
    // The highest stored number is read before the delete, so new lines are numbered after every
    // stored number, including those being removed.
    if (!why.ok())
        return failure(why);
    // Repeated numbers are refused here, after the header update but before commit.
    if (!numberNewLines(lines, highest))
        return refusal(kDuplicateLineText);
    // Every stored line of the bill is deleted, then the saved rows are inserted again.
    SqlQuery del(m_db, QStringLiteral("DELETE FROM %1 WHERE BillCode=:code").arg(k.lineTable));
    del.bindText(QStringLiteral(":code"), code);
    if (!del.exec())
        return statementFailure(del);
    if (!insertLines(k, code, lines, &why))
        return failure(why);
    if (!tx.commit(&why))
        return failure(why);

    // The caller's header takes the written values, with the code, operator and new stamp set
    // explicitly.
    h = w;
    h.billCode = code;
    h.operMan = operatorName;
    h.lastDate = now;
    bill.lines = lines;
    StoreResult r;
    r.ok = true;
    r.code = code;
    return r;
}

StoreResult BillStore::remove(BillKind kind, const QString& billCode)
{
    const BillKindInfo& k = billKind(kind);
    const QString code = billCode.trimmed();
    Transaction tx(m_db);
    DbError why;
    if (!tx.begin(&why))
        return failure(why);
    // Only the stored date is checked, since a delete gives no new date.
    if (auto refused = storedLockRefusal(m_db, k, code, QDate()))
        return *refused;
    // Only an unaudited header is deleted. An audited one is left as it is and explained below.
    SqlQuery del(m_db, QStringLiteral("DELETE FROM %1 WHERE BillCode=:code AND IsSH=:f").arg(k.headerTable));
    del.bindText(QStringLiteral(":code"), code);
    del.bindBool(QStringLiteral(":f"), false);
    if (!del.exec())
        return statementFailure(del);
    if (del.rowsAffected() != 1) {
        SqlQuery st(m_db, QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode=:code").arg(k.headerTable));
        st.bindText(QStringLiteral(":code"), code);
        if (!st.exec())
            return statementFailure(st);
        // A row that still exists must be audited, because the delete excluded only those.
        return refusal(st.next() ? k.texts.deleteAudited : kBillMissingText);
    }
    // Checked after the delete holds the row, so a receipt saved meanwhile is seen.
    QString err;
    // An empty err means the bill is named by a receipt or payment, which gives a refusal. A
    // non-empty err means the check failed. Either way the transaction is not committed.
    if (isNamedBySettlement(m_db, kind, code, &err))
        return err.isEmpty() ? refusal(namedBillDeleteText(kind)) : failure(otherError(err));
    // The lines are deleted last, after the header delete and the settlement check have both
    // passed.
    SqlQuery lines(m_db, QStringLiteral("DELETE FROM %1 WHERE BillCode=:code").arg(k.lineTable));
    lines.bindText(QStringLiteral(":code"), code);
    if (!lines.exec())
        return statementFailure(lines);
    if (!tx.commit(&why))
        return failure(why);
    StoreResult r;
    r.ok = true;
    r.code = code;
    return r;
}

std::optional<Bill> BillStore::load(BillKind kind, const QString& billCode, QString* error)
{
    const BillKindInfo& k = billKind(kind);
    if (error)
        error->clear();
    const QString code = billCode.trimmed();
    // The dialect's firstRowOnly suffix limits the read to one header row.
    SqlQuery hq(m_db, QStringLiteral("SELECT * FROM %1 WHERE BillCode=:code%2").arg(k.headerTable, m_db.dialect().firstRowOnly()));
    hq.bindText(QStringLiteral(":code"), code);
    if (!hq.exec()) {
        if (error)
            *error = hq.errorText();
        return std::nullopt;
    }
    // A missing bill returns nullopt with error cleared, while a failed query sets it. That is how
    // a caller tells the two apart.
    if (!hq.next())
        return std::nullopt;
    Bill bill;
    bill.kind = kind;
    for (HeaderField f : k.headerFields)
        readHeader(hq, k, f, bill.header);

    // Lines come back ordered by SH, so bill.lines follows line numbers.
    SqlQuery lq(m_db, QStringLiteral("SELECT * FROM %1 WHERE BillCode=:code ORDER BY SH").arg(k.lineTable));
    lq.bindText(QStringLiteral(":code"), code);
    if (!lq.exec()) {
        if (error)
            *error = lq.errorText();
        return std::nullopt;
    }
    while (lq.next()) {
        BillLine l;
        // SH is read separately because it is not among the kind's line fields.
        l.sh = int(lq.intValue(QStringLiteral("SH")));
        for (LineField f : k.lineFields)
            readLine(lq, f, l);
        bill.lines << l;
    }
    return bill;
}

bool BillStore::exists(BillKind kind, const QString& billCode, QString* error)
{
    // Delegates to HaveValue on the header table's BillCode column.
    return HaveValue(m_db, billKind(kind).headerTable, QStringLiteral("BillCode"), billCode, error);
}

int BillStore::highestLineNumber(BillKind kind, const QString& billCode, QString* error)
{
    DbError why;
    const int top = highestLineNumber(kind, billCode, &why);
    // The text is made by failure(), so it matches what a StoreResult would show.
    if (error)
        *error = why.ok() ? QString() : failure(why).message;
    return top;
}

int BillStore::highestLineNumber(BillKind kind, const QString& billCode, DbError* error)
{
    *error = {};
    // A failed query returns 0 with error set, so a caller must check error before trusting a 0.
    SqlQuery q(m_db, QStringLiteral("SELECT MAX(SH) AS TopSH FROM %1 WHERE BillCode=:code").arg(billKind(kind).lineTable));
    q.bindText(QStringLiteral(":code"), billCode.trimmed());
    if (!q.exec()) {
        *error = q.error();
        return 0;
    }
    return q.next() ? int(q.intValue(QStringLiteral("TopSH"))) : 0;
}

}
