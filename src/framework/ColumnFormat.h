#pragma once

#include <QString>
#include <QVariant>
#include <Qt>

namespace nv {

// How a column's values are shown, exported, printed and summed: through the display
// patterns of the application state (amounts, quantities, prices), whole numbers,
// "yyyy-MM-dd" dates, "yyyy-MM-dd hh:mm:ss" stamps, "是"/"否" flags, or plain text.
// Every column declaration (ColumnDef) and every printed column uses this one enum.
// Models announce it per column through headerData(section, Qt::Horizontal,
// ColumnFormatRole) as an int, and the field a column shows through ColumnFieldRole (the
// key of saved layouts and footer sums). The numbers are stable: layouts and models
// exchange them as ints.
enum class FormatKind { Text = 0, Money, Count, Price, Integer, Date, Stamp, Flag };

inline constexpr int ColumnFormatRole = Qt::UserRole + 101;
inline constexpr int ColumnFieldRole = Qt::UserRole + 102;

inline bool isNumericKind(FormatKind k)
{
    return k == FormatKind::Money || k == FormatKind::Count || k == FormatKind::Price || k == FormatKind::Integer;
}

// The display pattern of the application state for the kind ("0.00"); Integer gives "0.".
QString patternOf(FormatKind kind);
// The decimals a kind keeps when a value is rounded for display and storage.
int decimalsOf(FormatKind kind);
// A value as the grid shows it: numbers of numeric kinds through their pattern, dates
// "yyyy-MM-dd", stamps "yyyy-MM-dd hh:mm:ss", flags "是"/"否", anything else as text.
QString formatValue(FormatKind kind, const QVariant& value);

}
