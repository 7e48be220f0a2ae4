#include "DataGenerator.h"

#include "base/Money.h"
#include "bills/BillKinds.h"
#include "bills/BillStore.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPair>
#include <QTemporaryDir>
#include <random>

namespace nv::bench {

FirmSize FirmSize::fromEnvironment()
{
    FirmSize s;
    bool ok = false;
    const int bills = qEnvironmentVariableIntValue("NORVALE_BENCH_BILLS", &ok);
    if (ok && bills > 0)
        s.bills = bills;
    return s;
}

namespace {

struct LedgerSum
{
    QString name;
    Money count, money, cosQty;
};

bool run(SqlQuery& q, QString* error)
{
    if (q.exec())
        return true;
    *error = q.errorText() + QStringLiteral(" [") + q.sql() + QStringLiteral("]");
    return false;
}

}

bool generateFirm(Database& db, const FirmSize& size, QString* error)
{
    std::mt19937 rng(20260305);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };

    Transaction tx(db);
    if (!tx.begin(error))
        return false;

    SqlQuery ck(db, QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (:id, :name)"));
    for (int i = 1; i <= size.warehouses; ++i) {
        ck.bindInt(QStringLiteral(":id"), i).bindText(QStringLiteral(":name"), QStringLiteral("仓库%1").arg(i));
        if (!run(ck, error))
            return false;
    }
    QList<Money> buyPrice, sellPrice;
    SqlQuery sp(db, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, SpDw, SpColor, SpPrice, SpOutPrice) "
                                   "VALUES (:c, :n, :kg, :dw, :color, :p, :op)"));
    for (int i = 0; i < size.goods; ++i) {
        const Money price = Money::fromUnits(10000 + pick(500000));   // 1.00 .. 51.00
        buyPrice << price.rounded(2);
        sellPrice << (price * *Money::parse(QStringLiteral("1.3"))).rounded(2);
        sp.bindText(QStringLiteral(":c"), QStringLiteral("SP%1").arg(i, 5, 10, QLatin1Char('0')))
            .bindText(QStringLiteral(":n"), QStringLiteral("商品%1").arg(i))
            .bindText(QStringLiteral(":kg"), QStringLiteral("规格%1").arg(i % 17))
            .bindText(QStringLiteral(":dw"), QStringLiteral("件"))
            .bindText(QStringLiteral(":color"), QStringLiteral("色%1").arg(i % 7))
            .bindMoney(QStringLiteral(":p"), buyPrice.last())
            .bindMoney(QStringLiteral(":op"), sellPrice.last());
        if (!run(sp, error))
            return false;
    }
    SqlQuery cus(db, QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusPrice) VALUES (:c, :n, :p)"));
    for (int i = 0; i < size.partners; ++i) {
        cus.bindText(QStringLiteral(":c"), QStringLiteral("KH%1").arg(i, 4, 10, QLatin1Char('0')))
            .bindText(QStringLiteral(":n"), QStringLiteral("往来单位%1").arg(i))
            .bindMoney(QStringLiteral(":p"), Money::fromInt(1));
        if (!run(cus, error))
            return false;
    }

    // One prepared insert per table; the kinds' rows name the tables and handler columns.
    const BillKind kinds[] = {BillKind::CKJH, BillKind::CKTH, BillKind::SXCH, BillKind::SXTH};
    const int weights[] = {30, 5, 55, 10};
    QHash<BillKind, std::shared_ptr<SqlQuery>> headers, lines;
    for (BillKind kind : kinds) {
        const BillKindInfo& k = billKind(kind);
        headers.insert(kind, std::make_shared<SqlQuery>(db, QStringLiteral(
            "INSERT INTO %1 (BillCode, dDate, %2, UnitCode, TheUnit, CKid, BillMoney, GetedMoney, NotGetMoney, "
            "IsSH, SHMan, OperMan, InputDate, LastDate, IsOver, IsFp) VALUES (:code, :d, :man, :uc, :un, :ck, :m, "
            ":g, :m2, :sh, :shman, :op, :t1, :t2, :over, :fp)").arg(k.headerTable, k.handlerColumn)));
        lines.insert(kind, std::make_shared<SqlQuery>(db, QStringLiteral(
            "INSERT INTO %1 (BillCode, SH, SpCode, SpName, SpKg, SpDw, SpColor, SpQty, SpPrice, JK, JKPrice, SpMoney, SpNote) "
            "VALUES (:code, :sh, :c, :n, :kg, :dw, :color, :q, :p, :jk, :jkp, :m, :note)").arg(k.lineTable)));
    }

    QHash<QPair<qint64, QString>, LedgerSum> ledger;
    QHash<QString, int> serials;
    const QDate first(2025, 1, 1);
    const Money one = Money::fromInt(1);
    for (int b = 0; b < size.bills; ++b) {
        int w = pick(100);
        int ki = 0;
        while (w >= weights[ki]) {
            w -= weights[ki];
            ++ki;
        }
        const BillKindInfo& k = billKind(kinds[ki]);
        const QDate day = first.addDays(qint64(b) * 365 / size.bills);
        const QString stem = k.prefix + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-');
        const QString code = stem + QStringLiteral("%1").arg(++serials[stem], 5, 10, QLatin1Char('0'));
        const qint64 warehouse = 1 + pick(size.warehouses);
        const int partner = pick(size.partners);
        const bool audited = pick(100) < size.auditedPercent;
        const bool sale = k.side == SettlementSide::Sales;

        const int count = 1 + pick(2 * size.linesPerBill - 1);
        QList<int> goods;
        while (goods.size() < count) {
            const int g = pick(size.goods);
            if (!goods.contains(g))
                goods << g;
        }
        Money total;
        SqlQuery& lq = *lines[k.kind];
        for (int i = 0; i < goods.size(); ++i) {
            const int g = goods[i];
            const QString spCode = QStringLiteral("SP%1").arg(g, 5, 10, QLatin1Char('0'));
            const Money qty = Money::fromInt(1 + pick(20));
            const Money price = sale ? sellPrice[g] : buyPrice[g];
            const TradeLineAmounts a = tradeLineAmounts(qty, price, one, 2, 2);
            total += a.amount;
            lq.bindText(QStringLiteral(":code"), code).bindInt(QStringLiteral(":sh"), i + 1)
                .bindText(QStringLiteral(":c"), spCode).bindText(QStringLiteral(":n"), QStringLiteral("商品%1").arg(g))
                .bindText(QStringLiteral(":kg"), QStringLiteral("规格%1").arg(g % 17)).bindText(QStringLiteral(":dw"), QStringLiteral("件"))
                .bindText(QStringLiteral(":color"), QStringLiteral("色%1").arg(g % 7)).bindMoney(QStringLiteral(":q"), qty)
                .bindMoney(QStringLiteral(":p"), price).bindMoney(QStringLiteral(":jk"), one)
                .bindMoney(QStringLiteral(":jkp"), a.jkPrice).bindMoney(QStringLiteral(":m"), a.amount)
                .bindText(QStringLiteral(":note"), QString());
            if (!run(lq, error))
                return false;
            if (audited) {
                LedgerSum& s = ledger[qMakePair(warehouse, spCode)];
                s.name = QStringLiteral("商品%1").arg(g);
                const bool in = k.ledger == LedgerEffect::In;
                s.count += in ? qty : -qty;
                if (k.costBearing) {
                    s.money += in ? a.amount : -a.amount;
                    s.cosQty += in ? qty : -qty;
                }
            }
        }
        const QDateTime stamp(day, QTime(9, 0).addSecs(b % 30000));
        SqlQuery& hq = *headers[k.kind];
        hq.bindText(QStringLiteral(":code"), code).bindDate(QStringLiteral(":d"), day)
            .bindText(QStringLiteral(":man"), QStringLiteral("经手人%1").arg(b % 20))
            .bindText(QStringLiteral(":uc"), QStringLiteral("KH%1").arg(partner, 4, 10, QLatin1Char('0')))
            .bindText(QStringLiteral(":un"), QStringLiteral("往来单位%1").arg(partner)).bindInt(QStringLiteral(":ck"), warehouse)
            .bindMoney(QStringLiteral(":m"), total).bindMoney(QStringLiteral(":g"), Money())
            .bindMoney(QStringLiteral(":m2"), total).bindBool(QStringLiteral(":sh"), audited)
            .bindText(QStringLiteral(":shman"), audited ? QStringLiteral("admin") : QString())
            .bindText(QStringLiteral(":op"), QStringLiteral("admin")).bindStamp(QStringLiteral(":t1"), stamp)
            .bindStamp(QStringLiteral(":t2"), stamp).bindBool(QStringLiteral(":over"), false)
            .bindBool(QStringLiteral(":fp"), false);
        if (!run(hq, error))
            return false;
    }

    SqlQuery st(db, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney, SpCosQty) "
                                   "VALUES (:id, :c, :n, :cnt, :m, :cq)"));
    for (auto it = ledger.cbegin(); it != ledger.cend(); ++it) {
        st.bindInt(QStringLiteral(":id"), it.key().first).bindText(QStringLiteral(":c"), it.key().second)
            .bindText(QStringLiteral(":n"), it.value().name).bindMoney(QStringLiteral(":cnt"), it.value().count)
            .bindMoney(QStringLiteral(":m"), it.value().money).bindMoney(QStringLiteral(":cq"), it.value().cosQty);
        if (!run(st, error))
            return false;
    }
    if (!tx.commit(error))
        return false;
    return db.exec(QStringLiteral("ANALYZE"), error);
}

GeneratedFirm& GeneratedFirm::instance()
{
    static GeneratedFirm firm;
    return firm;
}

GeneratedFirm::GeneratedFirm() : m_size(FirmSize::fromEnvironment())
{
    if (qEnvironmentVariable("NORVALE_BENCH_PG") == QLatin1String("1")) {
        PgParams p;
        p.host = qEnvironmentVariable("NORVALE_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
        p.port = qEnvironmentVariableIntValue("NORVALE_TEST_PG_PORT");
        p.user = qEnvironmentVariable("NORVALE_TEST_PG_USER", QStringLiteral("postgres"));
        p.password = qEnvironmentVariable("NORVALE_TEST_PG_PASSWORD");
        p.database = QStringLiteral("postgres");
        auto admin = Database::openPostgres(p, &m_error);
        if (!admin)
            return;
        m_pgName = QStringLiteral("nv_bench_%1").arg(QCoreApplication::applicationPid());
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_pgName));
        if (!admin->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(m_pgName), &m_error))
            return;
        p.database = m_pgName;
        m_db = Database::openPostgres(p, &m_error);
    } else {
        m_folder = QDir::tempPath() + QStringLiteral("/norvale-bench-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(m_folder);
        m_db = Database::openSqlite(m_folder + QStringLiteral("/firm.db"), &m_error, true);
    }
    if (m_db && !(schema::createAccountSet(*m_db, &m_error) && generateFirm(*m_db, m_size, &m_error)))
        m_db.reset();
}

GeneratedFirm::~GeneratedFirm()
{
    m_db.reset();
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    if (!m_pgName.isEmpty()) {
        PgParams p;
        p.host = qEnvironmentVariable("NORVALE_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
        p.port = qEnvironmentVariableIntValue("NORVALE_TEST_PG_PORT");
        p.user = qEnvironmentVariable("NORVALE_TEST_PG_USER", QStringLiteral("postgres"));
        p.password = qEnvironmentVariable("NORVALE_TEST_PG_PASSWORD");
        p.database = QStringLiteral("postgres");
        QString err;
        if (auto admin = Database::openPostgres(p, &err))
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
    }
}

}
