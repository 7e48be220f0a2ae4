// Audit and un-audit of 2,000 different unaudited trade bills of a generated firm, and of
// 2,000 receipts, payments and vouchers in either state (an audited one is un-audited first),
// through the system's one audit path, beside the limit: the least a correct audit must do,
// written directly against the sqlite3 C API or libpq on the same account set. Each benchmark runs
// the whole sample once and reports, per bill, the median and the 99th percentile of the
// audit and of the un-audit, and the client's CPU time per audit (thread CPU).
// Also the ledger check over the whole firm, with the quick check of the file that the command
// runs first, beside a raw aggregate of the audited lines.
//
// NORVALE_BENCH_PG=1 runs everything on the PostgreSQL server of scripts/pg.
#include "DataGenerator.h"

#include "bills/Audit.h"
#include "bills/BillKinds.h"
#include "bills/LedgerCheck.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <libpq-fe.h>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace nv;

namespace {

constexpr int kSample = 2000;

bool onPostgres() { return qEnvironmentVariable("NORVALE_BENCH_PG") == QLatin1String("1"); }

Database* firmOrSkip(benchmark::State& state)
{
    bench::GeneratedFirm& f = bench::GeneratedFirm::withAllBills();
    if (!f.db()) {
        state.SkipWithError(f.error().toStdString().c_str());
        return nullptr;
    }
    // The freshly generated firm is vacuumed (PostgreSQL) or checkpointed (SQLite) once, so
    // no benchmark pays for the clean-up of the generation.
    static const bool settled = f.db()->exec(f.db()->isSqlite() ? QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")
                                                                : QStringLiteral("VACUUM ANALYZE"));
    Q_UNUSED(settled);
    return f.db();
}

struct SampleBill
{
    BillKind kind;
    QString code;
    bool audited;   // audited in the generated firm: un-audited first, then audited back
};

// Up to kSample bills of the kinds, spread over the year, in a fixed random order; with
// `unauditedOnly` only those not yet audited.
std::vector<SampleBill> pick(Database& db, std::initializer_list<BillKind> kinds, bool unauditedOnly)
{
    std::vector<SampleBill> bills;
    for (BillKind kind : kinds) {
        SqlQuery q(db, QStringLiteral("SELECT BillCode, IsSH FROM %1%2")
                           .arg(billKind(kind).headerTable, unauditedOnly ? QStringLiteral(" WHERE IsSH=:f") : QString()));
        if (unauditedOnly)
            q.bindBool(QStringLiteral(":f"), false);
        if (!q.exec())
            continue;
        while (q.next())
            bills.push_back({kind, q.text(QStringLiteral("BillCode")), q.flag(QStringLiteral("IsSH"))});
    }
    std::mt19937 rng(7);
    std::shuffle(bills.begin(), bills.end(), rng);
    if (bills.size() > size_t(kSample))
        bills.resize(kSample);
    return bills;
}

// Unaudited trade bills (the stock audit).
const std::vector<SampleBill>& sample(Database& db)
{
    static const std::vector<SampleBill> bills = pick(db, {BillKind::CKJH, BillKind::CKTH, BillKind::SXCH, BillKind::SXTH}, true);
    return bills;
}

// Receipts, payments and vouchers in either state (settled items and the bank account).
const std::vector<SampleBill>& moneySample(Database& db)
{
    static const std::vector<SampleBill> bills = pick(db, {BillKind::SXSK, BillKind::JHFK, BillKind::SRDJ, BillKind::ZCDJ}, false);
    return bills;
}

double threadCpuMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

double wallMicros()
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Times one pass over the sample: step(bill, audit) does one audit or un-audit.
template <typename Step>
void timeSample(benchmark::State& state, const std::vector<SampleBill>& bills, Step step)
{
    if (bills.empty()) {
        state.SkipWithError("the generated firm has no bills of the sample");
        return;
    }
    std::vector<double> audit, unaudit;
    double cpuAudit = 0, cpuUnaudit = 0;
    for (auto _ : state) {
        for (const SampleBill& b : bills) {
            for (bool forward : {!b.audited, b.audited}) {
                const double c0 = threadCpuMicros();
                const double t0 = wallMicros();
                if (!step(b, forward)) {
                    state.SkipWithError((QStringLiteral("%1 of %2 failed").arg(forward ? "audit" : "un-audit", b.code)).toStdString().c_str());
                    return;
                }
                (forward ? audit : unaudit).push_back(wallMicros() - t0);
                (forward ? cpuAudit : cpuUnaudit) += threadCpuMicros() - c0;
            }
        }
    }
    state.counters["bills"] = double(bills.size());
    state.counters["audit_p50_us"] = percentile(audit, 0.5);
    state.counters["audit_p99_us"] = percentile(audit, 0.99);
    state.counters["unaudit_p50_us"] = percentile(unaudit, 0.5);
    state.counters["unaudit_p99_us"] = percentile(unaudit, 0.99);
    state.counters["audit_cpu_us"] = cpuAudit / double(audit.size());
    state.counters["unaudit_cpu_us"] = cpuUnaudit / double(unaudit.size());
}

using Sample = const std::vector<SampleBill>& (*)(Database&);

void realPath(benchmark::State& state, Sample bills)
{
    Database* db = firmOrSkip(state);
    if (!db)
        return;
    const Actor op = Actor::of(QStringLiteral("admin"), QStringLiteral("admin"));
    timeSample(state, bills(*db), [&](const SampleBill& b, bool forward) {
        return (forward ? auditBill(*db, b.kind, b.code, op) : unauditBill(*db, b.kind, b.code, op)).ok();
    });
}
void BM_Audit_Real(benchmark::State& state) { realPath(state, sample); }
void BM_MoneyAudit_Real(benchmark::State& state) { realPath(state, moneySample); }
BENCHMARK(BM_Audit_Real)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoneyAudit_Real)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the limit on SQLite: the minimal sequence on the sqlite3 C API ----
//
// BEGIN IMMEDIATE; flip IsSH conditionally (exactly one row); then
// - a stock bill: un-audit: the payment/receipt line check; read the warehouse and the
//   lines; one upsert per line;
// - a receipt, payment or voucher: read the bank account and the total; a receipt's lines,
//   one update of the settled item per line (exactly one row on audit); the bank update;
// COMMIT.
class RawSqlite
{
public:
    // `synchronous` is the durability of the real connection, so both commit alike.
    RawSqlite(const QString& file, int synchronous)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return;
        sqlite3_busy_timeout(m_db, 5000);
        exec("PRAGMA journal_mode=WAL");
        exec(QByteArray("PRAGMA synchronous=") + QByteArray::number(synchronous));
        m_upsert[0] = prepare(upsertSql(false));
        m_upsert[1] = prepare(upsertSql(true));
        m_bank = prepare("UPDATE ZlBank SET BankMoney=ROUND(COALESCE(BankMoney, 0) + ?1, 4) WHERE iID=?2");
        m_begin = prepare("BEGIN IMMEDIATE");
        m_commit = prepare("COMMIT");
    }
    ~RawSqlite()
    {
        for (sqlite3_stmt* s : m_all)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    bool ok() const { return m_db && m_upsert[0] && m_upsert[1]; }

    bool run(const BillKindInfo& k, const QByteArray& code, bool audit)
    {
        Stmts& s = stmts(k);
        if (!step(m_begin))
            return false;
        bool good = [&] {
            sqlite3_bind_int(s.flip, 1, audit);
            sqlite3_bind_text(s.flip, 2, "admin", -1, SQLITE_STATIC);
            sqlite3_bind_text(s.flip, 3, code.constData(), int(code.size()), SQLITE_STATIC);
            sqlite3_bind_int(s.flip, 4, !audit);
            if (!step(s.flip) || sqlite3_changes(m_db) != 1)
                return false;
            if (!k.isStockBill())
                return money(k, s, code, audit);
            if (!audit) {
                sqlite3_bind_text(s.named, 1, code.constData(), int(code.size()), SQLITE_STATIC);
                const int rc = sqlite3_step(s.named);
                sqlite3_reset(s.named);
                if (rc != SQLITE_DONE)
                    return false;
            }
            sqlite3_bind_text(s.header, 1, code.constData(), int(code.size()), SQLITE_STATIC);
            if (sqlite3_step(s.header) != SQLITE_ROW) {
                sqlite3_reset(s.header);
                return false;
            }
            const sqlite3_int64 ck = sqlite3_column_int64(s.header, 0);
            sqlite3_reset(s.header);
            const double sign = (k.ledger == LedgerEffect::Out ? -1 : 1) * (audit ? 1 : -1);
            sqlite3_stmt* up = m_upsert[k.costBearing];
            sqlite3_bind_text(s.lines, 1, code.constData(), int(code.size()), SQLITE_STATIC);
            while (sqlite3_step(s.lines) == SQLITE_ROW) {
                sqlite3_bind_int64(up, 1, ck);
                for (int c = 0; c < 5; ++c)
                    sqlite3_bind_text(up, 2 + c, reinterpret_cast<const char*>(sqlite3_column_text(s.lines, c)), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(up, 7, sign * sqlite3_column_double(s.lines, 5));
                if (k.costBearing)
                    sqlite3_bind_double(up, 8, sign * sqlite3_column_double(s.lines, 6));
                if (sqlite3_step(up) != SQLITE_ROW) {
                    sqlite3_reset(up);
                    sqlite3_reset(s.lines);
                    return false;
                }
                sqlite3_reset(up);
            }
            sqlite3_reset(s.lines);
            return true;
        }();
        if (!good) {
            exec("ROLLBACK");
            return false;
        }
        return step(m_commit);
    }

private:
    struct Stmts { sqlite3_stmt *flip = nullptr, *named = nullptr, *header = nullptr, *lines = nullptr; };

    bool money(const BillKindInfo& k, Stmts& s, const QByteArray& code, bool audit)
    {
        const int sign = audit ? 1 : -1;
        sqlite3_bind_text(s.header, 1, code.constData(), int(code.size()), SQLITE_STATIC);
        if (sqlite3_step(s.header) != SQLITE_ROW) {
            sqlite3_reset(s.header);
            return false;
        }
        const sqlite3_int64 bank = sqlite3_column_int64(s.header, 0);
        const double total = sqlite3_column_double(s.header, 1);
        sqlite3_reset(s.header);
        bool good = true;
        if (s.lines) {
            sqlite3_bind_text(s.lines, 1, code.constData(), int(code.size()), SQLITE_STATIC);
            while (good && sqlite3_step(s.lines) == SQLITE_ROW) {
                const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.lines, 1)));
                for (const SettlementItem& item : k.settles) {
                    if (item.typeText != type)
                        continue;
                    const bool needsAudited = audit && item.table != QLatin1String("ZlInitMoney");
                    sqlite3_stmt* up = settle(item.table, needsAudited);
                    sqlite3_bind_double(up, 1, item.sign * sign * sqlite3_column_double(s.lines, 2));
                    sqlite3_bind_text(up, 2, reinterpret_cast<const char*>(sqlite3_column_text(s.lines, 0)), -1, SQLITE_TRANSIENT);
                    good = step(up) && (sqlite3_changes(m_db) == 1 || !audit);
                    break;
                }
            }
            sqlite3_reset(s.lines);
        }
        if (!good)
            return false;
        sqlite3_bind_double(m_bank, 1, k.bankSign * sign * total);
        sqlite3_bind_int64(m_bank, 2, bank);
        return step(m_bank) && sqlite3_changes(m_db) == 1;
    }
    sqlite3_stmt* settle(const QString& table, bool needsAudited)
    {
        sqlite3_stmt*& s = m_settle[table + QString::number(needsAudited)];
        if (!s)
            s = prepare(QStringLiteral("UPDATE %1 SET GetedMoney=ROUND(COALESCE(GetedMoney, 0) + ?1, 4) WHERE BillCode=?2%2")
                            .arg(table, needsAudited ? QStringLiteral(" AND IsSH=1") : QString()).toUtf8());
        return s;
    }

    static QByteArray upsertSql(bool cost)
    {
        return cost ? QByteArray("INSERT INTO StockInfo (StockID, SpCode, SpName, SpKg, SpDW, SpColor, SpCount, SpMoney, SpCosQty) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?7) ON CONFLICT (StockID, SpCode) DO UPDATE SET "
                                 "SpName=excluded.SpName, SpKg=excluded.SpKg, SpDW=excluded.SpDW, SpColor=excluded.SpColor, "
                                 "SpCount=ROUND(SpCount + excluded.SpCount, 4), SpMoney=ROUND(SpMoney + excluded.SpMoney, 4), "
                                 "SpCosQty=ROUND(SpCosQty + excluded.SpCosQty, 4) RETURNING SpCount")
                    : QByteArray("INSERT INTO StockInfo (StockID, SpCode, SpName, SpKg, SpDW, SpColor, SpCount) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (StockID, SpCode) DO UPDATE SET "
                                 "SpName=excluded.SpName, SpKg=excluded.SpKg, SpDW=excluded.SpDW, SpColor=excluded.SpColor, "
                                 "SpCount=ROUND(SpCount + excluded.SpCount, 4) RETURNING SpCount");
    }
    Stmts& stmts(const BillKindInfo& k)
    {
        Stmts& s = m_kinds[int(k.kind)];
        if (!s.flip) {
            const QString h = k.headerTable, l = k.lineTable;
            s.flip = prepare(QStringLiteral("UPDATE %1 SET IsSH=?1, SHMan=?2 WHERE BillCode=?3 AND IsSH=?4").arg(h).toUtf8());
            if (!k.isStockBill()) {
                s.header = prepare(QStringLiteral("SELECT BankID, %1 FROM %2 WHERE BillCode=?1").arg(k.totalColumn, h).toUtf8());
                if (!k.settles.isEmpty())
                    s.lines = prepare(QStringLiteral("SELECT BusBillCode, BillType, ThisGet FROM %1 WHERE BillCode=?1 ORDER BY SH").arg(l).toUtf8());
                return s;
            }
            s.named = prepare(QStringLiteral("SELECT BillCode FROM %1 WHERE BusBillCode=?1 LIMIT 1").arg(k.referencedBy).toUtf8());
            s.header = prepare(QStringLiteral("SELECT CKid FROM %1 WHERE BillCode=?1").arg(h).toUtf8());
            s.lines = prepare(QStringLiteral("SELECT SpCode, SpName, SpKg, SpDw, SpColor, SpQty, SpMoney FROM %1 WHERE BillCode=?1 ORDER BY SH").arg(l).toUtf8());
        }
        return s;
    }
    sqlite3_stmt* prepare(const QByteArray& sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            return nullptr;
        m_all.push_back(s);
        return s;
    }
    bool step(sqlite3_stmt* s)
    {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    void exec(const QByteArray& sql) { sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr); }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert[2] = {nullptr, nullptr};
    sqlite3_stmt *m_begin = nullptr, *m_commit = nullptr, *m_bank = nullptr;
    Stmts m_kinds[kBillKindCount];
    QHash<QString, sqlite3_stmt*> m_settle;
    std::vector<sqlite3_stmt*> m_all;
};

QByteArray pgConnectionString(const QString& database)
{
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
        .arg(qEnvironmentVariable("NORVALE_TEST_PG_HOST", QStringLiteral("127.0.0.1")))
        .arg(qEnvironmentVariableIntValue("NORVALE_TEST_PG_PORT"))
        .arg(qEnvironmentVariable("NORVALE_TEST_PG_USER", QStringLiteral("postgres")), database)
        .toUtf8();
}

// ---- the limit on PostgreSQL: one statement per bill on libpq ----
//
// Run in autocommit (one round trip), prepared once per kind and direction:
// - Same: the very statement of the real path, with its guarantees (the header row locked in
//   the state the flip starts from and checked against the snapshot; the un-audit's receipt
//   line check; ledger upserts summed per warehouse and goods code, in that order); the
//   ratio to it is the cost of the database layer;
// - Minimal: the least one statement can do (flip, line check, upserts), for reference.
class RawPostgres
{
public:
    enum Mode { Same, Minimal };
    RawPostgres(const QString& database, Mode mode)
        : m_conn(PQconnectdb(pgConnectionString(database).constData())), m_mode(mode) {}
    ~RawPostgres() { PQfinish(m_conn); }
    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(m_conn)); }

    bool run(const BillKindInfo& k, const QByteArray& code, bool audit)
    {
        Prepared& p = m_prepared[int(k.kind)][audit];
        const std::string name = QStringLiteral("s%1_%2").arg(int(k.kind)).arg(audit).toStdString();
        if (p.names.isEmpty()) {
            const PostgresAuditStatement st = postgresAuditStatement(k.kind, audit);
            for (const auto& [n, v] : st.fixed)
                p.fixed[n.mid(1)] = v.toString().toUtf8();
            const QByteArray sql = m_mode == Same ? positional(st.sql, &p.names)
                                   : k.isStockBill() ? minimal(k, audit, &p.names)
                                                     : minimalMoney(k, audit, &p.names);
            PGresult* r = PQprepare(m_conn, name.c_str(), sql.constData(), 0, nullptr);
            const bool good = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!good)
                m_error = PQresultErrorMessage(r);
            PQclear(r);
            if (!good) {
                p.names.clear();
                return false;
            }
        }
        const QByteArray dir = QByteArray::number((k.ledger == LedgerEffect::Out ? -1 : 1) * (audit ? 1 : -1));
        std::vector<QByteArray> held;
        std::vector<const char*> values;
        for (const QString& n : p.names) {
            if (n.startsWith(QLatin1String("code")))
                held.push_back(code);
            else if (n == QLatin1String("f"))
                held.push_back(audit ? "false" : "true");
            else if (n == QLatin1String("t"))
                held.push_back(audit ? "true" : "false");
            else if (n == QLatin1String("m"))
                held.push_back("admin");
            else if (p.fixed.contains(n))
                held.push_back(p.fixed.value(n));
            else
                held.push_back(dir);
        }
        for (const QByteArray& v : held)
            values.push_back(v.constData());
        PGresult* r = PQexecPrepared(m_conn, name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0);
        auto col = [&](const char* c) { return QByteArray(PQgetvalue(r, 0, PQfnumber(r, c))); };
        const bool good = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && col("flipped") == "1"
                          && col("moved") == col("wanted");
        if (!good)
            m_error = PQresultErrorMessage(r);
        PQclear(r);
        return good;
    }
    const char* lastError() const { return m_error.c_str(); }

private:
    struct Prepared { QStringList names; QHash<QString, QByteArray> fixed; };

    // ":name" placeholders to $1, $2, … in order of first use.
    static QByteArray positional(QString sql, QStringList* names)
    {
        static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z]+[0-9]*)"));
        QString out;
        qsizetype last = 0;
        for (auto it = placeholder.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (!names->contains(m.captured(1)))
                names->append(m.captured(1));
            out += sql.mid(last, m.capturedStart() - last) + QLatin1Char('$') + QString::number(names->indexOf(m.captured(1)) + 1);
            last = m.capturedEnd();
        }
        return (out + sql.mid(last)).toUtf8();
    }

    static QByteArray minimal(const BillKindInfo& k, bool audit, QStringList* names)
    {
        const bool cost = k.costBearing;
        *names = {QStringLiteral("code"), QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("dir")};
        return QStringLiteral(
                   "WITH flip AS (UPDATE %1 SET IsSH=$2, SHMan=$3 WHERE BillCode=$1 AND IsSH<>$2 %3 RETURNING BillCode, CKid), "
                   "mv AS (SELECT f.CKid AS StockID, l.SpCode, MAX(l.SpName) AS SpName, MAX(l.SpKg) AS SpKg, MAX(l.SpDw) AS SpDw, "
                   "MAX(l.SpColor) AS SpColor, SUM(ROUND(CAST(l.SpQty AS NUMERIC), 4)) * $4 AS cnt%4 "
                   "FROM flip f JOIN %2 l ON l.BillCode = f.BillCode GROUP BY f.CKid, l.SpCode), "
                   "up AS (INSERT INTO StockInfo (StockID, SpCode, SpName, SpKg, SpDW, SpColor, SpCount%5) "
                   "SELECT StockID, SpCode, SpName, SpKg, SpDw, SpColor, cnt%6 FROM mv ORDER BY StockID, SpCode "
                   "ON CONFLICT (StockID, SpCode) DO UPDATE SET SpName=excluded.SpName, SpKg=excluded.SpKg, SpDW=excluded.SpDW, "
                   "SpColor=excluded.SpColor, SpCount=StockInfo.SpCount + excluded.SpCount%7 RETURNING 1) "
                   "SELECT (SELECT COUNT(*) FROM flip) AS flipped, (SELECT COUNT(*) FROM mv) AS wanted, (SELECT COUNT(*) FROM up) AS moved")
            .arg(k.headerTable, k.lineTable,
                 audit ? QString() : QStringLiteral("AND NOT EXISTS (SELECT 1 FROM %1 WHERE BusBillCode=$1)").arg(k.referencedBy),
                 cost ? QStringLiteral(", SUM(ROUND(CAST(l.SpMoney AS NUMERIC), 4)) * $4 AS mny") : QString(),
                 cost ? QStringLiteral(", SpMoney, SpCosQty") : QString(), cost ? QStringLiteral(", mny, cnt") : QString(),
                 cost ? QStringLiteral(", SpMoney=StockInfo.SpMoney + excluded.SpMoney, SpCosQty=StockInfo.SpCosQty + excluded.SpCosQty")
                      : QString())
            .toUtf8();
    }
    // A receipt, payment or voucher: flip, the settled items by their type texts, the bank.
    static QByteArray minimalMoney(const BillKindInfo& k, bool audit, QStringList* names)
    {
        const int sign = audit ? 1 : -1;
        *names = {QStringLiteral("code"), QStringLiteral("t"), QStringLiteral("m")};
        QString sql = QStringLiteral("WITH flip AS (UPDATE %1 SET IsSH=$2, SHMan=$3 WHERE BillCode=$1 AND IsSH<>$2 "
                                     "RETURNING BillCode, BankID, %2 AS total), ")
                          .arg(k.headerTable, k.totalColumn);
        QStringList moved;
        if (!k.settles.isEmpty())
            sql += QStringLiteral("mv AS (SELECT TRIM(l.BusBillCode) AS item, TRIM(l.BillType) AS ty, l.ThisGet FROM flip f "
                                  "JOIN %1 l ON l.BillCode = f.BillCode), ").arg(k.lineTable);
        for (const SettlementItem& s : k.settles) {
            *names << QStringLiteral("ty%1").arg(names->size() - 2);
            sql += QStringLiteral("u%1 AS (UPDATE %2 x SET GetedMoney = x.GetedMoney + %3 * mv.ThisGet FROM mv "
                                  "WHERE mv.ty = $%4 AND x.BillCode = mv.item RETURNING 1), ")
                       .arg(names->size()).arg(s.table).arg(s.sign * sign).arg(names->size());
        }
        sql += QStringLiteral("bk AS (UPDATE ZlBank b SET BankMoney = b.BankMoney + %1 * f.total FROM flip f WHERE b.iID = f.BankID "
                              "RETURNING 1) SELECT (SELECT COUNT(*) FROM flip) AS flipped, (SELECT COUNT(*) FROM bk) AS wanted, "
                              "(SELECT COUNT(*) FROM bk) AS moved")
                   .arg(k.bankSign * sign);
        return sql.toUtf8();
    }
    PGconn* m_conn = nullptr;
    Mode m_mode;
    Prepared m_prepared[kBillKindCount][2];
    std::string m_error;
};

template <typename Raw>
void timeRaw(benchmark::State& state, const std::vector<SampleBill>& bills, Raw& raw)
{
    timeSample(state, bills, [&](const SampleBill& b, bool forward) { return raw.run(billKind(b.kind), b.code.toUtf8(), forward); });
}

// The limit: on SQLite the minimal sequence on the C API; on PostgreSQL the real path's
// statement on libpq.
void rawPath(benchmark::State& state, Sample bills)
{
    Database* db = firmOrSkip(state);
    if (!db)
        return;
    if (onPostgres()) {
        RawPostgres raw(db->location(), RawPostgres::Same);
        if (!raw.ok())
            return state.SkipWithError(raw.error().toStdString().c_str());
        return timeRaw(state, bills(*db), raw);
    }
    SqlQuery sync(*db, QStringLiteral("PRAGMA synchronous"));
    const int synchronous = sync.exec() && sync.next() ? int(sync.value(0).toInt()) : 1;
    RawSqlite raw(db->location(), synchronous);
    if (!raw.ok())
        return state.SkipWithError("cannot open the account set with the sqlite3 C API");
    timeRaw(state, bills(*db), raw);
}
void BM_Audit_Raw(benchmark::State& state) { rawPath(state, sample); }
void BM_MoneyAudit_Raw(benchmark::State& state) { rawPath(state, moneySample); }
BENCHMARK(BM_Audit_Raw)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoneyAudit_Raw)->Iterations(1)->Unit(benchmark::kMillisecond);

// For reference on PostgreSQL: the least a single statement can do.
void rawMinimal(benchmark::State& state, Sample bills)
{
    Database* db = firmOrSkip(state);
    if (!db)
        return;
    RawPostgres raw(db->location(), RawPostgres::Minimal);
    if (!raw.ok())
        return state.SkipWithError(raw.error().toStdString().c_str());
    timeRaw(state, bills(*db), raw);
}
void BM_Audit_RawMinimal(benchmark::State& state) { rawMinimal(state, sample); }
void BM_MoneyAudit_RawMinimal(benchmark::State& state) { rawMinimal(state, moneySample); }

// ---- ledger check ----

void BM_LedgerCheck_Real(benchmark::State& state)
{
    Database* db = firmOrSkip(state);
    if (!db)
        return;
    for (auto _ : state) {
        // As `norvale ledger check` does: the quick check of the file, then the comparison.
        QString problem;
        if (!checkLedgerFile(*db, false, &problem)) {
            state.SkipWithError(problem.toStdString().c_str());
            break;
        }
        const LedgerCheckResult r = checkLedger(*db);
        if (!r.ok || !r.differences.isEmpty()) {
            state.SkipWithError(r.ok ? "ledger differs from the generated bills" : r.error.toStdString().c_str());
            break;
        }
        state.counters["rows"] = double(r.rowsChecked);
    }
}
BENCHMARK(BM_LedgerCheck_Real)->Iterations(3)->Unit(benchmark::kMillisecond);

// The raw aggregate: the audited lines of every kind that moves stock summed per warehouse
// and goods item in one query, every row fetched by the C API; nothing compared.
QByteArray rawAggregateSql()
{
    QStringList parts;
    auto part = [&](const BillKindInfo& k, const char* warehouse, bool out) {
        const QString sign = out ? QStringLiteral("-") : QString();
        parts << QStringLiteral("SELECT h.%1 AS StockID, l.SpCode AS SpCode, %2l.SpQty AS q, %2%3 AS m "
                                "FROM %4 l JOIN %5 h ON h.BillCode = l.BillCode WHERE h.IsSH = %6")
                     .arg(QLatin1String(warehouse), sign, k.costBearing ? QStringLiteral("l.SpMoney") : QStringLiteral("0"),
                          k.lineTable, k.headerTable, onPostgres() ? QStringLiteral("true") : QStringLiteral("1"));
    };
    for (const BillKindInfo& k : billKinds()) {
        if (k.ledger == LedgerEffect::Transfer) {
            part(k, "InCK", false);
            part(k, "OutCK", true);
        } else if (k.isStockBill()) {
            part(k, "CKid", k.ledger == LedgerEffect::Out);
        }
    }
    return QStringLiteral("SELECT StockID, SpCode, SUM(q), SUM(m) FROM (%1) t GROUP BY StockID, SpCode")
        .arg(parts.join(QStringLiteral(" UNION ALL ")))
        .toUtf8();
}

void BM_LedgerCheck_RawAggregate(benchmark::State& state)
{
    Database* db = firmOrSkip(state);
    if (!db)
        return;
    const QByteArray sql = rawAggregateSql();
    double rows = 0;
    if (onPostgres()) {
        PGconn* c = PQconnectdb(pgConnectionString(db->location()).constData());
        for (auto _ : state) {
            PGresult* r = PQexec(c, sql.constData());
            rows = PQntuples(r);
            for (int i = 0; i < PQntuples(r); ++i)
                benchmark::DoNotOptimize(PQgetvalue(r, i, 2));
            PQclear(r);
        }
        PQfinish(c);
    } else {
        sqlite3* s = nullptr;
        sqlite3_open_v2(db->location().toUtf8().constData(), &s, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(s, sql.constData(), -1, &q, nullptr);
        for (auto _ : state) {
            rows = 0;
            while (sqlite3_step(q) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_double(q, 2));
                ++rows;
            }
            sqlite3_reset(q);
        }
        sqlite3_finalize(q);
        sqlite3_close(s);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_LedgerCheck_RawAggregate)->Iterations(3)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (onPostgres()) {
        benchmark::RegisterBenchmark("BM_Audit_RawMinimal", BM_Audit_RawMinimal)->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_MoneyAudit_RawMinimal", BM_MoneyAudit_RawMinimal)->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
