#include "framework/ui/FrmBase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>
#include <QTextEdit>

namespace nv {

FrmBase::FrmBase(QWidget* parent) : QDialog(parent)
{
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    qApp->installEventFilter(this);
}

bool FrmBase::keepsEnter(QObject* watched) const
{
    return qobject_cast<QTextEdit*>(watched) || qobject_cast<QPlainTextEdit*>(watched)
        || qobject_cast<QAbstractItemView*>(watched) || qobject_cast<QPushButton*>(watched);
}

namespace {

// Alt with a printable key: a mnemonic. When no enabled button took it (its button greyed,
// or no control has that letter) Qt hands it to the focused edit, which types the letter.
// Ctrl+Alt is left alone: it is AltGr on some keyboards and types real characters.
bool isUnclaimedMnemonic(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers m = key.modifiers();
    return (m & Qt::AltModifier) && !(m & Qt::ControlModifier) && !key.text().isEmpty() && key.text().at(0).isPrint();
}

}

bool FrmBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && isUnclaimedMnemonic(*static_cast<QKeyEvent*>(event)))
            return true;   // a shortcut key never types into a field
    }
    if (event->type() == QEvent::KeyPress && isActiveWindow()) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier;
        if (w && w->window() == this && enter) {
            // Enter on a focused button presses it, whether or not it is the default one.
            auto* button = qobject_cast<QAbstractButton*>(w);
            if (button && (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) && button->isEnabled()) {
                button->click();
                return true;
            }
            if (!keepsEnter(watched)) {
                focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = host ? host->geometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
}

}
