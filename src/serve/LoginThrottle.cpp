/*
 * Counts failed logins in one hash, with operator codes under "o:" keys and client addresses under
 * "a:" keys so the two kinds never collide.
 */
#include "serve/LoginThrottle.h"

#include "base/Clock.h"

#include <algorithm>

namespace nv::serve {

namespace {

QString operatorKey(const QString& code) { return QStringLiteral("o:") + code.trimmed(); }
QString addressKey(const QString& address) { return QStringLiteral("a:") + address; }

}

qint64 LoginThrottle::waitOf(const QString& key) const
{
    const auto it = m_counts.constFind(key);
    if (it == m_counts.constEnd() || !it->until.isValid())
        return 0;
    const qint64 ms = Clock::now().msecsTo(it->until);
    // Rounds up to whole seconds, e.g. 1500 ms left gives 2; a past moment gives 0.
    return ms <= 0 ? 0 : (ms + 999) / 1000;
}

qint64 LoginThrottle::waitSeconds(const QString& operatorCode, const QString& address) const
{
    return std::max(waitOf(operatorKey(operatorCode)), waitOf(addressKey(address)));
}

void LoginThrottle::fail(const QString& key)
{
    Count& c = m_counts[key];
    ++c.failures;
    if (c.failures < kFreeTries)
        return;
    // The fifth failure gives step 0, a 1 s wait; the sixth 2 s. Capping the step at 20 keeps the
    // shift small, and kLongestWait then caps the wait, e.g. the fifteenth failure gives 1024 s,
    // cut to 900.
    const int step = std::min(c.failures - kFreeTries, 20);
    c.until = Clock::now().addSecs(std::min<qint64>(qint64(1) << step, kLongestWait));
}

void LoginThrottle::failed(const QString& operatorCode, const QString& address)
{
    fail(operatorKey(operatorCode));
    fail(addressKey(address));
}

void LoginThrottle::succeeded(const QString& operatorCode)
{
    // Only the operator's count is removed; the address keeps its failures.
    m_counts.remove(operatorKey(operatorCode));
}

}
