#pragma once

#include "framework/ui/FrmBase.h"
#include "basedata/MasterKinds.h"

class QTableView;

namespace nv {

class Database;
class SqlListModel;

// The value-list dialog (TfrmGroup) of colours (1), brands (2), specifications (3) and
// in/out types (4): a one-column list "名称" with "新增(&A)", "修改(&M)", "删除(&D)" and
// "关闭(&C)". Items that carry a value keep their copy when it is changed or deleted.
class ValueListDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit ValueListDialog(Database& db, QWidget* parent = nullptr);
    // Sets the caption and the list, then shows the dialog modally.
    int ShowME(ValueListKind kind);
    // The same without showing it (not QDialog::open(), which shows it window-modal).
    void load(ValueListKind kind);
    ValueListKind FTableType() const { return m_kind; }
    QTableView* grid() const { return m_view; }
    SqlListModel* model() const { return m_model; }

    void addValue();
    void changeValue();
    void deleteValue();

private:
    void reload();
    QString currentValue() const;

    Database& m_db;
    ValueListKind m_kind = ValueListKind::Colour;
    SqlListModel* m_model;
    QTableView* m_view;
};

}
