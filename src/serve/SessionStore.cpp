/*
 * Keeps the logged-in browsers in one hash from a random hex id to the operator and the time of
 * his last request. open makes a new id and sweeps out expired entries, touch checks an id and
 * refreshes its time, and close drops it.
 */
#include "serve/SessionStore.h"

#include "base/Clock.h"

#include <sodium.h>

namespace nv::serve {

QByteArray SessionStore::open(const Actor& actor)
{
    // sodium_init runs once, on the first open, before any random bytes are drawn.
    static const bool ready = sodium_init() >= 0;
    Q_UNUSED(ready);
    QByteArray raw(32, Qt::Uninitialized);
    randombytes_buf(raw.data(), size_t(raw.size()));
    const QByteArray id = raw.toHex();
    const QDateTime now = Clock::now();
    forgetExpired(now);
    m_sessions.insert(id, {actor, now});
    return id;
}

std::optional<Actor> SessionStore::touch(const QByteArray& id)
{
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return std::nullopt;
    const QDateTime now = Clock::now();
    if (it->lastSeen.secsTo(now) >= kIdleSeconds) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    it->lastSeen = now;
    return it->actor;
}

void SessionStore::close(const QByteArray& id)
{
    m_sessions.remove(id);
}

void SessionStore::forgetExpired(const QDateTime& now)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = it->lastSeen.secsTo(now) >= kIdleSeconds ? m_sessions.erase(it) : std::next(it);
}

}
