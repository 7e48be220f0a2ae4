#pragma once

#include "admin/ModuleRights.h"
#include "admin/Operators.h"

#include <QWidget>
#include <optional>

class QStandardItemModel;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace nv {

// "操作员权限管理": the operator list and the rights tree of the selected operator.
// Only "admin" changes other operators; an operator who may open the page can change his
// own rights and data; nobody changes, disables or deletes "admin".
class OperatorPage : public QWidget
{
    Q_OBJECT
public:
    explicit OperatorPage(Database& db, QWidget* parent = nullptr);

    // Reads the operator list again and selects the operator with this code (or the first).
    void reloadOperators(const QString& selectCode = {});
    std::optional<OperatorInfo> selectedOperator() const;
    QTreeWidget* rightsTree() const { return m_tree; }

    void addOperator();
    void modifyOperator();
    void deleteOperator();
    void saveRights();
    void selectAll();
    void clearAll();

private:
    void loadRights();
    void setAllChecked(bool checked);
    QToolButton* toolButton(const QString& name, const QString& text);

    Database& m_db;
    QTableView* m_grid = nullptr;
    QStandardItemModel* m_model = nullptr;
    QTreeWidget* m_tree = nullptr;
    QString m_treeCode;                 // whose rights the tree shows
    QList<RightNode> m_nodes;
};

}
