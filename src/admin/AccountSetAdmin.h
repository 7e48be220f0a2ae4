#pragma once

#include "db/AccountSetFiles.h"
#include "db/Database.h"
#include "db/Outcome.h"

#include <QString>
#include <memory>

namespace nv {

// What the account-set list and the account commands do with the registry: enter, create,
// delete and re-password account sets. Each call returns what to tell the user (an Outcome);
// the window shows it in the box of its kind, the command line prints it.
//
// Account-set passwords are Argon2id hashes. A registry written before passwords were
// hashed still holds clear text: such a password is accepted once when typed right and
// stored as a hash from then on.
class AccountSetAdmin
{
public:
    // The registry of the edition: data/MultiDB.db, or "MutilDB" on the configured server.
    // On failure the outcome is the list window's warning and its cause (a file that is not the
    // registry is damaged; a server that cannot be reached, or refuses the login, says so).
    static std::unique_ptr<Database> openRegistry(int dbType, const QString& programDir, Outcome* failure);
    static std::unique_ptr<Database> openRegistry(int dbType, const QString& programDir, QString* text);

    // At start: the single-user account sets and the registry brought back into step after an
    // interrupted creation or deletion, and the leftovers of interrupted backups and restores
    // removed (data/ and Backup/). Does nothing where there is no registry yet.
    static void recoverInterrupted(const QString& programDir);

    AccountSetAdmin(Database& registry, int dbType, const QString& programDir);

    bool list(QList<accountsets::RegistryRow>* rows, QString* text);

    // "进入当前账套": the checks in order. *demoWarning is set when the default account set
    // is entered with the account-set list offered (the demonstration warning).
    Outcome enter(const QString& name, bool listEmpty, int multiDB, bool* demoWarning) const;

    // "确定(&Y)" of the new-account-set dialog: the name, then creation and registration.
    Outcome create(const QString& name, const QString& password, const QString& note);

    // Whether the password is the account set's (false with *failure set when it cannot be read).
    bool passwordMatches(const QString& name, const QString& password, bool* matches, Outcome* failure);

    // "删除选中账套" after its question: password, then the set with its row.
    Outcome remove(const QString& name, const QString& password);
    // "修改账套密码" after its three prompts.
    Outcome changePassword(const QString& name, const QString& oldPassword, const QString& newPassword,
                                const QString& repeated);

    // The set's file is there (single-user) or the set is registered (network).
    bool setExists(const QString& name) const;

private:
    Database& m_registry;
    int m_dbType;
    QString m_programDir;
};

}
