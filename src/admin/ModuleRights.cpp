#include "admin/ModuleRights.h"

#include "admin/Operators.h"

#include <QMultiHash>

namespace nv::ModuleRights {

bool loadTree(Database& db, const QString& userCode, QList<RightNode>* out, QString* error)
{
    out->clear();
    SqlQuery q(db, QStringLiteral("SELECT MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop FROM ZlUserModule "
                                  "WHERE UserCode=:sCode ORDER BY UpKey, MainKey"));
    q.bindText(QStringLiteral(":sCode"), userCode.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    QList<RightNode> rows;
    while (q.next()) {
        RightNode n;
        n.mainKey = int(q.intValue(QStringLiteral("MainKey")));
        n.upKey = int(q.intValue(QStringLiteral("UpKey")));
        n.enName = q.text(QStringLiteral("ModuleEnName"));
        n.chName = q.text(QStringLiteral("ModuleChName"));
        n.ifForm = int(q.intValue(QStringLiteral("IfForm")));
        n.allowed = q.intValue(QStringLiteral("CanPop")) != 0;
        rows.append(n);
    }

    // Children of each key, in the query's order (siblings by MainKey).
    QHash<int, int> byKey;
    for (int i = 0; i < rows.size(); ++i)
        if (!byKey.contains(rows[i].mainKey))
            byKey.insert(rows[i].mainKey, i);
    QHash<int, QList<int>> children;
    QList<int> roots;
    for (int i = 0; i < rows.size(); ++i) {
        const RightNode& r = rows[i];
        const auto parent = byKey.constFind(r.upKey);
        if (r.upKey == 0 || parent == byKey.constEnd() || *parent == i)
            roots.append(i);
        else
            children[*parent].append(i);
    }

    QList<bool> placed(rows.size(), false);
    // Depth-first, so a parent always comes right before its subtree.
    auto place = [&](int root) {
        QList<QPair<int, int>> stack{{root, -1}};   // (row, parent index in out)
        while (!stack.isEmpty()) {
            const auto [row, parentOut] = stack.takeLast();
            if (placed[row])
                continue;
            placed[row] = true;
            RightNode n = rows[row];
            n.parent = parentOut;
            n.depth = parentOut < 0 ? 0 : (*out)[parentOut].depth + 1;
            out->append(n);
            const int me = int(out->size()) - 1;
            const QList<int> kids = children.value(row);
            for (auto it = kids.crbegin(); it != kids.crend(); ++it)
                stack.append({*it, me});
        }
    };
    for (int r : roots)
        place(r);
    // Rows caught in a parent cycle are reachable from no root: they go under the root too.
    for (int i = 0; i < rows.size(); ++i)
        if (!placed[i])
            place(i);
    return true;
}

bool save(Database& db, const QString& userCode, const QList<RightNode>& nodes, QString* error)
{
    // The one gate every path to a rights change passes (buttons, menus, keys, commands).
    const QString refused = refusal(RightsAction::Save, userCode);
    if (!refused.isEmpty()) {
        if (error)
            *error = refused;
        return false;
    }
    Transaction tx(db);
    if (!tx.begin(error))
        return false;
    SqlQuery q(db, QStringLiteral("UPDATE ZlUserModule SET CanPop=:iCanPop WHERE MainKey=:iMainKey AND UserCode=:sUserCode"));
    const QString code = userCode.trimmed();
    for (const RightNode& n : nodes) {
        q.bindInt(QStringLiteral(":iCanPop"), n.allowed ? 1 : 0)
            .bindInt(QStringLiteral(":iMainKey"), n.mainKey)
            .bindText(QStringLiteral(":sUserCode"), code);
        if (!q.exec()) {
            if (error)
                *error = q.errorText();
            return false;
        }
        if (q.rowsAffected() != 1) {
            if (error)
                *error = QStringLiteral("权限项“%1”已不存在。").arg(n.chName);
            return false;
        }
    }
    return tx.commit(error);
}

QString refusal(RightsAction action, const QString& selectedCode)
{
    const bool selectedAdmin = isAdminCode(selectedCode);
    if (action == RightsAction::Save && selectedAdmin)
        return QStringLiteral("当前选中的为系统管理员，不能更改权限。");
    // Only the administrator changes rights, his own operators' and nobody's own: an
    // operator who may open the page must not be able to grant himself more.
    if (!currentIsAdmin()) {
        if (isCurrentOperator(selectedCode))
            return QStringLiteral("您不是系统管理员，不能更改自己的权限，请联系管理员来操作。");
        return action == RightsAction::Save
            ? QStringLiteral("您不是系统管理员，不能保存其它操作员信息，请联系管理员来操作。")
            : QStringLiteral("您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。");
    }
    if (action == RightsAction::SelectAll && selectedAdmin)
        return QStringLiteral("当前选中的为系统操作员，已捅有全权，不需再执行此操作。");
    if (action == RightsAction::ClearAll && selectedAdmin)
        return QStringLiteral("系经内置的管理员帐号，不能修改权限。");
    return {};
}

bool menuRights(Database& db, const QString& userCode, QHash<QString, bool>* out, QString* error)
{
    out->clear();
    SqlQuery q(db, QStringLiteral("SELECT ModuleEnName, CanPop FROM ZlUserModule WHERE UserCode=:sCode AND IfForm=:bForm"));
    q.bindText(QStringLiteral(":sCode"), userCode.trimmed()).bindInt(QStringLiteral(":bForm"), 1);
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    while (q.next())
        out->insert(q.text(QStringLiteral("ModuleEnName")).toLower(), q.intValue(QStringLiteral("CanPop")) != 0);
    return true;
}

bool formRights(Database& db, const QString& userCode, const QString& parentModuleName,
                QHash<QString, bool>* out, QString* error)
{
    out->clear();
    SqlQuery q(db, QStringLiteral("SELECT ModuleEnName, CanPop FROM ZlUserModule WHERE UserCode=:sCode AND IfForm=0 "
                                  "AND UpKey IN (SELECT MainKey FROM ZlUserModule WHERE UserCode=:sCode2 "
                                  "AND TRIM(ModuleEnName)=:sParent)"));
    const QString code = userCode.trimmed();
    q.bindText(QStringLiteral(":sCode"), code)
        .bindText(QStringLiteral(":sCode2"), code)
        .bindText(QStringLiteral(":sParent"), parentModuleName.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    while (q.next())
        out->insert(q.text(QStringLiteral("ModuleEnName")), q.intValue(QStringLiteral("CanPop")) != 0);
    return true;
}

QString useRefusal(Database& db, const QString& userCode, const QString& parentModuleName, const QString& control)
{
    if (userCode.trimmed() == kAdminCode)
        return {};
    SqlQuery q(db, QStringLiteral("SELECT MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop FROM ZlUserModule "
                                  "WHERE UserCode=:sCode AND (LOWER(TRIM(ModuleEnName))=:sParent OR TRIM(ModuleEnName)=:sControl)"));
    q.bindText(QStringLiteral(":sCode"), userCode.trimmed())
        .bindText(QStringLiteral(":sParent"), parentModuleName.trimmed().toLower())
        .bindText(QStringLiteral(":sControl"), control.trimmed());
    if (!q.exec())
        return withErrorText(QStringLiteral("读取操作员权限失败，不能执行此操作。"), q.errorText());
    struct Row { qint64 key, up; QString en, ch; bool form, allowed; };
    QList<Row> rows;
    while (q.next())
        rows.append({q.intValue(QStringLiteral("MainKey")), q.intValue(QStringLiteral("UpKey")),
                     q.text(QStringLiteral("ModuleEnName")), q.text(QStringLiteral("ModuleChName")),
                     q.intValue(QStringLiteral("IfForm")) != 0, q.intValue(QStringLiteral("CanPop")) != 0});
    const Row* menu = nullptr;
    for (const Row& r : rows)
        if (r.form && r.en.compare(parentModuleName.trimmed(), Qt::CaseInsensitive) == 0)
            menu = &r;
    if (menu && !menu->allowed)
        return QStringLiteral("操作员“%1”没有“%2”的使用权限。").arg(userCode.trimmed(), menu->ch);
    // Controls hang under the menu item's row; without that row the page governs nothing.
    for (const Row& r : rows) {
        if (menu && !r.form && r.en == control.trimmed() && r.up == menu->key && !r.allowed)
            return QStringLiteral("操作员“%1”没有“%2”中“%3”的使用权限。").arg(userCode.trimmed(), menu->ch, r.ch);
    }
    return {};
}

QString actingOperator(Database& db, const QString& who, OperatorInfo* op)
{
    QString key = who.trimmed();
    if (key.isEmpty())
        key = kAdminCode;
    SqlQuery q(db, QStringLiteral("SELECT UserCode, UserName, UseState FROM ZlUserInfo WHERE UserCode=:who OR UserName=:who2 "
                                  "ORDER BY UserCode"));
    q.bindText(QStringLiteral(":who"), key).bindText(QStringLiteral(":who2"), key);
    if (!q.exec())
        return withErrorText(QStringLiteral("读取操作员失败。"), q.errorText());
    QList<OperatorInfo> found;
    while (q.next())
        found.append({q.text(QStringLiteral("UserCode")), q.text(QStringLiteral("UserName")),
                      int(q.intValue(QStringLiteral("UseState"))), {}, {}});
    // A code wins over a name; two operators sharing the name are ambiguous.
    const OperatorInfo* hit = nullptr;
    for (const OperatorInfo& o : found)
        if (o.code == key)
            hit = &o;
    if (!hit && found.size() == 1)
        hit = &found.first();
    if (!hit)
        return found.isEmpty() ? QStringLiteral("操作员“%1”不存在。").arg(key)
                               : QStringLiteral("有多个操作员名为“%1”，请用操作员编码。").arg(key);
    if (hit->useState != 1)
        return QStringLiteral("操作员“%1”已停用，不能执行此操作。").arg(hit->code);
    *op = *hit;
    if (op->name.isEmpty())
        op->name = op->code;
    return {};
}

}
