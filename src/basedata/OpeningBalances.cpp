#include "basedata/OpeningBalances.h"

#include "admin/PeriodLock.h"
#include "base/Clock.h"
#include "db/DataServices.h"

#include <iterator>

namespace nv {

namespace {

using FK = FormatKind;

ColumnDef shown(const char* field, const char* title, FK f = FK::Text)
{
    ColumnDef c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.format = f;
    return c;
}

ColumnDef summed(const char* field, const char* title)
{
    ColumnDef c = shown(field, title, FK::Money);
    c.sum = true;
    return c;
}

ColumnDef hiddenColumn(const char* field, FK f = FK::Text)
{
    ColumnDef c;
    c.field = QString::fromLatin1(field);
    c.format = f;
    c.hidden = true;
    return c;
}

OpeningKindInfo makeKind(OpeningSide side)
{
    const bool ys = side == OpeningSide::Receivable;
    OpeningKindInfo k;
    k.side = side;
    k.billType = int(side);
    k.prefix = ys ? QStringLiteral("YS.") : QStringLiteral("YF.");
    k.pageCaption = ys ? QStringLiteral("应收账款期初管理") : QStringLiteral("应付账款期初管理");
    k.formName = ys ? QStringLiteral("TfrmYsMoney") : QStringLiteral("TfrmYfMoney");
    // The menu and the rights catalogue know these pages as mmYsMoney/mmYfMoney; the
    // page's buttons follow the same key, or they would go ungoverned.
    k.menuName = ys ? QStringLiteral("mmYsMoney") : QStringLiteral("mmYfMoney");
    k.lineTable = ys ? QStringLiteral("SXSK_2") : QStringLiteral("JHFK_2");
    const char* amount = ys ? "期初应收金额" : "期初应付金额";
    const char* settled = ys ? "已收金额" : "已付金额";
    k.columns = {shown("BillCode", "单据编号"), hiddenColumn("BillType", FK::Integer), shown("dDate", "业务日期", FK::Date),
                 shown("InMan", "经办人"), shown("UnitCode", "往来单位编码"), shown("TheUnit", "往来单位名称"),
                 shown("InputDate", "录入时间", FK::Stamp), shown("LastDate", "最后修改时间", FK::Stamp),
                 hiddenColumn("SHMan"), shown("InNote", "备注"), summed("BillMoney", amount),
                 summed("GetedMoney", settled), hiddenColumn("IsSH", FK::Flag), shown("OperMan", "操作员")};
    k.editInUseText = ys ? QStringLiteral("不能修改，原因：在销售收款单管理中已有本单据的收款记录")
                         : QStringLiteral("不能修改，原因：在采购付款单管理中已有本单据的付款记录");
    k.deleteInUseText = ys ? QStringLiteral("不能删除，原因：在销售收款单管理中已有本单据的收款记录")
                           : QStringLiteral("不能删除，原因：在采购付款单管理中已有本单据的付款记录");
    return k;
}

OpeningResult refusal(const QString& text, const QString& control = QString())
{
    OpeningResult r;
    r.text = text;
    r.control = control;
    r.refused = true;
    return r;
}

OpeningResult failure(const QString& prefix, const QString& error)
{
    OpeningResult r;
    r.text = prefix + error;
    return r;
}

OpeningResult success(const QString& code = QString())
{
    OpeningResult r;
    r.ok = true;
    r.code = code;
    return r;
}

const QString kSavePrefix = QStringLiteral("提示：");
const QString kDeletePrefix = QStringLiteral("删除失败。错误信息：");

// The columns the dialog writes, the same for insert and update.
void bindValues(SqlQuery& q, const OpeningKindInfo& k, const OpeningBalance& b, const QString& op, const QDateTime& now)
{
    q.bindDate(QStringLiteral(":dDate"), b.date);
    q.bindInt(QStringLiteral(":type"), k.billType);
    q.bindText(QStringLiteral(":man"), b.inMan.trimmed());
    q.bindText(QStringLiteral(":unit"), b.unitCode.trimmed());
    q.bindText(QStringLiteral(":unitName"), b.theUnit.trimmed());
    q.bindText(QStringLiteral(":note"), b.note.trimmed());
    q.bindMoney(QStringLiteral(":money"), b.billMoney);
    q.bindText(QStringLiteral(":op"), op);
    q.bindStamp(QStringLiteral(":now"), now);
    q.bindBool(QStringLiteral(":sh"), true);
}

// The closed-period refusal for a write of the balance `billCode` (empty for a new one)
// that gives it `newDate` (invalid for a delete), asked inside the write's transaction.
std::optional<OpeningResult> lockRefusal(Database& db, const QString& billCode, const QDate& newDate, const QString& prefix)
{
    QList<QDate> dates{newDate};
    if (!billCode.trimmed().isEmpty()) {
        SqlQuery q(db, QStringLiteral("SELECT dDate FROM ZlInitMoney WHERE BillCode=:code"));
        q.bindText(QStringLiteral(":code"), billCode.trimmed());
        if (!q.exec())
            return failure(prefix, q.errorText());
        if (q.next())
            dates << q.date(QStringLiteral("dDate"));
    }
    QString error;
    const QString refused = PeriodLock::refusal(db, dates, &error);
    if (!error.isEmpty())
        return failure(prefix, error);
    if (!refused.isEmpty())
        return refusal(refused, QStringLiteral("dDate"));
    return std::nullopt;
}

}

const OpeningKindInfo& openingKind(OpeningSide side)
{
    static const OpeningKindInfo ys = makeKind(OpeningSide::Receivable);
    static const OpeningKindInfo yf = makeKind(OpeningSide::Payable);
    return side == OpeningSide::Receivable ? ys : yf;
}

OpeningBalanceStore::OpeningBalanceStore(Database& db, OpeningSide side) : m_db(db), m_info(openingKind(side)) {}

QString OpeningBalanceStore::listStatement()
{
    return QStringLiteral("SELECT BillCode, BillType, dDate, InMan, UnitCode, TheUnit, InputDate, LastDate, SHMan, "
                          "InNote, BillMoney, GetedMoney, IsSH, OperMan FROM ZlInitMoney");
}

QString OpeningBalanceStore::sideCondition() const
{
    return QStringLiteral(" WHERE BillType=%1").arg(m_info.billType);
}

QString OpeningBalanceStore::proposedNumber(QString* error) const
{
    return GetBillCode(m_db, QStringLiteral("ZlInitMoney"), QStringLiteral("BillCode"), m_info.prefix, error);
}

std::optional<OpeningBalance> OpeningBalanceStore::load(const QString& billCode, QString* error) const
{
    SqlQuery q(m_db, listStatement() + QStringLiteral(" WHERE BillCode=:sCode"));
    q.bindText(QStringLiteral(":sCode"), billCode.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    OpeningBalance b;
    b.billCode = q.text(QStringLiteral("BillCode"));
    b.side = q.intValue(QStringLiteral("BillType")) == 2 ? OpeningSide::Payable : OpeningSide::Receivable;
    b.date = q.date(QStringLiteral("dDate"));
    b.inMan = q.text(QStringLiteral("InMan"));
    b.unitCode = q.text(QStringLiteral("UnitCode"));
    b.theUnit = q.text(QStringLiteral("TheUnit"));
    b.billMoney = q.money(QStringLiteral("BillMoney"));
    b.getedMoney = q.money(QStringLiteral("GetedMoney"));
    b.note = q.text(QStringLiteral("InNote"));
    b.isSH = q.flag(QStringLiteral("IsSH"));
    b.shMan = q.text(QStringLiteral("SHMan"));
    b.operMan = q.text(QStringLiteral("OperMan"));
    b.inputDate = q.stamp(QStringLiteral("InputDate"));
    b.lastDate = q.stamp(QStringLiteral("LastDate"));
    return b;
}

namespace {
// The fields the save requires, in the order it checks them, with the text it refuses an
// empty one with.
const QList<QPair<QString, QString>>& requiredFields()
{
    static const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("edtCode"), QStringLiteral("单据编号不能为空。")},
        {QStringLiteral("edtUnit"), QStringLiteral("往来单位名称不能为空。")},
        {QStringLiteral("edtMan"), QStringLiteral("经办人不能为空。")},
        {QStringLiteral("edtMoney"), QStringLiteral("期初金额不能为空。")},
    };
    return fields;
}
}

QString openingInputRule(const QString& control)
{
    for (const auto& f : requiredFields())
        if (f.first == control)
            return f.second;
    return QString();
}

OpeningResult OpeningBalanceStore::checkInput(bool adding, const QString& billCode, const QString& partner,
                                              const QString& handler, const QString& amount) const
{
    const QString values[] = {billCode, partner, handler, amount};   // in the order of requiredFields()
    Q_ASSERT(requiredFields().size() == qsizetype(std::size(values)));
    for (qsizetype i = 0; i < requiredFields().size(); ++i)
        if (values[i].trimmed().isEmpty())
            return refusal(requiredFields()[i].second, requiredFields()[i].first);
    // An opening balance is a positive amount; text that does not read as one counts as 0.
    const Money m = Money::parse(amount).value_or(Money());
    if (m.isZero() || m.isNegative())
        return refusal(QStringLiteral("请输入期初金额。"), QStringLiteral("edtMoney"));
    if (adding) {
        QString error;
        const bool exists = HaveValue(m_db, QStringLiteral("ZlInitMoney"), QStringLiteral("BillCode"), billCode, &error);
        if (!error.isEmpty())
            return failure(kSavePrefix, error);
        if (exists)
            return refusal(QStringLiteral("本单据已经保存，请新增另一张单据。"));
    }
    return success();
}

bool OpeningBalanceStore::inUse(const QString& billCode, QString* error) const
{
    SqlQuery q(m_db, QStringLiteral("SELECT BillCode FROM %1 WHERE BusBillCode=:sCode%2")
                         .arg(m_info.lineTable, m_db.dialect().firstRowOnly()));
    q.bindText(QStringLiteral(":sCode"), billCode.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return true;
    }
    return q.next();
}

OpeningResult OpeningBalanceStore::insert(const OpeningBalance& b, const QString& operatorName) const
{
    Transaction tx(m_db);
    QString error;
    if (!tx.begin(&error))
        return failure(kSavePrefix, error);
    if (auto refused = lockRefusal(m_db, QString(), b.date, kSavePrefix))
        return *refused;

    // One opening balance per partner, of either kind.
    SqlQuery taken(m_db, QStringLiteral("SELECT BillCode FROM ZlInitMoney WHERE UnitCode=:sCode%1")
                             .arg(m_db.dialect().firstRowOnly()));
    taken.bindText(QStringLiteral(":sCode"), b.unitCode.trimmed());
    if (!taken.exec())
        return failure(kSavePrefix, taken.errorText());
    if (taken.next())
        return refusal(kOpeningPartnerTakenText);

    const QDateTime now = Clock::now();
    SqlQuery q(m_db, QStringLiteral(
        "INSERT INTO ZlInitMoney (BillCode, BillType, dDate, InMan, UnitCode, TheUnit, InputDate, LastDate, SHMan, "
        "InNote, BillMoney, GetedMoney, IsSH, OperMan) VALUES (:code, :type, :dDate, :man, :unit, :unitName, :now, "
        ":now2, :op, :note, :money, 0, :sh, :op2)"));
    QString code;
    const bool ok = insertWithBillNumber(
        m_db, QStringLiteral("ZlInitMoney"), QStringLiteral("BillCode"), m_info.prefix,
        [&](const QString& candidate, QString* err, bool* duplicate) {
            q.bindText(QStringLiteral(":code"), candidate);
            bindValues(q, m_info, b, operatorName, now);
            q.bindStamp(QStringLiteral(":now2"), now);
            q.bindText(QStringLiteral(":op2"), operatorName);
            if (q.exec())
                return true;
            *duplicate = q.isUniqueViolation();
            *err = q.errorText();
            return false;
        },
        &code, &error);
    if (!ok)
        return failure(kSavePrefix, error);
    if (!tx.commit(&error))
        return failure(kSavePrefix, error);
    return success(code);
}

OpeningResult OpeningBalanceStore::update(const QString& billCode, const OpeningBalance& b,
                                          const QString& operatorName) const
{
    Transaction tx(m_db);
    QString error;
    if (!tx.begin(&error))
        return failure(kSavePrefix, error);
    if (auto refused = lockRefusal(m_db, billCode, b.date, kSavePrefix))
        return *refused;
    // The in-use test is part of the change, so a receipt line stored meanwhile by another
    // workstation cannot slip between them.
    SqlQuery q(m_db, QStringLiteral(
        "UPDATE ZlInitMoney SET dDate=:dDate, BillType=:type, InMan=:man, UnitCode=:unit, TheUnit=:unitName, "
        "LastDate=:now, SHMan=:op, InNote=:note, BillMoney=:money, IsSH=:sh, OperMan=:op2 "
        "WHERE BillCode=:code AND NOT EXISTS (SELECT 1 FROM %1 WHERE BusBillCode=:code2)").arg(m_info.lineTable));
    bindValues(q, m_info, b, operatorName, Clock::now());
    q.bindText(QStringLiteral(":op2"), operatorName);
    q.bindText(QStringLiteral(":code"), billCode.trimmed());
    q.bindText(QStringLiteral(":code2"), billCode.trimmed());
    if (!q.exec())
        return failure(kSavePrefix, q.errorText());
    if (q.rowsAffected() != 1)
        return whyUnchanged(billCode, m_info.editInUseText, kSavePrefix);
    if (!tx.commit(&error))
        return failure(kSavePrefix, error);
    return success(billCode.trimmed());
}

OpeningResult OpeningBalanceStore::remove(const QString& billCode) const
{
    Transaction tx(m_db);
    QString error;
    if (!tx.begin(&error))
        return failure(kDeletePrefix, error);
    if (auto refused = lockRefusal(m_db, billCode, QDate(), kDeletePrefix))
        return *refused;
    SqlQuery q(m_db, QStringLiteral("DELETE FROM ZlInitMoney WHERE BillCode=:code AND NOT EXISTS "
                                    "(SELECT 1 FROM %1 WHERE BusBillCode=:code2)").arg(m_info.lineTable));
    q.bindText(QStringLiteral(":code"), billCode.trimmed());
    q.bindText(QStringLiteral(":code2"), billCode.trimmed());
    if (!q.exec())
        return failure(kDeletePrefix, q.errorText());
    if (q.rowsAffected() != 1)
        return whyUnchanged(billCode, m_info.deleteInUseText, kDeletePrefix);
    if (!tx.commit(&error))
        return failure(kDeletePrefix, error);
    return success(billCode.trimmed());
}

OpeningResult OpeningBalanceStore::whyUnchanged(const QString& billCode, const QString& inUseText,
                                                const QString& errorPrefix) const
{
    QString error;
    if (inUse(billCode, &error))
        return error.isEmpty() ? refusal(inUseText) : failure(errorPrefix, error);
    return refusal(kOpeningMissingText);
}

}
