/*
 * Looks a fee item up by its trimmed name through a bound parameter; a cleared or set *error tells
 * "not found" from a database failure.
 */
#include "basedata/FeeItems.h"

namespace nv {

std::optional<QString> findFeeItem(Database& db, const QString& name, QString* error)
{
    if (error)
        error->clear();
    SqlQuery q(db, QStringLiteral("SELECT FeeName FROM ZlFeeClass WHERE FeeName=:sName"));
    q.bindText(QStringLiteral(":sName"), name.trimmed());
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return q.text(QStringLiteral("FeeName"));
}

}
