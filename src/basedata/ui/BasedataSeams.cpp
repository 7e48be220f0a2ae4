#include "db/DataModule.h"
#include "framework/ui/MenuRegistry.h"
#include "basedata/ui/MasterListPage.h"
#include "basedata/ui/OpeningBalancePage.h"
#include "basedata/ui/ValueListDialog.h"
#include "framework/ui/ClassTree.h"

namespace nv {

// The master-data pages, class pages and value lists, under their menu items.
void installBasedataTargets()
{
    for (MasterKind kind : allMasterKinds()) {
        const MasterKindInfo& info = kindInfo(kind);
        MenuTarget t;
        t.createPage = [kind](QWidget* host) -> QWidget* { return new MasterListPage(DataModule::db(), kind, host); };
        t.caption = info.pageCaption;
        registerMenuTarget(info.menuName, t);
    }
    for (ClassKind kind : allClassKinds()) {
        const ClassKindInfo& info = classKindInfo(kind);
        MenuTarget t;
        t.createPage = [kind](QWidget* host) -> QWidget* {
            const ClassKindInfo& c = classKindInfo(kind);
            return new ClassPage(DataModule::db(), c.table, c.masterTable, c.formName, c.pageCaption, c.menuName, host);
        };
        t.caption = info.pageCaption;
        registerMenuTarget(info.menuName, t);
    }
    for (OpeningSide side : {OpeningSide::Receivable, OpeningSide::Payable}) {
        MenuTarget t;
        t.createPage = [side](QWidget* host) -> QWidget* { return new OpeningBalancePage(DataModule::db(), side, host); };
        t.caption = openingKind(side).pageCaption;
        registerMenuTarget(openingKind(side).menuName, t);
    }
    for (ValueListKind kind : allValueListKinds()) {
        MenuTarget t;
        t.runDialog = [kind](QWidget* parent) {
            ValueListDialog dialog(DataModule::db(), parent);
            dialog.ShowME(kind);
        };
        registerMenuTarget(valueListInfo(kind).menuName, t);
    }
}

}
