#include "framework/ui/WidgetPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace nv {

static QWidget* dialogParent() { return QApplication::activeWindow(); }

// A box is at least as wide as its caption, so the window frame never cuts "系统询问" short.
static void fitCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 3 / 2 + 120;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void WidgetPrompt::message(Kind kind, const QString& text, const QString& caption)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(kind == Kind::Error ? QMessageBox::Critical
                : kind == Kind::LoginWarning ? QMessageBox::Warning
                                             : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    fitCaption(box);
    box.exec();
}

bool WidgetPrompt::askYesNo(const QString& text, const QString& caption, Risk risk)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.setDefaultButton(risk == Risk::Destructive ? QMessageBox::No : QMessageBox::Yes);
    // Esc answers 否 whatever the default is.
    box.setEscapeButton(QMessageBox::No);
    fitCaption(box);
    return box.exec() == QMessageBox::Yes;
}

bool WidgetPrompt::inputText(const QString& caption, const QString& label, QString* value, bool password)
{
    bool ok = false;
    const QString v = QInputDialog::getText(dialogParent(), caption, label,
                                            password ? QLineEdit::Password : QLineEdit::Normal,
                                            value ? *value : QString(), &ok);
    if (ok && value)
        *value = v;
    return ok;
}

QString WidgetPrompt::openFileName(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(dialogParent(), caption, dir, filter);
}

QString WidgetPrompt::saveFileName(const QString& caption, const QString& dir, const QString& filter)
{
    // The callers test for an existing file themselves and ask in the system's words.
    return QFileDialog::getSaveFileName(dialogParent(), caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString WidgetPrompt::existingFolder(const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(dialogParent(), caption, dir);
}

}
