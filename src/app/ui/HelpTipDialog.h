#pragma once

#include "framework/ui/FrmBase.h"

#include <memory>

namespace Ui { class HelpTipDialog; }

namespace nv {

// "如何使用": the how-to-use tip of the first show. "关闭(&C)" stores the state of
// "不再提示" as HelpTip (1 ticked, 0 clear); "现在就去学习" stores HelpTip=1 and opens the
// help manual.
class HelpTipDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit HelpTipDialog(QWidget* parent = nullptr);
    ~HelpTipDialog() override;

private:
    bool storeHelpTip(int value);
    std::unique_ptr<Ui::HelpTipDialog> ui;
};

// Opens the help manual (HelpFile, Help/index.html) in the program's help window, or tells
// the user that it is missing.
void showHelpManual(QWidget* parent);

// The picture used by the tip and the about box.
QPixmap productPicture(int size);

}
