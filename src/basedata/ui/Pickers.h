#pragma once

#include "framework/ui/FrmBase.h"
#include "basedata/PickerKinds.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace nv {

class Database;
class DataGrid;
class PickList;
class SqlListModel;

// The goods, partner and employee pickers: one modal dialog built from the picker's kind
// row. On show the class tree is loaded with its root selected (the rows are listed at
// once) and the grid layout restored. A tree node lists exactly its class (partners and
// employees: only active rows); the keyword search finds active rows only. "选中(&S)", a
// double-click or Enter in the grid choose the current row and close; the return button
// clears the choice and closes; closing by the frame keeps what was chosen (nothing). The
// add button, usable only with the right to the list it opens, adds a master row and then
// lists every row.
class PickerDialog : public FrmBase
{
    Q_OBJECT
public:
    PickerDialog(Database& db, PickerKind kind, QWidget* parent = nullptr);
    const PickerKindInfo& info() const { return m_info; }

    PickerResult result() const { return m_result; }
    // Loads the tree and the list (done on the first show).
    void load();

    void search();    // "查询(&F)" and Enter in the key box
    void choose();    // "选中(&S)", double-click, Enter in the grid
    void giveBack();  // the return button
    void addNew();    // the add button

    PickList* cbbField() const { return m_field; }
    QLineEdit* edtKey() const { return m_key; }
    QTreeWidget* tvClass() const { return m_tree; }
    DataGrid* grid() const { return m_grid; }
    SqlListModel* model() const { return m_model; }
    QPushButton* btnAdd() const { return m_add; }

    // Replaces the modal add dialog in tests.
    static void setAddHook(std::function<void(QWidget* dialog)> hook);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool keepsEnter(QObject* watched) const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void refresh(const SqlCondition& c);

    Database& m_db;
    const PickerKindInfo& m_info;
    PickList* m_field;
    QLineEdit* m_key;
    QTreeWidget* m_tree;
    DataGrid* m_grid;
    SqlListModel* m_model;
    QPushButton* m_add;
    PickerResult m_result;
    bool m_loaded = false;
};

// GoodsPicker ("商品选择"): GetSpCode gives the chosen SpCode.
class GoodsPicker : public PickerDialog
{
    Q_OBJECT
public:
    explicit GoodsPicker(Database& db, QWidget* parent = nullptr) : PickerDialog(db, PickerKind::Goods, parent) {}
    QString GetSpCode() const { return result().text; }
};

// PartnerPicker ("往来单位选择"): GetCusCode gives "CusCode)CusName".
class PartnerPicker : public PickerDialog
{
    Q_OBJECT
public:
    explicit PartnerPicker(Database& db, QWidget* parent = nullptr) : PickerDialog(db, PickerKind::Partner, parent) {}
    QString GetCusCode() const { return result().text; }
};

// EmployeePicker ("员工选择"): GetEmpCode gives the chosen employee's name.
class EmployeePicker : public PickerDialog
{
    Q_OBJECT
public:
    explicit EmployeePicker(Database& db, QWidget* parent = nullptr) : PickerDialog(db, PickerKind::Employee, parent) {}
    QString GetEmpCode() const { return result().text; }
};

// Shows a picker modally and returns what was chosen (empty when nothing).
PickerResult runPicker(Database& db, PickerKind kind, QWidget* parent);
// Tests answer runPicker in place of the modal dialog; an empty function restores it.
void setPickerStandIn(std::function<PickerResult(PickerKind)> standIn);

}
