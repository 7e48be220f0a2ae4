#pragma once

#include "base/Actor.h"
#include "basedata/ImportKinds.h"
#include "basedata/ImportWorkbook.h"
#include "db/Database.h"
#include "db/Outcome.h"

#include <QMap>
#include <functional>

namespace nv {

// What the user chose: target column -> worksheet column title (absent or empty: not
// mapped), and the values chosen once for all rows: target column -> text ("ClassID" takes
// a class id or its key-and-name text; state and sex their list item).
struct ImportOptions
{
    QMap<QString, QString> mapping;
    QMap<QString, QString> choices;
};

// The outcome of an import. Refused: a check failed before or while reading the rows
// (message is the text to show as a warning; control names the drop-down to open when a
// choice is missing). Busy: the connection is inside another transaction. Failed: the
// database or the worksheet could not be used (message starts with the kind's failure
// text). Nothing is stored unless the outcome is Imported.
struct ImportResult
{
    enum Outcome { Imported, Refused, Busy, Failed };
    Outcome outcome = Failed;
    QString message;
    QString control;
    int rows = 0;      // rows imported
    int skipped = 0;   // the template's example rows, left in the file and not imported
    DbErrorKind dbKind = DbErrorKind::None;   // the database's cause of a failure
    bool ok() const { return outcome == Imported; }
    // The same as the system's one outcome (a busy connection is a Busy cause).
    nv::Outcome toOutcome() const;
    // What an import that went through tells the user: the kind's text and the rows counted.
    QString summary() const;
};

// Imports the rows of one worksheet into a master table, through the master store's save
// rules (defaults, stamps, bound values), in one write transaction with one prepared insert.
// Every row is read as values: a formula cell gives the result stored with it. A code that is
// empty, repeated in the file or already stored stops the import and names the row (rows are
// numbered as the spreadsheet shows them: the title row is row 1). A row equal, in every
// mapped column the template fills, to one of the template's example rows is skipped and
// counted: users fill the template and forget to delete its examples.
//
// The import is the use of the list page's import button (btnPrint of the goods, partner or
// employee page): an actor without that right is refused before anything is read, whoever
// calls. The rows record the actor as their operator.
inline const QString kImportControl = QStringLiteral("btnPrint");

class Importer
{
public:
    Importer(Database& db, ImportKind kind, const Actor& actor);
    const ImportKindInfo& info() const { return m_info; }

    // The first required field or choice left empty, in the dialog's order.
    ImportResult checkChoices(const ImportOptions& options) const;
    // Columns whose titles equal a field's label.
    static QMap<QString, QString> defaultMapping(const ImportKindInfo& info, const ImportSheet& sheet);

    // progress(done, total) is called every few hundred rows.
    ImportResult run(const ImportSheet& sheet, const ImportOptions& options,
                     const std::function<void(int, int)>& progress = {});

private:
    Database& m_db;
    const ImportKindInfo& m_info;
    Actor m_actor;
};

}
