#include "admin/Rights.h"

#include "db/RightsCatalogue.h"

namespace nv::Rights {

namespace {

const QString kMenuRefused = QStringLiteral("操作员“%1”没有“%2”的使用权限。");
const QString kControlRefused = QStringLiteral("操作员“%1”没有“%2”中“%3”的使用权限。");
const QString kUnreadable = QStringLiteral("读取操作员权限失败，不能执行此操作。");

QString who(const Actor& actor) { return actor.code.trimmed(); }

// The verdict from the two rows that decide it (null when the operator has none).
QString judge(const Actor& actor, const QString& module, const QString& control, const bool* menuAllowed,
              const bool* controlAllowed)
{
    if (actor.admin)
        return {};
    const RightsModule* item = rightsMenuItem(module);
    if (!item || !menuAllowed || !*menuAllowed)
        return kMenuRefused.arg(who(actor), item ? item->moduleChName : module.trimmed());
    if (control.trimmed().isEmpty())
        return {};
    const RightsModule* governed = rightsControl(module, control);
    if (governed && (!controlAllowed || !*controlAllowed))
        return kControlRefused.arg(who(actor), item->moduleChName, governed->moduleChName);
    return {};
}

}

bool Grants::load(Database& db, const Actor& actor, QString* error)
{
    m_actor = actor;
    m_menus.clear();
    m_controls.clear();
    if (actor.admin)
        return true;
    SqlQuery q(db, QStringLiteral("SELECT MainKey, UpKey, ModuleEnName, IfForm, CanPop FROM ZlUserModule WHERE UserCode=:sCode"));
    q.bindText(QStringLiteral(":sCode"), actor.code.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    struct Row { qint64 up; QString name; bool allowed; };
    QHash<qint64, QString> menuOfKey;
    QList<Row> controls;
    while (q.next()) {
        const QString name = q.text(QStringLiteral("ModuleEnName")).trimmed();
        const bool allowed = q.intValue(QStringLiteral("CanPop")) != 0;
        if (q.intValue(QStringLiteral("IfForm")) != 0) {
            m_menus.insert(name.toLower(), allowed);
            menuOfKey.insert(q.intValue(QStringLiteral("MainKey")), name.toLower());
        } else {
            controls.append({q.intValue(QStringLiteral("UpKey")), name, allowed});
        }
    }
    for (const Row& r : controls)
        if (const auto menu = menuOfKey.constFind(r.up); menu != menuOfKey.constEnd())
            m_controls[*menu].insert(r.name, r.allowed);
    return true;
}

QString Grants::refusal(const QString& module, const QString& control) const
{
    const QString key = module.trimmed().toLower();
    const auto menu = m_menus.constFind(key);
    const auto controls = m_controls.constFind(key);
    const bool* menuAllowed = menu == m_menus.constEnd() ? nullptr : &*menu;
    const bool* controlAllowed = nullptr;
    if (controls != m_controls.constEnd())
        if (const auto c = controls->constFind(control.trimmed()); c != controls->constEnd())
            controlAllowed = &*c;
    return judge(m_actor, module, control, menuAllowed, controlAllowed);
}

QString refusal(Database& db, const Actor& actor, const QString& module, const QString& control)
{
    if (actor.admin)
        return {};
    // Only the item's row and the rows named like the control: the control row that counts
    // is the one under the item's row.
    SqlQuery q(db, QStringLiteral("SELECT MainKey, UpKey, ModuleEnName, IfForm, CanPop FROM ZlUserModule "
                                  "WHERE UserCode=:sCode AND (LOWER(TRIM(ModuleEnName))=:sModule OR TRIM(ModuleEnName)=:sControl)"));
    q.bindText(QStringLiteral(":sCode"), actor.code.trimmed())
        .bindText(QStringLiteral(":sModule"), module.trimmed().toLower())
        .bindText(QStringLiteral(":sControl"), control.trimmed());
    if (!q.exec())
        return kUnreadable + QStringLiteral("\r\n") + q.errorText();
    struct Row { qint64 key, up; QString name; bool form, allowed; };
    QList<Row> rows;
    while (q.next())
        rows.append({q.intValue(QStringLiteral("MainKey")), q.intValue(QStringLiteral("UpKey")),
                     q.text(QStringLiteral("ModuleEnName")).trimmed(), q.intValue(QStringLiteral("IfForm")) != 0,
                     q.intValue(QStringLiteral("CanPop")) != 0});
    const Row* menu = nullptr;
    for (const Row& r : rows)
        if (r.form && r.name.compare(module.trimmed(), Qt::CaseInsensitive) == 0)
            menu = &r;
    const Row* ctl = nullptr;
    for (const Row& r : rows)
        if (menu && !r.form && r.up == menu->key && r.name == control.trimmed())
            ctl = &r;
    return judge(actor, module, control, menu ? &menu->allowed : nullptr, ctl ? &ctl->allowed : nullptr);
}

}
