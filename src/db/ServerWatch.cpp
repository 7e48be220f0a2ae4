#include "db/ServerWatch.h"

#include "db/Database.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace nv {

using Clock = std::chrono::steady_clock;

namespace {

std::atomic<long long> g_marginMs{5000};
std::atomic<long long> g_graceMs{2000};

}

struct ServerWatch::Entry
{
    ~Entry()
    {
        if (cancel)
            PQfreeCancel(cancel);
    }
    std::mutex mutex;             // guards the fields below against the watchdog
    Clock::time_point since{};    // start of the outermost call in flight; default: none
    int depth = 0;
    std::chrono::milliseconds limit{0};
    bool cancelSent = false;
    std::atomic<bool> cut{false};
    int socket = -1;
    PGcancel* cancel = nullptr;   // read-only once made; PQcancel may run on any thread
};

namespace {

// The watchdog: one thread for the whole program, started with the first watched connection.
// It and its list are never destroyed, so no watched call can outlive them at exit.
class Watchdog
{
public:
    static Watchdog& instance()
    {
        static Watchdog* w = new Watchdog;
        return *w;
    }

    void add(const std::shared_ptr<ServerWatch::Entry>& e)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(e);
        if (!m_started) {
            m_started = true;
            std::thread([this] { run(); }).detach();
        }
    }

    void remove(const ServerWatch::Entry* e)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_entries, [e](const auto& p) { return p.get() == e; });
    }

private:
    void run()
    {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            std::vector<std::shared_ptr<ServerWatch::Entry>> entries;
            {
                std::lock_guard lock(m_mutex);
                entries = m_entries;
            }
            const auto now = Clock::now();
            for (const auto& e : entries)
                look(e, now);
        }
    }

    static void look(const std::shared_ptr<ServerWatch::Entry>& e, Clock::time_point now)
    {
        std::lock_guard lock(e->mutex);
        if (e->since == Clock::time_point{} || e->cut)
            return;
        const auto overdue = now - (e->since + e->limit);
        if (overdue < Clock::duration::zero())
            return;
        if (!e->cancelSent) {
            e->cancelSent = true;
            // The request opens a connection of its own to the server, which may hang as
            // well: it runs apart, holding the entry so the cancel object stays alive.
            std::thread([e] {
                char why[256];
                PQcancel(e->cancel, why, sizeof why);
            }).detach();
            return;
        }
        if (overdue >= std::chrono::milliseconds(g_graceMs.load())) {
            e->cut = true;
            ::shutdown(e->socket, SHUT_RDWR);
        }
    }

    std::mutex m_mutex;
    std::vector<std::shared_ptr<ServerWatch::Entry>> m_entries;
    bool m_started = false;
};

}

pg_conn* postgresConnection(const QSqlDatabase& handle)
{
    if (!handle.isOpen() || !handle.driver())
        return nullptr;
    const QVariant v = handle.driver()->handle();
    // The driver registers the pointer under the struct's own name.
    if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}

ServerWatch::ServerWatch(const QSqlDatabase& handle)
{
    const int seconds = Database::statementTimeout();
    PGconn* conn = postgresConnection(handle);
    if (!conn || seconds <= 0 || PQsocket(conn) < 0)
        return;
    auto e = std::make_shared<Entry>();
    e->socket = PQsocket(conn);
    e->cancel = PQgetCancel(conn);
    e->limit = unansweredAfter();
    if (!e->cancel)
        return;
    m_entry = e;
    Watchdog::instance().add(e);
}

ServerWatch::~ServerWatch()
{
    if (m_entry)
        Watchdog::instance().remove(m_entry.get());
}

bool ServerWatch::wasCut() const { return m_entry && m_entry->cut; }

std::chrono::milliseconds ServerWatch::unansweredAfter()
{
    const int seconds = Database::statementTimeout();
    if (seconds <= 0)
        return std::chrono::milliseconds::zero();
    return std::chrono::seconds(seconds) + std::chrono::milliseconds(g_marginMs.load());
}

void ServerWatch::setMargins(std::chrono::milliseconds margin, std::chrono::milliseconds grace)
{
    g_marginMs = margin.count();
    g_graceMs = grace.count();
}

ServerWatch::Call::Call(ServerWatch* watch) : m_watch(watch && watch->m_entry ? watch : nullptr)
{
    if (!m_watch)
        return;
    Entry& e = *m_watch->m_entry;
    std::lock_guard lock(e.mutex);
    if (e.depth++ == 0) {
        e.since = Clock::now();
        e.cancelSent = false;
    }
}

ServerWatch::Call::~Call()
{
    if (!m_watch)
        return;
    Entry& e = *m_watch->m_entry;
    std::lock_guard lock(e.mutex);
    if (--e.depth == 0)
        e.since = {};
}

}
