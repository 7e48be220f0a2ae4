#pragma once

#include "framework/ui/FrmBase.h"

class QLineEdit;
class QRadioButton;

namespace nv {

// The server settings (TfrmNetConfig, "服务器配置程序"). The stored password is never shown:
// the field starts empty, an empty field keeps the stored password, a typed one goes to the
// PostgreSQL password file. Changes take effect at the next start.
class NetConfigDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit NetConfigDialog(QWidget* parent = nullptr);
    bool save();

private:
    QRadioButton* m_local = nullptr;
    QRadioButton* m_net = nullptr;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_pwd = nullptr;
};

}
