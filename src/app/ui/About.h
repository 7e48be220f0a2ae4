#pragma once

#include "framework/ui/FrmBase.h"

#include <memory>

namespace Ui { class TfrmAbout; }

namespace nv {

// "关于": product line with the major and minor version, the detailed version text and
// a short legal notice; "确定(&Y)" closes.
class TfrmAbout : public FrmBase
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

private:
    std::unique_ptr<Ui::TfrmAbout> ui;
};

}
