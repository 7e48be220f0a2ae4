#include "base/AppState.h"

namespace nv {

static AppState& stateStorage()
{
    static AppState s;
    return s;
}

AppState& appState() { return stateStorage(); }

void resetAppState() { stateStorage() = AppState{}; }

int decimalsOfPattern(const QString& pattern)
{
    const int dot = pattern.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return pattern.size();
    return pattern.size() - (dot + 1);
}

QString patternForDecimals(int decimals)
{
    return QStringLiteral("0.") + QString(qMax(0, decimals), QLatin1Char('0'));
}

}
