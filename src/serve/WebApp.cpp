/*
 * Answers each request in a fixed order: the size limit, the stylesheet, login and logout, unknown
 * paths (404), other methods (405), and only then the session, so an unknown path is 404 without
 * any login. A valid session's operator goes to route, which loads his grants and hands over to
 * renderPage. login consults the throttle before authenticating and, on success, replaces any
 * earlier session id with a fresh cookie. Sessions and failure counts live in m_sessions and
 * m_throttle for the app's lifetime.
 */
#include "serve/WebApp.h"

#include "admin/Login.h"
#include "db/Database.h"
#include "serve/Html.h"
#include "serve/WebPages.h"

namespace nv::serve {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// The value of a cookie in a Cookie header ("a=1; nvsession=…").
QByteArray cookieValue(const QByteArray& header, const QByteArray& name)
{
    // Returns the first cookie whose trimmed part starts with name=. With name nvsession and
    // header "a=1; nvsession=ab12", the part "nvsession=ab12" yields "ab12". If the cookie is
    // absent the result is empty, which touch treats as an unknown id.
    for (const QByteArray& part : header.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.startsWith(name + '='))
            return p.mid(name.size() + 1);
    }
    return {};
}

// The fields of an application/x-www-form-urlencoded body.
QUrlQuery formFields(const QByteArray& body)
{
    QByteArray b = body;
    // Form encoding writes spaces as '+', which QUrlQuery does not turn back into spaces, so
    // replacing them first turns "a+b" into "a b". A literal plus arrives as %2B and survives.
    b.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(b));
}

QString formValue(const QUrlQuery& form, const QString& key)
{
    return form.queryItemValue(key, QUrl::FullyDecoded);
}

}

WebResponse redirect(const QString& location)
{
    WebResponse r;
    r.status = 303;
    r.contentType = "text/plain; charset=utf-8";
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

WebResponse plainError(int status, const QString& text)
{
    WebResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = text.toUtf8() + '\n';
    return r;
}

WebApp::WebApp(Database& db, bool secure) : m_db(db), m_secure(secure) {}

QList<QPair<QByteArray, QByteArray>> WebApp::securityHeaders()
{
    // No script at all, styles only from the server's own stylesheet, forms post only back
    // to it, and no page of it framed elsewhere.
    return {{"Content-Security-Policy",
             "default-src 'none'; style-src 'self'; img-src 'self' data:; form-action 'self'; "
             "frame-ancestors 'none'; base-uri 'none'"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "no-referrer"},
            {"X-Frame-Options", "DENY"},
            {"Cache-Control", "no-store"}};
}

QByteArray WebApp::sessionId(const WebRequest& request) const
{
    return cookieValue(request.cookie, kCookieName);
}

WebResponse WebApp::handle(const WebRequest& request)
{
    // The limit counts only the body and the path, not the other headers. Anything over 64 KiB
    // together is 413 before any route or session work.
    if (request.body.size() + request.path.size() > kMaxRequestBytes)
        return plainError(413, S("请求太大。"));
    const bool isGet = request.method == "GET";
    const bool isPost = request.method == "POST";
    if (request.path == QLatin1String("/style.css")) {
        if (!isGet)
            return plainError(405, S("不允许的请求方法。"));
        WebResponse r;
        r.contentType = "text/css; charset=utf-8";
        r.body = Html::styleSheet();
        return r;
    }
    if (request.path == QLatin1String("/login")) {
        if (isPost)
            return login(request);
        if (!isGet)
            return plainError(405, S("不允许的请求方法。"));
        return loginPage({}, {});
    }
    if (request.path == QLatin1String("/logout")) {
        if (!isPost)
            return plainError(405, S("不允许的请求方法。"));
        return logout(request);
    }
    if (!isKnownPath(request.path))
        return plainError(404, S("没有这个页面。"));
    if (!isGet)
        return plainError(405, S("不允许的请求方法。"));
    // touch also restarts the idle time, so every page request keeps the session alive. A missing
    // cookie gives an empty id and a redirect to the login page.
    const std::optional<Actor> actor = m_sessions.touch(sessionId(request));
    if (!actor)
        return redirect(QStringLiteral("/login"));
    WebResponse r = route(request, *actor);
    r.operatorCode = actor->code;
    return r;
}

WebResponse WebApp::route(const WebRequest& request, const Actor& actor)
{
    PageContext ctx{m_db, actor, request, {}};
    QString error;
    if (!ctx.grants.load(m_db, actor, &error))
        return plainError(500, error);
    return renderPage(ctx);
}

WebResponse WebApp::loginPage(const QString& message, const QString& who, int status)
{
    QString body = QStringLiteral("<form method=\"post\" action=\"/login\" class=\"login\">");
    if (!message.isEmpty())
        body += Html::notice(message, true);
    body += QStringLiteral("<label>用户编码<input name=\"code\" value=\"%1\" autocomplete=\"username\" required></label>"
                           "<label>密码<input name=\"password\" type=\"password\" autocomplete=\"current-password\"></label>"
                           "<button type=\"submit\">登陆</button></form>")
                .arg(Html::html(who));
    WebResponse r;
    r.status = status;
    r.body = Html::page(S("系统登陆"), body);
    return r;
}

WebResponse WebApp::login(const WebRequest& request)
{
    const QUrlQuery form = formFields(request.body);
    const QString who = formValue(form, QStringLiteral("code")).trimmed();
    const QString password = formValue(form, QStringLiteral("password"));
    // The count is kept per operator, whether he was named by code or by name.
    QString key = who;
    // Looking up by code first, then by name, makes both spellings of one operator share a
    // throttle key. A name that matches no operator stays as typed.
    if (const auto byCode = Login::lookupByCode(m_db, who))
        key = byCode->code;
    else if (const auto byName = Login::lookupByName(m_db, who))
        key = byName->code;
    const qint64 wait = m_throttle.waitSeconds(key, request.address);
    if (wait > 0) {
        WebResponse r = loginPage(S("登陆失败的次数太多，请%1秒后再试。").arg(wait), who, 429);
        r.headers.append({"Retry-After", QByteArray::number(wait)});
        return r;
    }
    Actor actor;
    const Notice refused = Login::authenticate(m_db, who, password, &actor);
    if (!refused.isEmpty()) {
        // An Error notice is a failure of the system, not of the password, so it answers 500 and
        // is not counted as a failed attempt.
        if (refused.kind == Prompt::Kind::Error)
            return loginPage(refused.text, who, 500);
        m_throttle.failed(key, request.address);
        return loginPage(refused.text, who, 401);
    }
    m_throttle.succeeded(key);
    // A new id at every login: an id known before the login never becomes a session.
    m_sessions.close(sessionId(request));
    const QByteArray id = m_sessions.open(actor);
    WebResponse r = redirect(QStringLiteral("/"));
    r.operatorCode = actor.code;
    // HttpOnly keeps the id from page scripts, and SameSite=Strict keeps other sites' requests
    // from carrying it. Secure is added only over HTTPS, because a browser would not send a Secure
    // cookie back over plain HTTP.
    QByteArray cookie = QByteArray(kCookieName) + '=' + id + "; Path=/; HttpOnly; SameSite=Strict";
    if (m_secure)
        cookie += "; Secure";
    r.headers.append({"Set-Cookie", cookie});
    return r;
}

WebResponse WebApp::logout(const WebRequest& request)
{
    m_sessions.close(sessionId(request));
    WebResponse r = redirect(QStringLiteral("/login"));
    // An empty value with Max-Age=0 makes the browser delete the cookie. Path matches the one set
    // at login, so the same cookie is the one replaced.
    QByteArray cookie = QByteArray(kCookieName) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict";
    if (m_secure)
        cookie += "; Secure";
    r.headers.append({"Set-Cookie", cookie});
    return r;
}

}
