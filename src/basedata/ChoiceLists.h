#pragma once

#include "db/Database.h"

#include <QList>
#include <QString>

namespace nv {

// The short master lists that drop-down boxes offer, read afresh each time a box opens so
// that another workstation's additions show.
enum class ChoiceList { Warehouses, Banks, FeeItems, InOutTypes };

struct Choice
{
    QString text;      // what the box shows: "1)主仓库", "2)工商银行)6222…", "运费"
    qint64 key = 0;    // the row's number where it has one
};

// In the list's order; empty when the list cannot be read (the box then stays empty).
QList<Choice> readChoices(Database& db, ChoiceList list);

}
