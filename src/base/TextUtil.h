#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace nv {

// Text conventions shared by every page.
//
// Key-and-name texts: a selection box that carries a numeric key and a name shows
// "<key>)<name>" (a warehouse: "3)主仓库"); bank accounts carry a third part,
// "<iID>)<BankName>)<BankCode>". KeyOf, MiddlePart and LastPart read them back.

// The key before the first ")" as an integer; -1 when there is no ")" or the key is not
// a whole number (so a malformed entry never selects row 0 or crashes a page).
int KeyOf(const QString& text);
// The text between the first and the second ")"; empty when either is missing.
QString MiddlePart(const QString& text);
// The text after the second ")"; empty when either ")" is missing.
QString LastPart(const QString& text);
// "<key>)<trimmed name>".
QString KeyAndName(qint64 key, const QString& name);

// The text before the first occurrence of separator; empty when it does not occur.
QString TextBefore(const QString& text, const QString& separator);
// The text after the first occurrence of separator, to the end; empty when it does not occur.
QString TextAfter(const QString& text, const QString& separator);
// The pieces between separators, each upper-cased; empty pieces are dropped except the
// piece after the last separator, which is always added.
QStringList SplitUpper(const QString& text, const QString& separator);

// A page's base statement without its filter: when the upper-cased statement contains
// "WHERE", the upper-cased part before its first occurrence; otherwise the statement
// unchanged. Callers then append their own " WHERE ..." with bound values. This is the
// only place where statements are cut at WHERE.
QString StripWhere(const QString& statement);

// A date typed in the fixed format "yyyy-MM-dd" (single-digit month and day accepted),
// after trimming; an invalid QDate when the text is not such a date.
QDate ParseDate(const QString& text);
bool IsValidDate(const QString& text);
// The last day of the date's month (December rolls over into January of the next year).
QDate LastDayOfMonth(const QDate& date);
// The first day of the date's month.
QDate FirstDayOfMonth(const QDate& date);

// Whether fileName ends with extension (".xlsx"), without regard to case.
bool hasExtension(const QString& fileName, const QString& extension);

}
