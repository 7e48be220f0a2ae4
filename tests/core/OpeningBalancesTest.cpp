#include "core/MoneyFixture.h"

using namespace nv;
using namespace nv::test;

namespace {

class OpeningBalancesTest : public MoneyTest {};

TEST_P(OpeningBalancesTest, NewBalancesAreNumberedAtSaveAndInForceAtOnce)
{
    OpeningBalanceStore ys(db(), OpeningSide::Receivable);
    EXPECT_EQ(ys.proposedNumber(), QStringLiteral("YS.20260305-00001"));
    const QString first = opening(OpeningSide::Receivable, "500", "C01");
    const QString second = opening(OpeningSide::Receivable, "20.5", "C02");
    EXPECT_EQ(first, QStringLiteral("YS.20260305-00001"));
    EXPECT_EQ(second, QStringLiteral("YS.20260305-00002"));
    EXPECT_EQ(OpeningBalanceStore(db(), OpeningSide::Payable).proposedNumber(), QStringLiteral("YF.20260305-00001"));

    // A number shown before another workstation stored it is not trusted: the save takes the next.
    exec(QStringLiteral("INSERT INTO ZlInitMoney (BillCode, BillType, UnitCode) VALUES ('YF.20260305-00001', 2, 'X9')"));
    exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES ('C03', 'c')"));
    EXPECT_EQ(opening(OpeningSide::Payable, "1", "C03"), QStringLiteral("YF.20260305-00002"));

    const auto b = ys.load(first);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->side, OpeningSide::Receivable);
    EXPECT_EQ(b->date, QDate(2026, 1, 1));
    EXPECT_EQ(b->billMoney.toDecimalText(), QStringLiteral("500.0000"));
    EXPECT_TRUE(b->getedMoney.isZero());
    EXPECT_TRUE(b->isSH);
    EXPECT_EQ(b->shMan, QStringLiteral("admin"));
    EXPECT_EQ(b->operMan, QStringLiteral("admin"));
    EXPECT_EQ(b->inputDate, Clock::now());
}

TEST_P(OpeningBalancesTest, APartnerHasOneOpeningBalanceOfEitherKind)
{
    opening(OpeningSide::Receivable, "500", "C01");
    for (OpeningSide side : {OpeningSide::Receivable, OpeningSide::Payable}) {
        OpeningBalance b;
        b.side = side;
        b.unitCode = QStringLiteral("C01");
        b.billMoney = M("10");
        const OpeningResult r = OpeningBalanceStore(db(), side).insert(b, QStringLiteral("admin"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(r.text, kOpeningPartnerTakenText);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZlInitMoney")).toInt(), 1);
}

TEST_P(OpeningBalancesTest, InputChecksRunInOrder)
{
    const QString taken = opening(OpeningSide::Receivable, "1");
    OpeningBalanceStore store(db(), OpeningSide::Receivable);
    struct Case { bool adding; QString code, partner, handler, amount; const char* text; const char* control; };
    const QList<Case> cases = {
        {true, " ", "C02)西城", "张三", "5", "单据编号不能为空。", "edtCode"},
        {true, "YS.x", "", "张三", "5", "往来单位名称不能为空。", "edtUnit"},
        {true, "YS.x", "C02)西城", " ", "5", "经办人不能为空。", "edtMan"},
        {true, "YS.x", "C02)西城", "张三", "", "期初金额不能为空。", "edtMoney"},
        {true, "YS.x", "C02)西城", "张三", "0.00", "请输入期初金额。", "edtMoney"},
        {true, "YS.x", "C02)西城", "张三", "abc", "请输入期初金额。", "edtMoney"},
        {true, "YS.x", "C02)西城", "张三", "-5", "请输入期初金额。", "edtMoney"},
        {true, taken, "C02)西城", "张三", "5", "本单据已经保存，请新增另一张单据。", ""},
        {false, taken, "C02)西城", "张三", "5", "", ""},
        {true, "YS.x", "C02)西城", "张三", "0.01", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const OpeningResult r = store.checkInput(c.adding, c.code, c.partner, c.handler, c.amount);
        EXPECT_EQ(r.ok, QString::fromUtf8(c.text).isEmpty());
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        EXPECT_EQ(r.control, QString::fromLatin1(c.control));
    }
}

TEST_P(OpeningBalancesTest, ABalanceNamedByAReceiptOrPaymentLineCanBeNeitherChangedNorDeleted)
{
    struct Case { OpeningSide side; BillKind kind; const char* editText; const char* deleteText; };
    const Case cases[] = {
        {OpeningSide::Receivable, BillKind::SXSK, "不能修改，原因：在销售收款单管理中已有本单据的收款记录",
         "不能删除，原因：在销售收款单管理中已有本单据的收款记录"},
        {OpeningSide::Payable, BillKind::JHFK, "不能修改，原因：在采购付款单管理中已有本单据的付款记录",
         "不能删除，原因：在采购付款单管理中已有本单据的付款记录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editText);
        exec(QStringLiteral("DELETE FROM ZlInitMoney"));
        OpeningBalanceStore store(db(), c.side);
        const QString code = opening(c.side, "500");
        // An unaudited line is enough.
        const QString r = receipt(c.kind, {{code, "200"}});
        OpeningBalance changed = *store.load(code);
        changed.billMoney = M("600");
        OpeningResult u = store.update(code, changed, QStringLiteral("admin"));
        EXPECT_TRUE(u.refused);
        EXPECT_EQ(u.text, QString::fromUtf8(c.editText));
        OpeningResult d = store.remove(code);
        EXPECT_TRUE(d.refused);
        EXPECT_EQ(d.text, QString::fromUtf8(c.deleteText));
        EXPECT_EQ(store.load(code)->billMoney.toDecimalText(), QStringLiteral("500.0000"));

        // Without the receipt the balance may change partner and amount, and go.
        ASSERT_TRUE(BillStore(db()).remove(c.kind, r).ok);
        changed.unitCode = QStringLiteral("C02");
        u = store.update(code, changed, QStringLiteral("lee"));
        ASSERT_TRUE(u.ok) << u.text.toStdString();
        const auto after = store.load(code);
        EXPECT_EQ(after->billMoney.toDecimalText(), QStringLiteral("600.0000"));
        EXPECT_EQ(after->unitCode, QStringLiteral("C02"));
        EXPECT_EQ(after->operMan, QStringLiteral("lee"));
        d = store.remove(code);
        ASSERT_TRUE(d.ok) << d.text.toStdString();
        EXPECT_FALSE(store.load(code));

        // A balance that is gone is reported, never a silent success.
        EXPECT_EQ(store.remove(code).text, kOpeningMissingText);
        EXPECT_EQ(store.update(code, changed, QStringLiteral("admin")).text, kOpeningMissingText);
    }
}

NV_ON_BOTH_ENGINES(OpeningBalancesTest);

}
