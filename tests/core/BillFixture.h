#pragma once

#include "base/Clock.h"
#include "base/Money.h"
#include "bills/Audit.h"
#include "bills/BillStore.h"
#include "bills/StockLedger.h"
#include "core/TestDb.h"

#include <initializer_list>

namespace nv::test {

inline Money M(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// A goods line: code, quantity, amount (trade and other in/out; price = amount / qty is not
// needed by the ledger).
struct GoodsLine
{
    const char* code;
    const char* qty;
    const char* amount = "0";
};

// Bills on a fresh account set of either engine, with the clock fixed on 2026-03-05.
class BillTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)));
    }
    void TearDown() override
    {
        Clock::setFixed(QDateTime());
        EngineTest::TearDown();
    }

    static Bill goodsBill(BillKind kind, qint64 ck, std::initializer_list<GoodsLine> lines)
    {
        Bill b;
        b.kind = kind;
        b.header.date = QDate(2026, 3, 5);
        b.header.handler = QStringLiteral("张三");
        b.header.unitCode = QStringLiteral("C01");
        b.header.theUnit = QStringLiteral("东方贸易");
        b.header.ckId = ck;
        if (billKind(kind).family == BillFamily::OtherInOut)
            b.header.inOutType = QStringLiteral("其它");
        for (const GoodsLine& g : lines) {
            BillLine l;
            l.spCode = QString::fromLatin1(g.code);
            l.spName = QStringLiteral("商品") + l.spCode;
            l.qty = M(g.qty);
            l.amount = M(g.amount);
            l.price = l.qty.isZero() ? Money() : l.amount.dividedBy(l.qty);
            l.jk = Money::fromInt(1);
            l.jkPrice = l.price;
            b.lines << l;
        }
        return b;
    }

    // Saves a new bill through the store. A bill holding one goods item on two lines, which
    // the input rules refuse but an older account set may hold, is stored with stand-in codes
    // that are then put back, so the audit's handling of such bills stays tested.
    QString save(Bill b)
    {
        QStringList codes;
        const bool goods = lineFamily(billKind(b.kind).family).goods;
        for (BillLine& l : b.lines) {
            codes << l.spCode;
            if (goods && !l.spCode.isEmpty() && codes.count(l.spCode) > 1)
                l.spCode = QStringLiteral("~%1").arg(codes.size());
        }
        const StoreResult r = BillStore(db()).saveNew(b, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        for (const BillLine& l : b.lines) {
            if (!l.spCode.startsWith(QLatin1Char('~')))
                continue;
            SqlQuery q(db(), QStringLiteral("UPDATE %1 SET SpCode=:c WHERE BillCode=:b AND SH=:sh").arg(billKind(b.kind).lineTable));
            q.bindText(QStringLiteral(":c"), codes.value(l.spCode.mid(1).toInt() - 1));
            q.bindText(QStringLiteral(":b"), r.code);
            q.bindInt(QStringLiteral(":sh"), l.sh);
            EXPECT_TRUE(q.exec() && q.rowsAffected() == 1) << q.errorText().toStdString();
        }
        return r.code;
    }

    // Saves and audits a goods bill; returns its number.
    QString booked(BillKind kind, qint64 ck, std::initializer_list<GoodsLine> lines)
    {
        const QString code = save(goodsBill(kind, ck, lines));
        const AuditResult a = auditBill(db(), kind, code, test::auditor(QStringLiteral("admin")));
        EXPECT_TRUE(a.ok()) << a.text.toStdString();
        return code;
    }

    LedgerRow ledger(qint64 ck, const char* code)
    {
        return StockLedger::row(db(), ck, QString::fromLatin1(code)).value_or(LedgerRow{});
    }

    bool exec(const QString& sql)
    {
        QString err;
        const bool ok = db().exec(sql, &err);
        EXPECT_TRUE(ok) << err.toStdString();
        return ok;
    }

    bool isAudited(BillKind kind, const QString& code)
    {
        auto b = BillStore(db()).load(kind, code);
        return b && b->header.isSH;
    }
};

}

// Compares the three moving values of a ledger row.
#define EXPECT_LEDGER(row, cnt, mny, cq)                                   \
    do {                                                                   \
        const nv::LedgerRow r_ = (row);                                    \
        EXPECT_EQ(r_.count.toDecimalText().toStdString(), cnt);            \
        EXPECT_EQ(r_.money.toDecimalText().toStdString(), mny);            \
        EXPECT_EQ(r_.cosQty.toDecimalText().toStdString(), cq);            \
    } while (0)
