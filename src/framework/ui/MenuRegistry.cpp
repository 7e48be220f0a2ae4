#include "framework/ui/MenuRegistry.h"

#include <QHash>

namespace nv {

static QHash<QString, MenuTarget>& targets()
{
    static QHash<QString, MenuTarget> t;
    return t;
}

void registerMenuTarget(const QString& menuObjectName, MenuTarget target)
{
    targets().insert(menuObjectName.toLower(), std::move(target));
}

const MenuTarget* menuTarget(const QString& menuObjectName)
{
    auto it = targets().constFind(menuObjectName.toLower());
    return it == targets().constEnd() ? nullptr : &it.value();
}

void unregisterMenuTarget(const QString& menuObjectName) { targets().remove(menuObjectName.toLower()); }

}
