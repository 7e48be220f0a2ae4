#pragma once

#include <QString>

namespace nv {

// The operator on whose behalf a core action runs: who he is, proved by his caller (the
// login window, or the command line's --as with his password). Core actions take it
// explicitly and check his rights themselves; none of them reads the logged-in operator
// from the application state.
struct Actor
{
    QString code;    // UserCode
    QString name;    // UserName: what the bills record as the operator
    bool admin = false;

    // The built-in administrator holds every right; he is the operator whose code, trimmed,
    // is exactly "admin".
    static Actor of(const QString& code, const QString& name)
    {
        return {code.trimmed(), name.isEmpty() ? code.trimmed() : name, code.trimmed() == QLatin1String("admin")};
    }
    bool isNull() const { return code.isEmpty(); }
    // The name written into a bill's operator column.
    QString recordedName() const { return name.trimmed().isEmpty() ? code : name.trimmed(); }
};

// The logged-in operator, for the desktop to hand to the core actions it calls.
Actor currentActor();

}
