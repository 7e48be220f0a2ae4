#pragma once

#include "base/Prompt.h"

namespace nv {

// The desktop's Prompt: modal message boxes, input boxes and file dialogs.
class WidgetPrompt : public Prompt
{
public:
    void message(Kind kind, const QString& text, const QString& caption) override;
    bool askYesNo(const QString& text, const QString& caption, Risk risk) override;
    bool inputText(const QString& caption, const QString& label, QString* value, bool password) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString existingFolder(const QString& caption, const QString& dir) override;
};

}
