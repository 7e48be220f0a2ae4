#include "db/RightsCatalogue.h"

#include "db/ModuleTable.h"

namespace nv {

namespace {

QList<RightsModule> build()
{
    QList<RightsModule> rows;
    int menuKey = 0;
    int itemKey = 0;
    for (const ModuleRow& row : moduleTable()) {
        const QString name = QString::fromUtf8(row.name);
        const QString caption = plainCaption(QString::fromUtf8(row.caption));
        if (row.isMenu()) {
            menuKey += 10000;
            itemKey = menuKey;
            rows.append({menuKey, 0, name, caption, 1});
            continue;
        }
        itemKey += 100;
        rows.append({itemKey, menuKey, name, caption, 1});
        int j = 0;
        for (const GovernedButton& b : governedButtons(row.page))
            rows.append({itemKey + ++j, itemKey, QString::fromUtf8(b.name), QString::fromUtf8(b.caption), 0});
    }
    return rows;
}

}

const QList<RightsModule>& rightsCatalogue()
{
    static const QList<RightsModule> rows = build();
    return rows;
}

const RightsModule* rightsMenuItem(const QString& menuObjectName)
{
    for (const RightsModule& r : rightsCatalogue())
        if (r.ifForm == 1 && r.upKey != 0 && r.moduleEnName.compare(menuObjectName, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

const RightsModule* rightsControl(const QString& menuObjectName, const QString& control)
{
    const RightsModule* item = rightsMenuItem(menuObjectName);
    if (!item)
        return nullptr;
    for (const RightsModule& r : rightsCatalogue())
        if (r.ifForm == 0 && r.upKey == item->mainKey && r.moduleEnName == control.trimmed())
            return &r;
    return nullptr;
}

}
