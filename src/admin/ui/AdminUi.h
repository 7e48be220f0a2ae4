#pragma once

#include <QLineEdit>
#include <QWidget>

namespace nv {

// Password fields of the operator dialogs show "*" for every character typed.
inline void showStars(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

// Fixed-size dialogs with only a close box.
inline void fixDialogFrame(QWidget* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->adjustSize();
    dialog->setFixedSize(dialog->sizeHint().expandedTo(QSize(320, 0)));
}

}
