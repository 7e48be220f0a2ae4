#pragma once

#include <QDialog>

namespace nv {

// The base of the system's dialogs (TfrmBase): the dialog font, and Enter moves the
// focus to the next control instead of pressing the default button. Dialogs open
// centred on the main window.
class FrmBase : public QDialog
{
    Q_OBJECT
public:
    explicit FrmBase(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Controls that keep Enter for themselves (multi-line edits, grids) return true.
    virtual bool keepsEnter(QObject* watched) const;
};

}
