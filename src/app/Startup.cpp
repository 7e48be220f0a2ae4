#include "app/Startup.h"

#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/Paths.h"

namespace nv {

StartupChoice readStartupChoice()
{
    StartupChoice c;
    IniFile ini(sysSetPath(programFolder()));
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
