#include "basedata/MasterStore.h"

#include "base/Clock.h"
#include "base/Money.h"
#include "framework/ClassStore.h"

namespace nv {

namespace {

QString textOf(const QVariant& v) { return v.toString().trimmed(); }

bool isEmptyValue(const FieldDef* f, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    if (f && f->kind == FieldKind::ClassBox)
        return v.toInt() <= 0;
    if (f && f->kind == FieldKind::Date)
        return !v.toDate().isValid();
    return textOf(v).isEmpty();
}

}

MasterStore::MasterStore(Database& db, MasterKind kind, const Actor& actor) : m_db(db), m_info(kindInfo(kind)), m_actor(actor)
{
    // Placeholder names made once: an import binds them for every row.
    for (int i = 0; i < m_info.fields.size(); ++i)
        m_fieldParams.append(QStringLiteral(":f%1").arg(i));
}

QString MasterStore::listStatement() const
{
    QStringList cols;
    for (const auto& c : m_info.columns)
        cols.append(c.field);
    return QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), m_info.table);
}

SqlCondition MasterStore::classCondition(int classId)
{
    SqlCondition c;
    c.andAlso(QStringLiteral("ClassID = :iClass"), {{QStringLiteral(":iClass"), classId}});
    return c;
}

void MasterStore::bindKey(SqlQuery& q, const QVariant& key) const
{
    if (m_info.generatedKey)
        q.bindInt(QStringLiteral(":key"), key.toLongLong());
    else
        q.bindText(QStringLiteral(":key"), textOf(key));
}

std::optional<MasterRow> MasterStore::load(const QVariant& key, QString* error) const
{
    SqlQuery q(m_db, listStatement() + QStringLiteral(" WHERE %1 = :key").arg(m_info.keyColumn));
    bindKey(q, key);
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return std::nullopt;
    }
    if (!q.next()) {
        if (error)
            error->clear();
        return std::nullopt;
    }
    MasterRow row;
    for (const auto& c : m_info.columns)
        row.insert(c.field, q.value(c.field));
    return row;
}

bool MasterStore::haveValue(Database& db, const QString& table, const QString& column, const QVariant& value,
                            bool* found, QString* error)
{
    SqlQuery q(db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :sValue%3").arg(column, table, db.dialect().firstRowOnly()));
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        q.bind(QStringLiteral(":sValue"), value);
    else
        q.bindText(QStringLiteral(":sValue"), textOf(value));
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    *found = q.next();
    return true;
}

CheckOutcome MasterStore::checkInput(InputMode mode, MasterRow& values,
                                     const std::function<bool(const QString&)>& ask) const
{
    CheckOutcome out;
    for (const CheckStep& step : m_info.checks) {
        const FieldDef* f = findField(m_info, step.column);
        const QVariant v = values.value(step.column);
        switch (step.kind) {
        case CheckStep::Required:
            if (isEmptyValue(f, v)) {
                out.status = CheckOutcome::Refused;
                out.column = step.column;
                out.text = step.text;
                out.openDropDown = step.openDropDown;
                return out;
            }
            break;
        case CheckStep::DefaultWhenEmpty:
            if (isEmptyValue(f, v))
                values.insert(step.column, step.value);
            break;
        case CheckStep::UniqueOnAdd: {
            // An empty value (an account without a number) is no duplicate of another.
            if (mode != InputMode::Add || isEmptyValue(f, v))
                break;
            bool found = false;
            QString err;
            if (!haveValue(m_db, m_info.table, step.column, textOf(v), &found, &err)) {
                out.status = CheckOutcome::Error;
                out.column = step.column;
                out.text = err;
                return out;
            }
            if (found) {
                out.status = CheckOutcome::Refused;
                out.column = step.column;
                out.text = step.text;
                out.selectAll = true;
                return out;
            }
            break;
        }
        case CheckStep::ConfirmState:
            if (textOf(v) == step.value && !(ask && ask(step.text))) {
                out.status = CheckOutcome::Declined;
                out.column = step.column;
                return out;
            }
            break;
        }
    }
    return out;
}

void MasterStore::bindValue(SqlQuery& q, const QString& placeholder, const FieldDef& f, const QVariant& v) const
{
    switch (f.kind) {
    case FieldKind::Number: {
        // Not a number counts as 0, as an empty box does.
        const Money m = Money::parse(textOf(v)).value_or(Money());
        if (f.format == FormatKind::Count)
            q.bind(placeholder, m.toDouble());
        else
            q.bindMoney(placeholder, m);
        return;
    }
    case FieldKind::ClassBox:
        q.bindInt(placeholder, v.toInt());
        return;
    case FieldKind::Date:
        q.bindDate(placeholder, v.toDate());
        return;
    default:
        q.bindText(placeholder, textOf(v));
        return;
    }
}

void MasterStore::applyDefaults(MasterRow& values) const
{
    for (const CheckStep& step : m_info.checks)
        if (step.kind == CheckStep::DefaultWhenEmpty && isEmptyValue(findField(m_info, step.column), values.value(step.column)))
            values.insert(step.column, step.value);
}

std::unique_ptr<SqlQuery> MasterStore::prepareInsert() const
{
    QStringList cols, params;
    for (int i = 0; i < m_info.fields.size(); ++i) {
        cols.append(m_info.fields[i].column);
        params.append(m_fieldParams[i]);
    }
    auto addStamp = [&](const QString& column, const QString& param) {
        if (!column.isEmpty()) {
            cols.append(column);
            params.append(param);
        }
    };
    addStamp(m_info.inputDateColumn, QStringLiteral(":tInput"));
    addStamp(m_info.lastDateColumn, QStringLiteral(":tLast"));
    addStamp(QStringLiteral("OperMan"), QStringLiteral(":sOper"));
    for (int i = 0; i < m_info.zeroOnInsert.size(); ++i)
        addStamp(m_info.zeroOnInsert[i], QStringLiteral(":z%1").arg(i));
    return std::make_unique<SqlQuery>(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(m_info.table, cols.join(QStringLiteral(", ")),
                                                     params.join(QStringLiteral(", "))));
}

// The columns of an insert: the dialog's fields, then the stamps and the zeroed balances.
QStringList MasterStore::insertColumns() const
{
    QStringList cols;
    for (const auto& f : m_info.fields)
        cols.append(f.column);
    if (!m_info.inputDateColumn.isEmpty())
        cols.append(m_info.inputDateColumn);
    if (!m_info.lastDateColumn.isEmpty())
        cols.append(m_info.lastDateColumn);
    cols.append(QStringLiteral("OperMan"));
    cols += m_info.zeroOnInsert;
    return cols;
}

const QString& MasterStore::rowParam(int column, int row) const
{
    const int width = int(m_info.fields.size()) + 3 + int(m_info.zeroOnInsert.size());
    const int at = row * width + column;
    while (m_rowParams.size() <= at) {
        const int n = int(m_rowParams.size());
        m_rowParams.append(QStringLiteral(":b%1_%2").arg(n % width).arg(n / width));
    }
    return m_rowParams[at];
}

std::unique_ptr<SqlQuery> MasterStore::prepareInsertRows(int count) const
{
    const QStringList cols = insertColumns();
    QStringList tuples;
    for (int r = 0; r < count; ++r) {
        QStringList params;
        for (int c = 0; c < cols.size(); ++c)
            params.append(rowParam(c, r));
        tuples.append(QLatin1Char('(') + params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    return std::make_unique<SqlQuery>(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                                .arg(m_info.table, cols.join(QStringLiteral(", ")),
                                                     tuples.join(QStringLiteral(", "))));
}

bool MasterStore::insertRows(SqlQuery& q, const QList<MasterRow>& rows, QString* error) const
{
    const QDateTime now = Clock::now();
    const QString oper = m_actor.recordedName();
    const int fields = int(m_info.fields.size());
    for (int r = 0; r < rows.size(); ++r) {
        int c = 0;
        for (; c < fields; ++c)
            bindValue(q, rowParam(c, r), m_info.fields[c], rows[r].value(m_info.fields[c].column));
        if (!m_info.inputDateColumn.isEmpty())
            q.bindStamp(rowParam(c++, r), now);
        if (!m_info.lastDateColumn.isEmpty())
            q.bindStamp(rowParam(c++, r), now);
        q.bindText(rowParam(c++, r), oper);
        for (int z = 0; z < m_info.zeroOnInsert.size(); ++z)
            q.bindMoney(rowParam(c++, r), Money());
    }
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    return true;
}

bool MasterStore::insertWith(SqlQuery& q, const MasterRow& values, QVariant* newKey, QString* error) const
{
    const QDateTime now = Clock::now();
    for (int i = 0; i < m_info.fields.size(); ++i)
        bindValue(q, m_fieldParams[i], m_info.fields[i], values.value(m_info.fields[i].column));
    if (!m_info.inputDateColumn.isEmpty())
        q.bindStamp(QStringLiteral(":tInput"), now);
    if (!m_info.lastDateColumn.isEmpty())
        q.bindStamp(QStringLiteral(":tLast"), now);
    q.bindText(QStringLiteral(":sOper"), m_actor.recordedName());
    for (int i = 0; i < m_info.zeroOnInsert.size(); ++i)
        q.bindMoney(QStringLiteral(":z%1").arg(i), Money());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    if (newKey)
        *newKey = m_info.generatedKey ? q.lastInsertId() : QVariant(textOf(values.value(m_info.keyColumn)));
    return true;
}

bool MasterStore::insert(const MasterRow& values, QVariant* newKey, QString* error) const
{
    return insertWith(*prepareInsert(), values, newKey, error);
}

bool MasterStore::update(const QVariant& key, const MasterRow& values, QString* error) const
{
    QStringList sets;
    for (int i = 0; i < m_info.fields.size(); ++i) {
        const FieldDef& f = m_info.fields[i];
        // The code of a code-keyed row never changes once stored.
        if (!m_info.generatedKey && f.column == m_info.keyColumn)
            continue;
        sets.append(QStringLiteral("%1 = :f%2").arg(f.column).arg(i));
    }
    if (!m_info.lastDateColumn.isEmpty())
        sets.append(QStringLiteral("%1 = :tLast").arg(m_info.lastDateColumn));
    sets.append(QStringLiteral("OperMan = :sOper"));
    SqlQuery q(m_db, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :key")
                         .arg(m_info.table, sets.join(QStringLiteral(", ")), m_info.keyColumn));
    for (int i = 0; i < m_info.fields.size(); ++i) {
        const FieldDef& f = m_info.fields[i];
        if (!m_info.generatedKey && f.column == m_info.keyColumn)
            continue;
        bindValue(q, m_fieldParams[i], f, values.value(f.column));
    }
    if (!m_info.lastDateColumn.isEmpty())
        q.bindStamp(QStringLiteral(":tLast"), Clock::now());
    q.bindText(QStringLiteral(":sOper"), m_actor.recordedName());
    bindKey(q, key);
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    if (q.rowsAffected() == 0) {
        if (error)
            *error = kRecordMissingText;
        return false;
    }
    return true;
}

bool MasterStore::inUse(const MasterRow& row, QString* refusal, QString* error) const
{
    refusal->clear();
    for (const InUseCheck& c : m_info.inUse) {
        QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :value").arg(c.column, c.table);
        if (!c.extra.isEmpty())
            sql += QStringLiteral(" AND ") + c.extra;
        SqlQuery q(m_db, sql + m_db.dialect().firstRowOnly());
        const QVariant v = row.value(c.valueColumn);
        if (m_info.generatedKey && c.valueColumn == m_info.keyColumn)
            q.bindInt(QStringLiteral(":value"), v.toLongLong());
        else
            q.bindText(QStringLiteral(":value"), textOf(v));
        if (!q.exec()) {
            if (error)
                *error = q.errorText();
            return false;
        }
        if (q.next()) {
            *refusal = m_info.inUseText;
            return true;
        }
    }
    return true;
}

RemoveResult MasterStore::remove(const QVariant& key) const
{
    RemoveResult r;
    auto failed = [&r](const QString& text) {
        r.outcome = RemoveResult::Failed;
        r.message = text;
        return r;
    };
    Transaction tx(m_db);
    QString err;
    if (!tx.begin(&err))
        return failed(err);
    // The references are tested against the stored row (employees are named by the stored
    // name, not by what a list showed earlier).
    const std::optional<MasterRow> row = load(key, &err);
    if (!row) {
        if (!err.isEmpty())
            return failed(err);
        r.outcome = RemoveResult::Missing;
        r.message = kRecordMissingText;
        return r;
    }
    QString refusal;
    if (!inUse(*row, &refusal, &err))
        return failed(err);
    if (!refusal.isEmpty()) {
        r.outcome = RemoveResult::InUse;
        r.message = refusal;
        return r;
    }
    SqlQuery q(m_db, QStringLiteral("DELETE FROM %1 WHERE %2 = :key").arg(m_info.table, m_info.keyColumn));
    bindKey(q, key);
    if (!q.exec())
        return failed(q.errorText());
    r.rows = q.rowsAffected();
    if (r.rows == 0) {
        r.outcome = RemoveResult::Missing;
        r.message = kRecordMissingText;
        return r;
    }
    if (r.rows != 1)   // a key shared by several rows: delete none of them
        return failed(QStringLiteral("删除了 %1 行，应为 1 行。").arg(r.rows));
    if (!tx.commit(&err))
        return failed(err);
    r.outcome = RemoveResult::Removed;
    return r;
}

namespace ValueListStore {

bool values(Database& db, ValueListKind kind, QStringList* out, QString* error)
{
    const ValueListInfo& info = valueListInfo(kind);
    SqlQuery q(db, QStringLiteral("SELECT %1 FROM %2").arg(info.column, info.table));
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    out->clear();
    while (q.next())
        out->append(q.text(info.column));
    return true;
}

static bool run(SqlQuery& q, QString* error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.errorText();
    return false;
}

bool add(Database& db, ValueListKind kind, const QString& value, QString* error)
{
    const ValueListInfo& info = valueListInfo(kind);
    SqlQuery q(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (:sValue)").arg(info.table, info.column));
    q.bindText(QStringLiteral(":sValue"), value.trimmed());
    return run(q, error);
}

bool rename(Database& db, ValueListKind kind, const QString& oldValue, const QString& newValue, QString* error)
{
    const ValueListInfo& info = valueListInfo(kind);
    SqlQuery q(db, QStringLiteral("UPDATE %1 SET %2 = :sNew WHERE TRIM(%2) = :sOld").arg(info.table, info.column));
    q.bindText(QStringLiteral(":sNew"), newValue.trimmed()).bindText(QStringLiteral(":sOld"), oldValue);
    return run(q, error);
}

bool remove(Database& db, ValueListKind kind, const QString& value, QString* error)
{
    const ValueListInfo& info = valueListInfo(kind);
    SqlQuery q(db, QStringLiteral("DELETE FROM %1 WHERE TRIM(%2) = :sValue").arg(info.table, info.column));
    q.bindText(QStringLiteral(":sValue"), value);
    return run(q, error);
}

}

}
