/*
 * Keeps a registry of entry hooks keyed by the family's integer value. A lookup falls back to the
 * goods hooks for goods families and to an empty set for the rest, and registering a family again
 * replaces its hooks.
 */
#include "bills/ui/EntryHooks.h"

#include "bills/LineArithmetic.h"
#include "bills/ui/GoodsEntryHooks.h"

#include <QHash>

namespace nv {

namespace {

QHash<int, EntryHooks>& registered()
{
    static QHash<int, EntryHooks> hooks;
    return hooks;
}

}

void setEntryHooks(BillFamily family, EntryHooks hooks) { registered()[int(family)] = std::move(hooks); }

const EntryHooks& entryHooks(BillFamily family)
{
    static const EntryHooks none;
    const auto it = registered().constFind(int(family));
    if (it != registered().constEnd())
        return *it;
    return lineFamily(family).goods ? goodsEntryHooks() : none;
}

}
