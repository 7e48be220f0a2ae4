#pragma once

#include <QWidget>

namespace nv {

// The wait notice (TfrmProcess): a small borderless window "下载数据" shown while a slow
// operation runs. installFrmProcess() makes WaitNotice show it.
class FrmProcess : public QWidget
{
    Q_OBJECT
public:
    explicit FrmProcess(QWidget* parent = nullptr);
};

void installFrmProcess();

}
