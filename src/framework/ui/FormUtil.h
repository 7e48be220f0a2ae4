#pragma once

class QWidget;

namespace nv {

// Empties every single-line and multi-line edit of the form and sets every date editor
// to today (the system clock).
void ClearInputs(QWidget* form);

// Makes a form look-only: every control is disabled except those named btnClose and
// btnPrint (names compared without regard to case), so a record can be looked at,
// printed and closed but not changed. Labels and containers stay enabled, so every part
// of the record can be reached; grids stay scrollable but can no longer be edited.
void SetViewOnly(QWidget* form);

}
