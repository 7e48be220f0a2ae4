#pragma once

#include "basedata/MasterStore.h"
#include "framework/ui/InputDialog.h"

#include <QHash>

class QLineEdit;
class QToolButton;

namespace nv {

// The one input dialog of the six master-data kinds (TfrmEditSp, TfrmEditCustom,
// TfrmEditEmployee, TfrmEditCKInfo, TfrmEditBank, TfrmEditFeeClass), built from the kind's
// field rows: each control carries the system's object name. The class box keeps the
// class id and shows its key-and-name text; value-list drop-downs reload when opened; the
// "+" and ">>" buttons open the value lists and the class chooser, "..." the employee picker.
// The caller creates the dialog, calls AddRecord, EditRecord or ViewRecord (which show it
// modally) and frees it; prepare* do the same without showing it.
class MasterDialog : public RecordInputDialog
{
    Q_OBJECT
public:
    MasterDialog(Database& db, MasterKind kind, QWidget* parent = nullptr);
    const MasterKindInfo& info() const { return m_store.info(); }

    void AddRecord() override;
    void EditRecord(const QString& key) override;
    void ViewRecord(const QString& key) override;
    // The same without the modal loop; false (message shown) when the row cannot be read.
    // Add mode; the class box starts with the proposed class (the one chosen in the list's
    // tree) when there is one, and keeps the class of the last saved item afterwards.
    void prepareAdd(int proposedClassId = 0);
    bool prepareEdit(const QString& key);
    bool prepareView(const QString& key);

    bool CheckInput() override;
    bool SaveNewRecord() override;
    bool SaveEditRecord() override;

    QWidget* control(const QString& column) const;
    MasterRow collect() const;
    void fill(const MasterRow& row);
    // Class box: the chosen class (0 = none).
    void setClass(int classId, const QString& keyAndName);
    void proposeClass(int classId);
    QVariant savedKey() const { return m_savedKey; }

signals:
    // After every successful save, with the row's key.
    void saved(const QVariant& key);

protected:
    void clearForNew() override;

private:
    void build();
    void chooseClass(QLineEdit* box);
    void chooseEmployee(QLineEdit* box);
    void openValueList(const FieldDef& f);
    void reloadValueList(const FieldDef& f);
    bool load(const QString& key);
    void focusControl(const QString& column, bool selectAll, bool openDropDown);

    MasterStore m_store;
    QHash<QString, QWidget*> m_controls;   // column -> control
    QVariant m_key;
    QVariant m_savedKey;
};

}
