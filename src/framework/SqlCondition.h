#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace nv {

// A filter appended to a list's base statement: the text starts with " WHERE " (or is
// empty) and every value in it is a named placeholder bound from binds. Identifiers in the
// text come only from code constants.
struct SqlCondition
{
    QString where;
    QList<QPair<QString, QVariant>> binds;

    bool isEmpty() const { return where.trimmed().isEmpty(); }
    // Joins a further clause with AND (the clause has no leading WHERE).
    SqlCondition& andAlso(const QString& clause, const QList<QPair<QString, QVariant>>& more = {})
    {
        where = isEmpty() ? QStringLiteral(" WHERE ") + clause : where + QStringLiteral(" AND ") + clause;
        binds += more;
        return *this;
    }
};

}
