#pragma once

#include "base/Clock.h"
#include "base/PasswordHash.h"
#include "core/CliFixture.h"
#include "serve/ServeCommand.h"
#include "serve/WebApp.h"
#include "serve/WebServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QFile>
#include <QTcpSocket>

namespace nv::test {

// An answer as a browser receives it.
struct HttpReply
{
    int status = 0;
    QHash<QByteArray, QByteArray> headers;   // lower-cased names
    QByteArray body;
    QString text() const { return QString::fromUtf8(body); }
    QByteArray header(const char* name) const { return headers.value(QByteArray(name)); }
    // The session cookie's value from Set-Cookie, or empty.
    QByteArray sessionCookie() const
    {
        const QByteArray c = header("set-cookie");
        const QByteArray prefix = QByteArray(serve::WebApp::kCookieName) + '=';
        return c.startsWith(prefix) ? c.mid(prefix.size(), c.indexOf(';') - prefix.size()) : QByteArray();
    }
};

// A served account set on either engine: the command-line fixture's account set, a second
// connection to it made read-only as `norvale serve` makes it, the web view on a free
// loopback port, and a small HTTP/1.1 client that speaks to it over a socket. Operators:
//   admin  password "adminpw" (every right)
//   u1     "张三", password "pw1", with only the rights given by grant()
class ServeTest : public CliTest<>
{
protected:
    void SetUp() override
    {
        CliTest<>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* sql : {"DELETE FROM ZlUserInfo", "DELETE FROM ZlUserModule"})
            ASSERT_TRUE(target().exec(QString::fromLatin1(sql)));
        addOperator(QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("adminpw"));
        addOperator(QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("pw1"));
        QString err;
        m_served = isSqlite() ? Database::openSqlite(m_home->path() + QStringLiteral("data/命令测试.db"), &err)
                              : accountSet().openAnother(&err);
        ASSERT_TRUE(m_served) << err.toStdString();
        ASSERT_TRUE(serve::makeReadOnly(*m_served, &err)) << err.toStdString();
        m_app = std::make_unique<serve::WebApp>(*m_served, false);
        m_server = std::make_unique<serve::WebServer>(*m_app);
        m_port = m_server->listenOn(QHostAddress::LocalHost, 0, std::nullopt, &err);
        ASSERT_NE(m_port, 0) << err.toStdString();
    }
    void TearDown() override
    {
        Clock::setFixed({});
        m_server.reset();
        m_app.reset();
        m_served.reset();
        CliTest<>::TearDown();
    }

    void exec(const QString& sql)
    {
        QString err;
        ASSERT_TRUE(target().exec(sql, &err)) << sql.toStdString() << ": " << err.toStdString();
    }
    QString flag(bool on) const { return isSqlite() ? (on ? QStringLiteral("1") : QStringLiteral("0")) : (on ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); }

    // Hashing is slow on purpose; each password is hashed once per run.
    void addOperator(const QString& code, const QString& name, const QString& password)
    {
        static QHash<QString, QString> hashes;
        if (!hashes.contains(password))
            hashes.insert(password, PasswordHash::hash(password));
        SqlQuery q(target(), QStringLiteral("INSERT INTO ZlUserInfo(UserCode, UserName, UserPassWord, UseState) VALUES(:c, :n, :p, 1)"));
        q.bindText(QStringLiteral(":c"), code).bindText(QStringLiteral(":n"), name).bindText(QStringLiteral(":p"), hashes.value(password));
        ASSERT_TRUE(q.exec()) << q.errorText().toStdString();
    }
    // Gives u1 the right of the menu item.
    void grant(const QString& menuKey)
    {
        SqlQuery q(target(), QStringLiteral("INSERT INTO ZlUserModule(UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                                            "VALUES('u1', :k, 0, :n, :n2, 1, 1)"));
        q.bindInt(QStringLiteral(":k"), ++m_nextKey).bindText(QStringLiteral(":n"), menuKey).bindText(QStringLiteral(":n2"), menuKey);
        ASSERT_TRUE(q.exec()) << q.errorText().toStdString();
    }

    // One request on a new connection; the answer once it has fully arrived (or the
    // connection closed).
    HttpReply request(const QByteArray& method, const QString& path, const QByteArray& cookie = {}, const QByteArray& body = {},
                      const QByteArray& contentType = "application/x-www-form-urlencoded")
    {
        QByteArray head = method + ' ' + QUrl(path).toEncoded() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        if (!cookie.isEmpty())
            head += "Cookie: " + QByteArray(serve::WebApp::kCookieName) + '=' + cookie + "\r\n";
        if (!body.isEmpty() || method == "POST")
            head += "Content-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        return raw(head + "\r\n" + body);
    }
    HttpReply get(const QString& path, const QByteArray& cookie = {}) { return request("GET", path, cookie); }
    HttpReply post(const QString& path, const QByteArray& form, const QByteArray& cookie = {}) { return request("POST", path, cookie, form); }

    HttpReply raw(const QByteArray& bytes)
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        s.write(bytes);
        QByteArray got;
        HttpReply r;
        qsizetype bodyAt = -1;
        qsizetype length = -1;
        QElapsedTimer guard;   // only against a hang: a reply that never comes fails the test
        guard.start();
        while (guard.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            got += s.readAll();
            if (bodyAt < 0 && (bodyAt = got.indexOf("\r\n\r\n")) >= 0) {
                bodyAt += 4;
                const QList<QByteArray> lines = got.left(bodyAt - 4).split('\n');
                r.status = lines.value(0).split(' ').value(1).toInt();
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
                }
                length = r.headers.value("content-length", "-1").toLongLong();
            }
            if (bodyAt >= 0 && length >= 0 && got.size() - bodyAt >= length)
                break;
            if (s.state() == QAbstractSocket::UnconnectedState && s.bytesAvailable() == 0)
                break;
        }
        if (bodyAt >= 0)
            r.body = got.mid(bodyAt);
        return r;
    }

    // Logs in and returns the session cookie.
    QByteArray logIn(const QString& code, const QString& password)
    {
        const HttpReply r = post(QStringLiteral("/login"), "code=" + QUrl::toPercentEncoding(code) + "&password=" + QUrl::toPercentEncoding(password));
        EXPECT_EQ(r.status, 303) << r.text().toStdString();
        return r.sessionCookie();
    }

    std::unique_ptr<Database> m_served;
    std::unique_ptr<serve::WebApp> m_app;
    std::unique_ptr<serve::WebServer> m_server;
    quint16 m_port = 0;
    int m_nextKey = 1000;
};

}
