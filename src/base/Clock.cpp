#include "base/Clock.h"

namespace nv::Clock {

static QDateTime& fixed()
{
    static QDateTime t;
    return t;
}

QDateTime now()
{
    const QDateTime t = fixed().isValid() ? fixed() : QDateTime::currentDateTime();
    return t.addMSecs(-t.time().msec());   // stamps carry whole seconds
}

QDate today() { return now().date(); }

void setFixed(const QDateTime& t) { fixed() = t; }

}
