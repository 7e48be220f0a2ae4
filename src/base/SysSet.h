#pragma once

#include <QString>

namespace nv {

// Reading and writing SysSet.ini: every reader opens the file, reads with a default and
// closes it; every writer opens, writes and closes, creating file, section and key as
// needed. The server password is never kept here (it lives in the PostgreSQL password
// file); writing "PWD" is refused by design.
namespace SysSet {

QString path();   // ProgramDir (or the executable's folder before it is set) + "SysSet.ini"
bool exists();

// Whether the file can be read and is sound: every line blank, a comment, a section or a
// setting, and the edition keys (DBType, MultiDB) numbers where present. A missing file is
// sound (every setting has its default). Otherwise false with the text to show, naming the
// file and the line, so that a damaged file never silently moves an installation to
// another edition.
bool check(QString* error = nullptr);
bool check(const QString& file, QString* error);

QString readString(const QString& section, const QString& key, const QString& defaultValue);
// The display patterns of section FloatSet (PriceSet, MoneySet, CountSet; "0.00" where
// missing) into the application state, by which grids, prints, exports and the command
// line show numbers.
void loadDisplayPatterns();
int readInt(const QString& section, const QString& key, int defaultValue);
bool hasSection(const QString& section);

// Both return false and set *error to the platform's text on failure.
bool writeString(const QString& section, const QString& key, const QString& value, QString* error = nullptr);
bool writeInt(const QString& section, const QString& key, int value, QString* error = nullptr);

// Writes the defaults of a new installation, in their fixed order, creating the file.
bool writeDefaults(QString* error = nullptr);

}

}
