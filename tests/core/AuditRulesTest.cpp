// Integrity rules of the audit that hold for every entry point (page, command line, import):
// settlement of audited bills only, bills named by receipts, the stock switches.
#include "base/AppState.h"
#include "core/BillFixture.h"

using namespace nv;
using namespace nv::test;

namespace {

// Runs each TEST_P on both engines through NV_ON_BOTH_ENGINES below.
class AuditRulesTest : public BillTest
{
protected:
    // Returns early when the base set-up failed or skipped. Adds warehouses 1 and 2 and bank 7
    // starting at zero, so bank() reads the net movement of each test.
    void SetUp() override
    {
        BillTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (1, '总仓'), (2, '门店')"));
        exec(QStringLiteral("INSERT INTO ZlBank (iID, BankName, BankCode, BankInitMoney, BankMoney) VALUES (7, '工行', '6222', 0, 0)"));
    }

    // A settlement line: the code of the bill it settles, that bill's type text and the amount.
    static BillLine item(const QString& code, const char* type, const char* amount)
    {
        BillLine l;
        l.busBillCode = code;
        l.billType = QString::fromUtf8(type);
        l.thisGet = M(amount);
        return l;
    }

    // A receipt header on bank 7, so its audit moves that bank account.
    static Bill receipt(std::initializer_list<BillLine> lines)
    {
        Bill r;
        r.kind = BillKind::SXSK;
        r.header.date = QDate(2026, 3, 5);
        r.header.handler = QStringLiteral("张三");
        r.header.unitCode = QStringLiteral("C01");
        r.header.bankId = 7;
        r.lines = lines;
        return r;
    }

    // Stores a receipt without the save's checks, as an older account set may hold one.
    QString storedReceipt(const QString& code, const QString& item, const char* type, const char* amount)
    {
        // Writes the header with IsSH false and one line numbered 1, straight through SQL and past
        // BillStore's checks.
        SqlQuery h(db(), QStringLiteral("INSERT INTO SXSK (BillCode, dDate, BankID, GetedMoney, IsSH) VALUES (:c, :d, 7, :m, :f)"));
        h.bindText(QStringLiteral(":c"), code).bindDate(QStringLiteral(":d"), QDate(2026, 3, 5))
            .bindMoney(QStringLiteral(":m"), M(amount)).bindBool(QStringLiteral(":f"), false);
        EXPECT_TRUE(h.exec()) << h.errorText().toStdString();
        SqlQuery l(db(), QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode, BillType, ThisGet) VALUES (:c, 1, :i, :t, :m)"));
        l.bindText(QStringLiteral(":c"), code).bindText(QStringLiteral(":i"), item)
            .bindText(QStringLiteral(":t"), QString::fromUtf8(type)).bindMoney(QStringLiteral(":m"), M(amount));
        EXPECT_TRUE(l.exec()) << l.errorText().toStdString();
        return code;
    }

    // Flips the audit flag directly; exactly one row must change, so a wrong code fails the test.
    void setAudited(const char* table, const QString& code, bool audited)
    {
        SqlQuery q(db(), QStringLiteral("UPDATE %1 SET IsSH=:f WHERE BillCode=:c").arg(QString::fromLatin1(table)));
        q.bindBool(QStringLiteral(":f"), audited).bindText(QStringLiteral(":c"), code);
        EXPECT_TRUE(q.exec() && q.rowsAffected() == 1) << q.errorText().toStdString();
    }

    // Reads column "v" as money in decimal text with four places, so even a COUNT(*) comes back as
    // "0.0000".
    QString scalar(const QString& sql)
    {
        SqlQuery q(db(), sql);
        EXPECT_TRUE(q.exec() && q.next()) << q.errorText().toStdString();
        return q.money(QStringLiteral("v")).toDecimalText();
    }
    QString bank() { return scalar(QStringLiteral("SELECT BankMoney AS v FROM ZlBank WHERE iID=7")); }
    QString geted(const char* table, const QString& code)
    {
        // The code is spliced into the SQL text; callers pass only bill codes made by the test.
        return scalar(QStringLiteral("SELECT GetedMoney AS v FROM %1 WHERE BillCode='%2'").arg(QString::fromLatin1(table), code));
    }
};

TEST_P(AuditRulesTest, SettlementMovesOnlyAuditedTradeBills)
{
    // The delivery is saved and audited; the draft is only saved, so it stays unaudited.
    const QString delivery = booked(BillKind::SXCH, 1, {{"A01", "3", "300"}});
    const QString draft = save(goodsBill(BillKind::SXCH, 1, {{"A01", "1", "100"}}));
    exec(QStringLiteral("INSERT INTO ZlInitMoney (BillCode, dDate, UnitCode, TheUnit, BillType, BillMoney, GetedMoney, IsSH) "
                        "VALUES ('YS.20260101-00001', '2026-01-01', 'C01', '东方贸易', 1, 500, 0, %1)")
             .arg(db().dialect().boolLiteral(false)));

    // Saving a receipt that names an unaudited or missing bill is refused, naming it.
    for (const QString& bad : {draft, QStringLiteral("SX.20260305-09999")}) {
        // Each pass pairs a valid line with a bad one; the save must be refused as a whole and the
        // message must name the bad bill.
        Bill r = receipt({item(delivery, "销售出货单", "100"), item(bad, "销售出货单", "1")});
        const StoreResult s = BillStore(db()).saveNew(r, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        EXPECT_FALSE(s.ok);
        EXPECT_TRUE(s.message.contains(bad)) << s.message.toStdString();
    }
    // No receipt header was stored by either refused save.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) AS v FROM SXSK")), QStringLiteral("0.0000"));

    // An opening balance is settled whatever its IsSH.
    Bill ok = receipt({item(delivery, "销售出货单", "100"), item(QStringLiteral("YS.20260101-00001"), "期初应收款", "50")});
    const QString okCode = save(ok);
    ASSERT_TRUE(auditBill(db(), BillKind::SXSK, okCode, test::auditor(QStringLiteral("admin"))).ok());
    EXPECT_EQ(geted("SXCH", delivery), QStringLiteral("100.0000"));
    EXPECT_EQ(geted("ZlInitMoney", QStringLiteral("YS.20260101-00001")), QStringLiteral("50.0000"));
    // Bank 7 gains both lines: 100 + 50 = 150, with the opening balance settled even though its
    // IsSH is false.
    EXPECT_EQ(bank(), QStringLiteral("150.0000"));

    // A receipt of an older account set that names an unaudited bill fails whole, with the reason.
    const QString old = storedReceipt(QStringLiteral("SK.20260305-00090"), draft, "销售出货单", "10");
    const AuditResult r = auditBill(db(), BillKind::SXSK, old, test::auditor(QStringLiteral("admin")));
    EXPECT_EQ(r.status, AuditStatus::Failed);
    EXPECT_EQ(r.text, QStringLiteral("单据审核失败。业务单据【%1】尚未审核，不能结算。").arg(draft));
    EXPECT_FALSE(isAudited(BillKind::SXSK, old));
    EXPECT_EQ(geted("SXCH", draft), QStringLiteral("0.0000"));
    // A failed audit moves nothing: the draft's settled amount stays 0 and the bank stays at 150.
    EXPECT_EQ(bank(), QStringLiteral("150.0000"));
}

TEST_P(AuditRulesTest, NamedBillsStayAndReceiptsCanAlwaysBeUnaudited)
{
    const QString delivery = booked(BillKind::SXCH, 1, {{"A01", "3", "300"}});
    // Saved and audited: delivery settled 120, bank 120.
    const QString rec = save(receipt({item(delivery, "销售出货单", "120")}));
    ASSERT_TRUE(auditBill(db(), BillKind::SXSK, rec, test::auditor(QStringLiteral("admin"))).ok());

    // An older account set may hold a named bill that is not audited: it cannot be deleted.
    setAudited("SXCH", delivery, false);
    const StoreResult del = BillStore(db()).remove(BillKind::SXCH, delivery);
    EXPECT_FALSE(del.ok);
    EXPECT_EQ(del.message, QStringLiteral("不能删除，原因：在销售收款单管理中已有本单据的收款记录"));
    EXPECT_TRUE(BillStore(db()).exists(BillKind::SXCH, delivery));
    // The purchase-return kind has its own message, naming the payment bills.
    EXPECT_EQ(namedBillDeleteText(BillKind::CKTH), QStringLiteral("不能删除，原因：在采购付款单管理中已有本单据的付款记录"));

    // The receipt still un-audits, taking back what it settled; so does one whose item is gone.
    const AuditResult back = unauditBill(db(), BillKind::SXSK, rec, test::auditor(QStringLiteral("admin")));
    ASSERT_TRUE(back.ok()) << back.text.toStdString();
    EXPECT_EQ(geted("SXCH", delivery), QStringLiteral("0.0000"));
    // Un-auditing takes the 120 back from the delivery and the bank.
    EXPECT_EQ(bank(), QStringLiteral("0.0000"));

    const QString orphan = storedReceipt(QStringLiteral("SK.20260305-00091"), QStringLiteral("SX.20260305-09999"), "销售出货单", "10");
    setAudited("SXSK", orphan, true);
    EXPECT_TRUE(unauditBill(db(), BillKind::SXSK, orphan, test::auditor(QStringLiteral("admin"))).ok());
    // The orphan receipt of 10 un-audits although its item is missing, taking 10 from a bank at 0,
    // which gives -10.
    EXPECT_EQ(bank(), QStringLiteral("-10.0000"));
}

// Receipts, payments and vouchers move the settled items and the bank account as one: the
// un-audit restores every value; a missing item or account fails the whole audit, naming it.
TEST_P(AuditRulesTest, MoneyBillsMoveItemsAndBankAsOne)
{
    const QString purchase = booked(BillKind::CKJH, 1, {{"A01", "3", "300"}});
    const QString giveBack = booked(BillKind::CKTH, 1, {{"A01", "1", "100"}});
    const QString opening = QStringLiteral("YF.20260101-00001");
    exec(QStringLiteral("INSERT INTO ZlInitMoney (BillCode, dDate, UnitCode, TheUnit, BillType, BillMoney, GetedMoney, IsSH) "
                        "VALUES ('%1', '2026-01-01', 'C01', '东方贸易', 2, 500, 0, %2)")
             .arg(opening, db().dialect().boolLiteral(false)));
    const QString missing = QStringLiteral("JH.20260305-09999");

    struct Line { QString item; const char* type; const char* amount; };
    struct Case
    {
        const char* name;
        BillKind kind;
        qint64 bankId;
        const char* total;
        QList<Line> lines;
        QString fault;          // empty: the audit passes
        const char* after[4];   // purchase, return, opening balance, bank after the audit
    };
    // Cases run in order on shared bills. Each passing case is un-audited before the next, so
    // every expected row counts from zero. In the first, the bank moves by the header total, -180,
    // not by the line sum of 220; the purchase gets 120 + 30 = 150, and the return line moves its
    // bill by -20.
    const Case cases[] = {
        {"payment of a purchase twice, a return and an opening balance", BillKind::JHFK, 7, "180",
         {{purchase, "采购入库单", "120"}, {giveBack, "采购退货单", "20"}, {opening, "期初应付款", "50"}, {purchase, "采购入库单", "30"}},
         {}, {"150.0000", "-20.0000", "50.0000", "-180.0000"}},
        {"income voucher", BillKind::SRDJ, 7, "75.5", {}, {}, {"0.0000", "0.0000", "0.0000", "75.5000"}},
        {"expense voucher", BillKind::ZCDJ, 7, "40", {}, {}, {"0.0000", "0.0000", "0.0000", "-40.0000"}},
        {"missing item", BillKind::JHFK, 7, "15", {{purchase, "采购入库单", "10"}, {missing, "采购入库单", "5"}},
         QStringLiteral("业务单据【%1】不存在。").arg(missing), {}},
        {"missing bank account", BillKind::JHFK, 99, "10", {{purchase, "采购入库单", "10"}},
         QStringLiteral("银行帐户（99）不存在。"), {}},
        {"voucher of a missing bank account", BillKind::SRDJ, 99, "10", {}, QStringLiteral("银行帐户（99）不存在。"), {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BillKindInfo& k = billKind(c.kind);
        // Codes take a running number in five digits, e.g. the first case ends in "-00001", so no
        // two cases share a code.
        const QString code = k.prefix + QStringLiteral("20260305-%1").arg(++n, 5, 10, QLatin1Char('0'));
        // Headers and lines are written straight through SQL, unaudited, so the audit alone
        // decides the outcome.
        SqlQuery h(db(), QStringLiteral("INSERT INTO %1 (BillCode, dDate, BankID, %2, IsSH) VALUES (:c, :d, :b, :m, :f)")
                             .arg(k.headerTable, k.totalColumn));
        h.bindText(QStringLiteral(":c"), code).bindDate(QStringLiteral(":d"), QDate(2026, 3, 5)).bindInt(QStringLiteral(":b"), c.bankId)
            .bindMoney(QStringLiteral(":m"), M(c.total)).bindBool(QStringLiteral(":f"), false);
        ASSERT_TRUE(h.exec()) << h.errorText().toStdString();
        int sh = 0;
        for (const Line& l : c.lines) {
            SqlQuery q(db(), QStringLiteral("INSERT INTO %1 (BillCode, SH, BusBillCode, BillType, ThisGet) VALUES (:c, :sh, :i, :t, :m)")
                                 .arg(k.lineTable));
            q.bindText(QStringLiteral(":c"), code).bindInt(QStringLiteral(":sh"), ++sh).bindText(QStringLiteral(":i"), l.item)
                .bindText(QStringLiteral(":t"), QString::fromUtf8(l.type)).bindMoney(QStringLiteral(":m"), M(l.amount));
            ASSERT_TRUE(q.exec()) << q.errorText().toStdString();
        }
        // Snapshot of the three settled amounts and the bank, in the order used by Case::after.
        auto values = [&] {
            return QStringList{geted("CKJH", purchase), geted("CKTH", giveBack), geted("ZlInitMoney", opening), bank()};
        };
        const QStringList before = values();
        const AuditResult a = auditBill(db(), c.kind, code, test::auditor(QStringLiteral("admin")));
        // The after row of failing cases is left empty and never read, since the loop continues
        // here.
        if (!c.fault.isEmpty()) {
            EXPECT_EQ(a.status, AuditStatus::Failed);
            EXPECT_EQ(a.text, kAuditFailPrefix + c.fault);
            EXPECT_FALSE(isAudited(c.kind, code));
            EXPECT_EQ(values(), before);
            continue;
        }
        ASSERT_TRUE(a.ok()) << a.text.toStdString();
        EXPECT_TRUE(isAudited(c.kind, code));
        EXPECT_EQ(values(), (QStringList{c.after[0], c.after[1], c.after[2], c.after[3]}));
        // A second audit and, below, a second un-audit report AlreadyInState instead of moving
        // anything again.
        EXPECT_EQ(auditBill(db(), c.kind, code, test::auditor(QStringLiteral("admin"))).status, AuditStatus::AlreadyInState);
        const AuditResult back = unauditBill(db(), c.kind, code, test::auditor(QStringLiteral("admin")));
        ASSERT_TRUE(back.ok()) << back.text.toStdString();
        EXPECT_FALSE(isAudited(c.kind, code));
        EXPECT_EQ(values(), before);
        EXPECT_EQ(unauditBill(db(), c.kind, code, test::auditor(QStringLiteral("admin"))).status, AuditStatus::AlreadyInState);
    }
    // A code that is in no table gives NoBill.
    EXPECT_EQ(auditBill(db(), BillKind::SRDJ, QStringLiteral("SR.20260305-09999"), test::auditor(QStringLiteral("admin"))).status,
              AuditStatus::NoBill);
}

// The stock switches, on every kind that takes stock out. Warehouse 1 holds 10 of A01.
struct SwitchCase
{
    const char* name;
    BillKind kind;
    // The first flag refuses negative stock; the second refuses stock-out when nothing is on hand.
    // This follows the messages checked in the next test.
    StockRules rules;
    std::initializer_list<GoodsLine> lines;
    bool refused;
    const char* after;   // A01 in warehouse 1 after the audit
};

TEST_P(AuditRulesTest, StockSwitchesRefuseTheWholeAudit)
{
    // off is default-constructed; its case lets stock go to -5, so both switches are off.
    const StockRules off, noNeg{true, false}, noOut{false, true};
    // Refusals are whole: two lines of 6 are summed against 10, and one failing item leaves the
    // other unmoved. Under the second switch 15 may leave 10 on hand, giving -5; only an item with
    // none on hand, B02, is refused.
    const SwitchCase cases[] = {
        {"switches off: stock may go negative", BillKind::SXCH, off, {{"A01", "15", "150"}}, false, "-5.0000"},
        {"delivery of exactly the stock", BillKind::SXCH, noNeg, {{"A01", "10", "100"}}, false, "0.0000"},
        {"delivery beyond stock", BillKind::SXCH, noNeg, {{"A01", "11", "110"}}, true, "10.0000"},
        {"two lines of one item beyond stock", BillKind::SXCH, noNeg, {{"A01", "6", "60"}, {"A01", "6", "60"}}, true, "10.0000"},
        {"second item beyond stock, first moved back", BillKind::SXCH, noNeg, {{"A01", "2", "20"}, {"B02", "1", "10"}}, true, "10.0000"},
        {"purchase return beyond stock", BillKind::CKTH, noNeg, {{"A01", "11", "110"}}, true, "10.0000"},
        {"other stock-out beyond stock", BillKind::SPCK, noNeg, {{"A01", "10.0001", "1"}}, true, "10.0000"},
        {"transfer beyond the sending stock", BillKind::CKDB, noNeg, {{"A01", "11"}}, true, "10.0000"},
        {"count loss beyond stock", BillKind::KCPD, noNeg, {{"A01", "-11"}}, true, "10.0000"},
        {"stock-in is never refused", BillKind::SXTH, noNeg, {{"A01", "1", "10"}}, false, "11.0000"},
        {"out of stock: some on hand", BillKind::SXCH, noOut, {{"A01", "15", "150"}}, false, "-5.0000"},
        {"out of stock: none on hand", BillKind::SXCH, noOut, {{"B02", "1", "10"}}, true, "10.0000"},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 10 of A01 in warehouse 1 only, with no row for warehouse 2.
        exec(QStringLiteral("DELETE FROM StockInfo"));
        exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney, SpCosQty) VALUES (1, 'A01', '商品A01', 10, 100, 10)"));
        Bill b = goodsBill(c.kind, 1, c.lines);
        // Stock leaves warehouse 1; a transfer sends it to warehouse 2.
        b.header.outCk = 1;
        b.header.inCk = 2;
        const QString code = save(b);
        const AuditResult r = auditBill(db(), c.kind, code, test::auditor(QStringLiteral("admin")), c.rules);
        EXPECT_EQ(r.status, c.refused ? AuditStatus::Refused : AuditStatus::Done) << r.text.toStdString();
        EXPECT_EQ(isAudited(c.kind, code), !c.refused);
        EXPECT_EQ(ledger(1, "A01").count.toDecimalText().toStdString(), c.after);
        if (c.refused) {
            EXPECT_EQ(captionOf(r.severity), QStringLiteral("系统警告"));
            EXPECT_TRUE(r.text.contains(QStringLiteral("总仓"))) << r.text.toStdString();
            // A refused transfer creates no row in the receiving warehouse.
            EXPECT_FALSE(StockLedger::row(db(), 2, QStringLiteral("A01")).has_value());
        }
    }
}

TEST_P(AuditRulesTest, StockSwitchMessagesNameItemWarehouseAndQuantity)
{
    // CountFormat sets how quantities appear in the messages, two places here.
    appState().CountFormat = QStringLiteral("0.00");
    booked(BillKind::CKJH, 1, {{"A01", "3", "30"}});
    const QString code = save(goodsBill(BillKind::SXCH, 1, {{"A01", "5", "50"}}));
    // Warehouse 1 holds 3 from the booked purchase and the delivery asks for 5.
    EXPECT_EQ(auditBill(db(), BillKind::SXCH, code, test::auditor(QStringLiteral("admin")), StockRules{true, false}).text,
              QStringLiteral("不允许负库存：商品【A01 商品A01】在仓库【总仓】的库存数量为3.00，本单据出库5.00。"));
    // Warehouse 2 holds no A01, so the second switch refuses this stock-out.
    const QString none = save(goodsBill(BillKind::SPCK, 2, {{"A01", "1", "0"}}));
    EXPECT_EQ(auditBill(db(), BillKind::SPCK, none, test::auditor(QStringLiteral("admin")), StockRules{false, true}).text,
              QStringLiteral("当商品库存小于等于零时不允许出库：商品【A01 商品A01】在仓库【门店】的库存数量为0.00。"));
    // Given no switches the audit reads the account set's, as they stand now.
    QString err;
    // With no rules passed, the audit reads the set's stored switches at call time: first on, so
    // refused; then off, so it passes.
    ASSERT_TRUE((BookkeepingRules{true, false, 2, 2}).write(db(), &err)) << err.toStdString();
    EXPECT_EQ(auditBill(db(), BillKind::SXCH, code, test::auditor(QStringLiteral("admin"))).status, AuditStatus::Refused);
    ASSERT_TRUE((BookkeepingRules{false, false, 2, 2}).write(db(), &err)) << err.toStdString();
    EXPECT_TRUE(auditBill(db(), BillKind::SXCH, code, test::auditor(QStringLiteral("admin"))).ok());
}

// Un-audit takes back what a stock-in brought: under "不允许负库存" it is refused when the
// warehouse has since given out more than would remain. Warehouse 1 starts empty.
struct UnauditCase
{
    const char* name;
    BillKind kind;
    GoodsLine line;
    const char* sold;    // delivered from warehouse 1 after the bill's audit
    StockRules rules;
    bool refused;
    const char* after;   // A01 in warehouse 1 after the un-audit
};

TEST_P(AuditRulesTest, UnauditBelowZeroIsRefusedUnderTheSwitch)
{
    const StockRules off, noNeg{true, false}, noOut{false, true};
    // Worked case: 10 received, 8 delivered leaves 2. Taking the 10 back would give -8, so under
    // the first switch it is refused and 2 stays; with the switch off it reaches -8. The delivery
    // case goes to -2 at audit, and its un-audit returns 0.
    const UnauditCase cases[] = {
        {"receipt taken back below zero", BillKind::CKJH, {"A01", "10", "100"}, "8", noNeg, true, "2.0000"},
        {"receipt taken back to exactly zero", BillKind::CKJH, {"A01", "10", "100"}, "0", noNeg, false, "0.0000"},
        {"switch off: stock may go negative", BillKind::CKJH, {"A01", "10", "100"}, "8", off, false, "-8.0000"},
        {"the out-of-stock switch does not govern un-audit", BillKind::CKJH, {"A01", "10", "100"}, "8", noOut, false, "-8.0000"},
        {"other stock-in", BillKind::SPRK, {"A01", "5", "50"}, "4", noNeg, true, "1.0000"},
        {"sales return", BillKind::SXTH, {"A01", "3", "30"}, "2", noNeg, true, "1.0000"},
        {"transfer taken back from the receiving warehouse", BillKind::CKDB, {"A01", "5"}, "3", noNeg, true, "2.0000"},
        {"count gain taken back", BillKind::KCPD, {"A01", "6"}, "4", noNeg, true, "2.0000"},
        {"un-audit of a delivery gives stock back", BillKind::SXCH, {"A01", "2", "20"}, "0", noNeg, false, "0.0000"},
    };
    for (const UnauditCase& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM StockInfo"));
        Bill b = goodsBill(c.kind, 1, {c.line});
        // Stock enters warehouse 1; a transfer takes it from warehouse 2.
        b.header.inCk = 1;
        b.header.outCk = 2;
        const QString code = save(b);
        // Audited with the switches off, so stock-outs are allowed, as in the delivery case.
        ASSERT_TRUE(auditBill(db(), c.kind, code, test::auditor(QStringLiteral("admin")), off).ok());
        // A sold value of "0" means no delivery follows the audit.
        if (QByteArray(c.sold) != "0") {
            ASSERT_TRUE(auditBill(db(), BillKind::SXCH, save(goodsBill(BillKind::SXCH, 1, {{"A01", c.sold, "0"}})),
                                  test::auditor(QStringLiteral("admin")), off).ok());
        }
        // Warehouse 2's count before the un-audit, compared after a refusal.
        const LedgerRow other = ledger(2, "A01");
        const AuditResult r = unauditBill(db(), c.kind, code, test::auditor(QStringLiteral("admin")), c.rules);
        EXPECT_EQ(r.status, c.refused ? AuditStatus::Refused : AuditStatus::Done) << r.text.toStdString();
        // A refused un-audit leaves the bill audited.
        EXPECT_EQ(isAudited(c.kind, code), c.refused);
        EXPECT_EQ(ledger(1, "A01").count.toDecimalText().toStdString(), c.after);
        if (c.refused) {
            EXPECT_EQ(captionOf(r.severity), QStringLiteral("系统警告"));
            EXPECT_EQ(ledger(2, "A01").count, other.count);   // the sending side of a transfer is untouched
        }
    }
    appState().CountFormat = QStringLiteral("0.00");
    // The loop's last case leaves A01 at 0 in warehouse 1, so 10 in and 4 out give the 6.00 in the
    // message, against the 10.00 the un-audit would remove.
    const QString receipt = booked(BillKind::CKJH, 1, {{"A01", "10", "100"}});
    booked(BillKind::SXCH, 1, {{"A01", "4", "40"}});
    EXPECT_EQ(unauditBill(db(), BillKind::CKJH, receipt, test::auditor(QStringLiteral("admin")), noNeg).text,
              QStringLiteral("不允许负库存：商品【A01 商品A01】在仓库【总仓】的库存数量为6.00，去审本单据将减少10.00。"));
    // Without rules given, the un-audit reads the switch from the account set.
    QString err;
    ASSERT_TRUE((BookkeepingRules{true, false, 2, 2}).write(db(), &err)) << err.toStdString();
    EXPECT_EQ(unauditBill(db(), BillKind::CKJH, receipt, test::auditor(QStringLiteral("admin"))).status, AuditStatus::Refused);
}

// A receipt being saved on one workstation and an un-audit of the bill it names on another:
// the un-audit waits for the save and cannot slip past it.
TEST_P(AuditRulesTest, UnauditWaitsForAReceiptSaveNamingTheBill)
{
    // SQLite serialises writers on the file lock, so the two connections could not hold the row
    // locks tested here.
    if (isSqlite())
        GTEST_SKIP() << "SQLite writers queue on the file lock";
    const QString delivery = booked(BillKind::SXCH, 1, {{"A01", "3", "300"}});
    QString err;
    auto other = accountSet().openAnother(&err);
    ASSERT_TRUE(other) << err.toStdString();
    // A short PostgreSQL lock timeout makes the blocked un-audit return quickly instead of waiting
    // for the transaction.
    ASSERT_TRUE(other->exec(QStringLiteral("SET lock_timeout = '300ms'"), &err)) << err.toStdString();
    {
        Transaction tx(db());
        ASSERT_TRUE(tx.begin());
        // Inside the open transaction, claiming the delivery locks it for this connection.
        ASSERT_TRUE(claimSettledItems(db(), BillKind::SXSK, {{QStringLiteral("销售出货单"), delivery}}, &err)) << err.toStdString();
        // The other connection cannot pass the lock and reports Busy instead of un-auditing.
        EXPECT_EQ(unauditBill(*other, BillKind::SXCH, delivery, test::auditor(QStringLiteral("王五"))).status, AuditStatus::Busy);
        // The receipt line naming the delivery becomes visible only at commit.
        exec(QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode, BillType, ThisGet) VALUES ('SK.X', 1, '%1', '销售出货单', 1)").arg(delivery));
        ASSERT_TRUE(tx.commit());
    }
    // After the commit, the receipt line is seen and the un-audit is refused as Referenced.
    EXPECT_EQ(unauditBill(*other, BillKind::SXCH, delivery, test::auditor(QStringLiteral("王五"))).status, AuditStatus::Referenced);
    EXPECT_TRUE(isAudited(BillKind::SXCH, delivery));
}

// Instantiates every TEST_P of the fixture for each engine.
NV_ON_BOTH_ENGINES(AuditRulesTest);

}
