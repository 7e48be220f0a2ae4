#include "core/MoneyFixture.h"

#include "bills/PriceHistory.h"
#include "reports/ReportQuery.h"

using namespace nv;
using namespace nv::test;

namespace {

// The prices a partner got: audited bills of one kind only, newest date first.
class PriceHistoryTest : public MoneyTest
{
protected:
    void sale(const char* partner, const QDate& day, const char* price, bool audit, BillKind kind = BillKind::SXCH)
    {
        Bill b = goodsBill(kind, 1, {{"A01", "2", "0"}});
        b.header.date = day;
        b.header.unitCode = QString::fromLatin1(partner);
        b.lines[0].price = b.lines[0].jkPrice = M(price);
        b.lines[0].amount = M(price) * M("2");
        const QString code = save(b);
        if (audit) {
            EXPECT_TRUE(auditBill(db(), kind, code, test::auditor(QStringLiteral("admin"))).ok());
        }
    }

    // "date price" of each row.
    QStringList lookup(BillKind kind, const char* partner, const char* goods, int limit)
    {
        QList<PriceHistoryRow> rows;
        QString error;
        EXPECT_TRUE(priceHistory(db(), kind, QString::fromLatin1(partner), QString::fromLatin1(goods), limit, &rows, &error))
            << error.toStdString();
        QStringList out;
        for (const PriceHistoryRow& r : rows)
            out << r.date.toString(Qt::ISODate) + QLatin1Char(' ') + r.price.toDecimalText();
        return out;
    }

    QStringList report(const QDate& from, const QDate& to, const QMap<int, QVariant>& filters)
    {
        const ReportKindInfo& kind = reportKind(ReportKind::SpPriceHistory);
        ReportParams p = ReportParams::defaults(kind, QDate(2026, 3, 5));
        p.from = from;
        p.to = to;
        p.filters = filters;
        const ReportStatement st = buildReportStatement(kind, p, db().dialect());
        SqlQuery q(db(), st.sql);
        for (const auto& [name, value] : st.binds)
            q.bind(name, value);
        EXPECT_TRUE(q.exec()) << q.errorText().toStdString();
        QStringList out;
        while (q.next())
            out << q.text(QStringLiteral("UnitCode")) + QLatin1Char(' ') + q.date(QStringLiteral("dDate")).toString(Qt::ISODate)
                       + QLatin1Char(' ') + q.money(QStringLiteral("SpPrice")).toDecimalText();
        return out;
    }
};

TEST_P(PriceHistoryTest, ThePartnersLastAuditedPriceOfTheKindComesFirst)
{
    sale("C01", QDate(2026, 3, 3), "12", true);    // the later sale, though the lower number
    sale("C01", QDate(2026, 3, 1), "10", true);
    sale("C01", QDate(2026, 3, 4), "15", false);   // unaudited: never counts
    sale("C02", QDate(2026, 3, 5), "20", true);    // another partner's
    sale("C01", QDate(2026, 3, 5), "8", true, BillKind::CKJH);   // another kind

    EXPECT_EQ(lookup(BillKind::SXCH, "C01", "A01", 1), QStringList{QStringLiteral("2026-03-03 12.0000")});
    EXPECT_EQ(lookup(BillKind::SXCH, "C01", "A01", kPriceHistoryRows),
              (QStringList{QStringLiteral("2026-03-03 12.0000"), QStringLiteral("2026-03-01 10.0000")}));
    EXPECT_EQ(lookup(BillKind::SXCH, "C02", "A01", 1), QStringList{QStringLiteral("2026-03-05 20.0000")});
    EXPECT_EQ(lookup(BillKind::CKJH, "C01", "A01", 1), QStringList{QStringLiteral("2026-03-05 8.0000")});
    EXPECT_TRUE(lookup(BillKind::SXCH, "C01", "A02", 1).isEmpty());

    // The report "客户商品历史价格" runs the same statement over its filters and dates.
    const ReportKindInfo& kind = reportKind(ReportKind::SpPriceHistory);
    const int partner = kind.filterIndex(QStringLiteral("往来单位"));
    const int goods = kind.filterIndex(QStringLiteral("商品编码"));
    EXPECT_EQ(report(QDate(2026, 3, 1), QDate(2026, 3, 31), {{partner, QStringLiteral("C01")}, {goods, QStringLiteral("A01")}}),
              (QStringList{QStringLiteral("C01 2026-03-03 12.0000"), QStringLiteral("C01 2026-03-01 10.0000")}));
    EXPECT_EQ(report(QDate(2026, 3, 2), QDate(2026, 3, 31), {{partner, QStringLiteral("C01")}}),
              QStringList{QStringLiteral("C01 2026-03-03 12.0000")});
    EXPECT_EQ(report(QDate(2026, 3, 1), QDate(2026, 3, 31), {{goods, QStringLiteral("A01")}}),
              (QStringList{QStringLiteral("C02 2026-03-05 20.0000"), QStringLiteral("C01 2026-03-03 12.0000"),
                           QStringLiteral("C01 2026-03-01 10.0000")}));
}

NV_ON_BOTH_ENGINES(PriceHistoryTest);

}
