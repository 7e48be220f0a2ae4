#pragma once

#include <QSqlDatabase>
#include <QString>

namespace nv {

// SQLite's own check of a whole account-set file on an open connection: "PRAGMA quick_check"
// reads every page and its structure; full, "PRAGMA integrity_check" also matches each index
// with its table, which is most of the time on a large file. False with the first problem the
// check names, or the statement's error.
bool checkSqliteFile(const QSqlDatabase& handle, bool full, QString* problem);

}
