#pragma once

#include "base/Actor.h"
#include "serve/LoginThrottle.h"
#include "serve/SessionStore.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace nv {
class Database;
}

namespace nv::serve {

// One request as the web view sees it, whatever carried it.
struct WebRequest
{
    QByteArray method;         // "GET", "POST", …
    QString path;              // decoded, without the query
    QUrlQuery query;
    QByteArray cookie;         // the Cookie header
    QByteArray contentType;
    QByteArray body;
    QString address;           // the client's
};

struct WebResponse
{
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;   // beyond the security headers
    QString operatorCode;      // who asked, for the log; empty before a login
};

// The web view: read-only pages of one open account set for operators who logged in with
// their desktop code and password. Every page and download asks the rights service with
// the session's operator; nothing here writes to the account set (the server also opens
// it read-only). Only GET, and POST for login and logout, are answered; any other method
// is 405, any other path 404.
class WebApp
{
public:
    // secure: served over HTTPS, so the session cookie is marked Secure.
    WebApp(Database& db, bool secure);

    WebResponse handle(const WebRequest& request);

    // Requests larger than this (head and body) are refused with 413.
    static constexpr qint64 kMaxRequestBytes = 64 * 1024;
    static constexpr const char* kCookieName = "nvsession";

    // The headers every answer carries.
    static QList<QPair<QByteArray, QByteArray>> securityHeaders();

private:
    WebResponse route(const WebRequest& request, const Actor& actor);
    WebResponse loginPage(const QString& message, const QString& who, int status = 200);
    WebResponse login(const WebRequest& request);
    WebResponse logout(const WebRequest& request);
    QByteArray sessionId(const WebRequest& request) const;

    Database& m_db;
    bool m_secure;
    SessionStore m_sessions;
    LoginThrottle m_throttle;
};

WebResponse redirect(const QString& location);
WebResponse plainError(int status, const QString& text);

}
