#pragma once

#include "framework/ui/FrmBase.h"
#include "framework/ui/ManagerPage.h"

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace nv {

class Database;

inline const QString kClassRootText = QStringLiteral("所有类别");

// Class trees: a fixed root "所有类别" (no class) with the classes of a class table below
// it. Each class node carries its MainID (classIdOf). Loading expands the whole tree and
// selects the root; a class whose parent is missing shows under the root.
bool LoadClassTree(Database& db, const QString& table, QTreeWidget* tree);
// 0 for the root or no node.
int classIdOf(const QTreeWidgetItem* item);
bool isRootNode(const QTreeWidgetItem* item);

// The class routines on the selected node, with their refusals and messages. Each writes
// at once; the caller reloads the tree afterwards.
void InsertSiblingClass(Database& db, const QString& table, QTreeWidget* tree);
void InsertChildClass(Database& db, const QString& table, QTreeWidget* tree);
void RenameClass(Database& db, const QString& table, QTreeWidget* tree);
void DeleteClass(Database& db, const QString& table, const QString& masterTable, QTreeWidget* tree);

// A class page (ClassPage): the tree fills the page; "新建同级", "新建下级", "修改",
// "删除" (after a question), "刷新", "退出", and the same in the tree's popup menu, which acts
// only while its button is usable.
class ClassPage : public ManagerPage
{
    Q_OBJECT
public:
    ClassPage(Database& db, const QString& table, const QString& masterTable, const QString& formName,
                      const QString& caption, const QString& moduleKey, QWidget* parent = nullptr);
    QTreeWidget* tree() const { return m_tree; }
    QToolButton* button(const QString& name) const;

    void AddSameLevelClass();
    void AddSubClass();
    void EditClass();
    void DeleteClass();
    void ReloadClasses();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Database& m_db;
    QString m_table;
    QString m_masterTable;
    QString m_moduleKey;
    QTreeWidget* m_tree;
    bool m_shown = false;
};

// The class chooser (ClassSelectDialog, "类别选择"): ShowMe loads the tree and shows the
// dialog modally; GetClass gives the chosen class as key-and-name text, or empty.
class ClassSelectDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit ClassSelectDialog(Database& db, QWidget* parent = nullptr);
    // Loads the tree (without showing the dialog; tests use it directly).
    bool load(const QString& table);
    int ShowMe(const QString& table);
    QString GetClass() const { return m_class; }
    int classId() const { return m_classId; }
    QTreeWidget* tree() const { return m_tree; }
    // "确定(&Y)".
    void choose();

private:
    Database& m_db;
    QTreeWidget* m_tree;
    QString m_class;
    int m_classId = 0;
};

}
