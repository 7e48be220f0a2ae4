#include "framework/ui/PickList.h"

#include <QKeyEvent>

namespace nv {

PickList::PickList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
}

void PickList::showPopup()
{
    emit aboutToShowPopup();
    QComboBox::showPopup();
}

void PickList::setCurrentValue(const QString& text)
{
    int i = findText(text);
    if (i < 0 && !text.isEmpty()) {
        addItem(text);
        i = count() - 1;
    }
    setCurrentIndex(i);
}

void PickList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        QComboBox::keyPressEvent(event);
        return;
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier) {
            showPopup();
            return;
        }
        break;
    default:
        break;
    }
    event->accept();   // typing never changes the chosen value
}

}
