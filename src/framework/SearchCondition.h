#pragma once

#include "db/SqlDialect.h"
#include "framework/Columns.h"
#include "framework/SqlCondition.h"

namespace nv {

// The field search of list pages and pickers, built as a bound condition.
//  - exact: "col = :key" (numbers are compared as numbers; a key that is no number
//    finds nothing);
//  - otherwise containment without regard to case, the typed text taken literally:
//    "lower(col) LIKE lower(:key) ESCAPE '\'" with "%", "_" and "\" of the text escaped,
//    so "50%" finds only texts containing "50%" and "ab" also finds "AB";
//  - a field whose caption contains "日期" takes a date "yyyy-MM-dd" and finds the rows of
//    that day (whatever time of day a stamp holds).
enum class SearchOutcome { All, Filter, InvalidDate };

struct SearchResult
{
    SearchOutcome outcome = SearchOutcome::All;
    SqlCondition condition;
};

inline const QString kInvalidDateText = QStringLiteral("日期非法，请重新输入。格式如：2011-01-01");

// The LIKE pattern "%text%" with the wildcard and escape characters of text escaped by "\".
QString containsPattern(const QString& text);
// The SQL clause (no WHERE) testing containment of a bound pattern in a column.
QString containsClause(const QString& column, FormatKind kind, const QString& placeholder);

// Builds the condition of SearchByField: an empty key (after trimming) shows everything.
SearchResult buildFieldSearch(const SqlDialect& dialect, const TFieldObj& field, const QString& key, bool exact);

// True when text (trimmed) is a valid date "yyyy-MM-dd".
bool isValidIsoDate(const QString& text);

}
