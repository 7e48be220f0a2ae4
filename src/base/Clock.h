#pragma once

#include <QDateTime>

namespace nv {

// The system's clock. Bill numbers and stamps depend on today's date, so tests set it.
namespace Clock {
QDateTime now();
QDate today();
// Fixes the clock at the given moment; an invalid value returns to the real clock.
void setFixed(const QDateTime& t);
}

}
