#pragma once

#include <QComboBox>

namespace nv {

// A drop-down list that cannot be typed into: every key press is discarded except the
// keys that move the focus (Tab, Enter), which the dialog handles. aboutToShowPopup lets
// the owner reload the items each time the list opens.
class PickList : public QComboBox
{
    Q_OBJECT
public:
    explicit PickList(QWidget* parent = nullptr);
    void showPopup() override;
    // Selects the item with the text, adding it when the list does not hold it (a value
    // stored before its list entry was changed or deleted still shows).
    void setCurrentValue(const QString& text);

signals:
    void aboutToShowPopup();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}
