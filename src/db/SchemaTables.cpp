#include "db/SchemaTables.h"

namespace nv::schema {

namespace {

// Column builders, so each table below reads like its description.
Column text(const QString& name, int length = 0) { return {name, ColumnKind::Text, length}; }
Column key(const QString& name, int length) { return {name, ColumnKind::Text, length, ColumnDefault::None, true}; }
Column integer(const QString& name) { return {name, ColumnKind::Integer}; }
Column integerKey(const QString& name) { return {name, ColumnKind::Integer, 0, ColumnDefault::None, true}; }
Column autoNumber(const QString& name) { return {name, ColumnKind::AutoNumber}; }
Column money(const QString& name) { return {name, ColumnKind::Money}; }
Column moneyZero(const QString& name) { return {name, ColumnKind::Money, 0, ColumnDefault::Zero}; }
Column moneyOne(const QString& name) { return {name, ColumnKind::Money, 0, ColumnDefault::One}; }
Column real(const QString& name) { return {name, ColumnKind::Real}; }
Column realZero(const QString& name) { return {name, ColumnKind::Real, 0, ColumnDefault::Zero}; }
Column flag(const QString& name) { return {name, ColumnKind::Flag, 0, ColumnDefault::False}; }
Column date(const QString& name) { return {name, ColumnKind::Date}; }
Column stamp(const QString& name) { return {name, ColumnKind::Stamp}; }
// A column added to an existing table by a later schema version.
Column addedIn(int version, Column c)
{
    c.sinceVersion = version;
    return c;
}

QString indexName(const QString& table, const QStringList& columns, const char* suffix = "")
{
    return (QStringLiteral("ix_") + table + QLatin1Char('_') + columns.join(QLatin1Char('_')) + QLatin1String(suffix)).toLower();
}

Index uniqueIndex(const QString& table, const QStringList& columns) { return {indexName(table, columns), columns, true}; }
Index plainIndex(const QString& table, const QStringList& columns) { return {indexName(table, columns), columns, false}; }
Index prefixIndex(const QString& table, const QString& column)
{
    return {indexName(table, {column}, "_prefix"), {column}, false, true};
}
// An index added to an existing table by a later schema version.
Index addedIn(int version, Index i)
{
    i.sinceVersion = version;
    return i;
}

// ---- master and system tables ----

Table classTable(const QString& name)
{
    return {name, TableRole::Master, {autoNumber("MainID"), integer("ParentID"), text("ClassName")}, {}};
}

Table valueList(const QString& name, const QString& column)
{
    return {name, TableRole::Master, {text(column, 50)}, {}};
}

QList<Table> masterTables()
{
    QList<Table> t;
    t << classTable("ZlSpClass") << classTable("ZlCustomClass") << classTable("ZlEmployeeClass");

    t << Table{"ZlSpInfo", TableRole::Master,
               {key("SpCode", 50), text("SpName", 50), text("SpKg", 50), text("SpDw", 255), integer("ClassID"),
                money("SpPrice"), money("SpOutPrice"), money("SpCosPrice"), realZero("SpCount"), real("SpLow"),
                real("SpHi"), text("SpColor", 50), text("SpPinPai", 50), text("SpSN", 50), text("SpNote", 255),
                text("SpState", 255), text("OperMan"), stamp("InputDate"), stamp("LastModDate")},
               {uniqueIndex("ZlSpInfo", {"SpCode"})}};

    t << Table{"ZlCustom", TableRole::Master,
               {key("CusCode", 50), text("CusName", 50), text("CusMan", 50), text("CusAddr", 50),
                text("CusPhone", 50), text("CusFax", 50), text("CusEmail", 50), text("CusUrl", 50),
                text("CusBank", 255), text("CusAccNo", 255), text("CusTaxNo", 255), text("CusType", 50),
                text("CusState", 255), text("CusNote", 50), moneyOne("CusPrice"), money("YsMoney"),
                money("YfMoney"), integer("ClassID"), text("OperMan"), stamp("InputDate"), stamp("LastModDate")},
               {uniqueIndex("ZlCustom", {"CusCode"})}};

    t << Table{"ZlEmployee", TableRole::Master,
               {key("EmpCode", 50), text("EmpName", 50), text("EmpSex", 50), text("EmpPhone", 50),
                text("EmpAddr", 50), date("EmpInDate"), text("EmpState", 255), text("EmpNote", 50),
                integer("ClassID"), text("OperMan"), stamp("InputDate"), stamp("LastModDate")},
               {uniqueIndex("ZlEmployee", {"EmpCode"})}};

    // Warehouse names, bank numbers and fee names are tested for uniqueness by the dialogs
    // only; no index, so rows that an older account set already holds twice still load.
    t << Table{"ZlCKInfo", TableRole::Master,
               {autoNumber("ID"), text("CKName", 50), text("CKMan", 50), text("CKLinkMan", 50), text("CKPhone", 50),
                text("CKAddr", 50), text("CKNote", 50), text("OperMan"), stamp("InputDate"), stamp("LastDate")},
               {}};

    t << Table{"ZlBank", TableRole::Master,
               {autoNumber("iID"), text("BankName", 50), text("BankCode", 50), text("BankAddr", 50),
                text("BankMan", 50), moneyZero("BankInitMoney"), moneyZero("BankMoney"), text("BankNote", 255),
                text("OperMan"), stamp("InputDate"), stamp("LastDate")},
               {}};

    t << Table{"ZlFeeClass", TableRole::Master,
               {autoNumber("ID"), text("FeeName", 255), text("OperMan"), stamp("InputDate")}, {}};

    t << valueList("ZlSpKg", "SpKg") << valueList("ZlSpColor", "SpColor") << valueList("ZlSpPinPai", "SpPinPai")
      << valueList("ZlInOutType", "ClassName");

    // Passwords and hint answers hold Argon2id hashes: unbounded text.
    t << Table{"ZlUserInfo", TableRole::System,
               {key("UserCode", 10), text("UserName", 20), text("UserPassWord"), integer("UseState"),
                text("UserWenTi", 50), text("UserDaan"), text("UserNote", 255)},
               {uniqueIndex("ZlUserInfo", {"UserCode"})}};

    t << Table{"ZlUserModule", TableRole::System,
               {key("UserCode", 0), integerKey("MainKey"), integer("UpKey"), text("ModuleEnName"),
                text("ModuleChName"), integer("IfForm"), integer("CanPop")},
               {uniqueIndex("ZlUserModule", {"UserCode", "MainKey"})}};

    t << Table{"ZlFunModule", TableRole::System,
               {integerKey("MainKey"), integer("UpKey"), text("ModuleEnName"), text("ModuleChName"), integer("IfForm")},
               {}};

    t << Table{"ZlCompany", TableRole::System,
               {text("CompanyName"), text("CompanyAddr"), text("CompanyMan"), text("CompanyPhone"), text("CompanyFax"),
                text("CompanyEmail"), text("CompanyYB"), text("CompanyUrl"), text("CompanyNote"),
                // Bills, opening balances and settlements dated on or before it are closed.
                addedIn(4, date("LockDate")),
                // The rules every workstation books a bill by (BookkeepingRules).
                addedIn(7, integer("IfZeroStock")), addedIn(7, integer("NoOutStock")),
                addedIn(7, integer("PriceDecimals")), addedIn(7, integer("MoneyDecimals"))},
               {}};
    return t;
}

// ---- bills ----

enum class BillGroup { Trade, OtherInOut, Count, Transfer, Settlement, Voucher };

struct BillShape
{
    const char* table;
    BillGroup group;
    const char* handler;
    const char* note;
    const char* remark;          // "" when the bill has none
    const char* headerMoney;     // SKMoney / FKMoney of receipts and payments
};

const BillShape kBills[] = {
    {"CKJH", BillGroup::Trade, "JhMan", "JhNote", "", ""},
    {"CKTH", BillGroup::Trade, "ThMan", "ThNote", "", ""},
    {"SXCH", BillGroup::Trade, "SXMan", "SxNote", "", ""},
    {"SXTH", BillGroup::Trade, "SXMan", "SxNote", "", ""},
    {"SPRK", BillGroup::OtherInOut, "RKMan", "RKNote", "RKRemark", ""},
    {"SPCK", BillGroup::OtherInOut, "CKMan", "CKNote", "CKRemark", ""},
    {"CKDB", BillGroup::Transfer, "DBMan", "DBNote", "", ""},
    {"KCPD", BillGroup::Count, "PDMan", "PDNote", "PDRemark", ""},
    {"SXSK", BillGroup::Settlement, "SKMan", "SKNote", "", "SKMoney"},
    {"JHFK", BillGroup::Settlement, "FKMan", "FKNote", "", "FKMoney"},
    {"SRDJ", BillGroup::Voucher, "SRMan", "SRNote", "SRRemark", ""},
    {"ZCDJ", BillGroup::Voucher, "ZCMan", "ZCNote", "ZCRemark", ""},
};

Table billHeader(const BillShape& b)
{
    const QString name = QString::fromLatin1(b.table);
    Table t{name, TableRole::BillHeader, {}, {}};
    auto& c = t.columns;
    // The purchase receipt keeps its historical text(20) number column.
    c << key("BillCode", name == QLatin1String("CKJH") ? 20 : 255) << date("dDate");
    switch (b.group) {
    case BillGroup::Trade:
        c << text("UnitCode", 255) << text("TheUnit", 255) << text("UnitAddr", 255) << text("UnitPhone", 255)
          << text("UnitMan", 255) << text("DBillCode", 255) << integer("CKid") << text(b.handler, 255)
          << moneyZero("BillMoney") << moneyZero("GetedMoney") << money("NotGetMoney") << flag("IsSH")
          << text("SHMan", 50) << flag("IsOver") << flag("IsFp") << text("FpCode", 50) << flag("IsPrint")
          << text(b.note, 255);
        break;
    case BillGroup::OtherInOut:
        c << integer("CKid") << text("InOutType", 50) << text(b.handler, 255) << moneyZero("BillMoney")
          << flag("IsSH") << text("SHMan", 50) << flag("IsPrint") << text(b.note, 255) << text(b.remark, 255);
        break;
    case BillGroup::Count:
        c << integer("CKid") << text(b.handler, 255) << flag("IsSH") << text("SHMan", 50) << flag("IsPrint")
          << text(b.note, 255) << text(b.remark, 255);
        break;
    case BillGroup::Transfer:
        c << integer("OutCK") << text("OutCKName", 50) << integer("InCK") << text("InCKName", 50)
          << text(b.handler, 255) << flag("IsSH") << text("SHMan", 50) << flag("IsPrint") << text(b.note, 255);
        break;
    case BillGroup::Settlement:
        c << text("UnitCode", 255) << text("TheUnit", 255) << integer("BankID") << text("BankName", 50)
          << text("BankCode", 50) << text(b.handler, 255) << moneyZero("GetedMoney") << money(b.headerMoney)
          << flag("IsSH") << text("SHMan", 50) << text(b.note, 255);
        break;
    case BillGroup::Voucher:
        c << integer("BankID") << text("BankName", 50) << text("BankCode", 50) << text(b.handler, 255)
          << moneyZero("BillMoney") << flag("IsSH") << text("SHMan", 50) << flag("IsPrint") << text(b.note, 255)
          << text(b.remark, 255);
        break;
    }
    c << text("OperMan", 255) << stamp("InputDate") << stamp("LastDate");
    t.indexes << uniqueIndex(name, {"BillCode"}) << prefixIndex(name, "BillCode") << plainIndex(name, {"dDate"});
    // Statements and the sales and detail reports narrow a year's bills to one partner.
    if (t.column(QStringLiteral("UnitCode")))
        t.indexes << plainIndex(name, {"UnitCode"});
    return t;
}

QList<Column> goodsColumns()
{
    return {text("SpCode", 50), text("SpName", 50), text("SpKg", 50), text("SpDw", 255), text("SpColor", 50)};
}

Table billLines(const BillShape& b)
{
    const QString name = QString::fromLatin1(b.table) + QStringLiteral("_2");
    Table t{name, TableRole::BillLines, {key("BillCode", 255), integerKey("SH")}, {}};
    auto& c = t.columns;
    bool goods = true;
    switch (b.group) {
    case BillGroup::Trade:
        c << goodsColumns() << real("SpQty") << money("SpPrice") << money("JK") << money("JKPrice")
          << moneyZero("SpMoney") << text("SpNote", 255);
        break;
    case BillGroup::OtherInOut:
        c << goodsColumns() << real("SpQty") << money("SpPrice") << moneyZero("SpMoney") << text("SpNote", 255);
        break;
    case BillGroup::Transfer:
        c << goodsColumns() << real("SpQty") << text("SpNote", 255);
        break;
    case BillGroup::Count:
        c << goodsColumns() << money("SpPDQty") << money("SpSysQty") << real("SpQty") << text("SpNote", 255);
        break;
    case BillGroup::Settlement:
        goods = false;
        c << text("BusBillCode", 255) << text("BillType", 255) << money("ThisGet") << text("GetNote", 255)
          << moneyZero("BillMoney") << moneyZero("GetedMoney") << money("NotGetMoney");
        break;
    case BillGroup::Voucher:
        goods = false;
        c << text("FeeName", 255) << money("FeeMoney") << text("FeeNote", 255);
        break;
    }
    t.indexes << uniqueIndex(name, {"BillCode", "SH"});
    if (goods) {
        t.indexes << plainIndex(name, {"SpCode"});
        // The reports over a range of dates read the lines of each bill by its number for
        // the goods code, quantity and amount only: an index holding them spares SQLite
        // reading every line's row.
        QStringList read = {QStringLiteral("BillCode"), QStringLiteral("SpCode"), QStringLiteral("SpQty")};
        if (t.column(QStringLiteral("SpMoney")))
            read << QStringLiteral("SpMoney");
        t.indexes << addedIn(8, plainIndex(name, read));
    } else if (b.group == BillGroup::Settlement) {
        t.indexes << plainIndex(name, {"BusBillCode"});   // "is this bill settled anywhere?"
    }
    return t;
}

Table stockInfo()
{
    return {"StockInfo",
            TableRole::Ledger,
            // SpDw as wide as the goods unit it copies, so a long unit cannot fail an audit.
            {integerKey("StockID"), key("SpCode", 50), text("SpName", 50), text("SpKg", 50), text("SpDw", 255),
             text("SpColor", 50), text("SpClass", 50), integer("ClassID"), text("SpPinPai", 50), text("SpSN", 50),
             real("SpLow"), real("SpHI"), moneyZero("SpCount"), moneyZero("SpCosQty"), moneyZero("SpMoney"),
             money("SpAgvPrice")},
            {uniqueIndex("StockInfo", {"StockID", "SpCode"}), plainIndex("StockInfo", {"SpCode"})}};
}

Table initMoney()
{
    return {"ZlInitMoney",
            TableRole::Ledger,
            {key("BillCode", 50), integer("BillType"), date("dDate"), text("UnitCode", 50), text("TheUnit", 50),
             text("InMan", 50), text("InNote", 50), moneyZero("BillMoney"), moneyZero("GetedMoney"), flag("IsSH"),
             text("SHMan", 50), text("OperMan", 50), stamp("InputDate"), stamp("LastDate")},
            {uniqueIndex("ZlInitMoney", {"BillCode"}), prefixIndex("ZlInitMoney", "BillCode"),
             plainIndex("ZlInitMoney", {"UnitCode"})}};
}

QList<Table> buildAccountSetTables()
{
    QList<Table> t = masterTables();
    for (const BillShape& b : kBills)
        t << billHeader(b) << billLines(b);
    t << stockInfo() << initMoney();
    return t;
}

QString typeText(const Column& c, Engine e)
{
    const bool lite = e == Engine::Sqlite;
    switch (c.kind) {
    case ColumnKind::Text:
        return lite || c.length <= 0 ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(%1)").arg(c.length);
    case ColumnKind::Integer:
        return QStringLiteral("INTEGER");
    case ColumnKind::AutoNumber:
        return lite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                    : QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case ColumnKind::Money:
        return lite ? QStringLiteral("REAL") : QStringLiteral("NUMERIC(19,4)");
    case ColumnKind::Real:
        return lite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    case ColumnKind::Flag:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("BOOLEAN");
    case ColumnKind::Date:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("DATE");
    case ColumnKind::Stamp:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMP");
    }
    return QStringLiteral("TEXT");
}

QString defaultText(const Column& c, Engine e)
{
    switch (c.defaultValue) {
    case ColumnDefault::None:
        return {};
    case ColumnDefault::Zero:
        return QStringLiteral("0");
    case ColumnDefault::One:
        return QStringLiteral("1");
    case ColumnDefault::False:
        return e == Engine::Sqlite ? QStringLiteral("0") : QStringLiteral("FALSE");
    }
    return {};
}

}

const Column* Table::column(const QString& wanted) const
{
    for (const Column& c : columns)
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QList<Table>& accountSetTables()
{
    static const QList<Table> tables = buildAccountSetTables();
    return tables;
}

const Table& registryTable()
{
    // DBPwd holds an Argon2id hash. Names are not unique here: a row whose file was
    // removed by hand stays, and creating the set again adds a fresh row.
    static const Table t{"MultiDBTable", TableRole::Registry,
                         {text("DBName"), text("DBData"), text("DBNote"), text("DBPwd")},
                         {plainIndex("MultiDBTable", {"DBName"})}};
    return t;
}

const Table* findTable(const QString& name)
{
    for (const Table& t : accountSetTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString columnDefinition(const Column& c, Engine e)
{
    QString s = c.name + QLatin1Char(' ') + typeText(c, e);
    if (c.isNotNull() && c.kind != ColumnKind::AutoNumber)
        s += QStringLiteral(" NOT NULL");
    const QString d = defaultText(c, e);
    if (!d.isEmpty())
        s += QStringLiteral(" DEFAULT ") + d;
    return s;
}

QStringList indexStatements(const Table& t, Engine e, int sinceVersion)
{
    QStringList out;
    for (const Index& i : t.indexes) {
        if (sinceVersion > 0 && i.sinceVersion != sinceVersion)
            continue;
        const QString columns = i.columns.join(QStringLiteral(", "));
        if (i.prefixSearch) {
            // SQLite's LIKE prefix search needs no extra index (and case-sensitive LIKE is
            // off there anyway); PostgreSQL needs the pattern operator class unless the
            // database uses the C collation.
            if (e == Engine::Postgres)
                out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3 text_pattern_ops)").arg(i.name, t.name, columns);
            continue;
        }
        out << QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                   .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), i.name, t.name, columns);
    }
    return out;
}

QStringList createStatements(const Table& t, Engine e)
{
    QStringList defs;
    for (const Column& c : t.columns)
        defs << columnDefinition(c, e);
    return QStringList{QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, defs.join(QStringLiteral(", ")))}
         + indexStatements(t, e);
}

}
