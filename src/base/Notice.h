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

// A core action's result that names the input field the focus belongs in when it stopped
// (Field is an enum class with a None value).
template <typename Field>
struct FieldOutcome
{
    bool ok = false;
    Field focus = Field::None;
    Notice notice;

    static FieldOutcome refused(const QString& text, Field focus = Field::None)
    {
        return {false, focus, {Prompt::Kind::Warning, text}};
    }
    static FieldOutcome failed(const QString& text) { return {false, Field::None, {Prompt::Kind::Error, text}}; }
    static FieldOutcome done(const QString& text = {}) { return {true, Field::None, {Prompt::Kind::Info, text}}; }
};

// Shows a notice in its kind's box with the kind's caption; nothing for an empty one.
void ShowNotice(const Notice& notice);

}
