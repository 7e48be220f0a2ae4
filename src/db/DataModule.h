#pragma once

#include "db/Database.h"
#include "db/Outcome.h"

#include <QString>
#include <memory>

namespace nv {

// The data module: owns the one connection to the open account set for the whole run
// (ADOCon) and fills the application state. Every part of the system reaches the
// account set through DataModule::db().
class DataModule
{
public:
    // Refused: a name or file that may not be opened (bad name, outside data/). Damaged: a file
    // in data/ that is empty, foreign or unreadable as an account set.
    enum class Failure { None, AccountFileMissing, Refused, Damaged, LocalConnect, ServerConnect, UnknownEdition, Upgrade };

    DataModule();
    ~DataModule();

    static DataModule* instance();      // the one created at start, or null
    static Database& db();              // the open account set; only valid after create()

    // DataModuleCreate: ProgramDir and HelpFile, the connection for DBType, then InitVar.
    // On failure returns false with the text to show in the error box.
    bool create(QString* error);
    Failure failure() const { return m_failure; }
    // How the last create() or reopen() ended, with the database cause of a failure (a damaged
    // set or an unknown edition is Damaged).
    const Outcome& outcome() const { return m_outcome; }

    // Fills the application state from ZlCompany and SysSet.ini (creating the file with
    // its defaults when missing). Returns false with the reason when the file could not be
    // created; the state is filled from the defaults all the same.
    bool InitVar(QString* error = nullptr);

    // Whether data/<name>.db may be opened: a valid name, a file inside data/ that holds an
    // account set. Nothing is written to the file to find out. False with the failure and
    // the full text to show.
    static bool accountSetFileUsable(const QString& programDir, const QString& name, Failure* failure, QString* error);

    Database* connection() { return m_db.get(); }
    // Maintenance closes the connection to copy the file, then reopens it.
    void closeConnection();
    bool reopen(QString* error);
    // Uses an already open connection (tests and the command line).
    void adopt(std::unique_ptr<Database> db);

private:
    std::unique_ptr<Database> m_db;
    Failure m_failure = Failure::None;
    Outcome m_outcome;
};

}
