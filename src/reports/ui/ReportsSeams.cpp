#include "db/DataModule.h"
#include "framework/ui/MenuRegistry.h"
#include "reports/ui/ReportPage.h"
#include "reports/ui/StockWarningDialog.h"

namespace nv {

// The report and view pages under their menu items, and the stock warning list the main
// window shows at start.
void installReportTargets()
{
    for (const ReportKindInfo& k : reportKinds()) {
        MenuTarget t;
        const ReportKind kind = k.kind;
        t.createPage = [kind](QWidget* host) -> QWidget* { return new ReportPage(DataModule::db(), reportKind(kind), host); };
        t.caption = k.caption;
        registerMenuTarget(k.key, t);
    }
    MenuTarget warning;
    warning.runDialog = [](QWidget* parent) {
        StockWarningDialog dialog(DataModule::db(), parent);
        dialog.exec();
    };
    registerMenuTarget(kStockWarningTarget, warning);
}

}
