#pragma once

#include "base/Prompt.h"

#include <QString>

namespace nv {

// What a core function has for the user to read. The ui shows it (ShowNotice); core code
// never shows anything itself. Empty when there is nothing to say.
struct Notice
{
    Prompt::Kind kind = Prompt::Kind::Info;
    QString text;
    bool isEmpty() const { return text.isEmpty(); }
};

// Shows a notice in its kind's box with the kind's caption; nothing for an empty one.
void ShowNotice(const Notice& notice);

}
