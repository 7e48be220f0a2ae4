#pragma once

#include "serve/WebApp.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <optional>

class QTcpSocket;

namespace nv::serve {

// The web view on Qt's HTTP server: turns each request into a WebRequest for the WebApp,
// writes its answer with the security headers, and logs one line per request to standard
// error (time, client, operator, method, path, status; never a query or a body). A
// connection that sends more than WebApp::kMaxRequestBytes before it is answered gets 413
// and is closed before the rest is read.
class WebServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit WebServer(WebApp& app, QObject* parent = nullptr);

    // Listens on the address (TLS with the configuration when given). Returns the port (the
    // one chosen when port is 0), or 0 with the reason in *error.
    quint16 listenOn(const QHostAddress& address, quint16 port, const std::optional<QSslConfiguration>& tls, QString* error);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    WebApp& m_app;
};

// Counts what a connection sends between answers and refuses it past the limit.
void guardRequestSize(QTcpSocket* socket, qint64 limit);

}
