#include "bills/BillLinesModel.h"

#include <gtest/gtest.h>

using namespace nv;

namespace {

using Cells = QList<QPair<QString, QString>>;

// Three empty rows of the kind; the cells typed into the first one, in order.
void typeInto(BillLinesModel& m, const Cells& cells)
{
    m.setRounding(LineRounding{2, 2});
    m.reset(3, 1);
    for (const auto& [field, text] : cells)
        m.setText(0, field, text);
}

}

// Typed cells go through the family's line arithmetic: the computed cells show the line's
// values with the column's pattern (the display patterns are "0.00"), and the total follows.
TEST(BillLinesModel, EditsComputeTheLineToTheCent)
{
    struct Case
    {
        const char* name;
        BillKind kind;
        Cells typed;
        Cells shown;
        const char* total;
    };
    const QList<Case> cases = {
        {"trade: discounted price 10 x 0.9, amount 3 x 9",
         BillKind::CKJH,
         {{"SpCode", "G1"}, {"SpQty", "3"}, {"SpPrice", "10"}, {"JK", "0.9"}},
         {{"JKPrice", "9.00"}, {"SpMoney", "27.00"}},
         "27.0000"},
        // 2.5 x 0.95 = 2.375 rounds to 2.38 before the amount: 2 x 2.38 = 4.76, not 4.75.
        {"trade rounds the discounted price before the amount",
         BillKind::SXCH,
         {{"SpCode", "G2"}, {"SpQty", "2"}, {"SpPrice", "2.5"}, {"JK", "0.95"}},
         {{"JKPrice", "2.38"}, {"SpMoney", "4.76"}},
         "4.7600"},
        {"trade return of a fraction: 0.5 x 3.33 = 1.665 rounds half up",
         BillKind::CKTH,
         {{"SpCode", "G1"}, {"SpQty", "0.5"}, {"SpPrice", "3.33"}, {"JK", "1"}},
         {{"JKPrice", "3.33"}, {"SpMoney", "1.67"}},
         "1.6700"},
        {"other stock-in: 3 x 0.333 = 0.999 rounds to the price decimals",
         BillKind::SPRK,
         {{"SpCode", "G1"}, {"SpName", "扳手"}, {"SpQty", "3"}, {"SpPrice", "0.333"}},
         {{"SpMoney", "1.00"}},
         "1.0000"},
        {"stock count: the difference counted - ledger may be negative",
         BillKind::KCPD,
         {{"SpCode", "G1"}, {"SpName", "扳手"}, {"SpSysQty", "1"}, {"SpPDQty", "0.5"}},
         {{"SpQty", "-0.50"}},
         "0.0000"},
        {"a line without its price computes nothing and adds nothing",
         BillKind::CKJH,
         {{"SpCode", "G1"}, {"SpQty", "3"}, {"JK", "1"}},
         {{"JKPrice", ""}, {"SpMoney", ""}},
         "0.0000"},
        {"a price taken away again empties the amount",
         BillKind::CKJH,
         {{"SpCode", "G1"}, {"SpQty", "3"}, {"SpPrice", "10"}, {"JK", "1"}, {"SpPrice", ""}},
         {{"SpMoney", ""}},
         "0.0000"},
    };
    for (const Case& c : cases) {
        BillLinesModel m(billKind(c.kind));
        typeInto(m, c.typed);
        for (const auto& [field, text] : c.shown)
            EXPECT_EQ(m.text(0, field), text) << c.name << ": " << field.toStdString();
        EXPECT_EQ(m.total().toDecimalText(), QString::fromUtf8(c.total)) << c.name;
    }
}

// What a writer hands on: the keyed rows only, computed, their unfilled or unreadable
// required fields marked for the draft's check; nothing is read back from the shown text.
TEST(BillLinesModel, LinesCarryTypedValuesAndMarkWhatDidNotRead)
{
    BillLinesModel m(billKind(BillKind::CKJH));
    typeInto(m, {{"SpCode", "G1"}, {"SpName", "扳手"}, {"SpQty", "3x"}, {"SpPrice", "10"}, {"JK", "0.9"}});
    m.setText(2, QStringLiteral("SpCode"), QStringLiteral("G2"));
    m.setText(2, QStringLiteral("SpName"), QStringLiteral("螺丝"));
    m.setText(2, QStringLiteral("SpQty"), QStringLiteral("2"));
    m.setText(2, QStringLiteral("SpPrice"), QStringLiteral("2.5"));
    m.setText(2, QStringLiteral("JK"), QStringLiteral("1"));

    QList<int> rows;
    const QList<BillLine> lines = m.lines(&rows);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(rows, (QList<int>{0, 2}));
    EXPECT_EQ(lines[0].unset, QStringList{QStringLiteral("SpQty")});
    EXPECT_EQ(lines[0].qty, Money());                                      // the unreadable quantity counts 0
    EXPECT_EQ(m.text(0, QStringLiteral("SpQty")), QStringLiteral("3x"));   // and stays as typed
    EXPECT_TRUE(lines[1].unset.isEmpty());
    EXPECT_EQ(lines[1].amount.toDecimalText(), QStringLiteral("5.0000"));
    EXPECT_EQ(lines[1].sh, 3);
    EXPECT_EQ(m.rowOfKey(QStringLiteral("G2")), 2);
    EXPECT_EQ(m.rowOfKey(QStringLiteral("G3")), -1);
}

// A stored bill shows its stored amounts; its rows keep their numbers through removal, and
// new rows number after the highest line number shown or stored.
TEST(BillLinesModel, StoredLinesKeepTheirNumbers)
{
    BillLinesModel m(billKind(BillKind::CKJH));
    m.setRounding(LineRounding{2, 2});
    QList<BillLine> stored;
    for (int sh : {1, 4}) {
        BillLine l;
        l.sh = sh;
        l.spCode = QStringLiteral("G%1").arg(sh);
        l.spName = QStringLiteral("货");
        l.qty = Money::fromInt(2);
        l.price = l.jkPrice = Money::fromInt(5);
        l.jk = Money::fromInt(1);
        l.amount = Money::fromInt(10);
        stored << l;
    }
    m.load(stored, 4);
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ((QList<int>{m.lineNumber(0), m.lineNumber(1), m.lineNumber(2), m.lineNumber(3)}), (QList<int>{1, 4, 5, 6}));
    EXPECT_EQ(m.text(1, QStringLiteral("SpQty")), QStringLiteral("2"));
    EXPECT_EQ(m.text(1, QStringLiteral("SpMoney")), QStringLiteral("10.00"));
    EXPECT_EQ(m.total().toDecimalText(), QStringLiteral("20.0000"));
    EXPECT_TRUE(m.lines().at(0).unset.isEmpty());

    m.removeRow(1);
    EXPECT_EQ(m.total().toDecimalText(), QStringLiteral("10.0000"));
    m.appendRow(4);
    EXPECT_EQ(m.lineNumber(m.rowCount() - 1), 7);
    m.setText(0, QStringLiteral("SpQty"), QStringLiteral("3"));
    EXPECT_EQ(m.text(0, QStringLiteral("SpMoney")), QStringLiteral("15.00"));
    EXPECT_FALSE(m.flags(m.index(0, m.columnOf(QStringLiteral("SpMoney")))) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.flags(m.index(0, m.columnOf(QStringLiteral("SpQty")))) & Qt::ItemIsEditable);
    m.setReadOnly(true);
    EXPECT_FALSE(m.flags(m.index(0, m.columnOf(QStringLiteral("SpQty")))) & Qt::ItemIsEditable);
}
