#include "db/Schema.h"

#include "base/PasswordHash.h"
#include "db/BookkeepingRules.h"
#include "db/RightsCatalogue.h"
#include "db/SchemaTables.h"

#include <QSet>

namespace nv::schema {

namespace {

// 1: the first schema. 2: every index of the schema present (sets made before the
// partner-code index of the bill headers lack it). 3: rights fail closed, so every operator
// made by the program has a row for every module of the catalogue. 4: the lock date of closed
// periods (ZlCompany.LockDate) and its right; modules the catalogue gained since come forbidden.
// 5: the report "客户商品历史价格" and its rights, added the same way. 6: the view "往来对账明细"
// and its rights, likewise. 7: the bookkeeping rules (stock switches, line decimals) in
// ZlCompany, taken from SysSet.ini on the upgrade. 8: the index the reports read goods lines
// by (number, goods code, quantity, amount).
constexpr int kSchemaVersion = 8;
const QString kVersionTag = QStringLiteral("norvale-schema:");

// The built-in operator of every new account set.
const QString kAdminCode = QStringLiteral("admin");
const QString kAdminName = QStringLiteral("超级管理员");
// The firm row the system-parameters dialog edits; the user names the firm there.
const QString kTemplateCompanyName = QStringLiteral("我的公司");

bool fail(QString* error, const QString& what, const QString& detail)
{
    if (error)
        *error = detail.isEmpty() ? what : what + QStringLiteral("\r\n") + detail;
    return false;
}

bool run(SqlQuery& q, QString* error, const QString& what)
{
    if (!q.exec())
        return fail(error, what, q.errorText());
    return true;
}

bool createAll(Database& db, const QList<Table>& tables, QString* error)
{
    for (const Table& t : tables) {
        for (const QString& sql : createStatements(t, db.engine())) {
            QString why;
            if (!db.exec(sql, &why))
                return fail(error, QStringLiteral("建立数据表 %1 失败。").arg(t.name), why);
        }
    }
    return true;
}

// PostgreSQL keeps the version twice: on the database, and on a table that marks the kind
// of database, since a database cloned with CREATE DATABASE ... TEMPLATE or restored from a
// dump keeps its tables' comments but not its own.
bool writeVersion(Database& db, const QString& markTable, QString* error)
{
    QString why;
    bool ok;
    const QString tag = kVersionTag + QString::number(kSchemaVersion);
    if (db.isSqlite()) {
        ok = db.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion), &why);
    } else {
        // COMMENT takes a name, not an expression: format() quotes the current database's
        // name as an identifier. Both texts are code constants.
        ok = db.exec(QStringLiteral("DO $$ BEGIN EXECUTE format('COMMENT ON DATABASE %I IS %L', current_database(), '%1'); END $$")
                         .arg(tag),
                     &why)
          && db.exec(QStringLiteral("COMMENT ON TABLE %1 IS '%2'").arg(markTable, tag), &why);
    }
    return ok || fail(error, QStringLiteral("记录账套版本失败。"), why);
}

// Before version 3 a module without the operator's row was allowed. Operators made by the
// program (those with rows) get the rows they lacked, allowed, so they keep the rights they
// had; an operator without a single row was never given any and gets none.
bool grantMissingRights(Database& db, QString* error)
{
    QString why;
    if (db.exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                               "SELECT u.UserCode, f.MainKey, f.UpKey, f.ModuleEnName, f.ModuleChName, f.IfForm, 1 "
                               "FROM (SELECT DISTINCT UserCode FROM ZlUserModule) u CROSS JOIN ZlFunModule f "
                               "WHERE NOT EXISTS (SELECT 1 FROM ZlUserModule m WHERE m.UserCode = u.UserCode AND m.MainKey = f.MainKey)"),
                &why))
        return true;
    return fail(error, QStringLiteral("补全操作员权限失败。"), why);
}

// The catalogue's values of a module, for the statements that write its rows.
SqlQuery& bindModule(SqlQuery& q, const RightsModule& m)
{
    return q.bindInt(QStringLiteral(":key"), m.mainKey)
        .bindInt(QStringLiteral(":up"), m.upKey)
        .bindText(QStringLiteral(":en"), m.moduleEnName)
        .bindText(QStringLiteral(":ch"), m.moduleChName)
        .bindInt(QStringLiteral(":form"), m.ifForm);
}

// Modules the catalogue gained after the set was made: the catalogue row, and for every
// operator made by the program a forbidden row (admin holds every right anyway), so the
// operator page can grant them.
bool addMissingModules(Database& db, QString* error)
{
    SqlQuery have(db, QStringLiteral("SELECT MainKey FROM ZlFunModule"));
    if (!have.exec())
        return fail(error, QStringLiteral("补全权限目录失败。"), have.errorText());
    QSet<int> keys;
    while (have.next())
        keys.insert(int(have.intValue(QStringLiteral("MainKey"))));
    SqlQuery module(db, QStringLiteral("INSERT INTO ZlFunModule (MainKey, UpKey, ModuleEnName, ModuleChName, IfForm) "
                                       "VALUES (:key, :up, :en, :ch, :form)"));
    SqlQuery rights(db, QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                                       "SELECT u.UserCode, :key, :up, :en, :ch, :form, CASE WHEN u.UserCode = :admin THEN 1 ELSE 0 END "
                                       "FROM (SELECT DISTINCT UserCode FROM ZlUserModule) u "
                                       "WHERE NOT EXISTS (SELECT 1 FROM ZlUserModule m WHERE m.UserCode = u.UserCode AND m.MainKey = :key2)"));
    for (const RightsModule& m : rightsCatalogue()) {
        if (keys.contains(m.mainKey))
            continue;
        bindModule(module, m);
        if (!run(module, error, QStringLiteral("补全权限目录失败。")))
            return false;
        bindModule(rights, m)
            .bindText(QStringLiteral(":admin"), kAdminCode)
            .bindInt(QStringLiteral(":key2"), m.mainKey);
        if (!run(rights, error, QStringLiteral("补全操作员权限失败。")))
            return false;
    }
    return true;
}

// A set made before the rules were kept in it books by what this workstation's SysSet.ini
// said until now.
bool initialiseRules(Database& db, QString* error)
{
    QString why;
    return BookkeepingRules::fromSysSet().write(db, &why) || fail(error, QStringLiteral("写入记账规则失败。"), why);
}

// The steps that change rows, not the schema: run by the upgrade, and by a restore of an
// older backup into the current schema.
bool upgradeData(Database& db, int fromVersion, QString* error)
{
    return (fromVersion >= 3 || grantMissingRights(db, error)) && (fromVersion >= 6 || addMissingModules(db, error))
        && (fromVersion >= 7 || initialiseRules(db, error));
}

int versionOf(const QString& note)
{
    return note.startsWith(kVersionTag) ? note.mid(kVersionTag.size()).toInt() : 0;
}

}

int currentVersion() { return kSchemaVersion; }

bool upgradeRestoredData(Database& db, int fromVersion, QString* error)
{
    return upgradeData(db, fromVersion, error);
}

int storedVersion(Database& db)
{
    if (db.isSqlite()) {
        SqlQuery q(db, QStringLiteral("PRAGMA user_version"));
        if (!q.exec() || !q.next())
            return 0;
        return int(q.value(0).toLongLong());
    }
    SqlQuery q(db, QStringLiteral("SELECT (SELECT shobj_description(oid, 'pg_database') FROM pg_database "
                                  "WHERE datname = current_database()) AS dbnote, "
                                  "obj_description(to_regclass('zlcompany'), 'pg_class') AS setnote, "
                                  "obj_description(to_regclass('multidbtable'), 'pg_class') AS regnote"));
    if (!q.exec() || !q.next())
        return 0;
    for (const char* column : {"dbnote", "setnote", "regnote"})
        if (const int v = versionOf(q.text(QString::fromLatin1(column))))
            return v;
    return 0;
}

bool upgrade(Database& db, QString* error)
{
    if (const int stored = storedVersion(db); stored == 0 || stored >= kSchemaVersion)
        return true;   // current, newer, or not marked by this system: nothing to do
    const QString failText = QStringLiteral("升级账套失败，账套未作改动。");
    Transaction tx(db);
    QString why;
    if (!tx.begin(&why))
        return fail(error, failText, why);
    // Workstations opening an older set together: the first upgrades, the others wait for
    // its commit and then find the set current.
    if (!db.isSqlite() && !db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('norvale-schema-upgrade'))"), &why))
        return fail(error, failText, why);
    const int stored = storedVersion(db);
    if (stored >= kSchemaVersion)
        return true;
    for (int step = stored + 1; step <= kSchemaVersion; ++step) {
        // Version 2 added the indexes of the time; later versions add their own.
        for (const Table& t : accountSetTables())
            for (const QString& sql : indexStatements(t, db.engine(), step == 2 ? 0 : step))
                if (!db.exec(sql, &why))
                    return fail(error, failText, why);
        for (const Table& t : accountSetTables())
            for (const Column& c : t.columns)
                if (c.sinceVersion == step
                    && !db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t.name, columnDefinition(c, db.engine())), &why))
                    return fail(error, failText, why);
    }
    if (!upgradeData(db, stored, &why))
        return fail(error, failText, why);
    QString written;
    if (!writeVersion(db, QStringLiteral("ZlCompany"), &written))
        return fail(error, failText, written);
    if (!tx.commit(&why))
        return fail(error, failText, why);
    return true;
}

bool createTables(Database& db, QString* error)
{
    return createAll(db, accountSetTables(), error);
}

bool fillTemplate(Database& db, QString* error)
{
    const QString adminHash = PasswordHash::hash(QString());
    if (adminHash.isEmpty())
        return fail(error, QStringLiteral("生成管理员密码失败。"), QString());

    SqlQuery user(db, QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState, UserWenTi, UserDaan, UserNote) "
                                     "VALUES (:code, :name, :pwd, 1, :q, :a, :note)"));
    user.bindText(QStringLiteral(":code"), kAdminCode)
        .bindText(QStringLiteral(":name"), kAdminName)
        .bindText(QStringLiteral(":pwd"), adminHash)
        .bindText(QStringLiteral(":q"), QString(""))
        .bindText(QStringLiteral(":a"), QString(""))
        .bindText(QStringLiteral(":note"), QStringLiteral("系统内置的管理员帐号"));
    if (!run(user, error, QStringLiteral("建立管理员帐号失败。")))
        return false;

    SqlQuery company(db, QStringLiteral("INSERT INTO ZlCompany (CompanyName, CompanyAddr, CompanyMan, CompanyPhone, CompanyFax, "
                                        "CompanyEmail, CompanyYB, CompanyUrl, CompanyNote) "
                                        "VALUES (:name, '', '', '', '', '', '', '', '')"));
    company.bindText(QStringLiteral(":name"), kTemplateCompanyName);
    if (!run(company, error, QStringLiteral("建立公司资料失败。")) || !initialiseRules(db, error))
        return false;

    SqlQuery module(db, QStringLiteral("INSERT INTO ZlFunModule (MainKey, UpKey, ModuleEnName, ModuleChName, IfForm) "
                                       "VALUES (:key, :up, :en, :ch, :form)"));
    SqlQuery right(db, QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                                      "VALUES (:code, :key, :up, :en, :ch, :form, 1)"));
    for (const RightsModule& m : rightsCatalogue()) {
        bindModule(module, m);
        if (!run(module, error, QStringLiteral("建立权限目录失败。")))
            return false;
        bindModule(right, m).bindText(QStringLiteral(":code"), kAdminCode);
        if (!run(right, error, QStringLiteral("建立管理员权限失败。")))
            return false;
    }
    return writeVersion(db, QStringLiteral("ZlCompany"), error);
}

bool createAccountSet(Database& db, QString* error)
{
    Transaction tx(db);
    QString why;
    if (!tx.begin(&why))
        return fail(error, QStringLiteral("建立账套失败。"), why);
    if (!createTables(db, error) || !fillTemplate(db, error))
        return false;   // rolled back by tx
    if (!tx.commit(&why))
        return fail(error, QStringLiteral("建立账套失败。"), why);
    return true;
}

bool createRegistry(Database& db, QString* error)
{
    Transaction tx(db);
    QString why;
    if (!tx.begin(&why))
        return fail(error, QStringLiteral("建立账套管理文件失败。"), why);
    if (!createAll(db, {registryTable()}, error) || !writeVersion(db, registryTable().name, error))
        return false;
    if (!tx.commit(&why))
        return fail(error, QStringLiteral("建立账套管理文件失败。"), why);
    return true;
}

}
