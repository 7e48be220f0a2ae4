// A workstation for the reliability tests: opens an account set like the program does and
// saves, audits and un-audits bills through the system's own paths, printing one line per
// outcome (flushed at once, so a process killed at any moment has told what it finished).
//
//   reliability_worker (--sqlite FILE | --pg DATABASE) [--at EPOCH_MS] MODE ARGS
//     churn SEED          save, audit and now and then un-audit bills until killed
//     writers SEED COUNT  save COUNT bills and audit each; exit 1 if any of it failed
//     flip audit|unaudit SEED CODE...  audit (un-audit) each bill, in an order of its own
//     receipt CODE        save a receipt naming the sales bill CODE
//
// Output lines: "ready", "saved CODE", "audited CODE", "unaudited CODE", "done CODE",
// "already CODE", "refused CODE TEXT", "busy CODE", "error TEXT".
// The PostgreSQL server comes from NORVALE_TEST_PG_HOST/PORT/USER/PASSWORD.
#include "base/Money.h"
#include "bills/Audit.h"
#include "bills/BillStore.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

using namespace nv;

namespace {

void say(const QString& line)
{
    const QByteArray b = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

// Goods all workers share, so their audits move the same ledger rows.
const QStringList kGoods = {"G01", "G02", "G03", "G04", "G05", "G06"};

Bill randomBill(QRandomGenerator& rng, BillKind kind)
{
    Bill b;
    b.kind = kind;
    b.header.date = QDate::currentDate();
    b.header.handler = QStringLiteral("张三");
    b.header.unitCode = QStringLiteral("C01");
    b.header.theUnit = QStringLiteral("东方贸易");
    b.header.ckId = 1 + rng.bounded(2);
    const int lines = 1 + rng.bounded(4);
    QStringList goods = kGoods;
    for (int i = 0; i < lines; ++i) {
        BillLine l;
        l.spCode = goods.takeAt(rng.bounded(int(goods.size())));
        l.spName = QStringLiteral("商品") + l.spCode;
        l.qty = Money::fromInt(1 + rng.bounded(9));
        l.price = *Money::parse(QStringLiteral("%1.25").arg(1 + rng.bounded(50)));
        l.jk = Money::fromInt(1);
        const TradeLineAmounts a = tradeLineAmounts(l.qty, l.price, l.jk, 2, 2);
        l.jkPrice = a.jkPrice;
        l.amount = a.amount;
        b.lines << l;
    }
    return b;
}

// The outcome word of an audit or un-audit.
QString outcome(const AuditResult& r)
{
    switch (r.status) {
    case AuditStatus::Done: return QStringLiteral("done");
    case AuditStatus::AlreadyInState: return QStringLiteral("already");
    case AuditStatus::Busy: return QStringLiteral("busy");
    case AuditStatus::Failed: return QStringLiteral("error");
    default: return QStringLiteral("refused");
    }
}

std::unique_ptr<Database> open(const QString& engine, const QString& target, QString* error)
{
    if (engine == QLatin1String("--sqlite"))
        return Database::openSqlite(target, error);
    PgParams p;
    p.host = qEnvironmentVariable("NORVALE_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    p.port = qEnvironmentVariableIntValue("NORVALE_TEST_PG_PORT");
    p.user = qEnvironmentVariable("NORVALE_TEST_PG_USER", QStringLiteral("postgres"));
    p.password = qEnvironmentVariable("NORVALE_TEST_PG_PASSWORD");
    p.database = target;
    return Database::openPostgres(p, error);
}

int churn(Database& db, QRandomGenerator& rng)
{
    QStringList mine;
    for (;;) {
        Bill b = randomBill(rng, rng.bounded(2) ? BillKind::CKJH : BillKind::SXCH);
        const StoreResult s = BillStore(db).saveNew(b, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        if (!s) {
            say((s.busy ? QStringLiteral("busy save ") : QStringLiteral("error ")) + s.message);
            continue;
        }
        say(QStringLiteral("saved ") + s.code);
        const AuditResult a = auditBill(db, b.kind, s.code, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        say(outcome(a) + QLatin1Char(' ') + s.code + (a.ok() ? QString() : QLatin1Char(' ') + a.text));
        mine << s.code;
        if (rng.bounded(3) == 0) {
            const QString code = mine.at(rng.bounded(int(mine.size())));
            const AuditResult u = unauditBill(db, code.startsWith(QLatin1String("JH.")) ? BillKind::CKJH : BillKind::SXCH,
                                              code, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
            say((u.ok() ? QStringLiteral("unaudited ") : outcome(u) + QLatin1Char(' ')) + code);
        }
    }
}

int writers(Database& db, QRandomGenerator& rng, int count)
{
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        Bill b = randomBill(rng, i % 2 ? BillKind::CKJH : BillKind::SXCH);
        const StoreResult s = BillStore(db).saveNew(b, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        if (!s) {
            say(QStringLiteral("error ") + s.message);
            ++failures;
            continue;
        }
        say(QStringLiteral("saved ") + s.code);
        const AuditResult a = auditBill(db, b.kind, s.code, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        say(a.ok() ? QStringLiteral("audited ") + s.code : QStringLiteral("error ") + s.code + QLatin1Char(' ') + a.text);
        failures += a.ok() ? 0 : 1;
    }
    return failures ? 1 : 0;
}

int flip(Database& db, QRandomGenerator& rng, bool audit, QStringList codes)
{
    while (!codes.isEmpty()) {
        const QString code = codes.takeAt(rng.bounded(int(codes.size())));
        const BillKind kind = code.startsWith(QLatin1String("JH.")) ? BillKind::CKJH : BillKind::SXCH;
        const AuditResult r = audit ? auditBill(db, kind, code, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")))
                                    : unauditBill(db, kind, code, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        say(outcome(r) + QLatin1Char(' ') + code + (r.ok() ? QString() : QLatin1Char(' ') + r.text));
    }
    return 0;
}

int receipt(Database& db, const QString& code)
{
    Bill r;
    r.kind = BillKind::SXSK;
    r.header.date = QDate::currentDate();
    r.header.handler = QStringLiteral("张三");
    r.header.unitCode = QStringLiteral("C01");
    r.header.bankId = 7;
    BillLine l;
    l.busBillCode = code;
    l.billType = billKind(BillKind::SXCH).settlementTypeText;
    l.thisGet = Money::fromInt(1);
    r.lines << l;
    const StoreResult s = BillStore(db).saveNew(r, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
    say(s ? QStringLiteral("done ") + s.code : QStringLiteral("refused ") + code + QLatin1Char(' ') + s.message);
    return 0;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        say(QStringLiteral("error usage"));
        return 2;
    }
    const QString engine = args.takeFirst();
    const QString target = args.takeFirst();
    qint64 at = 0;
    if (args.first() == QLatin1String("--at")) {
        args.removeFirst();
        at = args.takeFirst().toLongLong();
    }
    const QString mode = args.takeFirst();
    QString error;
    auto db = open(engine, target, &error);
    if (!db) {
        say(QStringLiteral("error ") + error);
        return 1;
    }
    say(QStringLiteral("ready"));
    // Processes started together act together: each waits for the agreed moment.
    while (at > 0 && QDateTime::currentMSecsSinceEpoch() < at)
        QThread::msleep(1);
    QRandomGenerator rng(args.isEmpty() ? 1 : args.first().toUInt());
    if (mode == QLatin1String("churn"))
        return churn(*db, rng);
    if (mode == QLatin1String("writers") && args.size() >= 2)
        return writers(*db, rng, args.at(1).toInt());
    if (mode == QLatin1String("flip") && args.size() >= 2) {
        const bool audit = args.takeFirst() == QLatin1String("audit");
        rng.seed(args.takeFirst().toUInt());
        return flip(*db, rng, audit, args);
    }
    if (mode == QLatin1String("receipt") && !args.isEmpty())
        return receipt(*db, args.first());
    say(QStringLiteral("error usage"));
    return 2;
}
