#include "db/DataModule.h"
#include "framework/ui/MenuRegistry.h"
#include "bills/ui/BillListPage.h"
#include "bills/ui/MoneyEntryHooks.h"

namespace nv {

// The list pages of every bill kind, under their menu items.
void installBillTargets()
{
    installMoneyEntryHooks();
    for (const BillKindInfo& k : billKinds()) {
        MenuTarget t;
        const BillKind kind = k.kind;
        t.createPage = [kind](QWidget* host) -> QWidget* { return new BillListPage(DataModule::db(), kind, host); };
        t.caption = k.texts.listCaption;
        registerMenuTarget(k.moduleKey, t);
    }
}

}
