#pragma once

#include "base/Money.h"

#include <QString>

namespace nv {

// The plain decimal text of an amount: no grouping, no trailing zeros ("500", "-12.5",
// "0.0001", "0"), as amounts are written into grid cells and edit boxes.
inline QString plainMoneyText(Money m)
{
    QString t = m.toDecimalText();
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

}
