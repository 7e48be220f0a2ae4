#include "bills/BillDraft.h"

#include "bills/LineArithmetic.h"

#include <QSet>

#include <algorithm>

namespace nv {

QString itemAlreadyListedText(const QString& billCode)
{
    return QStringLiteral("本单据【单据编号：%1】已经存在于列表中，请重新选择。").arg(billCode);
}

QString keyTwiceText(const BillKindInfo& k, const QString& key)
{
    return k.family == BillFamily::Settlement ? itemAlreadyListedText(key) : kSameGoodsText;
}

QString renumberedText(const QString& billCode)
{
    return QStringLiteral("本单据的编号已被其他单据使用，已保存为【单据编号：%1】。").arg(billCode);
}

bool headerControlEmpty(const EntryControl& c, const BillHeader& h)
{
    switch (c.field) {
    case HeaderField::UnitCode: return h.unitCode.trimmed().isEmpty();
    case HeaderField::CKid: return h.ckId <= 0;
    case HeaderField::OutCK: return h.outCk <= 0;
    case HeaderField::InCK: return h.inCk <= 0;
    case HeaderField::InOutType: return h.inOutType.trimmed().isEmpty();
    case HeaderField::BankID: return h.bankId <= 0;
    case HeaderField::Note: return h.note.trimmed().isEmpty();
    case HeaderField::Remark: return h.remark.trimmed().isEmpty();
    case HeaderField::DBillCode: return h.dBillCode.trimmed().isEmpty();
    case HeaderField::FpCode: return h.fpCode.trimmed().isEmpty();
    default: return false;   // no entry control writes the other fields
    }
}

std::optional<PartnerDefaults> partnerDefaults(Database& db, const QString& cusCode)
{
    SqlQuery q(db, QStringLiteral("SELECT CusAddr, CusPrice, CusPhone, CusMan FROM ZlCustom WHERE CusCode=:sCode"));
    q.bindText(QStringLiteral(":sCode"), cusCode.trimmed());
    if (!q.exec() || !q.next())
        return std::nullopt;
    PartnerDefaults d;
    d.address = q.text(QStringLiteral("CusAddr"));
    d.phone = q.text(QStringLiteral("CusPhone"));
    d.contact = q.text(QStringLiteral("CusMan"));
    d.discount = q.money(QStringLiteral("CusPrice"));
    return d;
}

namespace {

DraftProblem headerProblem(DraftRule rule, const QString& text, const QString& control,
                           std::optional<HeaderField> field)
{
    DraftProblem p;
    p.rule = rule;
    p.text = text;
    p.control = control;
    p.field = field;
    return p;
}

DraftProblem lineProblem(DraftRule rule, const QString& text, int line, const QString& field)
{
    DraftProblem p;
    p.rule = rule;
    p.text = text;
    p.line = line;
    p.lineField = field;
    return p;
}

// A required field is filled when its text is not blank and the writer did not mark it unset
// (an empty or unreadable number; fields the line does not hold, such as a settled item's
// amounts shown beside the line, only by that mark).
bool filled(const BillLine& l, const QString& field)
{
    if (l.unset.contains(field, Qt::CaseInsensitive))
        return false;
    if (isLineField(field) && !isNumberLineField(field))
        return !lineText(l, field).trimmed().isEmpty();
    return true;
}

}

QList<DraftProblem> BillDraft::validate() const
{
    const BillKindInfo& k = info();
    const BillTexts& t = k.texts;
    const BillHeader& h = m_bill.header;
    QList<DraftProblem> r;

    if (m_stored && h.billCode.trimmed().isEmpty())
        r << headerProblem(DraftRule::Number, kEmptyNumberText, QStringLiteral("edtCode"), HeaderField::BillCode);
    if (h.handler.trimmed().isEmpty())
        r << headerProblem(DraftRule::Handler, kChooseHandlerText, QStringLiteral("edtEmp"), HeaderField::Handler);

    QList<const EntryControl*> checked;
    for (const EntryControl& c : k.entryControls)
        if (c.checkOrder > 0 && !c.check.isEmpty())
            checked << &c;
    std::stable_sort(checked.begin(), checked.end(),
                     [](const EntryControl* a, const EntryControl* b) { return a->checkOrder < b->checkOrder; });
    for (const EntryControl* c : checked)
        if (headerControlEmpty(*c, h))
            r << headerProblem(DraftRule::HeaderControl, c->check, c->objectName, c->field);

    if (!t.checkSameWarehouse.isEmpty() && h.outCk > 0 && h.outCk == h.inCk) {
        QString in;
        for (const EntryControl& c : k.entryControls)
            if (c.field == HeaderField::InCK)
                in = c.objectName;
        r << headerProblem(DraftRule::SameWarehouse, t.checkSameWarehouse, in, HeaderField::InCK);
    }

    // A voucher moves the bank by its total: a total of zero or below is refused, whatever
    // its single lines hold.
    if (!t.checkTotalZero.isEmpty() && billTotal(k, m_bill.lines) <= Money())
        r << headerProblem(DraftRule::Total, t.checkTotalZero, QString(), std::nullopt);

    const LineFamilyInfo& family = lineFamily(k.family);
    const QString firstTyped = k.enterWalk.value(0).second;
    QSet<QString> keys;
    bool any = false;
    for (int i = 0; i < m_bill.lines.size(); ++i) {
        const BillLine& l = m_bill.lines[i];
        const QString key = l.key(k);
        if (key.isEmpty())
            continue;
        any = true;
        const bool complete = std::all_of(family.required.begin(), family.required.end(),
                                          [&](const QString& f) { return filled(l, f); });
        if (!complete)
            r << lineProblem(DraftRule::LineIncomplete, t.checkGrid, i, firstTyped);
        if (keys.contains(key))
            r << lineProblem(DraftRule::KeyTwice, keyTwiceText(k, key), i, family.keyField);
        keys.insert(key);
    }
    if (!any)
        r << lineProblem(DraftRule::NoLines, t.checkGrid, -1, QString());
    return r;
}

}
