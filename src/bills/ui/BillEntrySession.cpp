/*
 * Keeps one bill entry form's header and line grid in step with the bill store. start prepares a
 * new bill under a provisional number, open loads a stored one, compose builds a Bill from what
 * the form shows, save writes it and reloads the stored copy, and audit runs the shared audit.
 * m_loaded holds the bill as last loaded, saved or audited, and m_stored says whether it exists in
 * the store. save picks saveNew or saveEdit by that flag, so start or open must run first. Each
 * failure shows a message before returning false.
 */
#include "bills/ui/BillEntrySession.h"

#include "base/Clock.h"
#include "base/Prompt.h"
#include "bills/Audit.h"
#include "bills/BillLinesModel.h"
#include "bills/ui/BillEntryForm.h"
#include "bills/ui/EntryHeader.h"
#include "db/DataServices.h"

#include <QDateEdit>
#include <QLineEdit>

namespace nv {

BillEntrySession::BillEntrySession(Database& db, const BillKindInfo& kind, EntryHeader& header, BillLinesModel& lines)
    : m_db(db), m_kind(kind), m_header(header), m_lines(lines), m_store(db)
{
    // m_loaded carries the kind from construction on, the same kind start sets again after it
    // resets the bill.
    m_loaded.kind = kind.kind;
}

int BillEntrySession::highestStoredLine() const
{
    // Starts at 0, so a bill with no loaded lines reports 0; stored lines numbered 1, 2 and 5 give
    // 5.
    int highest = 0;
    for (const BillLine& l : m_loaded.lines)
        highest = qMax(highest, l.sh);
    return highest;
}

bool BillEntrySession::start(int rows)
{
    QString error;
    // The number is requested before anything on the form changes, so a failed request leaves the
    // form as it was; an empty code means failure and `error` holds the reason.
    const QString code = GetBillCode(m_db, m_kind.headerTable, QStringLiteral("BillCode"), m_kind.prefix, &error);
    if (code.isEmpty()) {
        ShowError(error);
        return false;
    }
    // The header is cleared first so that the code and date written next are not wiped.
    m_header.clear();
    m_header.code()->setText(code);
    m_header.date()->setDate(Clock::today());
    // Rounding is reread from the database on each start, open and compose, so a changed setting
    // applies to the next bill.
    m_lines.setRounding(LineRounding::read(m_db));
    m_lines.reset(rows, 1);
    // Drops the previous bill and its lines, so highestStoredLine returns 0 and save takes the
    // saveNew path.
    m_loaded = Bill{};
    m_loaded.kind = m_kind.kind;
    m_stored = false;
    return true;
}

bool BillEntrySession::open(const QString& billCode, int rows)
{
    QString error;
    const std::optional<Bill> b = m_store.load(m_kind.kind, billCode, &error);
    if (!b) {
        // When the store gives no reason, the missing-bill text follows the common prefix instead.
        ShowError(kOpenFormFailedText + (error.isEmpty() ? kBillMissingText : error));
        return false;
    }
    // m_loaded is replaced only after a successful load, so a failed open keeps the previous bill.
    m_loaded = *b;
    m_stored = true;
    m_header.load(b->header);
    m_lines.setRounding(LineRounding::read(m_db));
    m_lines.load(b->lines, rows);
    return true;
}

Bill BillEntrySession::compose(QList<int>* rows) const
{
    Bill b;
    b.kind = m_kind.kind;
    // Starts from the loaded header so fields the form does not show carry over; the form's header
    // fields then overwrite their part.
    b.header = m_loaded.header;
    m_header.read(b.header);
    m_lines.setRounding(LineRounding::read(m_db));
    b.lines = m_lines.lines(rows);
    // The total is recomputed from the composed lines, not taken from the loaded header.
    b.header.billMoney = billTotal(m_kind, b.lines);
    return b;
}

bool BillEntrySession::save()
{
    Bill b = compose();
    // Read before the store call so it can be compared with the number the store issues.
    const QString provisional = m_header.code()->text().trimmed();
    // Captured before saving, because m_stored is set to true below.
    const bool wasNew = !m_stored;
    const StoreResult r = m_stored ? m_store.saveEdit(b, currentActor()) : m_store.saveNew(b, currentActor());
    if (!r.ok) {
        ShowWarning(kSaveErrorPrefix + r.message);
        return false;
    }
    // The number shown was provisional; another workstation may have taken it meanwhile.
    if (wasNew && r.code != provisional)
        ShowInfo(renumberedText(r.code));
    // The form shows what is stored now: the issued number, the line numbers, the edit token.
    const std::optional<Bill> stored = m_store.load(m_kind.kind, b.header.billCode);
    // If the reload fails, the composed bill stands in, and the session still counts as stored.
    m_loaded = stored ? *stored : b;
    m_stored = true;
    // Writes the stored number into the header, so a renumbered new bill shows the number it got.
    m_header.code()->setText(m_loaded.header.billCode);
    return true;
}

bool BillEntrySession::audit()
{
    const BillTexts& t = m_kind.texts;
    const QString code = m_header.code()->text().trimmed();
    // The bill is audited by the number in the header, not by m_loaded.
    const AuditResult r = auditBill(m_db, m_kind.kind, code, currentActor());
    switch (r.status) {
    case AuditStatus::Done:
        // After a successful audit the stored copy is reloaded; if it cannot be loaded, m_loaded
        // stays as it was and the result is still true.
        if (auto stored = m_store.load(m_kind.kind, code))
            m_loaded = *stored;
        return true;
    case AuditStatus::NoBill: ShowWarning(t.formNotSaved); return false;
    case AuditStatus::Busy: ShowWarning(t.formBusy); return false;
    case AuditStatus::AlreadyInState:
    case AuditStatus::Referenced:
    // These three show the result's text, or its detail when the text is empty.
    case AuditStatus::Refused: ShowWarning(r.text.isEmpty() ? r.detail : r.text); return false;
    case AuditStatus::Failed: ShowMessage(t.formErrorKind, t.formErrorPrefix + r.detail); return false;
    }
    // Reached only for a status outside the listed cases.
    return false;
}

}
