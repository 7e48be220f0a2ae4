/*
 * Runs the "serve" command. It parses the options, loads the certificate and key when given, opens
 * the account set, switches the connection to read-only and loads the display patterns. Then it
 * starts the web server and prints its address. The event loop runs until SIGINT or SIGTERM.
 * Option errors end with the usage status, before any file or database is touched.
 */
#include "serve/ServeCommand.h"

#include "base/SysSet.h"
#include "db/DataModule.h"
#include "serve/WebApp.h"
#include "serve/WebServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace nv::serve {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Both ends of a socket pair: the signal handler writes a byte into one end, and a notifier in the
// event loop reads the other end.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    // The handler only calls write, which may be called from a signal handler. Quitting happens
    // later in the event loop.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &c, 1);
}

// SIGINT and SIGTERM end the event loop: the answer in progress is finished, the
// connection closed and the process ends with status 0.
void quitOnSignals()
{
    // If the pair cannot be made, no handlers are installed and the two signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal carry on instead of failing.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// Reads the PEM certificate chain and the unencrypted PEM key into tls. On failure it returns
// false with a message and leaves tls unchanged.
bool loadTls(const ServeOptions& o, QSslConfiguration* tls, QString* message)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(o.cert, QSsl::Pem);
    if (chain.isEmpty()) {
        *message = S("读不出证书文件“%1”（应为 PEM 格式）。").arg(o.cert);
        return false;
    }
    QFile file(o.key);
    if (!file.open(QIODevice::ReadOnly)) {
        *message = S("读不出私钥文件“%1”：%2").arg(o.key, file.errorString());
        return false;
    }
    const QByteArray pem = file.readAll();
    QSslKey key;
    // The key file is tried as RSA, then EC, then DSA; the first form that parses is used.
    for (const QSsl::KeyAlgorithm a : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        key = QSslKey(pem, a, QSsl::Pem);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        *message = S("读不出私钥文件“%1”（应为不加密码的 PEM 格式）。").arg(o.key);
        return false;
    }
    *tls = QSslConfiguration::defaultConfiguration();
    tls->setLocalCertificateChain(chain);
    tls->setPrivateKey(key);
    // Clients are not asked for certificates; the server only presents its own.
    tls->setPeerVerifyMode(QSslSocket::VerifyNone);
    return true;
}

int serveCommand(cli::Context& ctx)
{
    ServeOptions o;
    QString message;
    if (!parseServeOptions(ctx, &o, &message)) {
        ctx.err << message << "\n";
        return cli::ExitUsage;
    }
    std::optional<QSslConfiguration> tls;
    if (!o.cert.isEmpty()) {
        QSslConfiguration c;
        if (!loadTls(o, &c, &message)) {
            ctx.err << message << "\n";
            return cli::ExitFailed;
        }
        tls = c;
    }
    DataModule dm;
    if (const Outcome opened = cli::openAccountSet(ctx, dm); !opened.ok())
        return cli::exitStatusOf(opened);
    Database& db = DataModule::db();
    QString error;
    if (!makeReadOnly(db, &error)) {
        ctx.err << error << "\n";
        return cli::ExitFailed;
    }
    SysSet::loadDisplayPatterns();   // numbers as the pages of the desktop show them

    WebApp app(db, tls.has_value());
    WebServer server(app);
    // A returned port of 0 means listening failed; otherwise the returned port is the one printed.
    const quint16 port = server.listenOn(o.address, o.port, tls, &error);
    if (port == 0) {
        ctx.err << S("不能在 %1:%2 上提供服务：%3").arg(o.address.toString()).arg(o.port).arg(error) << "\n";
        return cli::ExitFailed;
    }
    // An IPv6 address goes in brackets so the printed URL is valid.
    const QString host = o.address.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + o.address.toString() + QLatin1Char(']')
                                                                               : o.address.toString();
    ctx.out << S("网页查询已开始：%1://%2:%3/ （按 Ctrl+C 停止）").arg(tls ? S("https") : S("http"), host).arg(port) << "\n";
    // Flushed so the address appears before exec() blocks.
    ctx.out.flush();
    quitOnSignals();
    QCoreApplication::exec();
    ctx.out << S("网页查询已停止。") << "\n";
    return cli::ExitOk;
}

}

// Takes --listen, --cert and --key from the arguments. Any argument left over is an error. The
// function also enforces that a certificate and key go together and that a non-loopback address
// needs them.
bool parseServeOptions(cli::Context& ctx, ServeOptions* o, QString* message)
{
    for (const QString& option : {QStringLiteral("--listen"), QStringLiteral("--cert"), QStringLiteral("--key")}) {
        const qsizetype at = ctx.args.indexOf(option);
        // An option that is last, or followed by another "--" option, has no value.
        if (at >= 0 && (at + 1 >= ctx.args.size() || ctx.args.at(at + 1).startsWith(QLatin1String("--")))) {
            *message = S("选项 %1 缺少参数。").arg(option);
            return false;
        }
    }
    const QString listen = ctx.takeOption(QStringLiteral("--listen")).trimmed();
    o->cert = ctx.takeOption(QStringLiteral("--cert")).trimmed();
    o->key = ctx.takeOption(QStringLiteral("--key")).trimmed();
    if (!ctx.args.isEmpty()) {
        *message = S("无法识别的参数：%1").arg(ctx.args.join(QLatin1Char(' ')));
        return false;
    }
    if (!listen.isEmpty()) {
        // The last colon splits host from port, so IPv6 colons stay in the host: "[::1]:8080"
        // gives host "::1" and port 8080. Text with no colon gets port 0 and is refused.
        const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const uint port = colon < 0 ? 0 : listen.mid(colon + 1).toUInt(&ok);
        QString host = colon < 0 ? QString() : listen.left(colon);
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
        if (!ok || port == 0 || port > 65535 || !o->address.setAddress(host)) {
            *message = S("--listen 的地址“%1”不对，格式如：127.0.0.1:8080 或 0.0.0.0:8443").arg(listen);
            return false;
        }
        o->port = quint16(port);
    }
    if (o->cert.isEmpty() != o->key.isEmpty()) {
        *message = S("--cert 和 --key 必须一起给出。");
        return false;
    }
    // Serving on a non-loopback address requires HTTPS.
    if (!o->address.isLoopback() && o->cert.isEmpty()) {
        *message = S("在 127.0.0.1 以外的地址上提供服务必须用 --cert 和 --key 给出证书和私钥（HTTPS），密码才不会以明文经过网络。");
        return false;
    }
    return true;
}

bool makeReadOnly(Database& db, QString* error)
{
    // Returns whether the statement ran; on failure, error holds the reason.
    return db.exec(db.isSqlite() ? QStringLiteral("PRAGMA query_only = ON")
                                 : QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"),
                   error);
}

cli::Command serveCommandRow()
{
    // The command's name, its handler and its one-line help text.
    return {{QStringLiteral("serve")}, serveCommand,
            "serve [--listen 地址:端口] [--cert 证书文件 --key 私钥文件]  在浏览器中只读查看账套（默认 127.0.0.1:8080；其它地址须用 HTTPS）"};
}

}
