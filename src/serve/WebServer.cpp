/*
 * Serves the WebApp over Qt's HTTP server, plain or TLS, with a byte guard put on each socket
 * before the HTTP server reads from it. listenOn picks the listener: GuardedTcpServer adds the
 * guard in incomingConnection, and the TLS server adds it when its handshake starts. Either way,
 * bind then hands the listener to the base class. handleRequest copies the parsed request into a
 * WebRequest, asks WebApp::handle for the answer, writes it, and logs one line. The guard keeps
 * its running count and its refusal flag as dynamic properties on the socket itself.
 */
#include "serve/WebServer.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace nv::serve {

namespace {

// Names of the dynamic properties kept on each guarded socket: the bytes counted since the last
// answer, and whether the connection has already been refused.
const char* const kSeen = "nvRequestBytes";
const char* const kRefused = "nvRefused";

// A plain listener whose sockets get the size guard before the HTTP server reads them.
class GuardedTcpServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

protected:
    // The guard is connected here, before the socket is queued, so its readyRead handler runs
    // before the HTTP server's reader; Qt calls handlers in the order they were connected.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        // A descriptor that cannot be adopted drops the connection; the socket never reaches the
        // pending queue.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        guardRequestSize(socket, WebApp::kMaxRequestBytes);
        // Queues the socket for nextPendingConnection, which is how the bound HTTP server receives
        // it.
        addPendingConnection(socket);
    }
};

// Gives the reason phrase for the status line the guard writes by hand; any status not listed gets
// the generic phrase.
QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    default: return "Error";
    }
}

}

void guardRequestSize(QTcpSocket* socket, qint64 limit)
{
    // Any write, that is an answer going out, resets the count to zero, so on a kept-alive
    // connection the limit applies to each request separately.
    QObject::connect(socket, &QIODevice::bytesWritten, socket, [socket](qint64) { socket->setProperty(kSeen, 0); });
    QObject::connect(socket, &QIODevice::readyRead, socket, [socket, limit] {
        // Once a connection is refused, whatever else arrives is drained and thrown away, so
        // nothing piles up while the client keeps sending.
        if (socket->property(kRefused).toBool()) {
            socket->readAll();
            return;
        }
        // The count adds what is waiting now to what was counted before. Example with a limit of
        // 1000: reads of 5000 and then 5000 bytes give 5000 and then 10000, and the second passes
        // 1000 + 8192 = 9192.
        const qint64 seen = socket->property(kSeen).toLongLong() + socket->bytesAvailable();
        socket->setProperty(kSeen, seen);
        if (seen <= limit + 8 * 1024)   // the head of a request of the largest size allowed
            return;
        // Read and dropped here, so the HTTP server never buffers it.
        socket->readAll();
        // The flag is set before the answer is written, so data arriving from here on takes the
        // drain path above.
        socket->setProperty(kRefused, true);
        const QByteArray text = QByteArrayLiteral("请求太大。\n");
        // The 413 is written straight to the raw socket, past the HTTP server, with an exact
        // Content-Length and Connection: close.
        socket->write("HTTP/1.1 413 " + reasonOf(413) + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                      + QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
        // Closing at once would reset a connection whose client is still sending, and with it
        // the answer; the rest is read and dropped until the client goes, or ten seconds pass.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
        // Uses the layout of handleRequest's log line, with dashes where operator, method and path
        // would be.
        std::fprintf(stderr, "%s %s - - - 413\n", qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)),
                     qPrintable(socket->peerAddress().toString()));
    });
}

WebServer::WebServer(WebApp& app, QObject* parent) : QAbstractHttpServer(parent), m_app(app) {}

quint16 WebServer::listenOn(const QHostAddress& address, quint16 port, const std::optional<QSslConfiguration>& tls, QString* error)
{
    QTcpServer* server = nullptr;
    // QSslServer creates its sockets itself, so the guard is attached from its
    // startedEncryptionHandshake signal instead.
    if (tls) {
        auto* ssl = new QSslServer(this);
        ssl->setSslConfiguration(*tls);
        // The socket exists before its handshake; the guard comes before the HTTP server's reader.
        connect(ssl, &QSslServer::startedEncryptionHandshake, ssl,
                [](QSslSocket* socket) { guardRequestSize(socket, WebApp::kMaxRequestBytes); });
        server = ssl;
    } else {
        server = new GuardedTcpServer(this);
    }
    // On failure the listener is deleted and 0 is returned; *error is filled only when a pointer
    // is given.
    if (!server->listen(address, port)) {
        if (error)
            *error = server->errorString();
        delete server;
        return 0;
    }
    bind(server);
    // serverPort gives the port actually bound, so asking for port 0 returns the one the system
    // chose.
    return server->serverPort();
}

bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    WebRequest r;
    // Any method outside the seven listed reaches the WebApp as OTHER.
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: r.method = "GET"; break;
    case QHttpServerRequest::Method::Post: r.method = "POST"; break;
    case QHttpServerRequest::Method::Put: r.method = "PUT"; break;
    case QHttpServerRequest::Method::Delete: r.method = "DELETE"; break;
    case QHttpServerRequest::Method::Head: r.method = "HEAD"; break;
    case QHttpServerRequest::Method::Options: r.method = "OPTIONS"; break;
    case QHttpServerRequest::Method::Patch: r.method = "PATCH"; break;
    default: r.method = "OTHER"; break;
    }
    r.path = request.url().path();
    r.query = request.query();
    // Several Cookie headers are joined with "; " into one value; for Content-Type, a later header
    // overwrites an earlier one.
    for (const auto& [name, value] : request.headers()) {
        if (name.compare("cookie", Qt::CaseInsensitive) == 0)
            r.cookie += (r.cookie.isEmpty() ? QByteArray() : QByteArray("; ")) + value;
        else if (name.compare("content-type", Qt::CaseInsensitive) == 0)
            r.contentType = value;
    }
    r.body = request.body();
    r.address = request.remoteAddress().toString();

    const WebResponse answer = m_app.handle(r);
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
    // Order on the wire: security headers, then the answer's own headers, then Content-Type and
    // Content-Length.
    for (const auto& [name, value] : WebApp::securityHeaders())
        responder.writeHeader(name, value);
    for (const auto& [name, value] : answer.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Type", answer.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    responder.writeBody(answer.body);
    // The path is percent-encoded except for slashes, so spaces or control characters cannot split
    // or fake a log line.
    std::fprintf(stderr, "%s %s %s %s %s %d\n", qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)),
                 qPrintable(r.address), answer.operatorCode.isEmpty() ? "-" : answer.operatorCode.toUtf8().constData(),
                 r.method.constData(), QUrl::toPercentEncoding(r.path, "/").constData(), answer.status);
    // Returning true tells QAbstractHttpServer that the request was answered here.
    return true;
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Replies with a bare 404 status through Qt's responder.
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}
