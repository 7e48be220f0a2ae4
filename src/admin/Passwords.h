#pragma once

#include "db/Outcome.h"
#include "db/Database.h"

#include <QString>
#include <optional>

namespace nv {

// An operator's own password and hint question, and the recovery of a forgotten password
// by the hint answer. Passwords and answers live in ZlUserInfo as PasswordHash values;
// answers are trimmed and case-folded before hashing and before verifying. No password is
// ever read back or shown: recovery lets the operator set a new one.

enum class PasswordField { None, Code, OldPassword, NewPassword2, Password, Question, Answer };

using PasswordOutcome = FieldOutcome<PasswordField>;

namespace Passwords {

// The stored hint value of an answer: empty for an empty answer, else the hash of the
// normalized answer (empty also when hashing failed).
QString answerHash(const QString& answer);

// "修改当前用户密码": the old password is verified against the stored hash (so a second
// change in the same run needs the password set by the first).
PasswordOutcome changePassword(Database& db, const QString& code, const QString& oldPassword,
                               const QString& newPassword, const QString& newPassword2);

// The operator's stored hint question (trimmed); empty when absent or on error.
QString storedQuestion(Database& db, const QString& code);

// "修改当前操作员的密码提示问题": codeText is "code)name"; password, old question and old
// answer must all match what is stored. Empty new values are accepted.
PasswordOutcome changeHint(Database& db, const QString& codeText, const QString& password, const QString& oldQuestion,
                           const QString& oldAnswer, const QString& newQuestion, const QString& newAnswer);

// "找回密码": the question stored for the code; nullopt when the code is unknown or on
// error (*error set then).
std::optional<QString> recoveryQuestion(Database& db, const QString& code, QString* error = nullptr);

// "提交(&Y)", first step: whether code, question and answer are right (ok with an empty
// notice), before the new password is asked for twice.
PasswordOutcome verifyRecovery(Database& db, const QString& code, const QString& question, const QString& answer);

// "提交(&Y)", second step: checks code, question and answer again, then the two typed new
// passwords, and stores the hash. Disabled operators may recover too.
PasswordOutcome recover(Database& db, const QString& code, const QString& question, const QString& answer,
                        const QString& newPassword, const QString& newPassword2);

}

}
