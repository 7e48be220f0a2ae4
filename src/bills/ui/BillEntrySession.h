#pragma once

#include "bills/BillStore.h"

#include <QList>
#include <QString>

namespace nv {

class BillLinesModel;
class EntryHeader;

// The bill an entry form holds: a new one, whose number is provisional, or a stored one,
// kept as it was loaded or last saved (its edit token and the floor of new line numbers).
// The session fills the form's header and lines from it, composes the bill the form shows,
// saves that under the operator and audits the stored bill; each failure is told in the
// kind's words before it returns false.
class BillEntrySession
{
public:
    BillEntrySession(Database& db, const BillKindInfo& kind, EntryHeader& header, BillLinesModel& lines);

    bool isStored() const { return m_stored; }
    const Bill& stored() const { return m_loaded; }
    // The highest line number of the stored bill (0 for a new one).
    int highestStoredLine() const;

    // A new bill: a provisional number, today's date, an empty header and `rows` empty rows.
    bool start(int rows);
    // A stored bill into the header and the lines (with `rows` rows at least).
    bool open(const QString& billCode, int rows);
    // The bill as the form shows it: the rows with a key, in grid order (`rows` receives the
    // grid row of each), their unfilled required fields marked for the draft's check.
    Bill compose(QList<int>* rows = nullptr) const;
    // Saves what the form shows, new or as changes; a new bill whose provisional number was
    // taken meanwhile is told the number it got, which the header then shows.
    bool save();
    // Audits the stored bill, the same audit the list page runs.
    bool audit();

private:
    Database& m_db;
    const BillKindInfo& m_kind;
    EntryHeader& m_header;
    BillLinesModel& m_lines;
    BillStore m_store;
    Bill m_loaded;
    bool m_stored = false;
};

}
