#include "framework/ui/DesktopSeams.h"
#include "app/ui/MainWindow.h"

namespace nv {

void installAdminSeams();   // admin/ui/AdminSeams.cpp
void installBasedataTargets();   // basedata/ui/BasedataSeams.cpp
void installBillTargets();   // bills/ui/BillsSeams.cpp
void installReportTargets();   // reports/ui/ReportsSeams.cpp

// Each part that owns a window of the start-up sequence installs it here.
void installDesktopSeams()
{
    desktopSeams().mainWindow = createMainWindow;
    installAdminSeams();
    installBasedataTargets();
    installBillTargets();
    installReportTargets();
}

}
