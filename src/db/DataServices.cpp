#include "db/DataServices.h"

#include "base/Clock.h"
#include "base/TextUtil.h"

#include <QRegularExpression>

namespace nv {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString badIdentifierText(const QString& name)
{
    return QStringLiteral("无效的表名或字段名：%1").arg(name);
}

// The serial of a stored number: the five characters after stem + "-". -1 when they are
// not five digits.
int serialOf(const QString& number, int stemLength)
{
    const QString serial = number.mid(stemLength + 1, 5);
    if (serial.size() != 5)
        return -1;
    for (const QChar c : serial)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    return serial.toInt();
}

// stem + "-" + serial, or an empty text with *error when the day is full.
QString numberWithSerial(const QString& stem, int serial, QString* error)
{
    if (serial > kMaxBillSerial) {
        setError(error, kBillSerialFullText);
        return {};
    }
    return stem + QLatin1Char('-') + QStringLiteral("%1").arg(serial, 5, 10, QLatin1Char('0'));
}

// A savepoint inside the caller's transaction; outside one a single statement is atomic
// by itself and nothing needs undoing.
class Savepoint
{
public:
    explicit Savepoint(Database& db) : m_db(db), m_active(db.inTransaction()) {}
    bool open(QString* error) { return !m_active || m_db.exec(QStringLiteral("SAVEPOINT nv_bill_number"), error); }
    bool release(QString* error)
    {
        return !m_active || m_db.exec(QStringLiteral("RELEASE SAVEPOINT nv_bill_number"), error);
    }
    bool undo(QString* error)
    {
        if (!m_active)
            return true;
        return m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT nv_bill_number"), error)
            && m_db.exec(QStringLiteral("RELEASE SAVEPOINT nv_bill_number"), error);
    }

private:
    Database& m_db;
    bool m_active;
};

}

bool isPlainIdentifier(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(text).hasMatch();
}

QString GetBillCode(Database& db, const QString& table, const QString& column, const QString& prefix, QString* error)
{
    setError(error, QString());
    const QString t = table.trimmed();
    const QString c = column.trimmed();
    const QString p = prefix.trimmed();
    if (t.isEmpty() || c.isEmpty() || p.isEmpty())
        return {};
    if (!isPlainIdentifier(t) || !isPlainIdentifier(c)) {
        setError(error, badIdentifierText(isPlainIdentifier(t) ? c : t));
        return {};
    }

    const QString stem = p + Clock::today().toString(QStringLiteral("yyyyMMdd"));
    // The lower bound lets SQLite walk the index from today's stem instead of the whole
    // table; every text that starts with the stem sorts at or after it on both engines.
    SqlQuery q(db, QStringLiteral("SELECT MAX(%2) AS MAXNO FROM %1 WHERE %2 >= :stem AND %2 LIKE :pattern").arg(t, c));
    q.bindText(QStringLiteral(":stem"), stem);
    q.bindText(QStringLiteral(":pattern"), stem + QLatin1Char('%'));
    if (!q.exec() || !q.next()) {
        setError(error, QStringLiteral("取单据编号失败：%1").arg(q.errorText()));
        return {};
    }
    const QString maxNo = q.text(QStringLiteral("MAXNO"));
    if (maxNo.isEmpty())
        return numberWithSerial(stem, 1, error);
    const int serial = serialOf(maxNo, stem.size());
    if (serial < 0) {
        setError(error, QStringLiteral("单据编号“%1”的流水号不是数字，无法生成新的单据编号。").arg(maxNo));
        return {};
    }
    return numberWithSerial(stem, serial + 1, error);
}

bool insertWithBillNumber(Database& db, const QString& table, const QString& column, const QString& prefix,
                          const BillInsert& insert, QString* code, QString* error)
{
    setError(error, QString());
    if (code)
        code->clear();
    QString lastTried;
    QString lastError;
    for (int attempt = 0; attempt < kBillNumberAttempts; ++attempt) {
        QString err;
        QString candidate = GetBillCode(db, table, column, prefix, &err);
        if (candidate.isEmpty()) {
            setError(error, err.isEmpty() ? QStringLiteral("单据编号的表名、字段名或前缀为空。") : err);
            return false;
        }
        // The refused number may still be invisible to this session (another workstation's
        // row in a transaction that ended in between): never offer it again.
        const int stemLength = candidate.size() - 6;
        if (!lastTried.isEmpty() && lastTried.left(stemLength) == candidate.left(stemLength) && candidate <= lastTried) {
            candidate = numberWithSerial(candidate.left(stemLength), serialOf(lastTried, stemLength) + 1, &err);
            if (candidate.isEmpty()) {
                setError(error, err);
                return false;
            }
        }

        Savepoint sp(db);
        if (!sp.open(&err)) {
            setError(error, err);
            return false;
        }
        QString insertError;
        bool duplicate = false;
        const bool ok = insert(candidate, &insertError, &duplicate);
        if (ok) {
            if (!sp.release(&err)) {
                setError(error, err);
                return false;
            }
            if (code)
                *code = candidate;
            return true;
        }
        if (!sp.undo(&err)) {
            setError(error, insertError.isEmpty() ? err : insertError);
            return false;
        }
        lastError = insertError;
        if (!duplicate) {
            setError(error, insertError);
            return false;
        }
        lastTried = candidate;
    }
    setError(error, lastError);
    return false;
}

bool HaveValue(Database& db, const QString& table, const QString& column, const QString& value, QString* error)
{
    setError(error, QString());
    const QString t = table.trimmed();
    const QString c = column.trimmed();
    if (!isPlainIdentifier(t) || !isPlainIdentifier(c)) {
        setError(error, badIdentifierText(isPlainIdentifier(t) ? c : t));
        return false;
    }
    SqlQuery q(db, QStringLiteral("SELECT 1 AS found FROM %1 WHERE %2 = :value").arg(t, c) + db.dialect().firstRowOnly());
    q.bindText(QStringLiteral(":value"), value.trimmed());
    if (!q.exec()) {
        setError(error, q.errorText());
        return false;
    }
    return q.next();
}

QString GetCKInfo(Database& db, qint64 id)
{
    SqlQuery q(db, QStringLiteral("SELECT ID, CKName FROM ZlCKInfo WHERE ID = :id"));
    q.bindInt(QStringLiteral(":id"), id);
    if (!q.exec() || !q.next())
        return {};
    return KeyAndName(q.intValue(QStringLiteral("ID")), q.text(QStringLiteral("CKName")));
}

QString GetZlClassCodeAndName(Database& db, const QString& classTable, qint64 id)
{
    const QString t = classTable.trimmed();
    if (!isPlainIdentifier(t))
        return {};
    SqlQuery q(db, QStringLiteral("SELECT ClassName FROM %1 WHERE MainID = :id").arg(t));
    q.bindInt(QStringLiteral(":id"), id);
    if (!q.exec() || !q.next())
        return {};
    return KeyAndName(id, q.text(QStringLiteral("ClassName")));
}

bool IfShowStockWarning(Database& db, QString* error)
{
    setError(error, QString());
    SqlQuery q(db, kStockWarningSql + db.dialect().firstRowOnly());
    if (!q.exec()) {
        setError(error, q.errorText());
        return false;
    }
    return q.next();
}

QList<StockWarningRow> stockWarningRows(Database& db, QString* error)
{
    setError(error, QString());
    QList<StockWarningRow> rows;
    SqlQuery q(db, kStockWarningSql + QStringLiteral(" ORDER BY b.StockID, b.SpCode"));
    if (!q.exec()) {
        setError(error, q.errorText());
        return rows;
    }
    while (q.next()) {
        StockWarningRow r;
        r.SpCode = q.text(QStringLiteral("SpCode"));
        r.SpName = q.text(QStringLiteral("SpName"));
        r.SpKg = q.text(QStringLiteral("SpKg"));
        r.SpDW = q.text(QStringLiteral("SpDW"));
        r.SpColor = q.text(QStringLiteral("SpColor"));
        r.SpPinPai = q.text(QStringLiteral("SpPinPai"));
        r.SpLow = q.money(QStringLiteral("SpLow"));
        r.SpHi = q.money(QStringLiteral("SpHi"));
        r.StockID = q.intValue(QStringLiteral("StockID"));
        r.SpCount = q.money(QStringLiteral("SpCount"));
        rows << r;
    }
    return rows;
}

bool CompressDB(Database& db, QString* error)
{
    setError(error, QString());
    if (!db.isSqlite()) {
        setError(error, QStringLiteral("网络版账套由数据库服务器维护，不需要压缩。"));
        return false;
    }
    if (db.inTransaction()) {
        setError(error, kBusyText);
        return false;
    }
    return db.exec(QStringLiteral("VACUUM"), error);
}

bool CompressDB(const QString& file, QString* error)
{
    setError(error, QString());
    auto db = Database::openSqlite(file, error, false);
    if (!db)
        return false;
    return CompressDB(*db, error);
}

}
