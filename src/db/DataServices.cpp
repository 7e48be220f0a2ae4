#include "db/DataServices.h"

#include "base/Clock.h"
#include "base/TextUtil.h"

#include <QRegularExpression>

#include <optional>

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
int serialOf(const QString& number, qsizetype stemLength)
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

// A savepoint inside the current transaction: undoing it takes back one attempt and
// leaves the transaction usable (PostgreSQL aborts the whole transaction on an error).
class Savepoint
{
public:
    explicit Savepoint(Database& db) : m_db(db) {}
    ~Savepoint()
    {
        if (m_open)
            undo(nullptr);
    }
    bool open(QString* error) { return m_open = m_db.savepoint(kName, error); }
    bool release(QString* error)
    {
        m_open = false;
        return m_db.releaseSavepoint(kName, error);
    }
    bool undo(QString* error)
    {
        m_open = false;
        return m_db.rollbackToSavepoint(kName, error);
    }

private:
    static inline const QString kName = QStringLiteral("nv_bill_number");
    Database& m_db;
    bool m_open = false;
};

struct NumberingInput
{
    QString table, column, stem;
};

// Trims and checks the arguments; false with *error only for identifiers that are not
// plain, false without error when one is empty.
bool numberingInput(const QString& table, const QString& column, const QString& prefix, NumberingInput* in,
                    QString* error)
{
    in->table = table.trimmed();
    in->column = column.trimmed();
    const QString p = prefix.trimmed();
    if (in->table.isEmpty() || in->column.isEmpty() || p.isEmpty())
        return false;
    if (!isPlainIdentifier(in->table) || !isPlainIdentifier(in->column)) {
        setError(error, badIdentifierText(isPlainIdentifier(in->table) ? in->column : in->table));
        return false;
    }
    in->stem = p + Clock::today().toString(QStringLiteral("yyyyMMdd"));
    return true;
}

// The kind of a failed statement, for callers that tell "busy" from other failures.
void setKind(DbErrorKind* kind, const SqlQuery& q)
{
    if (kind)
        *kind = q.error().kind;
}

// The serial of the highest number stored with the stem (0 when none); -1 with *error.
int highestStoredSerial(Database& db, const NumberingInput& in, QString* error, DbErrorKind* kind = nullptr)
{
    // The lower bound lets SQLite walk the index from today's stem instead of the whole
    // table; every text that starts with the stem sorts at or after it on both engines.
    SqlQuery q(db, QStringLiteral("SELECT MAX(%2) AS MAXNO FROM %1 WHERE %2 >= :stem AND %2 LIKE :pattern")
                       .arg(in.table, in.column));
    q.bindText(QStringLiteral(":stem"), in.stem);
    q.bindText(QStringLiteral(":pattern"), in.stem + QLatin1Char('%'));
    if (!q.exec() || !q.next()) {
        setError(error, QStringLiteral("取单据编号失败：%1").arg(q.errorText()));
        setKind(kind, q);
        return -1;
    }
    const QString maxNo = q.text(QStringLiteral("MAXNO"));
    if (maxNo.isEmpty())
        return 0;
    const int serial = serialOf(maxNo, in.stem.size());
    if (serial < 0)
        setError(error, QStringLiteral("单据编号“%1”的流水号不是数字，无法生成新的单据编号。").arg(maxNo));
    return serial;
}

// The counter table is made on first use, so account sets made before it existed number
// the same way. A workstation that creates it at the same moment as another one loses on
// the catalogue's unique index (or, on PostgreSQL, on the table's row type: "already
// exists"); the table is there then, which is all that matters.
bool ensureCounterTable(Database& db, QString* error)
{
    if (db.hasTable(kBillNumberTable))
        return true;
    const QString ddl = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (TableName VARCHAR(40) NOT NULL, "
                                       "Stem VARCHAR(20) NOT NULL, LastSerial INTEGER NOT NULL, "
                                       "PRIMARY KEY (TableName, Stem))")
                            .arg(kBillNumberTable);
    DbError why;
    if (!db.inTransaction()) {
        if (db.exec(ddl, &why) || why.kind == DbErrorKind::UniqueViolation || db.hasTable(kBillNumberTable))
            return true;
        setError(error, QStringLiteral("取单据编号失败：%1").arg(why.text));
        return false;
    }
    Savepoint sp(db);
    QString text;
    if (!sp.open(&text)) {
        setError(error, text);
        return false;
    }
    // On the server a table created in another workstation's open transaction is invisible
    // to IF NOT EXISTS, and both creators would collide on the row type; the first creator's
    // transaction lock makes the others wait until its table is committed and visible.
    if (db.engine() == Engine::Postgres
        && !db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('%1'))").arg(kBillNumberTable), &why)) {
        sp.undo(&text);
        setError(error, QStringLiteral("取单据编号失败：%1").arg(why.text));
        return false;
    }
    if (db.exec(ddl, &why)) {
        if (!sp.release(&text)) {
            setError(error, text);
            return false;
        }
        return true;
    }
    if (!sp.undo(&text)) {
        setError(error, text);
        return false;
    }
    if (why.kind == DbErrorKind::UniqueViolation || db.hasTable(kBillNumberTable))
        return true;
    setError(error, QStringLiteral("取单据编号失败：%1").arg(why.text));
    return false;
}

// The last serial issued for the stem; 0 when none (or no counter table yet).
int counterSerial(Database& db, const NumberingInput& in, QString* error)
{
    if (!db.hasTable(kBillNumberTable))
        return 0;
    SqlQuery q(db, QStringLiteral("SELECT LastSerial FROM %1 WHERE TableName = :t AND Stem = :stem").arg(kBillNumberTable));
    q.bindText(QStringLiteral(":t"), in.table);
    q.bindText(QStringLiteral(":stem"), in.stem);
    if (!q.exec()) {
        setError(error, QStringLiteral("取单据编号失败：%1").arg(q.errorText()));
        return -1;
    }
    return q.next() ? int(q.intValue(QStringLiteral("LastSerial"))) : 0;
}

// Issues the next serial: at least `atLeast`, and one more than the last one issued. The
// update locks the counter row until the transaction ends, which is what queues the
// concurrent saves of the same kind and day. -1 with *error.
int issueSerial(Database& db, const NumberingInput& in, int atLeast, QString* error, DbErrorKind* kind)
{
    SqlQuery& q = db.prepared(
        QStringLiteral("INSERT INTO %1 (TableName, Stem, LastSerial) VALUES (:t, :stem, :first) "
                       "ON CONFLICT (TableName, Stem) DO UPDATE SET LastSerial = "
                       "CASE WHEN %1.LastSerial + 1 > :least THEN %1.LastSerial + 1 ELSE :least2 END "
                       "RETURNING LastSerial")
            .arg(kBillNumberTable));
    q.bindText(QStringLiteral(":t"), in.table);
    q.bindText(QStringLiteral(":stem"), in.stem);
    q.bindInt(QStringLiteral(":first"), atLeast);
    q.bindInt(QStringLiteral(":least"), atLeast);
    q.bindInt(QStringLiteral(":least2"), atLeast);
    int serial = -1;
    if (q.exec() && q.next()) {
        serial = int(q.intValue(QStringLiteral("LastSerial")));
    } else {
        setError(error, QStringLiteral("取单据编号失败：%1").arg(q.errorText()));
        setKind(kind, q);
    }
    q.raw().finish();
    return serial;
}

}

bool isPlainIdentifier(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(text).hasMatch();
}

QString GetBillCode(Database& db, const QString& table, const QString& column, const QString& prefix, QString* error)
{
    setError(error, QString());
    NumberingInput in;
    if (!numberingInput(table, column, prefix, &in, error))
        return {};
    const int stored = highestStoredSerial(db, in, error);
    if (stored < 0)
        return {};
    const int issued = counterSerial(db, in, error);
    if (issued < 0)
        return {};
    return numberWithSerial(in.stem, std::max(stored, issued) + 1, error);
}

bool insertWithBillNumber(Database& db, const QString& table, const QString& column, const QString& prefix,
                          const BillInsert& insert, QString* code, QString* error, DbErrorKind* failedKind)
{
    setError(error, QString());
    if (failedKind)
        *failedKind = DbErrorKind::None;
    if (code)
        code->clear();
    NumberingInput in;
    QString err;
    if (!numberingInput(table, column, prefix, &in, &err)) {
        setError(error, err.isEmpty() ? QStringLiteral("单据编号的表名、字段名或前缀为空。") : err);
        return false;
    }
    std::optional<Transaction> own;
    if (!db.inTransaction()) {
        own.emplace(db);
        if (!own->begin(&err)) {
            setError(error, err);
            return false;
        }
    }
    if (!ensureCounterTable(db, &err)) {
        setError(error, err);
        return false;
    }

    int refused = 0;   // the serial of the last number the unique index refused
    QString lastError;
    for (int attempt = 0; attempt < kBillNumberAttempts; ++attempt) {
        Savepoint sp(db);
        if (!sp.open(&err)) {
            setError(error, err);
            return false;
        }
        const int stored = highestStoredSerial(db, in, &err, failedKind);
        const int serial = stored < 0 ? -1 : issueSerial(db, in, std::max(stored, refused) + 1, &err, failedKind);
        const QString candidate = serial < 0 ? QString() : numberWithSerial(in.stem, serial, &err);
        if (candidate.isEmpty()) {
            setError(error, err);
            return false;
        }
        QString insertError;
        bool duplicate = false;
        if (insert(candidate, &insertError, &duplicate)) {
            if (!sp.release(&err) || (own && !own->commit(&err))) {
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
        // The refused number may still be invisible to this session (another
        // workstation's row in a transaction that ended in between): never offer it again.
        refused = serial;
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
