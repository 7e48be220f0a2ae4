#include "app/SystemParameters.h"

#include "admin/PeriodLock.h"
#include "admin/Rights.h"
#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/SysSet.h"
#include "db/Database.h"

namespace nv::SystemParameters {

namespace {

const QString kFloatSection = QStringLiteral("FloatSet");
const QString kFlagSection = QStringLiteral("SysSet");

// Column and bound name of each company field, in the order of CompanyInfo.
struct CompanyColumn
{
    const char* column;
    QString CompanyInfo::*field;
};

const CompanyColumn kCompanyColumns[] = {
    {"CompanyName", &CompanyInfo::name},     {"CompanyAddr", &CompanyInfo::addr},
    {"CompanyMan", &CompanyInfo::man},       {"CompanyPhone", &CompanyInfo::phone},
    {"CompanyFax", &CompanyInfo::fax},       {"CompanyEMail", &CompanyInfo::email},
    {"CompanyYB", &CompanyInfo::postCode},   {"CompanyUrl", &CompanyInfo::url},
    {"CompanyNote", &CompanyInfo::note},
};

QString updateStatement()
{
    QStringList sets;
    for (const CompanyColumn& c : kCompanyColumns)
        sets << QStringLiteral("%1=:%1").arg(QLatin1String(c.column));
    return QStringLiteral("UPDATE ZlCompany SET ") + sets.join(QStringLiteral(", "));
}

QString insertStatement()
{
    QStringList cols, values;
    for (const CompanyColumn& c : kCompanyColumns) {
        cols << QLatin1String(c.column);
        values << QStringLiteral(":") + QLatin1String(c.column);
    }
    return QStringLiteral("INSERT INTO ZlCompany (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

void bindCompany(SqlQuery& q, const CompanyInfo& info)
{
    for (const CompanyColumn& c : kCompanyColumns)
        q.bindText(QStringLiteral(":") + QLatin1String(c.column), (info.*c.field).trimmed());
}

int clampDecimals(int n) { return qBound(0, n, kMaxDecimals); }

bool saveIni(IniFile& ini, QString* error)
{
    if (ini.save())
        return true;
    if (error)
        *error = ini.errorString();
    return false;
}

}

bool loadCompany(Database& db, CompanyInfo* info, QString* error)
{
    *info = CompanyInfo{};
    SqlQuery q(db, QStringLiteral("SELECT * FROM ZlCompany"));
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    if (q.next()) {
        for (const CompanyColumn& c : kCompanyColumns)
            (*info).*c.field = q.text(QLatin1String(c.column));
    }
    return true;
}

namespace {

// The one ZlCompany row updated (inserted into an empty table), inside the caller's
// transaction; a table of several rows is refused, since the row meant is not known.
bool writeCompany(Database& db, const CompanyInfo& info, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    SqlQuery update(db, updateStatement());
    bindCompany(update, info);
    if (!update.exec())
        return fail(update.errorText());
    const int updated = update.rowsAffected();
    if (updated > 1)
        return fail(QStringLiteral("企业信息表ZlCompany中有%1行记录，应只有一行，未作修改。").arg(updated));
    if (updated < 1) {
        SqlQuery insert(db, insertStatement());
        bindCompany(insert, info);
        if (!insert.exec())
            return fail(insert.errorText());
        if (insert.rowsAffected() != 1)
            return fail(QStringLiteral("企业信息未能写入ZlCompany。"));
    }
    return true;
}

}

SaveResult saveCompany(Database& db, const CompanyInfo& info, QString* error)
{
    if (info.name.trimmed().isEmpty())
        return SaveResult::NameMissing;
    Transaction tx(db);
    QString why;
    if (!tx.begin(&why) || !writeCompany(db, info, &why) || !tx.commit(&why)) {
        if (error)
            *error = why;
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

Decimals readDecimals()
{
    IniFile ini(SysSet::path());
    ini.load();
    Decimals d;
    d.price = clampDecimals(decimalsOfPattern(ini.value(kFloatSection, QStringLiteral("PriceSet"), QStringLiteral("0.00"))));
    d.count = clampDecimals(decimalsOfPattern(ini.value(kFloatSection, QStringLiteral("CountSet"), QStringLiteral("0."))));
    d.money = clampDecimals(decimalsOfPattern(ini.value(kFloatSection, QStringLiteral("MoneySet"), QStringLiteral("0.00"))));
    return d;
}

bool writeDecimals(const Decimals& d, QString* error)
{
    IniFile ini(SysSet::path());
    if (!ini.load()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    ini.setValue(kFloatSection, QStringLiteral("PriceSet"), patternForDecimals(clampDecimals(d.price)));
    ini.setValue(kFloatSection, QStringLiteral("CountSet"), patternForDecimals(clampDecimals(d.count)));
    ini.setValue(kFloatSection, QStringLiteral("MoneySet"), patternForDecimals(clampDecimals(d.money)));
    return saveIni(ini, error);
}

const QList<FlagRow>& flagRows()
{
    static const QList<FlagRow> rows = {
        {"btnOutTip", "OutIfTip", QStringLiteral("退出系统时不显示提示信息框")},
        {"btnZero", "IfZeroStock", QStringLiteral("不允许负库存")},
        {"btnIfOut", "NoOutStock", QStringLiteral("当商品库存小于等于零时不允许出库")},
        {"btnWarning", "StartWarning", QStringLiteral("启动商品库存警报")},
        {"btnUpUser", "IfLogin", QStringLiteral("记住上次登陆的用户名")},
        {"btnAutoBackup", "AutoBackup", QStringLiteral("退出系统时自动备份当前账套")},
        // The price memory of the trade bills (priceMemoryOn), on unless switched off.
        {"btnSelectPrice", "SelectPrice", QStringLiteral("录入单据时按往来单位上次的价格带出单价"), 1},
    };
    return rows;
}

QList<bool> readFlags()
{
    IniFile ini(SysSet::path());
    ini.load();
    QList<bool> values;
    for (const FlagRow& r : flagRows())
        values << (ini.intValue(kFlagSection, QLatin1String(r.key), r.defaultValue) != 0);
    return values;
}

bool writeFlags(const QList<bool>& values, QString* error)
{
    IniFile ini(SysSet::path());
    if (!ini.load()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    const QList<FlagRow>& rows = flagRows();
    for (int i = 0; i < rows.size(); ++i)
        ini.setInt(kFlagSection, QLatin1String(rows[i].key), i < values.size() && values[i] ? 1 : 0);
    return saveIni(ini, error);
}

namespace {

const QString kCompanyTab = QStringLiteral("企业信息设置");
const QString kDecimalTab = QStringLiteral("小数点设置");
const QString kSystemTab = QStringLiteral("系统参数");
const QString kLockTab = QStringLiteral("期间结账");

int flagIndex(const char* key)
{
    const QList<FlagRow>& rows = flagRows();
    for (int i = 0; i < rows.size(); ++i)
        if (qstrcmp(rows[i].key, key) == 0)
            return i;
    return -1;
}

// What failed, named by the tab it is shown on.
QString failedText(const QString& tab, const QString& why)
{
    return kSaveFailedText + QStringLiteral("【%1】").arg(tab) + why;
}

}

BookkeepingRules rulesOf(const Settings& s)
{
    BookkeepingRules r;
    r.noNegativeStock = s.flags.value(flagIndex("IfZeroStock"));
    r.noOutOfStock = s.flags.value(flagIndex("NoOutStock"));
    r.priceDecimals = clampDecimals(s.decimals.price);
    r.moneyDecimals = clampDecimals(s.decimals.money);
    return r;
}

bool load(Database& db, Settings* settings, QString* error)
{
    Settings s;
    QString why;
    if (!loadCompany(db, &s.company, &why)) {
        if (error)
            *error = QStringLiteral("读取企业信息失败，错误信息：") + why;
        return false;
    }
    const BookkeepingRules rules = BookkeepingRules::read(db, &why);
    if (!why.isEmpty()) {
        if (error)
            *error = QStringLiteral("读取记账规则失败，错误信息：") + why;
        return false;
    }
    if (!PeriodLock::read(db, &s.lockDate, &why)) {
        if (error)
            *error = QStringLiteral("读取结账日期失败，错误信息：") + why;
        return false;
    }
    s.decimals = readDecimals();
    s.decimals.price = rules.priceDecimals;
    s.decimals.money = rules.moneyDecimals;
    s.flags = readFlags();
    s.flags[flagIndex("IfZeroStock")] = rules.noNegativeStock;
    s.flags[flagIndex("NoOutStock")] = rules.noOutOfStock;
    *settings = s;
    return true;
}

FieldOutcome<SettingsField> save(Database& db, const Actor& actor, const Settings& shown, const Settings& loaded)
{
    using Outcome = FieldOutcome<SettingsField>;
    if (shown.company.name.trimmed().isEmpty())
        return Outcome::refused(kCompanyNameMissingText, SettingsField::CompanyName);
    const bool lockChanged = shown.lockDate != loaded.lockDate;
    if (const QString refused = Rights::refusal(db, actor, kModule); !refused.isEmpty())
        return Outcome::refused(refused);
    if (lockChanged) {
        if (const QString refused = Rights::refusal(db, actor, PeriodLock::kModule, PeriodLock::kControl); !refused.isEmpty())
            return Outcome::refused(refused, SettingsField::LockDate);
    }

    // The account set's part, all or nothing.
    {
        Transaction tx(db);
        QString why;
        if (!tx.begin(&why))
            return Outcome::failed(kSaveFailedText + why);
        if (!writeCompany(db, shown.company, &why))
            return Outcome::failed(failedText(kCompanyTab, why));
        if (!rulesOf(shown).write(db, &why))
            return Outcome::failed(failedText(kSystemTab, why));
        if (lockChanged && !PeriodLock::write(db, shown.lockDate, &why))
            return Outcome::failed(failedText(kLockTab, why));
        if (!tx.commit(&why))
            return Outcome::failed(kSaveFailedText + why);
    }

    // This workstation's part; the set's rules are kept in step here too, so that the file
    // still says what the single workstation of a local set books by.
    QString why;
    if (!writeDecimals(shown.decimals, &why))
        return Outcome::failed(failedText(kDecimalTab, why));
    if (!writeFlags(shown.flags, &why))
        return Outcome::failed(failedText(kSystemTab, why));
    return Outcome::done(kSavedText);
}

}
