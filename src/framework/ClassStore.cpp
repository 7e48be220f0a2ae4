#include "framework/ClassStore.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace nv {

bool LoadClassRows(Database& db, const QString& table, QList<ClassRow>* rows, QString* error)
{
    SqlQuery q(db, QStringLiteral("SELECT MainID, ParentID, ClassName FROM %1 ORDER BY MainID").arg(table));
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    QList<ClassRow> all;
    QHash<int, qsizetype> indexOf;
    while (q.next()) {
        ClassRow r;
        r.id = int(q.intValue(QStringLiteral("MainID")));
        r.parentId = int(q.intValue(QStringLiteral("ParentID")));
        r.name = q.value(QStringLiteral("ClassName")).toString();   // shown as typed
        indexOf.insert(r.id, all.size());
        all.append(r);
    }
    // Children per parent in creation order; missing parents and loops go under the root.
    QHash<int, QList<int>> children;
    for (int i = 0; i < all.size(); ++i) {
        int parent = all[i].parentId;
        if (parent != 0 && (!indexOf.contains(parent) || parent == all[i].id))
            parent = 0;
        all[i].parentId = parent;
        children[parent].append(i);
    }
    QSet<int> placed;
    rows->clear();
    std::function<void(int, int)> walk = [&](int parentId, int depth) {
        for (int i : children.value(parentId)) {
            if (placed.contains(i))
                continue;
            placed.insert(i);
            ClassRow r = all[i];
            r.depth = depth;
            rows->append(r);
            walk(r.id, depth + 1);
        }
    };
    walk(0, 1);
    // Classes caught in a loop of parents are unreachable from the root: show them there.
    for (int i = 0; i < all.size(); ++i) {
        if (placed.contains(i))
            continue;
        placed.insert(i);
        ClassRow r = all[i];
        r.parentId = 0;
        r.depth = 1;
        rows->append(r);
        walk(r.id, 2);
    }
    return true;
}

bool InsertClassRow(Database& db, const QString& table, int parentId, const QString& name, QString* error)
{
    SqlQuery q(db, QStringLiteral("INSERT INTO %1 (ParentID, ClassName) VALUES (:iParent, :sName)").arg(table));
    q.bindInt(QStringLiteral(":iParent"), parentId).bindText(QStringLiteral(":sName"), name);
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    return true;
}

bool RenameClassRow(Database& db, const QString& table, int id, const QString& name, QString* error)
{
    SqlQuery q(db, QStringLiteral("UPDATE %1 SET ClassName = :sName WHERE MainID = :iId").arg(table));
    q.bindText(QStringLiteral(":sName"), name).bindInt(QStringLiteral(":iId"), id);
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    return true;
}

ClassDeleteResult DeleteClassRow(Database& db, const QString& table, const QString& masterTable, int id, QString* error)
{
    auto failed = [&](const QString& text) {
        if (error)
            *error = text;
        return ClassDeleteResult::Failed;
    };
    Transaction tx(db);
    QString err;
    if (!tx.begin(&err))
        return failed(err);
    const QString first = db.dialect().firstRowOnly();
    SqlQuery child(db, QStringLiteral("SELECT MainID FROM %1 WHERE ParentID = :iId%2").arg(table, first));
    child.bindInt(QStringLiteral(":iId"), id);
    if (!child.exec())
        return failed(child.errorText());
    if (child.next())
        return ClassDeleteResult::HasChildren;
    SqlQuery used(db, QStringLiteral("SELECT ClassID FROM %1 WHERE ClassID = :iId%2").arg(masterTable, first));
    used.bindInt(QStringLiteral(":iId"), id);
    if (!used.exec())
        return failed(used.errorText());
    if (used.next())
        return ClassDeleteResult::InUse;
    SqlQuery del(db, QStringLiteral("DELETE FROM %1 WHERE MainID = :iId").arg(table));
    del.bindInt(QStringLiteral(":iId"), id);
    if (!del.exec())
        return failed(del.errorText());
    if (del.rowsAffected() == 0)
        return ClassDeleteResult::Missing;
    if (del.rowsAffected() != 1)
        return failed(QStringLiteral("删除了 %1 行，应为 1 行。").arg(del.rowsAffected()));
    if (!tx.commit(&err))
        return failed(err);
    return ClassDeleteResult::Deleted;
}

}
