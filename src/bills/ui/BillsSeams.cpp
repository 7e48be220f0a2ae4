#include "db/DataModule.h"
#include "framework/ui/MenuRegistry.h"
#include "bills/LineArithmetic.h"
#include "bills/ui/BillListPage.h"

namespace nv {

// The list pages of the goods bills (trade, other in/out, transfer, stock count), under
// their menu items.
void installBillTargets()
{
    for (const BillKindInfo& k : billKinds()) {
        if (!lineFamily(k.family).goods)
            continue;
        MenuTarget t;
        const BillKind kind = k.kind;
        t.createPage = [kind](QWidget* host) -> QWidget* { return new BillListPage(DataModule::db(), kind, host); };
        t.caption = k.texts.listCaption;
        registerMenuTarget(k.moduleKey, t);
    }
}

}
