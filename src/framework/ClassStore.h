#pragma once

#include "db/Database.h"

#include <QList>
#include <QString>

namespace nv {

// The class tables (ZlSpClass, ZlCustomClass, ZlEmployeeClass): MainID, ParentID (0 for a
// class under the root "所有类别") and ClassName. Table names come from code constants only;
// every value is bound.
struct ClassRow
{
    int id = 0;
    int parentId = 0;   // as shown: 0 also for a class whose parent is missing
    QString name;
    int depth = 0;      // 1 for a class directly under the root
};

// The classes in tree order (depth first, siblings in the order they were created). A class
// whose parent no longer exists (or whose parents form a loop) is shown under the root,
// so no class is ever lost from the tree.
bool LoadClassRows(Database& db, const QString& table, QList<ClassRow>* rows, QString* error);

bool InsertClassRow(Database& db, const QString& table, int parentId, const QString& name, QString* error);
bool RenameClassRow(Database& db, const QString& table, int id, const QString& name, QString* error);

enum class ClassDeleteResult { Deleted, HasChildren, InUse, Missing, Failed };
// Deletes a class that has no sub-class and that no master row names by ClassID. The tests
// and the delete run in one write transaction, so a row filed under the class meanwhile
// (another workstation, an import) either stops the delete or waits for it; exactly one row
// deleted is Deleted, none is Missing. Failed sets *error (kBusyText when the connection is
// already inside a transaction).
ClassDeleteResult DeleteClassRow(Database& db, const QString& table, const QString& masterTable, int id, QString* error);

inline const QString kClassHasChildrenText = QStringLiteral("该类别下有子类，请删除子类再删除该类别。");
// A row that another workstation deleted meanwhile.
inline const QString kRecordMissingText = QStringLiteral("该记录已不存在（可能已被其他用户删除）。");
inline const QString kClassInUseText = QStringLiteral("该类别已经被相关的资料表引用，请删除相关的资料。");

}
