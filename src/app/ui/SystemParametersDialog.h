#pragma once

#include "app/SystemParameters.h"
#include "framework/ui/FrmBase.h"

#include <memory>

namespace Ui { class SystemParametersDialog; }

namespace nv {

class Database;

// "系统设置": the firm's data, this workstation's display precision and switches, the
// account set's bookkeeping rules and its lock date of closed periods, one tab each. All
// tabs are read when the dialog opens and "保存(&S)" saves all of them at once
// (SystemParameters::save); a refused or failed save keeps everything typed.
class SystemParametersDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit SystemParametersDialog(Database& db, QWidget* parent = nullptr);
    ~SystemParametersDialog() override;

    // False when the settings could not be read; openError() tells why.
    bool opened() const { return m_openError.isEmpty(); }
    QString openError() const { return m_openError; }

    void saveAll();

private:
    void display(const SystemParameters::Settings& s);
    SystemParameters::Settings shown() const;

    std::unique_ptr<Ui::SystemParametersDialog> ui;
    Database& m_db;
    QString m_openError;
    SystemParameters::Settings m_loaded;
};

}
