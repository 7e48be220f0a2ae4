#pragma once

#include "framework/ui/FrmBase.h"

#include <memory>

namespace Ui { class SystemParametersDialog; }

namespace nv {

class Database;

// "系统设置": the firm's data (ZlCompany) and this workstation's display precision and
// start/exit switches (SysSet.ini), one tab each, and the account set's lock date of closed
// periods (its own right). Every change of the shown tab reloads it
// from the table or the file, dropping unsaved edits; "保存(&S)" saves the tab showing.
class SystemParametersDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit SystemParametersDialog(Database& db, QWidget* parent = nullptr);
    ~SystemParametersDialog() override;

    // False when the first tab could not be loaded; openError() tells why.
    bool opened() const { return m_openError.isEmpty(); }
    QString openError() const { return m_openError; }

    // Loads the tab showing; false (with the message shown) when the company row
    // could not be read.
    bool loadShownTab(QString* error = nullptr);
    void saveShownTab();

private:
    QString shownTab() const;

    std::unique_ptr<Ui::SystemParametersDialog> ui;
    Database& m_db;
    QString m_openError;
};

}
