#pragma once

#include <QString>

namespace nv {

// The first steps of the start-up sequence, before any window: the edition and the
// account-set mode from SysSet.ini (read only when its section SysSet exists; a missing
// file is not created here).
struct StartupChoice
{
    int multiDB = 326;
    int dbType = 326;
    QString error;   // SysSet.ini cannot be read or is damaged: the text to show, then stop
    bool offerAccountSetList() const { return multiDB == 929 || dbType == 929; }
};

// Reads the choice and copies it into the application state (DBType 929 forces MultiDB 929).
StartupChoice readStartupChoice();

}
