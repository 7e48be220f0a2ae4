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
    // A display pattern is a few characters long.
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    return int(dot < 0 ? pattern.size() : pattern.size() - (dot + 1));
}

QString patternForDecimals(int decimals)
{
    return QStringLiteral("0.") + QString(qMax(0, decimals), QLatin1Char('0'));
}

}
