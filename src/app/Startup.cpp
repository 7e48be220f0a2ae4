#include "app/Startup.h"

#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/SysSet.h"

namespace nv {

StartupChoice readStartupChoice()
{
    StartupChoice c;
    const QString file = sysSetPath(programFolder());
    if (!SysSet::check(file, &c.error))
        return c;
    IniFile ini(file);
    ini.load();
    if (ini.hasSection("SysSet")) {
        c.multiDB = ini.intValue("SysSet", "MultiDB", kEditionSingle);
        c.dbType = ini.intValue("SysSet", "DBType", kEditionSingle);
    }
    if (c.dbType == kEditionNetwork)
        c.multiDB = kEditionNetwork;
    AppState& s = appState();
    s.MultiDB = c.multiDB;
    s.DBType = c.dbType;
    return c;
}

}
