#pragma once

#include <chrono>
#include <memory>

class QSqlDatabase;
struct pg_conn;

namespace nv {

// Cuts a PostgreSQL connection whose server stopped answering.
//
// The server's own statement_timeout cannot fire in a backend that is stopped or starved, and
// TCP keepalives are answered by a live kernel, so a statement could wait for ever. While a
// call is in flight on a watched connection, a watchdog thread looks at it once a second:
// when the call has run past the statement timeout plus a margin it asks the server to cancel
// (libpq's cancel request); if the call is still in flight a grace period later, it shuts the
// connection's socket, so the call returns with an error and the connection is known cut.
class ServerWatch
{
public:
    // Watches the connection behind handle; does nothing for other drivers or when the
    // statement timeout is 0 (no limit).
    explicit ServerWatch(const QSqlDatabase& handle);
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    // Whether the watchdog cut this connection: every later error on it means "not answering".
    bool wasCut() const;

    // One blocking call on the connection (a statement, a fetch, a copy).
    class Call
    {
    public:
        explicit Call(ServerWatch* watch);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        ServerWatch* m_watch;
    };

    // Time past the statement timeout before a call counts as unanswered, and the grace
    // between the cancel request and the cut (shortened by tests).
    // How long a call or a server program may go without answer: the statement timeout plus
    // the margin; zero when there is no limit.
    static std::chrono::milliseconds unansweredAfter();
    static void setMargins(std::chrono::milliseconds margin, std::chrono::milliseconds grace);

    struct Entry;

private:
    std::shared_ptr<Entry> m_entry;
};

// libpq's connection behind an open handle of Qt's PostgreSQL driver; null for other drivers.
pg_conn* postgresConnection(const QSqlDatabase& handle);

}
