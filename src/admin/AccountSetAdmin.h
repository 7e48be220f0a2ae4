#pragma once

#include "db/AccountSetFiles.h"
#include "db/Database.h"

#include <QString>
#include <memory>

namespace nv {

// What the account-set list and the account commands do with the registry: enter, create,
// delete and re-password account sets. Each call returns what to tell the user; the window
// shows it in a box of the given kind, the command line prints it.
//
// Account-set passwords are Argon2id hashes. A registry written before passwords were
// hashed still holds clear text: such a password is accepted once when typed right and
// stored as a hash from then on.
struct AdminOutcome
{
    enum class Kind { None, Info, Warning, Error };
    bool ok = false;
    Kind kind = Kind::None;
    QString text;

    static AdminOutcome done(const QString& text = {}) { return {true, text.isEmpty() ? Kind::None : Kind::Info, text}; }
    static AdminOutcome warning(const QString& text) { return {false, Kind::Warning, text}; }
    static AdminOutcome error(const QString& text) { return {false, Kind::Error, text}; }
};

class AccountSetAdmin
{
public:
    // The registry of the edition: data/MultiDB.db, or "MutilDB" on the configured server.
    // On failure *text is the full text of the list window's warning.
    static std::unique_ptr<Database> openRegistry(int dbType, const QString& programDir, QString* text);

    // At start: the single-user account sets and the registry brought back into step after an
    // interrupted creation or deletion, and the leftovers of interrupted backups and restores
    // removed (data/ and Backup/). Does nothing where there is no registry yet.
    static void recoverInterrupted(const QString& programDir);

    AccountSetAdmin(Database& registry, int dbType, const QString& programDir);

    bool list(QList<accountsets::RegistryRow>* rows, QString* text);

    // "进入当前账套": the checks in order. *demoWarning is set when the default account set
    // is entered with the account-set list offered (the demonstration warning).
    AdminOutcome enter(const QString& name, bool listEmpty, int multiDB, bool* demoWarning) const;

    // "确定(&Y)" of the new-account-set dialog: the name, then creation and registration.
    AdminOutcome create(const QString& name, const QString& password, const QString& note);

    // Whether the password is the account set's (false with *error set when it cannot be read).
    bool passwordMatches(const QString& name, const QString& password, bool* matches, QString* error);

    // "删除选中账套" after its question: password, then the set with its row.
    AdminOutcome remove(const QString& name, const QString& password);
    // "修改账套密码" after its three prompts.
    AdminOutcome changePassword(const QString& name, const QString& oldPassword, const QString& newPassword,
                                const QString& repeated);

    // The set's file is there (single-user) or the set is registered (network).
    bool setExists(const QString& name) const;

private:
    Database& m_registry;
    int m_dbType;
    QString m_programDir;
};

}
