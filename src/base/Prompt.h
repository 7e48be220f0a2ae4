#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace nv {

// Fixed captions of the message kinds.
inline const QString kCaptionInfo = QStringLiteral("友情提示");
inline const QString kCaptionWarning = QStringLiteral("系统警告");
inline const QString kCaptionError = QStringLiteral("错误提示");
inline const QString kCaptionQuestion = QStringLiteral("系统询问");
inline const QString kCaptionLogin = QStringLiteral("提示");

// Every message box, question, input box and file dialog of the system goes through the
// one Prompt service. The desktop installs the widget implementation; tests install a
// scripted fake that records texts and captions and gives prepared answers.
class Prompt
{
public:
    enum class Kind { Info, Warning, Error, Question, Plain, LoginWarning };
    // A question whose 是 throws work or data away starts on 否, so a stray Enter (or Esc
    // followed by Enter) keeps what is there; every other question starts on 是.
    enum class Risk { Harmless, Destructive };

    virtual ~Prompt() = default;

    virtual void message(Kind kind, const QString& text, const QString& caption) = 0;
    virtual bool askYesNo(const QString& text, const QString& caption, Risk risk) = 0;
    // Returns false when the user cancels; *value holds the typed text otherwise.
    virtual bool inputText(const QString& caption, const QString& label, QString* value, bool password = false) = 0;
    // File dialogs: an empty result means cancelled. filter uses Qt's "Name (*.ext)" form.
    virtual QString openFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString existingFolder(const QString& caption, const QString& dir) = 0;

    // The installed service (a silent recorder until the desktop installs its own).
    static Prompt& instance();
    // Takes ownership; returns the previous one.
    static std::unique_ptr<Prompt> install(std::unique_ptr<Prompt> p);
};

// The system's five message functions.
void ShowInfo(const QString& text, const QString& caption = kCaptionInfo);
void ShowWarning(const QString& text, const QString& caption = kCaptionWarning);
void ShowError(const QString& text, const QString& caption = kCaptionError);
bool AskYesNo(const QString& text, const QString& caption = kCaptionQuestion);
// For questions whose 是 deletes, clears or discards: the box opens with 否 as its default.
bool AskDestructive(const QString& text, const QString& caption = kCaptionQuestion);
void ShowPlain(const QString& text, const QString& caption = kCaptionInfo);

// A result's severity is a message kind (Info, Warning or Error); the ui shows it in the
// kind's box with the kind's fixed caption.
QString captionOf(Prompt::Kind kind);
void ShowMessage(Prompt::Kind kind, const QString& text);

// A Prompt that records every message and answers from queues prepared in advance.
// Used by tests and by the command line (which prints messages instead of showing boxes).
class ScriptedPrompt : public Prompt
{
public:
    // defaultNo: the question opened with 否 as its default button (only questions set it).
    struct Shown { Kind kind; QString text; QString caption; bool defaultNo = false; };

    void message(Kind kind, const QString& text, const QString& caption) override;
    bool askYesNo(const QString& text, const QString& caption, Risk risk) override;
    bool inputText(const QString& caption, const QString& label, QString* value, bool password) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString existingFolder(const QString& caption, const QString& dir) override;

    // Answers given in order; when a queue is empty: No, cancel, empty file name.
    QList<bool> yesNoAnswers;
    QList<std::optional<QString>> inputAnswers;   // nullopt = cancel
    QStringList fileAnswers;

    QList<Shown> shown;       // messages and questions in order (questions as Kind::Question)
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    QString lastCaption() const { return shown.isEmpty() ? QString() : shown.last().caption; }
    bool anyTextContains(const QString& part) const;
    void clear() { shown.clear(); }
};

}
