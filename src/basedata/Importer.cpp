/*
 * Imports the rows of one worksheet as master records of a single kind, all inside one database
 * transaction. run first checks the actor's right, the required mappings and choices
 * (checkChoices), that no transaction is already open and that the sheet reported no problem. It
 * then opens the transaction, confirms that the chosen class still exists and reads every stored
 * code. Each row's cells are then converted by field type, checked for duplicate codes and queued;
 * rows are inserted in batches of 100, and the transaction is committed at the end. The first
 * refused row stops the whole import, and ImportResult turns the result into an Outcome.
 */
#include "basedata/Importer.h"

#include "admin/Rights.h"
#include "base/Clock.h"
#include "base/Money.h"
#include "base/TextUtil.h"
#include "basedata/MasterStore.h"
#include "db/SchemaTables.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace nv {

namespace {

bool isEmptyCell(const QVariant& v)
{
    // A cell counts as empty when it is invalid, null or a string of only whitespace, so a number
    // 0 or a false cell is a value.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Names the cell's kind in refusal messages; any type not listed, including strings, is called
// text.
QString typeName(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: return QStringLiteral("数字");
    case QMetaType::Bool: return QStringLiteral("逻辑值");
    case QMetaType::QDate:
    case QMetaType::QDateTime: return QStringLiteral("日期");
    default: return QStringLiteral("文字");
    }
}

// Only double cells with no fraction and a magnitude under 1e15 qualify, so 13800138000.0 does but
// 12.5 or the string "12" does not.
bool isWholeNumber(const QVariant& v)
{
    if (v.typeId() != QMetaType::Double)
        return false;
    const double d = v.toDouble();
    return d == std::floor(d) && std::abs(d) < 1e15;
}

// Excel's day numbers count from 1899-12-30 (the 1900 date system).
QDate fromSerialDay(double d) { return QDate(1899, 12, 30).addDays(qint64(d)); }

// A choice that parses as an integer is used as the id ("7" gives 7); any other text goes through
// KeyOf, and callers treat a result of 0 or below as no class.
int classIdOf(const QString& choice)
{
    const QString t = choice.trimmed();
    bool ok = false;
    const int id = t.toInt(&ok);
    return ok ? id : KeyOf(t);
}

}

// The kind's description (fields, choices and message texts) is looked up once here, and every
// later step reads it.
Importer::Importer(Database& db, ImportKind kind, const Actor& actor) : m_db(db), m_info(importKindInfo(kind)), m_actor(actor) {}

// Maps each field's column to its label when a worksheet column has that trimmed title; fields
// without a match are left out, so a required one is then refused by checkChoices.
QMap<QString, QString> Importer::defaultMapping(const ImportKindInfo& info, const ImportSheet& sheet)
{
    QMap<QString, QString> m;
    for (const auto& f : info.fields)
        if (sheet.columnOf(f.label) >= 0)
            m.insert(f.column, f.label);
    return m;
}

// Failed falls out of the switch so that the stored database error kind goes with the message,
// while Busy always reports DbErrorKind::Busy.
nv::Outcome ImportResult::toOutcome() const
{
    switch (outcome) {
    case Imported: return nv::Outcome::done(summary());
    case Refused: return nv::Outcome::refused(message);
    case Busy: return nv::Outcome::failed(message, DbErrorKind::Busy);
    case Failed: break;
    }
    return nv::Outcome::failed(message, dbKind);
}

QString ImportResult::summary() const
{
    QString text = message + QStringLiteral("共导入 %1 行。").arg(rows);
    if (skipped > 0)
        text += QStringLiteral("模板中的示例行（%1 行）没有导入。").arg(skipped);
    return text;
}

// The first required field without a mapped title, then the first choice that is blank or not
// allowed, decides the refusal text and the control to point at. Class choices need a positive id
// from classIdOf; other choices must be one of their listed items. Imported here only means the
// checks passed.
ImportResult Importer::checkChoices(const ImportOptions& options) const
{
    ImportResult r;
    r.outcome = ImportResult::Refused;
    for (const auto& f : m_info.fields)
        if (f.required && options.mapping.value(f.column).trimmed().isEmpty()) {
            r.message = f.missingText;
            r.control = f.control;
            return r;
        }
    for (const auto& c : m_info.choices) {
        const QString v = options.choices.value(c.column).trimmed();
        if (v.isEmpty() || (c.isClass ? classIdOf(v) <= 0 : !c.items.contains(v))) {
            r.message = c.missingText;
            r.control = c.control;
            return r;
        }
    }
    r.outcome = ImportResult::Imported;
    return r;
}

ImportResult Importer::run(const ImportSheet& sheet, const ImportOptions& options,
                           const std::function<void(int, int)>& progress)
{
    // An empty refusal text means the actor may import into this module.
    const QString noRight = Rights::refusal(m_db, m_actor, kindInfo(m_info.master).moduleKey, kImportControl);
    if (!noRight.isEmpty()) {
        ImportResult refused;
        refused.outcome = ImportResult::Refused;
        refused.message = noRight;
        return refused;
    }
    ImportResult r = checkChoices(options);
    if (!r.ok())
        return r;
    // Both lambdas change the shared r and return a copy of it, so after a call r already holds
    // the refusal or failure; flush relies on this, returns only a bool and the loop then returns
    // r.
    auto refuse = [&r](const QString& text) {
        r.outcome = ImportResult::Refused;
        r.message = text;
        r.rows = 0;
        return r;
    };
    auto fail = [&](const QString& text, DbErrorKind cause = DbErrorKind::None) {
        r.outcome = ImportResult::Failed;
        r.message = m_info.failureText + text;
        r.dbKind = cause;
        r.rows = 0;
        return r;
    };
    // Rather than running inside a transaction that is already open, the import reports the busy
    // text.
    if (m_db.inTransaction()) {
        r.outcome = ImportResult::Busy;
        r.message = kImportBusyText;
        return r;
    }
    if (!sheet.problem.isEmpty())
        return refuse(sheet.problem);

    // Where each mapped field is read from; a title the worksheet lacks fails the import.
    struct Source { const ImportField* field; int column; int maxLength; };
    // Without a schema table every maxLength is 0, which turns the length check off.
    const schema::Table* table = schema::findTable(kindInfo(m_info.master).table);
    QList<Source> sources;
    for (const auto& f : m_info.fields) {
        const QString title = options.mapping.value(f.column).trimmed();
        if (title.isEmpty())
            continue;
        // Unmapped fields are skipped, but a mapped title the worksheet lacks is a failure, not a
        // refusal.
        const int c = sheet.columnOf(title);
        if (c < 0)
            return fail(QStringLiteral("工作表“%1”中没有“%2”列。").arg(sheet.name, title));
        const schema::Column* target = table ? table->column(f.column) : nullptr;
        sources.append({&f, c, target ? target->length : 0});
    }

    const MasterKindInfo& master = kindInfo(m_info.master);
    MasterStore store(m_db, m_info.master, m_actor);
    const QString codeColumn = master.keyColumn;
    const int classId = classIdOf(options.choices.value(QStringLiteral("ClassID")));

    Transaction tx(m_db);
    DbError why;
    // A busy begin is reported like an open transaction; any other error fails with its database
    // kind.
    if (!tx.begin(&why)) {
        if (why.kind == DbErrorKind::Busy) {
            r.outcome = ImportResult::Busy;
            r.message = kImportBusyText;
            return r;
        }
        return fail(why.reportText(), why.kind);
    }
    QString err;
    // The chosen class must still exist: a class deleted meanwhile would leave rows that
    // no tree shows.
    {
        const QString classTable = classKindInfo(master.classKind).table;
        SqlQuery q(m_db, QStringLiteral("SELECT MainID FROM %1 WHERE MainID = :iId").arg(classTable));
        q.bindInt(QStringLiteral(":iId"), classId);
        if (!q.exec())
            return fail(q.errorText(), q.error().kind);
        // If the class row is gone, every class choice writes its text and control in turn, so the
        // last one is what is returned.
        if (!q.next()) {
            for (const auto& c : m_info.choices)
                if (c.isClass) {
                    refuse(c.missingText);
                    r.control = c.control;
                }
            return r;
        }
    }
    // The codes already stored, read once.
    QSet<QString> stored;
    {
        // All codes are read once so that checking a row against them needs no query.
        SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM %2").arg(codeColumn, master.table));
        if (!q.exec())
            return fail(q.errorText(), q.error().kind);
        while (q.next())
            stored.insert(q.text(codeColumn));
    }

    // Rows go to the database in batches, each one statement prepared once for its size.
    constexpr int kBatch = 100;
    std::unique_ptr<SqlQuery> batchInsert;
    QList<MasterRow> pending;
    pending.reserve(kBatch);
    // lastRow is the spreadsheet number of the last queued row. Full batches share one statement
    // prepared on first use, and a shorter final batch prepares its own. pending is cleared
    // whether or not the insert succeeds.
    auto flush = [&](int lastRow) {
        if (pending.isEmpty())
            return true;
        std::unique_ptr<SqlQuery> tail;
        SqlQuery* q;
        if (pending.size() == kBatch) {
            if (!batchInsert)
                batchInsert = store.prepareInsertRows(kBatch);
            q = batchInsert.get();
        } else {
            tail = store.prepareInsertRows(int(pending.size()));
            q = tail.get();
        }
        // For example, 50 rows pending with lastRow 251 gives first = 202.
        const int first = lastRow - int(pending.size()) + 1;
        const bool ok = store.insertRows(*q, pending, &err);
        pending.clear();
        if (!ok) {
            fail(QStringLiteral("第%1行至第%2行：%3").arg(first).arg(lastRow).arg(err));
            return false;
        }
        return true;
    };
    // A row is skipped as an example when, for either example set, each field that has a valid
    // example matches the trimmed cell text. A set with no examples at all never matches.
    auto isExampleRow = [&sources](const QVariantList& cells) {
        for (int e = 0; e < 2; ++e) {
            bool compared = false;
            bool same = true;
            for (const Source& s : sources) {
                const QVariant& example = e == 0 ? s.field->example1 : s.field->example2;
                if (!example.isValid())
                    continue;
                compared = true;
                if (importCellText(cells.value(s.column)).trimmed() != importCellText(example)) {
                    same = false;
                    break;
                }
            }
            if (compared && same)
                return true;
        }
        return false;
    };
    int skipped = 0;
    QHash<QString, int> seen;   // code -> spreadsheet row
    const QDate today = Clock::now().date();
    const int total = int(sheet.rows.size());
    MasterRow values;
    for (int i = 0; i < total; ++i) {
        // Row 1 is the title row, so rows[0] is spreadsheet row 2.
        const int rowNo = i + 2;
        const QVariantList& cells = sheet.rows[i];
        if (isExampleRow(cells)) {
            ++skipped;
            continue;
        }
        // Message pieces are made only when a row is refused.
        auto at = [rowNo] { return QStringLiteral("第%1行").arg(rowNo); };
        // Every choice is copied in trimmed, then ClassID is replaced by the numeric id, and
        // mapped fields are added after that.
        values.clear();
        for (const auto& [k, v] : options.choices.asKeyValueRange())
            values.insert(k, v.trimmed());
        values.insert(QStringLiteral("ClassID"), classId);
        for (const Source& s : sources) {
            const ImportField& f = *s.field;
            const QVariant cell = cells.value(s.column);
            auto where = [&] { return QStringLiteral("%1“%2”列").arg(at(), sheet.columns[s.column]); };
            // A required empty cell refuses the row; an optional date takes today's date.
            if (isEmptyCell(cell)) {
                if (f.required)
                    return refuse(QStringLiteral("%1：%2").arg(at(), f.emptyCellText));
                if (f.value == ImportField::Date)
                    values.insert(f.column, today);
                continue;   // texts stay empty; money columns take the store's defaults
            }
            switch (f.value) {
            case ImportField::Text: {
                QString text;
                if (cell.typeId() == QMetaType::QString)
                    text = cell.toString();
                else if (isWholeNumber(cell))
                    text = importCellText(cell);   // codes and telephone numbers typed as numbers
                else
                    return refuse(QStringLiteral("%1的“%2”是%3，这里应为文字：请把该列设为文本格式后再导入。")
                                      .arg(where(), importCellText(cell), typeName(cell)));
                // The column's length holds on both engines (SQLite would store more).
                const QString trimmed = text.trimmed();
                // The cheap UTF-16 size test comes first; only then are code points counted, so a
                // character outside the BMP counts once. With maxLength 10, eleven UTF-16 units
                // holding one surrogate pair still pass.
                if (s.maxLength > 0 && trimmed.size() > s.maxLength && trimmed.toUcs4().size() > s.maxLength)
                    return refuse(QStringLiteral("%1的文字有 %2 个字，超过了 %3 个字的长度。")
                                      .arg(where())
                                      .arg(trimmed.toUcs4().size())
                                      .arg(s.maxLength));
                values.insert(f.column, text);
                break;
            }
            case ImportField::Money: {
                std::optional<Money> m;
                // Only number and text cells can give money; a bool or date cell leaves m empty
                // and is refused.
                if (cell.typeId() == QMetaType::Double)
                    m = Money::fromDouble(cell.toDouble());
                else if (cell.typeId() == QMetaType::QString)
                    m = Money::parse(cell.toString().trimmed());
                if (!m)
                    return refuse(QStringLiteral("%1的“%2”不是数字，这里应为金额。").arg(where(), importCellText(cell)));
                values.insert(f.column, m->toDecimalText());
                break;
            }
            case ImportField::Date: {
                QDate d;
                if (cell.typeId() == QMetaType::QDate)
                    d = cell.toDate();
                else if (cell.typeId() == QMetaType::QDateTime)
                    d = cell.toDateTime().date();
                else if (cell.typeId() == QMetaType::Double && cell.toDouble() >= 1 && cell.toDouble() < 2958466)
                    d = fromSerialDay(cell.toDouble());
                else if (cell.typeId() == QMetaType::QString)
                    d = ParseDate(cell.toString().trimmed().replace(QLatin1Char('/'), QLatin1Char('-')));
                if (!d.isValid())
                    return refuse(QStringLiteral("%1的“%2”不是日期（应为 yyyy-mm-dd）。").arg(where(), importCellText(cell)));
                values.insert(f.column, d);
                break;
            }
            }
        }
        // A code is refused if it is already stored or appeared on an earlier row; seen holds row
        // numbers of 2 or more, so the default 0 from value() means unseen.
        const QString code = values.value(codeColumn).toString().trimmed();
        if (stored.contains(code))
            return refuse(QStringLiteral("%1：%2“%3”在系统中已存在，不能导入。%2具有唯一性，不能重复。")
                              .arg(at(), m_info.codeLabel, code));
        if (const int first = seen.value(code); first > 0)
            return refuse(QStringLiteral("%1：%2“%3”与第%4行重复，不能导入。%2具有唯一性，不能重复。")
                              .arg(at(), m_info.codeLabel, code)
                              .arg(first));
        seen.insert(code, rowNo);
        // Store defaults are filled in only after all checks, just before the row is queued.
        store.applyDefaults(values);
        pending.append(values);
        // When the batch is full it is flushed; on failure fail has already filled r.
        if (pending.size() == kBatch && !flush(rowNo))
            return r;
        // Progress is reported every 250 rows, and skipped example rows count toward it.
        if (progress && (i + 1) % 250 == 0)
            progress(i + 1, total);
    }
    // total + 1 is the spreadsheet number of the last data row, which is what flush needs for its
    // message.
    if (!flush(total + 1))
        return r;
    if (!tx.commit(&why))
        return fail(why.reportText(), why.kind);
    if (progress)
        progress(total, total);
    r.outcome = ImportResult::Imported;
    r.message = m_info.successText;
    // Since any refused row ends the import, every non-example row was inserted.
    r.rows = total - skipped;
    r.skipped = skipped;
    return r;
}

}
