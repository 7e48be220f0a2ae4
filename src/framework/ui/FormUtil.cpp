#include "framework/ui/FormUtil.h"

#include "base/Clock.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace nv {

void ClearInputs(QWidget* form)
{
    if (!form)
        return;
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
        // The line edit inside a spin box or combo box belongs to that control.
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget()))
            continue;
        e->clear();
    }
    for (QPlainTextEdit* e : form->findChildren<QPlainTextEdit*>())
        e->clear();
    for (QTextEdit* e : form->findChildren<QTextEdit*>())
        e->clear();
    const QDate today = Clock::today();
    for (QDateTimeEdit* e : form->findChildren<QDateTimeEdit*>())
        e->setDate(today);
}

void SetViewOnly(QWidget* form)
{
    if (!form)
        return;
    // Controls only: labels and containers stay enabled, so tab pages can still be
    // switched; a grid only loses its editing so its rows can still be scrolled.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QString name = w->objectName().toUpper();
        if (name == QLatin1String("BTNCLOSE") || name == QLatin1String("BTNPRINT"))
            continue;
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            continue;
        }
        if (qobject_cast<QScrollBar*>(w))
            continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)
            || qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
            || qobject_cast<QAbstractSlider*>(w))
            w->setEnabled(false);
    }
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QString name = w->objectName().toUpper();
        if (name == QLatin1String("BTNCLOSE") || name == QLatin1String("BTNPRINT"))
            w->setEnabled(true);
    }
}

}
