#pragma once

#include "basedata/ChoiceLists.h"

namespace nv {

class PickList;

// Refills a drop-down box with the list's current rows (each row's number as item data),
// keeping the chosen text when the list still holds it; with keepMissing a text that is no
// longer listed is added back, so a stored value still shows. Emits no change signals.
void refillChoices(PickList* box, Database& db, ChoiceList list, bool keepMissing = false);

}
