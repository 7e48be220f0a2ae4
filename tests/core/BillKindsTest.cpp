#include "bills/BillKinds.h"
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
        if (!k.referencedBy.isEmpty())
            EXPECT_TRUE(schema::findTable(k.referencedBy));
        for (const SettlementItem& s : k.settles)
            EXPECT_TRUE(schema::findTable(s.table) && schema::findTable(s.table)->column(QStringLiteral("GetedMoney")));
        // Footer sums sit under visible amounts.
        for (const ColumnDef& c : k.listColumns)
            if (c.sum)
                EXPECT_TRUE(!c.hidden && isNumericKind(c.format)) << c.field.toStdString();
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
