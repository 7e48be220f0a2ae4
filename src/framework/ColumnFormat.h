#pragma once

#include <QString>
#include <QVariant>
#include <Qt>

namespace nv {

// How a grid column's values are shown, exported and summed. Models announce it per
// column through headerData(section, Qt::Horizontal, ColumnFormatRole) as an int, and
// the field a column shows through ColumnFieldRole (used as the key of saved layouts).
enum class FormatKind { Text = 0, Money, Count, Price, Integer, Date };

inline constexpr int ColumnFormatRole = Qt::UserRole + 101;
inline constexpr int ColumnFieldRole = Qt::UserRole + 102;

inline bool isNumericKind(FormatKind k)
{
    return k == FormatKind::Money || k == FormatKind::Count || k == FormatKind::Price || k == FormatKind::Integer;
}

// The display pattern of the application state for the kind ("0.00"); Integer gives "0.".
QString patternOf(FormatKind kind);
// A value as the grid shows it: numbers of numeric kinds through their pattern, dates
// "yyyy-MM-dd", stamps "yyyy-MM-dd hh:mm:ss", anything else as text.
QString formatValue(FormatKind kind, const QVariant& value);

}
