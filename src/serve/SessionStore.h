#pragma once

#include "base/Actor.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <optional>

namespace nv::serve {

// The logged-in browsers: a session id (32 bytes from the system's CSPRNG, hex) names the
// operator who proved himself at the login page. A session ends at logout or after 30
// minutes without a request; the time is the system clock, which tests set.
class SessionStore
{
public:
    static constexpr qint64 kIdleSeconds = 30 * 60;

    QByteArray open(const Actor& actor);
    // The session's operator, and the idle time starts again; nullopt for an unknown or
    // expired id (an expired one is forgotten).
    std::optional<Actor> touch(const QByteArray& id);
    void close(const QByteArray& id);

private:
    struct Session
    {
        Actor actor;
        QDateTime lastSeen;
    };
    void forgetExpired(const QDateTime& now);
    QHash<QByteArray, Session> m_sessions;
};

}
