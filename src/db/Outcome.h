#pragma once

#include "base/Notice.h"
#include "db/Database.h"

#include <QString>

namespace nv {

// How a core action ended, carried unchanged from where the cause is known up to the edge
// that shows it: the desktop shows the notice in its kind's box (ShowNotice), the command
// line prints the text and exits with the status of the cause (cli::exitStatusOf). Nobody
// on the way reads the text to learn what happened: the status says whether the system's
// rules refused the action or something failed, dbKind which database cause it had.
struct Outcome
{
    enum class Status { Ok, Refused, Failed };
    Status status = Status::Failed;
    DbErrorKind dbKind = DbErrorKind::None;   // the database's cause of a failure, None for any other
    Notice notice;                            // the severity and the full text the user reads
    QString detail;                           // the cause's own text (the engine's, the system's), for a caller that words it anew

    bool ok() const { return status == Status::Ok; }
    const QString& text() const { return notice.text; }

    // Success, with the text to tell (none: nothing is shown).
    static Outcome done(const QString& text = {}) { return {Status::Ok, DbErrorKind::None, {Prompt::Kind::Info, text}, {}}; }
    // Refused by the system's rules (a warning); the user can put it right.
    static Outcome refused(const QString& text) { return {Status::Refused, DbErrorKind::None, {Prompt::Kind::Warning, text}, {}}; }
    // Failed (an error), with the database's cause when there is one.
    static Outcome failed(const QString& text, DbErrorKind kind = DbErrorKind::None, const QString& detail = {})
    {
        return {Status::Failed, kind, {Prompt::Kind::Error, text}, detail};
    }
    // A failed database call: the fixed text of its kind, or prefix and the engine's text.
    static Outcome failed(const DbError& e, const QString& prefix = {})
    {
        return failed(e.message(prefix), e.kind, e.text);
    }
    // The same outcome told in other words; status, severity and cause stay.
    Outcome retold(const QString& text) const
    {
        Outcome o = *this;
        o.notice.text = text;
        return o;
    }
};

// An outcome that also names the input field the focus belongs in when the action stopped
// (Field is an enum class with a None value).
template <typename Field>
struct FieldOutcome : Outcome
{
    Field focus = Field::None;

    FieldOutcome() = default;
    FieldOutcome(const Outcome& o, Field f = Field::None) : Outcome(o), focus(f) {}

    static FieldOutcome refused(const QString& text, Field focus = Field::None) { return {Outcome::refused(text), focus}; }
    static FieldOutcome failed(const QString& text, DbErrorKind kind = DbErrorKind::None)
    {
        return {Outcome::failed(text, kind), Field::None};
    }
    static FieldOutcome done(const QString& text = {}) { return {Outcome::done(text), Field::None}; }
};

}
