#pragma once

#include "db/Database.h"

#include <QString>

class QWidget;

namespace nv {

// Printing a bill by its print kind's name ("btCKJH"), for the bill pages. An unknown name
// prints nothing. The list prints the stored bill (PrintRecord); the entry form tells the
// user to save first when the bill is not stored yet (PrintBill).
bool printStoredBill(Database& db, const QString& printKindName, const QString& billCode, QWidget* parent);
bool printFormBill(Database& db, const QString& printKindName, const QString& billCode, QWidget* parent);

}
