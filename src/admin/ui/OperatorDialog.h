#pragma once

#include "admin/Operators.h"
#include "framework/ui/FrmBase.h"

#include <memory>

namespace Ui { class OperatorDialog; }

namespace nv {

// The operator dialog: "新增用户" adds an operator, "修改用户" edits one. The password
// fields always start empty; left empty when editing, the stored password stays.
class OperatorDialog : public FrmBase
{
    Q_OBJECT
public:
    // Adding.
    explicit OperatorDialog(Database& db, QWidget* parent = nullptr);
    ~OperatorDialog() override;

    // Opens the dialog to edit the operator with this code; warns "没有此用户信息。" and
    // does not open when he does not exist. True when saved.
    static bool editOperator(Database& db, const QString& code, QWidget* parent = nullptr);
    // Opens the dialog to add an operator. True when saved.
    static bool addOperator(Database& db, QWidget* parent = nullptr);

    // Fills the fields for editing (code read-only, focus on the name).
    void loadForEdit(const OperatorInfo& op);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();
    std::unique_ptr<Ui::OperatorDialog> ui;
    Database& m_db;
    bool m_adding = true;
};

}
