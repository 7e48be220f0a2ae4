#include "DataGenerator.h"

#include "base/Money.h"
#include "bills/BillKinds.h"
#include "bills/BillStore.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

namespace {

// Bills made by generateOtherBills share one numbering per prefix and day.
struct Numbers
{
    QHash<QString, int> serials;
    QString next(const QString& prefix, const QDate& day)
    {
        const QString stem = prefix + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-');
        return stem + QStringLiteral("%1").arg(++serials[stem], 5, 10, QLatin1Char('0'));
    }
};

}

bool generateOtherBills(Database& db, const FirmSize& size, QString* error)
{
    std::mt19937 rng(20260306);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const QDate first(2025, 1, 1);
    auto dayOf = [&](int i, int n) { return first.addDays(qint64(i) * 365 / qMax(1, n)); };
    auto code = [](int g) { return QStringLiteral("SP%1").arg(g, 5, 10, QLatin1Char('0')); };
    Numbers numbers;

    Transaction tx(db);
    if (!tx.begin(error))
        return false;
    SqlQuery emp(db, QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpPhone) VALUES (:c, :n, :p)"));
    for (int i = 0; i < 20; ++i) {
        emp.bindText(QStringLiteral(":c"), QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')))
            .bindText(QStringLiteral(":n"), QStringLiteral("经手人%1").arg(i)).bindText(QStringLiteral(":p"), QStringLiteral("1380000%1").arg(i));
        if (!run(emp, error))
            return false;
    }
    SqlQuery bank(db, QStringLiteral("INSERT INTO ZlBank (iID, BankName, BankCode, BankInitMoney, BankMoney) VALUES (:i, :n, :c, :m, 0)"));
    for (int i = 1; i <= 3; ++i) {
        bank.bindInt(QStringLiteral(":i"), i).bindText(QStringLiteral(":n"), QStringLiteral("银行%1").arg(i))
            .bindText(QStringLiteral(":c"), QStringLiteral("6222%1").arg(i)).bindMoney(QStringLiteral(":m"), Money::fromInt(100000));
        if (!run(bank, error))
            return false;
    }
    Money bankMoney[4];
    SqlQuery fee(db, QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES (:n)"));
    const QStringList fees = {QStringLiteral("房租"), QStringLiteral("水电"), QStringLiteral("运费"), QStringLiteral("利息")};
    for (const QString& f : fees) {
        fee.bindText(QStringLiteral(":n"), f);
        if (!run(fee, error))
            return false;
    }

    // Receipts and payments: every fourth audited trade bill of the side is settled, in
    // full or in part, by one line of a settlement bill a few days later.
    for (BillKind settle : {BillKind::SXSK, BillKind::JHFK}) {
        const BillKindInfo& k = billKind(settle);
        const BillKindInfo& item = billKind(settle == BillKind::SXSK ? BillKind::SXCH : BillKind::CKJH);
        SqlQuery open(db, QStringLiteral("SELECT BillCode, dDate, UnitCode, TheUnit, BillMoney FROM %1 WHERE IsSH = :t ORDER BY BillCode")
                              .arg(item.headerTable));
        open.bindBool(QStringLiteral(":t"), true);
        if (!run(open, error))
            return false;
        struct Item { QString code; QDate day; QString unit, name; Money money; };
        QList<Item> items;
        int n = 0;
        while (open.next())
            if (n++ % 4 == 0)
                items.append({open.text(QStringLiteral("BillCode")), open.date(QStringLiteral("dDate")),
                              open.text(QStringLiteral("UnitCode")), open.text(QStringLiteral("TheUnit")),
                              open.money(QStringLiteral("BillMoney"))});
        SqlQuery h(db, QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, BankID, BankName, BankCode, %2, "
                                      "GetedMoney, %3, IsSH, SHMan, OperMan) VALUES (:c, :d, :u, :un, :b, :bn, :bc, :man, :g, "
                                      ":g2, :sh, :shm, :op)").arg(k.headerTable, k.handlerColumn, settle == BillKind::SXSK ? QStringLiteral("SKMoney") : QStringLiteral("FKMoney")));
        SqlQuery l(db, QStringLiteral("INSERT INTO %1 (BillCode, SH, BusBillCode, BillType, ThisGet, BillMoney, GetedMoney, NotGetMoney) "
                                      "VALUES (:c, 1, :bus, :type, :get, :m, 0, :m2)").arg(k.lineTable));
        SqlQuery settled(db, QStringLiteral("UPDATE %1 SET GetedMoney = GetedMoney + :g WHERE BillCode = :c").arg(item.headerTable));
        for (const Item& it : items) {
            const QDate day = qMin(it.day.addDays(3), QDate(2025, 12, 31));
            const QString c = numbers.next(k.prefix, day);
            const Money get = pick(3) == 0 ? (it.money * *Money::parse(QStringLiteral("0.5"))).rounded(2) : it.money;
            const bool audited = pick(100) < size.auditedPercent;
            const int b = 1 + pick(3);
            h.bindText(QStringLiteral(":c"), c).bindDate(QStringLiteral(":d"), day).bindText(QStringLiteral(":u"), it.unit)
                .bindText(QStringLiteral(":un"), it.name).bindInt(QStringLiteral(":b"), b)
                .bindText(QStringLiteral(":bn"), QStringLiteral("银行%1").arg(b)).bindText(QStringLiteral(":bc"), QStringLiteral("6222%1").arg(b))
                .bindText(QStringLiteral(":man"), QStringLiteral("经手人%1").arg(pick(20))).bindMoney(QStringLiteral(":g"), get)
                .bindMoney(QStringLiteral(":g2"), get).bindBool(QStringLiteral(":sh"), audited)
                .bindText(QStringLiteral(":shm"), audited ? QStringLiteral("admin") : QString()).bindText(QStringLiteral(":op"), QStringLiteral("admin"));
            l.bindText(QStringLiteral(":c"), c).bindText(QStringLiteral(":bus"), it.code).bindText(QStringLiteral(":type"), item.settlementTypeText)
                .bindMoney(QStringLiteral(":get"), get).bindMoney(QStringLiteral(":m"), it.money).bindMoney(QStringLiteral(":m2"), it.money);
            if (!run(h, error) || !run(l, error))
                return false;
            if (audited) {
                settled.bindMoney(QStringLiteral(":g"), get).bindText(QStringLiteral(":c"), it.code);
                if (!run(settled, error))
                    return false;
                bankMoney[b] += settle == BillKind::SXSK ? get : -get;
            }
        }
    }

    // Income and expense vouchers.
    for (BillKind voucher : {BillKind::SRDJ, BillKind::ZCDJ}) {
        const BillKindInfo& k = billKind(voucher);
        SqlQuery h(db, QStringLiteral("INSERT INTO %1 (BillCode, dDate, BankID, BankName, BankCode, %2, BillMoney, IsSH, SHMan, OperMan) "
                                      "VALUES (:c, :d, :b, :bn, :bc, :man, :m, :sh, :shm, :op)").arg(k.headerTable, k.handlerColumn));
        SqlQuery l(db, QStringLiteral("INSERT INTO %1 (BillCode, SH, FeeName, FeeMoney) VALUES (:c, :sh, :f, :m)").arg(k.lineTable));
        const int count = size.bills / 20;
        for (int i = 0; i < count; ++i) {
            const QDate day = dayOf(i, count);
            const QString c = numbers.next(k.prefix, day);
            const int lines = 1 + pick(2);
            Money total;
            for (int sh = 1; sh <= lines; ++sh) {
                const Money m = Money::fromUnits(100000 + pick(5000000)).rounded(2);
                total += m;
                l.bindText(QStringLiteral(":c"), c).bindInt(QStringLiteral(":sh"), sh).bindText(QStringLiteral(":f"), fees[pick(4)])
                    .bindMoney(QStringLiteral(":m"), m);
                if (!run(l, error))
                    return false;
            }
            const bool audited = pick(100) < size.auditedPercent;
            const int b = 1 + pick(3);
            h.bindText(QStringLiteral(":c"), c).bindDate(QStringLiteral(":d"), day).bindInt(QStringLiteral(":b"), b)
                .bindText(QStringLiteral(":bn"), QStringLiteral("银行%1").arg(b)).bindText(QStringLiteral(":bc"), QStringLiteral("6222%1").arg(b))
                .bindText(QStringLiteral(":man"), QStringLiteral("经手人%1").arg(pick(20))).bindMoney(QStringLiteral(":m"), total)
                .bindBool(QStringLiteral(":sh"), audited).bindText(QStringLiteral(":shm"), audited ? QStringLiteral("admin") : QString())
                .bindText(QStringLiteral(":op"), QStringLiteral("admin"));
            if (!run(h, error))
                return false;
            if (audited)
                bankMoney[b] += voucher == BillKind::SRDJ ? total : -total;
        }
    }
    SqlQuery bankSet(db, QStringLiteral("UPDATE ZlBank SET BankMoney = :m WHERE iID = :i"));
    for (int i = 1; i <= 3; ++i) {
        bankSet.bindMoney(QStringLiteral(":m"), bankMoney[i]).bindInt(QStringLiteral(":i"), i);
        if (!run(bankSet, error))
            return false;
    }

    // Stock bills; their audited lines move the ledger as an audit would.
    QHash<QPair<qint64, QString>, LedgerSum> delta;
    struct StockKind { BillKind kind; int count; };
    const StockKind stock[] = {{BillKind::SPRK, size.bills / 50}, {BillKind::SPCK, size.bills / 50},
                               {BillKind::CKDB, size.bills / 50}, {BillKind::KCPD, size.bills / 100}};
    for (const StockKind& sk : stock) {
        const BillKindInfo& k = billKind(sk.kind);
        const bool transfer = k.ledger == LedgerEffect::Transfer;
        const bool count = k.ledger == LedgerEffect::Count;
        QString headerSql;
        if (transfer)
            headerSql = QStringLiteral("INSERT INTO %1 (BillCode, dDate, OutCK, OutCKName, InCK, InCKName, %2, IsSH, SHMan, OperMan) "
                                       "VALUES (:c, :d, :ck, :ckn, :ck2, :ckn2, :man, :sh, :shm, :op)");
        else if (count)
            headerSql = QStringLiteral("INSERT INTO %1 (BillCode, dDate, CKid, %2, IsSH, SHMan, OperMan) "
                                       "VALUES (:c, :d, :ck, :man, :sh, :shm, :op)");
        else
            headerSql = QStringLiteral("INSERT INTO %1 (BillCode, dDate, CKid, InOutType, %2, BillMoney, IsSH, SHMan, OperMan) "
                                       "VALUES (:c, :d, :ck, :type, :man, :m, :sh, :shm, :op)");
        SqlQuery h(db, headerSql.arg(k.headerTable, k.handlerColumn));
        QString lineSql = QStringLiteral("INSERT INTO %1 (BillCode, SH, SpCode, SpName, SpKg, SpDw, SpColor, SpQty%2) "
                                         "VALUES (:c, :sh, :sp, :n, :kg, :dw, :color, :q%3)");
        if (count)
            lineSql = lineSql.arg(k.lineTable, QStringLiteral(", SpPDQty, SpSysQty"), QStringLiteral(", :pd, :sys"));
        else if (transfer)
            lineSql = lineSql.arg(k.lineTable, QString(), QString());
        else
            lineSql = lineSql.arg(k.lineTable, QStringLiteral(", SpPrice, SpMoney"), QStringLiteral(", :p, :m"));
        SqlQuery l(db, lineSql);
        for (int i = 0; i < sk.count; ++i) {
            const QDate day = dayOf(i, sk.count);
            const QString c = numbers.next(k.prefix, day);
            const qint64 ck = 1 + pick(size.warehouses);
            const qint64 ck2 = 1 + (ck % size.warehouses);
            const bool audited = pick(100) < size.auditedPercent;
            const int lines = 1 + pick(5);
            Money total;
            QList<int> goods;
            while (goods.size() < lines) {
                const int g = pick(size.goods);
                if (!goods.contains(g))
                    goods << g;
            }
            for (int sh = 0; sh < goods.size(); ++sh) {
                const int g = goods[sh];
                const Money qty = count ? Money::fromInt(pick(7) - 3) : Money::fromInt(1 + pick(10));
                const Money price = Money::fromUnits(10000 + pick(300000)).rounded(2);
                const Money amount = (qty * price).rounded(2);
                l.bindText(QStringLiteral(":c"), c).bindInt(QStringLiteral(":sh"), sh + 1).bindText(QStringLiteral(":sp"), code(g))
                    .bindText(QStringLiteral(":n"), QStringLiteral("商品%1").arg(g)).bindText(QStringLiteral(":kg"), QStringLiteral("规格%1").arg(g % 17))
                    .bindText(QStringLiteral(":dw"), QStringLiteral("件")).bindText(QStringLiteral(":color"), QStringLiteral("色%1").arg(g % 7))
                    .bindMoney(QStringLiteral(":q"), qty);
                if (count)
                    l.bindMoney(QStringLiteral(":pd"), Money::fromInt(10) + qty).bindMoney(QStringLiteral(":sys"), Money::fromInt(10));
                else if (!transfer)
                    l.bindMoney(QStringLiteral(":p"), price).bindMoney(QStringLiteral(":m"), amount);
                if (!run(l, error))
                    return false;
                total += amount;
                if (!audited)
                    continue;
                LedgerSum& s = delta[qMakePair(transfer ? ck2 : ck, code(g))];
                s.name = QStringLiteral("商品%1").arg(g);
                const bool in = k.ledger == LedgerEffect::In || transfer || count;
                s.count += in ? qty : -qty;
                if (k.costBearing) {
                    s.money += in ? amount : -amount;
                    s.cosQty += in ? qty : -qty;
                }
                if (transfer) {
                    LedgerSum& out = delta[qMakePair(ck, code(g))];
                    out.name = s.name;
                    out.count -= qty;
                }
            }
            h.bindText(QStringLiteral(":c"), c).bindDate(QStringLiteral(":d"), day).bindInt(QStringLiteral(":ck"), ck)
                .bindText(QStringLiteral(":man"), QStringLiteral("经手人%1").arg(pick(20))).bindBool(QStringLiteral(":sh"), audited)
                .bindText(QStringLiteral(":shm"), audited ? QStringLiteral("admin") : QString()).bindText(QStringLiteral(":op"), QStringLiteral("admin"));
            if (transfer)
                h.bindText(QStringLiteral(":ckn"), QStringLiteral("仓库%1").arg(ck)).bindInt(QStringLiteral(":ck2"), ck2)
                    .bindText(QStringLiteral(":ckn2"), QStringLiteral("仓库%1").arg(ck2));
            else if (!count)
                h.bindText(QStringLiteral(":type"), QStringLiteral("其它")).bindMoney(QStringLiteral(":m"), total);
            if (!run(h, error))
                return false;
        }
    }
    SqlQuery up(db, QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + :cnt, SpMoney = SpMoney + :m, SpCosQty = SpCosQty + :cq "
                                   "WHERE StockID = :id AND SpCode = :c"));
    SqlQuery add(db, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney, SpCosQty) VALUES (:id, :c, :n, :cnt, :m, :cq)"));
    for (auto it = delta.cbegin(); it != delta.cend(); ++it) {
        up.bindMoney(QStringLiteral(":cnt"), it->count).bindMoney(QStringLiteral(":m"), it->money).bindMoney(QStringLiteral(":cq"), it->cosQty)
            .bindInt(QStringLiteral(":id"), it.key().first).bindText(QStringLiteral(":c"), it.key().second);
        if (!run(up, error))
            return false;
        if (up.rowsAffected() > 0)
            continue;
        add.bindInt(QStringLiteral(":id"), it.key().first).bindText(QStringLiteral(":c"), it.key().second).bindText(QStringLiteral(":n"), it->name)
            .bindMoney(QStringLiteral(":cnt"), it->count).bindMoney(QStringLiteral(":m"), it->money).bindMoney(QStringLiteral(":cq"), it->cosQty);
        if (!run(add, error))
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

GeneratedFirm& GeneratedFirm::withAllBills()
{
    static GeneratedFirm firm(true);
    return firm;
}

namespace {

PgParams benchServer(const QString& database)
{
    PgParams p;
    p.host = qEnvironmentVariable("NORVALE_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    p.port = qEnvironmentVariableIntValue("NORVALE_TEST_PG_PORT");
    p.user = qEnvironmentVariable("NORVALE_TEST_PG_USER", QStringLiteral("postgres"));
    p.password = qEnvironmentVariable("NORVALE_TEST_PG_PASSWORD");
    p.database = database;
    return p;
}

// The name a kept firm of this size goes by (a file stem, a database name).
QString keptName(const FirmSize& size, bool allBills)
{
    return QStringLiteral("nv_bench_keep_%1_%2").arg(size.bills).arg(allBills ? QStringLiteral("all") : QStringLiteral("trade"));
}

}

// NORVALE_BENCH_KEEP=DIR keeps each generated firm (SQLite: a file in DIR; PostgreSQL: a
// database on the server) and later runs start from a copy of it, brought to this build's
// schema, instead of generating the year again.
GeneratedFirm::GeneratedFirm(bool allBills) : m_size(FirmSize::fromEnvironment())
{
    const QString keep = qEnvironmentVariable("NORVALE_BENCH_KEEP");
    const QString kept = keep.isEmpty() ? QString() : keptName(m_size, allBills);
    auto fill = [&](Database& firm) {
        return schema::createAccountSet(firm, &m_error) && generateFirm(firm, m_size, &m_error)
               && (!allBills || generateOtherBills(firm, m_size, &m_error));
    };
    // A copy of a kept firm: the schema of this build, and statistics for its new indexes.
    auto settle = [&] {
        if (m_db && !(schema::upgrade(*m_db, &m_error) && m_db->exec(QStringLiteral("ANALYZE"), &m_error)))
            m_db.reset();
    };
    if (qEnvironmentVariable("NORVALE_BENCH_PG") == QLatin1String("1")) {
        auto admin = Database::openPostgres(benchServer(QStringLiteral("postgres")), &m_error);
        if (!admin)
            return;
        bool haveKept = false;
        if (!kept.isEmpty()) {
            SqlQuery q(*admin, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :n"));
            q.bindText(QStringLiteral(":n"), kept);
            haveKept = q.exec() && q.next();
            if (!haveKept) {
                if (!admin->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(kept), &m_error))
                    return;
                auto k = Database::openPostgres(benchServer(kept), &m_error);
                haveKept = k && fill(*k);
                k.reset();
                if (!haveKept) {
                    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kept));
                    return;
                }
            }
        }
        m_pgName = QStringLiteral("nv_bench_%1").arg(QCoreApplication::applicationPid());
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_pgName));
        if (!admin->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE %2")
                             .arg(m_pgName, haveKept ? kept : QStringLiteral("template0")),
                         &m_error))
            return;
        m_db = Database::openPostgres(benchServer(m_pgName), &m_error);
        if (haveKept)
            settle();
        else if (m_db && !fill(*m_db))
            m_db.reset();
        return;
    }
    m_folder = QDir::tempPath() + QStringLiteral("/norvale-bench-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(m_folder);
    const QString file = m_folder + QStringLiteral("/firm.db");
    const QString keptFile = kept.isEmpty() ? QString() : keep + QLatin1Char('/') + kept + QStringLiteral(".db");
    if (!keptFile.isEmpty() && QFile::exists(keptFile) && QFile::copy(keptFile, file)) {
        m_db = Database::openSqlite(file, &m_error);
        settle();
        return;
    }
    m_db = Database::openSqlite(file, &m_error, true);
    if (m_db && !fill(*m_db)) {
        m_db.reset();
        return;
    }
    if (m_db && !keptFile.isEmpty()) {
        QDir().mkpath(keep);
        QFile::remove(keptFile);
        QString quoted = keptFile;
        m_db->exec(QStringLiteral("VACUUM INTO '%1'").arg(quoted.replace(QLatin1Char('\''), QStringLiteral("''"))), &m_error);
    }
}

GeneratedFirm::~GeneratedFirm()
{
    m_db.reset();
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    if (!m_pgName.isEmpty()) {
        QString err;
        if (auto admin = Database::openPostgres(benchServer(QStringLiteral("postgres")), &err))
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
    }
}

}
