#pragma once

#include "framework/ui/FrmBase.h"

#include <memory>

namespace Ui { class AboutDialog; }

namespace nv {

// "关于": product line with the major and minor version, the detailed version text and
// a short legal notice; "确定(&Y)" closes.
class AboutDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

private:
    std::unique_ptr<Ui::AboutDialog> ui;
};

}
