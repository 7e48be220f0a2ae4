#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

namespace nv::serve {

// Slows down password guessing at the login page. Wrong logins are counted per operator
// code and per client address; the first five of either are free, and after each further
// one the next try must wait twice as long as the last wait (1 s, 2 s, 4 s … at most 15
// minutes). A try that comes too early is answered at once with the time to wait, without
// checking the password: the server never sleeps. A good login clears the operator's count.
class LoginThrottle
{
public:
    static constexpr int kFreeTries = 5;
    static constexpr qint64 kLongestWait = 15 * 60;

    // Seconds still to wait before the operator may try from the address; 0 when he may.
    qint64 waitSeconds(const QString& operatorCode, const QString& address) const;
    void failed(const QString& operatorCode, const QString& address);
    void succeeded(const QString& operatorCode);

private:
    struct Count
    {
        int failures = 0;
        QDateTime until;   // no try before this moment
    };
    qint64 waitOf(const QString& key) const;
    void fail(const QString& key);
    QHash<QString, Count> m_counts;
};

}
