/*
 * Reads an operator's ZlUserModule rows into a flat list in tree order and writes their CanPop
 * flags back. loadTree gives each node the index of its parent in the list and its depth, so
 * callers can draw the tree without rebuilding it. save asks refusal before any write and updates
 * one row per node inside a single transaction.
 */
#include "admin/ModuleRights.h"

#include "admin/Operators.h"

#include <QMultiHash>

namespace nv::ModuleRights {

// out is cleared first, so a failed query leaves it empty rather than half filled.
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
    // If two rows share a MainKey, the first one in query order is the one that children attach
    // to.
    for (int i = 0; i < rows.size(); ++i)
        if (!byKey.contains(rows[i].mainKey))
            byKey.insert(rows[i].mainKey, i);
    QHash<int, QList<int>> children;
    QList<int> roots;
    for (int i = 0; i < rows.size(); ++i) {
        const RightNode& r = rows[i];
        const auto parent = byKey.constFind(r.upKey);
        // A row becomes a root when its UpKey is 0, names no loaded row, or names the row itself;
        // for example MainKey 5 with UpKey 5.
        if (r.upKey == 0 || parent == byKey.constEnd() || *parent == i)
            roots.append(i);
        else
            children[*parent].append(i);
    }

    // Guards against emitting a row twice when a cycle or a repeated key makes it reachable along
    // more than one path.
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
            // A child's depth is its parent's depth plus one, so a row under a depth-1 node gets
            // depth 2.
            n.depth = parentOut < 0 ? 0 : (*out)[parentOut].depth + 1;
            out->append(n);
            const int me = int(out->size()) - 1;
            const QList<int> kids = children.value(row);
            // Children are pushed in reverse so the first sibling pops first, which keeps siblings
            // in MainKey order.
            for (auto it = kids.crbegin(); it != kids.crend(); ++it)
                stack.append({*it, me});
        }
    };
    // In a cycle where A names B and B names A, neither is a root; the later loop places A as a
    // root and B under it.
    for (int r : roots)
        place(r);
    // Rows caught in a parent cycle are reachable from no root: they go under the root too.
    for (int i = 0; i < rows.size(); ++i)
        if (!placed[i])
            place(i);
    return true;
}

// The refusal check comes before the transaction, so a refused save never opens one.
bool save(Database& db, const Actor& actor, const QString& userCode, const QList<RightNode>& nodes, QString* error)
{
    // The one gate every path to a rights change passes (buttons, menus, keys, commands).
    const QString refused = refusal(db, actor, RightsAction::Save, userCode);
    if (!refused.isEmpty()) {
        if (error)
            *error = refused;
        return false;
    }
    Transaction tx(db);
    if (!tx.begin(error))
        return false;
    // Prepared once and rebound for each node.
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
        // Any count other than exactly one row, such as a module row that no longer exists, stops
        // the save before commit.
        if (q.rowsAffected() != 1) {
            if (error)
                *error = QStringLiteral("权限项“%1”已不存在。").arg(n.chName);
            return false;
        }
    }
    return tx.commit(error);
}

// The checks run in order. A save aimed at the administrator is refused even when the
// administrator asks. A non-administrator is then refused every action, and the wording depends on
// whether the selected code equals his own after trimming and lowercasing. Only an administrator
// reaches the select-all and clear-all checks against the admin account.
QString refusal(Database& db, const Actor& actor, RightsAction action, const QString& selectedCode)
{
    const bool selectedAdmin = isAdminCode(selectedCode);
    if (action == RightsAction::Save && selectedAdmin)
        return QStringLiteral("当前选中的为系统管理员，不能更改权限。");
    // Only the administrator changes rights, his own operators' and nobody's own: an
    // operator who may open the page must not be able to grant himself more.
    if (!actor.admin) {
        if (selectedCode.trimmed().toLower() == actor.code.trimmed().toLower())
            return QStringLiteral("您不是系统管理员，不能更改自己的权限，请联系管理员来操作。");
        return action == RightsAction::Save
            ? QStringLiteral("您不是系统管理员，不能保存其它操作员信息，请联系管理员来操作。")
            : QStringLiteral("您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。");
    }
    if (action == RightsAction::SelectAll && selectedAdmin)
        return QStringLiteral("当前选中的为系统操作员，已拥有全权，不需再执行此操作。");
    if (action == RightsAction::ClearAll && selectedAdmin)
        return QStringLiteral("系统内置的管理员帐号，不能修改权限。");
    return {};
}

}
