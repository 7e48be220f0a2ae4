/*
 * Holds the process-wide Prompt in a static slot that starts as a ScriptedPrompt, so messages sent
 * before the desktop installs its own are recorded, not shown. The free Show and Ask functions
 * forward to instance() with a fixed kind, risk or caption, and ShowNotice adds captionOf's
 * caption. ScriptedPrompt appends each message and question to shown and takes each answer from
 * the front of its queues.
 */
#include "base/Prompt.h"

#include "base/Notice.h"

namespace nv {

static std::unique_ptr<Prompt>& slot()
{
    // Built on first use, so instance() works before install is ever called.
    static std::unique_ptr<Prompt> p = std::make_unique<ScriptedPrompt>();
    return p;
}

Prompt& Prompt::instance() { return *slot(); }

std::unique_ptr<Prompt> Prompt::install(std::unique_ptr<Prompt> p)
{
    // The old service is moved out before the new one goes in, and the caller then owns it.
    std::unique_ptr<Prompt> old = std::move(slot());
    slot() = std::move(p);
    return old;
}

void ShowInfo(const QString& text, const QString& caption) { Prompt::instance().message(Prompt::Kind::Info, text, caption); }
void ShowWarning(const QString& text, const QString& caption) { Prompt::instance().message(Prompt::Kind::Warning, text, caption); }
void ShowError(const QString& text, const QString& caption) { Prompt::instance().message(Prompt::Kind::Error, text, caption); }
bool AskYesNo(const QString& text, const QString& caption)
{
    return Prompt::instance().askYesNo(text, caption, Prompt::Risk::Harmless);
}
bool AskDestructive(const QString& text, const QString& caption)
{
    return Prompt::instance().askYesNo(text, caption, Prompt::Risk::Destructive);
}
void ShowPlain(const QString& text, const QString& caption) { Prompt::instance().message(Prompt::Kind::Plain, text, caption); }

QString captionOf(Prompt::Kind kind)
{
    switch (kind) {
    case Prompt::Kind::Warning: return kCaptionWarning;
    case Prompt::Kind::Error: return kCaptionError;
    case Prompt::Kind::Question: return kCaptionQuestion;
    case Prompt::Kind::LoginWarning: return kCaptionLogin;
    // Info and Plain share the info caption; LoginWarning has a caption of its own.
    case Prompt::Kind::Info:
    case Prompt::Kind::Plain: break;
    }
    return kCaptionInfo;
}

void ShowMessage(Prompt::Kind kind, const QString& text)
{
    Prompt::instance().message(kind, text, captionOf(kind));
}

void ShowNotice(const Notice& notice)
{
    // An empty notice shows nothing.
    if (!notice.isEmpty())
        ShowMessage(notice.kind, notice.text);
}

void ScriptedPrompt::message(Kind kind, const QString& text, const QString& caption)
{
    shown.append({kind, text, caption});
}

bool ScriptedPrompt::askYesNo(const QString& text, const QString& caption, Risk risk)
{
    // Questions are recorded as Kind::Question, and only a destructive one is marked defaultNo.
    shown.append({Kind::Question, text, caption, risk == Risk::Destructive});
    // Answers are used in order; an empty queue answers No.
    return yesNoAnswers.isEmpty() ? false : yesNoAnswers.takeFirst();
}

bool ScriptedPrompt::inputText(const QString& caption, const QString& label, QString* value, bool)
{
    // The label is recorded as the text, so anyTextContains finds input prompts too.
    shown.append({Kind::Question, label, caption});
    if (inputAnswers.isEmpty())
        return false;
    const std::optional<QString> a = inputAnswers.takeFirst();
    // A nullopt entry means cancel and leaves *value untouched.
    if (!a)
        return false;
    if (value)
        *value = *a;
    return true;
}

QString ScriptedPrompt::openFileName(const QString&, const QString&, const QString&)
{
    // The three file dialogs share one queue, so a test queues their answers in the order the
    // dialogs are opened.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedPrompt::saveFileName(const QString&, const QString&, const QString&)
{
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedPrompt::existingFolder(const QString&, const QString&)
{
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

bool ScriptedPrompt::anyTextContains(const QString& part) const
{
    // Any substring of any recorded text counts, questions included.
    for (const Shown& s : shown)
        if (s.text.contains(part))
            return true;
    return false;
}

}
