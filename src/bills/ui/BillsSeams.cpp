#include "db/DataModule.h"
#include "framework/ui/MenuRegistry.h"
#include "bills/ui/BillListPage.h"

namespace nv {

// The list pages of the trade bills, under their menu items.
void installBillTargets()
{
    for (const BillKindInfo& k : billKinds()) {
        if (k.family != BillFamily::Trade)
            continue;
        MenuTarget t;
        const BillKind kind = k.kind;
        t.createPage = [kind](QWidget* host) -> QWidget* { return new BillListPage(DataModule::db(), kind, host); };
        t.caption = k.texts.listCaption;
        registerMenuTarget(k.moduleKey, t);
    }
}

}
