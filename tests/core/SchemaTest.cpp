#include "core/TestDb.h"

#include "base/PasswordHash.h"
#include "base/Money.h"
#include "base/SysSet.h"
#include "db/BookkeepingRules.h"
#include "db/RightsCatalogue.h"
#include "db/Schema.h"
#include "db/SchemaTables.h"

#include <QHash>
#include <QSet>

using namespace nv;
using namespace nv::schema;

namespace {

// Column name (lower case) -> whether the engine declares it NOT NULL, per table.
QHash<QString, bool> engineColumns(Database& db, const QString& table)
{
    // Keys are lower-cased because PostgreSQL stores unquoted identifiers in lower case while the
    // descriptions use mixed case, so CKJH is listed as ckjh.
    QHash<QString, bool> cols;
    if (db.isSqlite()) {
        SqlQuery q(db, QStringLiteral("SELECT name, \"notnull\" AS nn, pk FROM pragma_table_info(:t)"));
        q.bindText(QStringLiteral(":t"), table);
        EXPECT_TRUE(q.exec()) << q.errorText().toStdString();
        while (q.next())
            cols.insert(q.text(QStringLiteral("name")).toLower(), q.intValue(QStringLiteral("nn")) != 0);
    } else {
        SqlQuery q(db, QStringLiteral("SELECT column_name, is_nullable FROM information_schema.columns "
                                      "WHERE table_schema = current_schema() AND table_name = :t"));
        // The name is lowered to match PostgreSQL's folded spelling of tables created without
        // quotes.
        q.bindText(QStringLiteral(":t"), table.toLower());
        // A failed query only records a test failure, so the loop below then yields an empty map
        // and the caller's size check reports it.
        EXPECT_TRUE(q.exec()) << q.errorText().toStdString();
        while (q.next())
            cols.insert(q.text(QStringLiteral("column_name")).toLower(), q.text(QStringLiteral("is_nullable")) == QLatin1String("NO"));
    }
    return cols;
}

QSet<QString> engineTables(Database& db)
{
    // SQLite's internal tables, such as sqlite_sequence, are excluded so they never count as extra
    // tables.
    SqlQuery q(db, db.isSqlite()
                       ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")
                       : QStringLiteral("SELECT table_name AS name FROM information_schema.tables WHERE table_schema = current_schema()"));
    EXPECT_TRUE(q.exec()) << q.errorText().toStdString();
    QSet<QString> names;
    while (q.next())
        names.insert(q.text(QStringLiteral("name")).toLower());
    return names;
}

}

class SchemaTest : public test::EngineTest {};

TEST_P(SchemaTest, CreatedTablesAndColumnsAreExactlyTheDescribedOnes)
{
    QSet<QString> expected;
    for (const Table& t : accountSetTables())
        expected.insert(t.name.toLower());
    // Set equality fails on a described table that is missing and on an extra table the engine
    // has.
    EXPECT_EQ(engineTables(db()), expected);

    for (const Table& t : accountSetTables()) {
        const QHash<QString, bool> cols = engineColumns(db(), t.name);
        // Comparing sizes catches columns the engine has but the description lacks; the contains
        // check below catches the reverse.
        EXPECT_EQ(cols.size(), t.columns.size()) << t.name.toStdString();
        for (const Column& c : t.columns) {
            ASSERT_TRUE(cols.contains(c.name.toLower())) << t.name.toStdString() << "." << c.name.toStdString();
            // Auto-number columns are not compared for nullability, since the engines may report
            // an identity key either way.
            if (c.kind != ColumnKind::AutoNumber) {
                EXPECT_EQ(cols.value(c.name.toLower()), c.isNotNull()) << t.name.toStdString() << "." << c.name.toStdString();
            }
        }
    }
    // A freshly created set must already carry the current version, so it needs no upgrade.
    EXPECT_EQ(storedVersion(db()), currentVersion());

    // Bill numbers are found by prefix (numbering): PostgreSQL needs the pattern operator
    // class for LIKE 'JH.20260305-%' to use an index under a non-C collation.
    if (!isSqlite()) {
        // Prefix indexes are recognised by the operator class in their definition text; pg_indexes
        // gives table names in lower case.
        SqlQuery q(db(), QStringLiteral("SELECT tablename FROM pg_indexes WHERE indexdef LIKE '%text_pattern_ops%'"));
        ASSERT_TRUE(q.exec());
        QSet<QString> prefixed;
        while (q.next())
            prefixed.insert(q.text(QStringLiteral("tablename")));
        for (const Table& t : accountSetTables())
            if (t.role == TableRole::BillHeader || t.name == QLatin1String("ZlInitMoney")) {
                EXPECT_TRUE(prefixed.contains(t.name.toLower())) << t.name.toStdString();
            }
    }
}

TEST_P(SchemaTest, ColumnsAreSpelledAsTheSystemUsesThem)
{
    // Column names are checked without regard to case, because engineColumns lower-cases them.
    const struct { const char* table; const char* column; } cases[] = {
        {"ZlSpInfo", "SpPinPai"}, {"ZlSpInfo", "SpSN"},      {"KCPD_2", "SpPDQty"},     {"KCPD_2", "SpSysQty"},
        {"JHFK_2", "BusBillCode"}, {"SXSK_2", "ThisGet"},    {"CKJH", "JhMan"},         {"SXTH", "SxNote"},
        {"CKDB", "OutCKName"},    {"StockInfo", "SpCosQty"}, {"StockInfo", "SpAgvPrice"}, {"ZlBank", "iID"},
        {"ZlCompany", "CompanyYB"}, {"ZlUserInfo", "UserWenTi"}, {"ZlInitMoney", "InMan"}, {"SXSK", "SKMoney"},
        {"JHFK", "FKMoney"},      {"SPRK", "InOutType"},     {"ZCDJ_2", "FeeMoney"},    {"ZlEmployee", "EmpInDate"},
    };
    for (const auto& c : cases) {
        const QHash<QString, bool> cols = engineColumns(db(), QString::fromLatin1(c.table));
        EXPECT_TRUE(cols.contains(QString::fromLatin1(c.column).toLower())) << c.table << "." << c.column;
    }
    // The hashes of passwords and answers must fit: unbounded text.
    for (const char* col : {"UserPassWord", "UserDaan"})
        EXPECT_EQ(findTable("ZlUserInfo")->column(QString::fromLatin1(col))->length, 0) << col;
    EXPECT_EQ(registryTable().column(QStringLiteral("DBPwd"))->length, 0);
}

TEST_P(SchemaTest, RowsInsertedWithoutMoneyOrFlagsReadZeroAndFalse)
{
    // Only the key is given, so every other column takes its declared default.
    ASSERT_TRUE(SqlQuery(db(), QStringLiteral("INSERT INTO CKJH (BillCode) VALUES ('JH.20260305-00001')")).exec());
    ASSERT_TRUE(SqlQuery(db(), QStringLiteral("INSERT INTO CKJH_2 (BillCode, SH) VALUES ('JH.20260305-00001', 1)")).exec());
    ASSERT_TRUE(SqlQuery(db(), QStringLiteral("INSERT INTO ZlBank (BankName) VALUES ('现金')")).exec());
    ASSERT_TRUE(SqlQuery(db(), QStringLiteral("INSERT INTO ZlCustom (CusCode) VALUES ('C01')")).exec());
    ASSERT_TRUE(SqlQuery(db(), QStringLiteral("INSERT INTO StockInfo (StockID, SpCode) VALUES (1, 'S01')")).exec());
    ASSERT_TRUE(SqlQuery(db(), QStringLiteral("INSERT INTO ZlSpInfo (SpCode) VALUES ('S01')")).exec());

    SqlQuery h(db(), QStringLiteral("SELECT * FROM CKJH"));
    ASSERT_TRUE(h.exec() && h.next());
    // Money() is the zero amount, so a money column with no value must read as zero.
    EXPECT_EQ(h.money(QStringLiteral("BillMoney")), Money());
    EXPECT_EQ(h.money(QStringLiteral("GetedMoney")), Money());
    for (const char* f : {"IsSH", "IsOver", "IsFp", "IsPrint"}) {
        // Checking for NULL separately matters because a NULL flag could also read as false; the
        // default must actually be stored.
        EXPECT_FALSE(h.value(QString::fromLatin1(f)).isNull()) << f;
        EXPECT_FALSE(h.flag(QString::fromLatin1(f))) << f;
    }
    SqlQuery l(db(), QStringLiteral("SELECT SpMoney FROM CKJH_2"));
    ASSERT_TRUE(l.exec() && l.next());
    EXPECT_FALSE(l.value(QStringLiteral("SpMoney")).isNull());
    EXPECT_EQ(l.money(QStringLiteral("SpMoney")), Money());

    // In SQL the sum is NULL if either operand is NULL, so this one check proves both bank columns
    // default to a value.
    SqlQuery b(db(), QStringLiteral("SELECT BankMoney + BankInitMoney AS BMoney FROM ZlBank"));
    ASSERT_TRUE(b.exec() && b.next());
    EXPECT_FALSE(b.value(QStringLiteral("BMoney")).isNull());
    EXPECT_EQ(b.money(QStringLiteral("BMoney")), Money());

    SqlQuery c(db(), QStringLiteral("SELECT CusPrice FROM ZlCustom"));
    ASSERT_TRUE(c.exec() && c.next());
    // Unlike the other money columns, a customer's price defaults to 1, not 0.
    EXPECT_EQ(c.money(QStringLiteral("CusPrice")), Money::fromInt(1));

    SqlQuery s(db(), QStringLiteral("SELECT SpCount, SpCosQty, SpMoney FROM StockInfo"));
    ASSERT_TRUE(s.exec() && s.next());
    for (const char* f : {"SpCount", "SpCosQty", "SpMoney"})
        EXPECT_FALSE(s.value(QString::fromLatin1(f)).isNull()) << f;
    SqlQuery g(db(), QStringLiteral("SELECT SpCount FROM ZlSpInfo"));
    ASSERT_TRUE(g.exec() && g.next());
    EXPECT_FALSE(g.value(QStringLiteral("SpCount")).isNull());
}

// In each case the first statement must succeed and the second must fail as a unique violation
// rather than as some other error.
TEST_P(SchemaTest, DuplicateKeysAreReportedAsUniqueViolations)
{
    const struct { const char* first; const char* second; } cases[] = {
        {"INSERT INTO SXCH (BillCode) VALUES ('SX.20260305-00001')", "INSERT INTO SXCH (BillCode) VALUES ('SX.20260305-00001')"},
        {"INSERT INTO SXCH_2 (BillCode, SH) VALUES ('SX.20260305-00001', 1)", "INSERT INTO SXCH_2 (BillCode, SH) VALUES ('SX.20260305-00001', 1)"},
        {"INSERT INTO ZlInitMoney (BillCode) VALUES ('YS.20260305-00001')", "INSERT INTO ZlInitMoney (BillCode) VALUES ('YS.20260305-00001')"},
        {"INSERT INTO StockInfo (StockID, SpCode) VALUES (2, 'S01')", "INSERT INTO StockInfo (StockID, SpCode) VALUES (2, 'S01')"},
        {"INSERT INTO ZlSpInfo (SpCode) VALUES ('S01')", "INSERT INTO ZlSpInfo (SpCode) VALUES ('S01')"},
        {"INSERT INTO ZlCustom (CusCode) VALUES ('C01')", "INSERT INTO ZlCustom (CusCode) VALUES ('C01')"},
        {"INSERT INTO ZlEmployee (EmpCode) VALUES ('E01')", "INSERT INTO ZlEmployee (EmpCode) VALUES ('E01')"},
        {"INSERT INTO ZlUserInfo (UserCode) VALUES ('u1')", "INSERT INTO ZlUserInfo (UserCode) VALUES ('admin')"},
        {"SELECT 1", "INSERT INTO ZlUserModule (UserCode, MainKey) SELECT UserCode, MainKey FROM ZlUserModule"},
    };
    // The admin case inserts u1 first and then admin, which collides with the template's admin
    // row. The ZlUserModule case copies every existing row onto itself, so it relies on the seeded
    // rights rows.
    for (const auto& c : cases) {
        SqlQuery first(db(), QString::fromLatin1(c.first));
        ASSERT_TRUE(first.exec()) << c.first << ": " << first.errorText().toStdString();
        SqlQuery second(db(), QString::fromLatin1(c.second));
        EXPECT_FALSE(second.exec()) << c.second;
        EXPECT_TRUE(second.isUniqueViolation()) << c.second << ": " << second.errorText().toStdString();
    }
    // Same line number in another bill, same goods in another warehouse: both fine.
    EXPECT_TRUE(SqlQuery(db(), QStringLiteral("INSERT INTO SXCH_2 (BillCode, SH) VALUES ('SX.20260305-00002', 1)")).exec());
    // StockInfo is unique on the warehouse and goods pair, so S01 may appear again under StockID
    // 3.
    EXPECT_TRUE(SqlQuery(db(), QStringLiteral("INSERT INTO StockInfo (StockID, SpCode) VALUES (3, 'S01')")).exec());
    // Warehouse names, bank numbers and fee names are checked by their dialogs only.
    for (const char* sql : {"INSERT INTO ZlCKInfo (CKName) VALUES ('总仓')", "INSERT INTO ZlBank (BankCode) VALUES ('6222')",
                            "INSERT INTO ZlFeeClass (FeeName) VALUES ('运费')"}) {
        // Each statement is run twice, and both runs must succeed because these columns carry no
        // unique constraint.
        EXPECT_TRUE(SqlQuery(db(), QString::fromLatin1(sql)).exec()) << sql;
        EXPECT_TRUE(SqlQuery(db(), QString::fromLatin1(sql)).exec()) << sql;
    }
}

TEST_P(SchemaTest, TemplateHoldsAdminCompanyAndCatalogue)
{
    // The template holds exactly one operator, admin, active, with a hashed empty password.
    SqlQuery u(db(), QStringLiteral("SELECT * FROM ZlUserInfo"));
    ASSERT_TRUE(u.exec() && u.next());
    EXPECT_EQ(u.text(QStringLiteral("UserCode")), QStringLiteral("admin"));
    EXPECT_EQ(u.intValue(QStringLiteral("UseState")), 1);
    EXPECT_TRUE(PasswordHash::isHash(u.text(QStringLiteral("UserPassWord"))));
    // The stored value must be a hash of the empty password; the literal admin must not verify
    // against it.
    EXPECT_TRUE(PasswordHash::verify(u.text(QStringLiteral("UserPassWord")), QString()));
    EXPECT_FALSE(PasswordHash::verify(u.text(QStringLiteral("UserPassWord")), QStringLiteral("admin")));
    EXPECT_FALSE(u.next());

    SqlQuery c(db(), QStringLiteral("SELECT COUNT(*) AS n FROM ZlCompany"));
    ASSERT_TRUE(c.exec() && c.next());
    // The template holds exactly one company row.
    EXPECT_EQ(c.intValue(QStringLiteral("n")), 1);
    // The bookkeeping rules are written when the set is made.
    EXPECT_EQ(test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM ZlCompany WHERE IfZeroStock IS NOT NULL AND NoOutStock IS NOT NULL "
                                                "AND PriceDecimals IS NOT NULL AND MoneyDecimals IS NOT NULL")).toInt(), 1);

    // The ZlFunModule rows, ordered by MainKey, must match the catalogue entry for entry.
    // ASSERT_LT stops the test before cat[i] would read past the end.
    const QList<RightsModule>& cat = rightsCatalogue();
    SqlQuery f(db(), QStringLiteral("SELECT * FROM ZlFunModule ORDER BY MainKey"));
    ASSERT_TRUE(f.exec());
    int i = 0;
    while (f.next()) {
        ASSERT_LT(i, cat.size());
        EXPECT_EQ(f.intValue(QStringLiteral("MainKey")), cat[i].mainKey);
        EXPECT_EQ(f.intValue(QStringLiteral("UpKey")), cat[i].upKey);
        EXPECT_EQ(f.text(QStringLiteral("ModuleEnName")), cat[i].moduleEnName);
        EXPECT_EQ(f.text(QStringLiteral("ModuleChName")), cat[i].moduleChName);
        EXPECT_EQ(f.intValue(QStringLiteral("IfForm")), cat[i].ifForm);
        ++i;
    }
    // This also catches a table holding fewer rows than the catalogue.
    EXPECT_EQ(i, cat.size());

    // admin: exactly one allowed row per catalogue row, same keys.
    SqlQuery r(db(), QStringLiteral("SELECT COUNT(*) AS n, SUM(CanPop) AS allowed FROM ZlUserModule u "
                                    "WHERE u.UserCode = 'admin' AND EXISTS (SELECT 1 FROM ZlFunModule f "
                                    "WHERE f.MainKey = u.MainKey AND f.UpKey = u.UpKey AND f.ModuleEnName = u.ModuleEnName)"));
    // SUM(CanPop) equal to the count means every admin row is allowed, as long as CanPop holds
    // only 0 or 1.
    ASSERT_TRUE(r.exec() && r.next());
    EXPECT_EQ(r.intValue(QStringLiteral("n")), cat.size());
    EXPECT_EQ(r.intValue(QStringLiteral("allowed")), cat.size());
    SqlQuery all(db(), QStringLiteral("SELECT COUNT(*) AS n FROM ZlUserModule"));
    ASSERT_TRUE(all.exec() && all.next());
    // The total equals the catalogue size, so no operator other than admin has rows.
    EXPECT_EQ(all.intValue(QStringLiteral("n")), cat.size());
}

// An account set written by version 1 lacks the partner-code index of the bill headers.
class SchemaUpgradeTest : public test::EngineTest
{
protected:
    // SXCH is the bill header used as the sample for the upgrade tests.
    const Table& header() { return *findTable(QStringLiteral("SXCH")); }
    // Returns the name of the index whose only column is UnitCode, or an empty string when the
    // table has none.
    QString unitIndex(const char* table = "SXCH")
    {
        for (const Index& i : findTable(QString::fromLatin1(table))->indexes)
            if (i.columns == QStringList{QStringLiteral("UnitCode")})
                return i.name;
        return {};
    }
    bool hasIndex(const QString& name)
    {
        SqlQuery q(db(), isSqlite() ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = :n")
                                    : QStringLiteral("SELECT 1 FROM pg_indexes WHERE indexname = :n"));
        // PostgreSQL lists index names in lower case.
        q.bindText(QStringLiteral(":n"), isSqlite() ? name : name.toLower());
        return q.exec() && q.next();
    }
    // The order matters: the index, LockDate, the edtLockDate rights rows and the rule columns go
    // first, and only then is the version set back to 1.
    void makeVersionOne()
    {
        ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX %1").arg(unitIndex())));
        // Nor had it the lock date of closed periods, nor its right.
        ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE ZlCompany DROP COLUMN LockDate")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM ZlFunModule WHERE ModuleEnName = 'edtLockDate'")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM ZlUserModule WHERE ModuleEnName = 'edtLockDate'")));
        // Nor the bookkeeping rules, which were SysSet.ini's alone.
        for (const char* column : {"IfZeroStock", "NoOutStock", "PriceDecimals", "MoneyDecimals"})
            ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE ZlCompany DROP COLUMN %1").arg(QLatin1String(column))));
        markVersion(1);
    }
    void markVersion(int version)
    {
        if (isSqlite()) {
            ASSERT_TRUE(db().exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
        } else {
            ASSERT_TRUE(db().exec(QStringLiteral("DO $$ BEGIN EXECUTE format('COMMENT ON DATABASE %I IS %L', "
                                                 "current_database(), 'norvale-schema:%1'); END $$").arg(version)));
            ASSERT_TRUE(db().exec(QStringLiteral("COMMENT ON TABLE ZlCompany IS 'norvale-schema:%1'").arg(version)));
        }
        ASSERT_EQ(storedVersion(db()), version);
    }
};

// Indexes of a later version reach a set of the version before, which has every other one.
TEST_P(SchemaUpgradeTest, ASetOfTheVersionBeforeGainsTheIndexesOfTheNextStep)
{
    // Every index introduced by the current version is dropped, and its name is kept so its return
    // can be checked after the upgrade.
    QStringList added;
    for (const Table& t : accountSetTables())
        for (const Index& i : t.indexes)
            if (i.sinceVersion == currentVersion()) {
                ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX %1").arg(i.name)));
                added << i.name;
            }
    // With nothing to drop, the test would prove nothing, so it is skipped.
    if (added.isEmpty())
        GTEST_SKIP() << "the current version adds no index";
    // The rest of the set matches the version before, so upgrade runs only the last step.
    markVersion(currentVersion() - 1);
    QString error;
    ASSERT_TRUE(upgrade(db(), &error)) << error.toStdString();
    for (const QString& name : added)
        EXPECT_TRUE(hasIndex(name)) << name.toStdString();
    EXPECT_EQ(storedVersion(db()), currentVersion());
}

TEST_P(SchemaUpgradeTest, AnOlderSetGainsWhatItLacksOnceAndKeepsItsRows)
{
    // Precondition: the description gives SXCH a UnitCode index, which makeVersionOne then drops.
    ASSERT_FALSE(unitIndex().isEmpty());
    // This row is written before the downgrade so the test can show that the upgrade keeps
    // existing rows.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO SXCH (BillCode, UnitCode) VALUES ('SX.20260305-00001', 'C01')")));
    makeVersionOne();
    ASSERT_FALSE(hasIndex(unitIndex()));
    // The rules the workstation booked by until now become the set's.
    test::TestHome home;
    // The workstation settings say no outgoing stock beyond stock, a price with three decimals
    // (0.000) and money with one decimal (0.0).
    ASSERT_TRUE(SysSet::writeInt(QStringLiteral("SysSet"), QStringLiteral("NoOutStock"), 1));
    ASSERT_TRUE(SysSet::writeString(QStringLiteral("FloatSet"), QStringLiteral("PriceSet"), QStringLiteral("0.000")));
    ASSERT_TRUE(SysSet::writeString(QStringLiteral("FloatSet"), QStringLiteral("MoneySet"), QStringLiteral("0.0")));

    QString error;
    ASSERT_TRUE(upgrade(db(), &error)) << error.toStdString();
    // The setting is switched back after the upgrade, so a NoOutStock of true below can only come
    // from the values copied into ZlCompany.
    ASSERT_TRUE(SysSet::writeInt(QStringLiteral("SysSet"), QStringLiteral("NoOutStock"), 0));   // read from the set now
    // The expected 3 and 1 are the digit counts after the point in 0.000 and 0.0, and true
    // reflects NoOutStock 1.
    EXPECT_EQ(BookkeepingRules::read(db()), (BookkeepingRules{false, true, 3, 1}));
    EXPECT_TRUE(hasIndex(unitIndex()));
    // This SELECT succeeds only if the upgrade restored the LockDate column.
    EXPECT_TRUE(db().exec(QStringLiteral("SELECT LockDate FROM ZlCompany")));
    // admin gets back the edtLockDate row that makeVersionOne deleted.
    EXPECT_EQ(test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE ModuleEnName = 'edtLockDate' "
                                                "AND UserCode = 'admin'")).toInt(), 1);
    EXPECT_EQ(storedVersion(db()), currentVersion());
    EXPECT_EQ(test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM SXCH")).toInt(), 1);
    // A current set is left alone.
    EXPECT_TRUE(upgrade(db(), &error));
    EXPECT_EQ(storedVersion(db()), currentVersion());
}

// Before rights failed closed a module without the operator's row was allowed: the upgrade
// gives operators made by the program those rows, allowed, and leaves one without any rows
// (never given a right) with none.
TEST_P(SchemaUpgradeTest, OperatorsKeepTheRightsTheyHadWithoutRows)
{
    // u1 is given refused rows for the modules below MainKey 20000 only; every other module has no
    // row for u1.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                                         "SELECT 'u1', MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, 0 FROM ZlFunModule "
                                         "WHERE MainKey < 20000")));
    // u2 is created without any rights rows at all.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UseState) VALUES ('u1', '张三', 1), ('u2', '李四', 1)")));
    makeVersionOne();
    QString error;
    ASSERT_TRUE(upgrade(db(), &error)) << error.toStdString();
    auto rows = [&](const char* where) {
        return test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE ") + QLatin1String(where)).toInt();
    };
    const int catalogue = test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM ZlFunModule")).toInt();
    const int kept = test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM ZlFunModule WHERE MainKey < 20000")).toInt();
    // u1 ends up with a row for every catalogue module: the missing ones, including edtLockDate,
    // are added.
    EXPECT_EQ(rows("UserCode = 'u1'"), catalogue);
    EXPECT_EQ(rows("UserCode = 'u1' AND CanPop = 0"), kept);   // what he was refused stays refused
    // An operator who had no rows before the upgrade still has none after it.
    EXPECT_EQ(rows("UserCode = 'u2'"), 0);
    EXPECT_EQ(rows("UserCode = 'admin'"), catalogue);
}

TEST_P(SchemaUpgradeTest, AFailedStepChangesNothing)
{
    // Two bills under one number: the unique index cannot be made, so the whole upgrade
    // is refused and the set stays at version 1 without any of the step's indexes.
    const Index unique = header().indexes.first();
    ASSERT_TRUE(unique.unique);
    makeVersionOne();
    // Dropping the unique index lets the two duplicate bills below be inserted.
    ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX %1").arg(unique.name)));
    // The upgrade would recreate CKJH's index before it reaches SXCH, so its absence afterwards
    // shows that the finished part of the step was undone.
    ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX %1").arg(unitIndex("CKJH"))));   // made before SXCH fails
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO SXCH (BillCode) VALUES ('SX.20260305-00001')")));
    QString error;
    EXPECT_FALSE(upgrade(db(), &error));
    // The error must begin with the fixed message saying that the set was left unchanged.
    EXPECT_TRUE(error.startsWith(QStringLiteral("升级账套失败，账套未作改动。"))) << error.toStdString();
    EXPECT_EQ(storedVersion(db()), 1);
    EXPECT_FALSE(hasIndex(unitIndex()));
    EXPECT_FALSE(hasIndex(unitIndex("CKJH")));
    // Both duplicate bills survive the failed upgrade.
    EXPECT_EQ(test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM SXCH")).toInt(), 2);
}

// Each fixture's tests are instantiated for both database engines.
NV_ON_BOTH_ENGINES(SchemaUpgradeTest);
NV_ON_BOTH_ENGINES(SchemaTest);

TEST(RightsCatalogue, ParentsPrecedeChildrenAndNamesAreUsable)
{
    const QList<RightsModule>& cat = rightsCatalogue();
    // seen maps a MainKey to its already-visited entry. The pointers stay valid because the
    // catalogue list is not changed while they are held.
    QHash<int, const RightsModule*> seen;
    int last = 0;
    for (const RightsModule& m : cat) {
        // MainKey must strictly increase from above 0, which leaves 0 free to mean that a module
        // has no parent.
        EXPECT_GT(m.mainKey, last) << "MainKey order at " << m.moduleEnName.toStdString();
        last = m.mainKey;
        if (m.upKey != 0) {
            ASSERT_TRUE(seen.contains(m.upKey)) << m.moduleEnName.toStdString() << " before its parent";
            // A parent must be an item with IfForm 1, never a button.
            EXPECT_EQ(seen[m.upKey]->ifForm, 1) << "only menus and menu items hold children";
        }
        EXPECT_FALSE(m.moduleEnName.trimmed().isEmpty());
        EXPECT_FALSE(m.moduleChName.trimmed().isEmpty());
        // An English name must not carry leading or trailing spaces, because it is matched against
        // component names.
        EXPECT_EQ(m.moduleEnName, m.moduleEnName.trimmed());
        seen.insert(m.mainKey, &m);
    }
    // Component names of menu items are unique ignoring case (MenuPop compares that way);
    // button names are unique within their page.
    QSet<QString> items;
    QSet<QPair<int, QString>> buttons;
    for (const RightsModule& m : cat) {
        // Menu items are unique across the whole catalogue without regard to case. Buttons are
        // unique only as a pair of parent and exact name.
        if (m.ifForm == 1)
            EXPECT_FALSE(items.contains(m.moduleEnName.toLower())) << m.moduleEnName.toStdString();
        else
            EXPECT_FALSE(buttons.contains({m.upKey, m.moduleEnName})) << m.moduleEnName.toStdString();
        // Each name is inserted after it is checked, so a duplicate is reported at its second
        // occurrence.
        if (m.ifForm == 1)
            items.insert(m.moduleEnName.toLower());
        else
            buttons.insert({m.upKey, m.moduleEnName});
    }
    // A few items of every menu, and the buttons of a bill list.
    for (const char* name : {"mmSysSet", "mmOperMan", "mmSpInfo", "mmCKJH", "mmKCPD", "mmCKFK", "mmInOutDetail", "N65"})
        EXPECT_NE(rightsMenuItem(QString::fromLatin1(name)), nullptr) << name;
    // The upper-case spelling expects rightsMenuItem to ignore case when it finds mmCKJH.
    const RightsModule* ckjh = rightsMenuItem(QStringLiteral("MMCKJH"));
    ASSERT_NE(ckjh, nullptr);
    QStringList ckjhButtons;
    for (const RightsModule& m : cat)
        if (m.upKey == ckjh->mainKey)
            ckjhButtons << m.moduleEnName;
    // The buttons of the bill list must appear in exactly this order in the catalogue.
    EXPECT_EQ(ckjhButtons, (QStringList{"btnAdd", "btnMod", "btnDel", "btnView", "btnExcel", "btnPrint", "btnSh", "btnNoSh"}));
}
