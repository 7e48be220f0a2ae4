#pragma once

#include "base/Actor.h"
#include "db/Outcome.h"
#include "db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace nv {

// Operators are the people who log in: one ZlUserInfo row each (key UserCode), plus one
// ZlUserModule row per module of the catalogue ZlFunModule saying whether it is allowed.
// The built-in operator "admin" administers the others; it can be neither added, deleted,
// disabled nor restricted.
//
// Passwords and hint answers are kept as PasswordHash values only; nothing here ever hands
// a password or an answer back to the caller. Every action returns what the user is to read
// (the ui shows it) and where the input focus belongs when it stopped.

inline const QString kAdminCode = QStringLiteral("admin");
inline const QString kStateInUse = QStringLiteral("使用");
inline const QString kStateDisabled = QStringLiteral("停用");

// The ten hint questions offered wherever a question is typed or chosen.
const QStringList& hintQuestions();

// The selected operator is the administrator: its code upper-cased is "ADMIN".
bool isAdminCode(const QString& code);

// Text accepted in the code field: letters A-Z, a-z and digits only.
bool isValidOperatorCode(const QString& code);
// Text accepted in the password fields: letters, digits, "!", ".", "_" and "~".
bool isValidPasswordText(const QString& password);
bool isValidPasswordChar(QChar c);
bool isValidCodeChar(QChar c);
// The same rules as the operator dialog states them where they are typed: the code, the
// password in full, and the characters of each in short (placeholders).
QString operatorCodeRule();
QString operatorCodeCharsText();
QString passwordRule();
QString passwordCharsText();

// A row of the operator list; the password and answer columns are never read into it.
struct OperatorInfo
{
    QString code;
    QString name;
    int useState = 1;
    QString question;
    QString note;

    QString stateText() const { return useState == 1 ? kStateInUse : kStateDisabled; }
};

// What the operator dialog hands over on "保存(&S)".
struct OperatorInput
{
    QString code;
    QString name;
    QString password1;
    QString password2;
    QString question;
    QString answer;
    QString state;   // kStateInUse, kStateDisabled or empty (none chosen)
    QString note;
};

enum class OperatorField { None, Code, Name, Question, Answer, Password1, Password2, State };

using OperatorOutcome = FieldOutcome<OperatorField>;

// The actions of the operator page, done on behalf of `actor`: each checks his right to the
// page's button that does it (新建, 修改, 删除) and the page's rules about the administrator,
// whoever calls — a popup item, a double click or the command line gets no further than
// the button.
class Operators
{
public:
    Operators(Database& db, const Actor& actor) : m_db(db), m_actor(actor) {}

    // Every operator in code order. False with the driver's text on failure.
    bool list(QList<OperatorInfo>* out, QString* error) const;
    // The operator with this code (trimmed, exact); nullopt when absent or on error.
    std::optional<OperatorInfo> find(const QString& code, QString* error = nullptr) const;

    // "保存(&S)" of the operator dialog: checks in their fixed order, then writes. Adding
    // stores the operator with every catalogue module forbidden, in one transaction.
    // Editing keeps the stored password when both password fields are empty, and the stored
    // question or answer when the typed one is empty.
    OperatorOutcome add(const OperatorInput& in);
    OperatorOutcome edit(const OperatorInput& in);

    // "新建": why the dialog may not open; an empty notice when it may.
    Notice addRefusal() const;
    // "修改": why the dialog may not open for the selected operator (empty code = none
    // selected); an empty notice when it may.
    Notice editRefusal(const QString& selectedCode) const;

    // "删除": why the selected operator may not be deleted (empty when he may), the question
    // to ask before, and the delete of the operator with his rights rows in one transaction.
    // remove checks the refusal again, so no caller deletes past it.
    Notice removalRefusal(const std::optional<OperatorInfo>& selected) const;
    static QString removalQuestion(const OperatorInfo& selected);
    OperatorOutcome remove(const OperatorInfo& selected);

private:
    OperatorOutcome validate(const OperatorInput& in, bool adding);
    Notice rightRefusal(const QString& control) const;
    Database& m_db;
    Actor m_actor;
};

// A fixed message followed by the driver's text on its own line (when there is one).
QString withErrorText(const QString& fixed, const QString& error);

}
