#include "db/SqliteCheck.h"

#include "db/Database.h"

#include <QSqlQuery>

namespace nv {

bool checkSqliteFile(const QSqlDatabase& handle, bool full, QString* problem)
{
    QSqlQuery q(handle);
    if (!q.exec(full ? QStringLiteral("PRAGMA integrity_check") : QStringLiteral("PRAGMA quick_check"))) {
        if (problem)
            *problem = Database::errorText(q.lastError());
        return false;
    }
    const QString first = q.next() ? q.value(0).toString() : QString();
    if (first == QLatin1String("ok"))
        return true;
    if (problem)
        *problem = first;
    return false;
}

}
