#include "basedata/MasterKinds.h"
#include "bills/BillKinds.h"
#include "bills/print/PrintKind.h"
#include "db/SchemaTables.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace nv;

namespace {

TEST(BillKinds, EveryKindHasExactlyOneRowInEnumOrder)
{
    const auto& kinds = billKinds();
    ASSERT_EQ(kinds.size(), kBillKindCount);
    for (int i = 0; i < kBillKindCount; ++i)
        EXPECT_EQ(int(kinds[i].kind), i) << kinds[i].code.toStdString();
    QSet<QString> codes, prefixes, keys, forms;
    for (const BillKindInfo& k : kinds) {
        codes << k.code;
        prefixes << k.prefix;
        keys << k.moduleKey;
        forms << k.entryForm;
    }
    EXPECT_EQ(codes.size(), kBillKindCount);
    EXPECT_EQ(prefixes.size(), kBillKindCount);
    EXPECT_EQ(keys.size(), kBillKindCount);
    EXPECT_EQ(forms.size(), kBillKindCount);
}

TEST(BillKinds, LookupsByCodeNumberAndModuleKey)
{
    EXPECT_EQ(billKindByCode(QStringLiteral("ckjh")), BillKind::CKJH);
    EXPECT_EQ(billKindOfNumber(QStringLiteral(" ST.20260305-00001")), BillKind::SXTH);
    EXPECT_EQ(billKindOfNumber(QStringLiteral("FK.20260305-00001")), BillKind::JHFK);
    EXPECT_EQ(billKindOfNumber(QStringLiteral("YS.20260305-00001")), std::nullopt);
    EXPECT_EQ(billKindByModuleKey(QStringLiteral("mmRKDJ")), BillKind::SPRK);
    EXPECT_EQ(billKindByModuleKey(QStringLiteral("mmCKFK")), BillKind::JHFK);
    const BillKindInfo& k = billKind(BillKind::SXCH);
    EXPECT_EQ(k.entryForm, QStringLiteral("TfrmSXCHBill"));
    EXPECT_EQ(k.dataset, QStringLiteral("dsQrySXCH1"));
    EXPECT_EQ(k.printKind, QStringLiteral("btSXCH"));
    EXPECT_EQ(k.settlementTypeText, QStringLiteral("销售出货单"));
    EXPECT_EQ(billKind(BillKind::JHFK).printKind, QStringLiteral("btCKFK"));
}

// The kind rows name columns; the schema creates them. A misspelt column would only fail
// at run time, on one engine, in one page: check every name against the schema here.
TEST(BillKinds, EveryNamedColumnExistsInTheSchema)
{
    for (const BillKindInfo& k : billKinds()) {
        SCOPED_TRACE(k.code.toStdString());
        const schema::Table* header = schema::findTable(k.headerTable);
        const schema::Table* lines = schema::findTable(k.lineTable);
        ASSERT_TRUE(header && lines);
        for (HeaderField f : k.headerFields)
            EXPECT_TRUE(header->column(headerColumn(k, f))) << headerColumn(k, f).toStdString();
        for (LineField f : k.lineFields)
            EXPECT_TRUE(lines->column(lineColumn(f))) << lineColumn(f).toStdString();
        for (const ColumnDef& c : k.listColumns)
            EXPECT_TRUE(header->column(c.field)) << c.field.toStdString();
        for (const TFieldObj& s : k.searchFields)
            EXPECT_TRUE(header->column(s.FEnName)) << s.FEnName.toStdString();
        if (!k.referencedBy.isEmpty()) {
            EXPECT_TRUE(schema::findTable(k.referencedBy));
        }
        for (const SettlementItem& s : k.settles)
            EXPECT_TRUE(schema::findTable(s.table) && schema::findTable(s.table)->column(QStringLiteral("GetedMoney")));
        // Footer sums sit under visible amounts.
        for (const ColumnDef& c : k.listColumns)
            if (c.sum) {
                EXPECT_TRUE(!c.hidden && isNumericKind(c.format)) << c.field.toStdString();
            }
        // The entry grid: the line number, then the key; every cell is a line column and
        // the Enter walk names grid fields only.
        ASSERT_GE(k.lineColumns.size(), 3);
        EXPECT_EQ(k.lineColumns[0].field, QStringLiteral("SH"));
        EXPECT_EQ(k.lineColumns[0].title, QStringLiteral("序号"));
        for (const ColumnDef& c : k.lineColumns)
            EXPECT_TRUE(lines->column(c.field)) << c.field.toStdString();
        for (const auto& step : k.enterWalk) {
            EXPECT_GE(columnIndexOf(k.lineColumns, step.first), 1) << step.first.toStdString();
            EXPECT_TRUE(step.second.isEmpty() || columnIndexOf(k.lineColumns, step.second) >= 1)
                << step.second.toStdString();
        }
    }
}

}

namespace {

// Facts about bills live in the bill kinds; the tables below them (print kinds, schema
// roles, the master lists' "in use" checks, the datasets) must say the same.
TEST(BillKinds, DerivedTablesAgreeWithTheKinds)
{
    // The header datasets of the data module, in kind order.
    const QStringList datasets = {"dsQryCKJH1", "dsQryCKTH1", "dsQrySXCH1", "dsQrySXTH1", "dsQrySPRK1", "dsQrySPCK1",
                                  "dsQryCKDB", "dsQryKCPD1", "dsQrySK1", "dsQryFK1", "dsQrySRDJ1", "dsQryZCDJ1"};
    QStringList got;
    for (const BillKindInfo& k : billKinds())
        got << k.dataset;
    EXPECT_EQ(got, datasets);

    // Every kind prints with its own print kind, which reads the kind's own tables.
    QSet<QString> billPrintKinds;
    for (const BillKindInfo& k : billKinds()) {
        SCOPED_TRACE(k.code.toStdString());
        const PrintKindInfo* p = nullptr;
        for (const PrintKindInfo& i : printKinds())
            if (i.name == k.printKind)
                p = &i;
        ASSERT_TRUE(p);
        billPrintKinds << p->name;
        EXPECT_EQ(p->headerTable, k.headerTable);
        EXPECT_EQ(p->masterDataset, k.dataset);
        EXPECT_EQ(p->title, k.name);
        EXPECT_TRUE(p->linesSql.contains(QStringLiteral(" FROM ") + k.lineTable + QStringLiteral(" ")));
        EXPECT_EQ(p->warehouse, k.hasHeader(HeaderField::CKid));
    }
    for (const PrintKindInfo& p : printKinds())
        EXPECT_EQ(isBillPrintKind(p.kind), billPrintKinds.contains(p.name)) << p.name.toStdString();

    // Bill tables of the schema are exactly the kinds' tables.
    QSet<QString> headers, lines;
    for (const BillKindInfo& k : billKinds()) {
        headers << k.headerTable.toUpper();
        lines << k.lineTable.toUpper();
    }
    for (const schema::Table& t : schema::accountSetTables()) {
        if (t.role == schema::TableRole::BillHeader) {
            EXPECT_TRUE(headers.remove(t.name.toUpper())) << t.name.toStdString();
        }
        if (t.role == schema::TableRole::BillLines) {
            EXPECT_TRUE(lines.remove(t.name.toUpper())) << t.name.toStdString();
        }
    }
    EXPECT_TRUE(headers.isEmpty() && lines.isEmpty());

    // A master row is in use while a bill names it: the checks follow the kinds' columns.
    auto checks = [](MasterKind m) {
        QSet<QString> r;
        for (const InUseCheck& c : kindInfo(m).inUse)
            r << (c.table + QLatin1Char('.') + c.column + (c.extra.isEmpty() ? QString() : QStringLiteral(" ") + c.extra))
                     .toUpper();
        return r;
    };
    QSet<QString> goods, warehouses, banks, partners, handlers;
    for (const BillKindInfo& k : billKinds()) {
        if (k.hasLine(LineField::SpCode))
            goods << (k.lineTable + QStringLiteral(".SpCode")).toUpper();
        for (HeaderField f : {HeaderField::CKid, HeaderField::OutCK, HeaderField::InCK})
            if (k.hasHeader(f))
                warehouses << (k.headerTable + QLatin1Char('.') + headerColumn(k, f)).toUpper();
        if (k.hasHeader(HeaderField::BankID))
            banks << (k.headerTable + QStringLiteral(".BankID")).toUpper();
        // Partners and, by the handler, employees: the bills with a partner.
        if (k.hasHeader(HeaderField::UnitCode)) {
            partners << (k.headerTable + QStringLiteral(".UnitCode")).toUpper();
            handlers << (k.headerTable + QLatin1Char('.') + k.handlerColumn).toUpper();
        }
    }
    // A goods item or warehouse whose ledger row holds stock is in use too.
    goods << QStringLiteral("STOCKINFO.SPCODE SPCOUNT <> 0");
    warehouses << QStringLiteral("STOCKINFO.STOCKID SPCOUNT <> 0");
    partners << QStringLiteral("ZLINITMONEY.UNITCODE");
    EXPECT_EQ(checks(MasterKind::Goods), goods);
    EXPECT_EQ(checks(MasterKind::Warehouse), warehouses);
    EXPECT_EQ(checks(MasterKind::Bank), banks);
    EXPECT_EQ(checks(MasterKind::Partner), partners);
    EXPECT_EQ(checks(MasterKind::Employee), handlers);
}

}
