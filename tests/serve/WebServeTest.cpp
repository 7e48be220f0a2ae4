// The web view over HTTP on both engines: login and sessions, throttling, rights, the
// read-only promise, escaping, and figures equal to `norvale report`.
#include "serve/ServeFixture.h"

#include "basedata/ImportWorkbook.h"

#include <QCryptographicHash>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace nv;
using namespace nv::test;

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese texts below compare as QStrings.
QString S(const char* s) { return QString::fromUtf8(s); }

const QString kWrongPassword = S("登陆失败，验证用户和密码错误，请重新输入您的密码。");

// Adds a row-order-independent digest of the whole account set and a small sales fixture to
// ServeTest. NV_ON_BOTH_ENGINES at the end runs every test here on SQLite and on PostgreSQL.
class WebServeTest : public ServeTest
{
protected:
    // A digest of every row of every table, independent of row order.
    QByteArray contentDigest()
    {
        QStringList tables;
        // SQLite lists its tables in sqlite_master; PostgreSQL lists them in information_schema,
        // limited to the public schema. Sorting by name keeps the tables in the same order on both
        // sides of a comparison.
        SqlQuery t(target(), isSqlite() ? S("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
                                        : S("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' ORDER BY 1"));
        EXPECT_TRUE(t.exec()) << t.errorText().toStdString();
        while (t.next())
            tables << t.value(0).toString();
        QCryptographicHash all(QCryptographicHash::Sha256);
        for (const QString& name : tables) {
            SqlQuery q(target(), S("SELECT * FROM ") + name);
            EXPECT_TRUE(q.exec()) << q.errorText().toStdString();
            QStringList rows;
            while (q.next()) {
                QStringList cells;
                // Cells are joined with the 0x1f unit separator, which ordinary cell text is
                // unlikely to contain, so a change that moves text between neighbouring cells
                // still changes the row string.
                for (int i = 0; i < q.raw().record().count(); ++i)
                    cells << q.value(i).toString();
                rows << cells.join(QChar(0x1f));
            }
            // Sorting the row strings makes the digest ignore the order in which the engine
            // returns rows. Only a real difference in content can change the result.
            rows.sort();
            // Each table's name is hashed before its rows, so identical rows that move from one
            // table to another still change the digest.
            all.addData((name + QLatin1Char('\n') + rows.join(QLatin1Char('\n'))).toUtf8());
        }
        return all.result().toHex();
    }

    // XS.1 is an audited sale of 34.5 (12 × 2.875). XS.2 is an unaudited sale of 10 (4 × 2.5).
    // ST.1 is an audited return of 5 (2 × 2.5). All three are for customer K1 in March 2026.
    // flag() writes the boolean literal that each engine accepts.
    void salesFixture()
    {
        exec(S("INSERT INTO ZlCustom (CusCode, CusName) VALUES ('K1', '客户一')"));
        exec(S("INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, BillMoney, GetedMoney, IsSH) VALUES ('XS.1', '2026-03-02', 'K1', '客户一', 34.5, 0, %1)").arg(flag(true)));
        exec(S("INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, SpMoney) VALUES ('XS.1', 1, 'A1', '甲', 12, 2.875, 34.5)"));
        exec(S("INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, BillMoney, GetedMoney, IsSH) VALUES ('XS.2', '2026-03-05', 'K1', '客户一', 10, 0, %1)").arg(flag(false)));
        // This goods name contains a comma and double quotes, so the CSV comparison later
        // exercises quoting.
        exec(S("INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, SpMoney) VALUES ('XS.2', 1, 'A1', '甲, \"乙\"', 4, 2.5, 10)"));
        exec(S("INSERT INTO SXTH (BillCode, dDate, UnitCode, TheUnit, BillMoney, GetedMoney, IsSH) VALUES ('ST.1', '2026-03-05', 'K1', '客户一', 5, 0, %1)").arg(flag(true)));
        exec(S("INSERT INTO SXTH_2 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, SpMoney) VALUES ('ST.1', 1, 'A1', '甲', 2, 2.5, 5)"));
    }
};

TEST_P(WebServeTest, LogsInKeepsTheSessionAndLogsOut)
{
    // Without a session cookie, every page redirects with 303 to /login.
    EXPECT_EQ(get(S("/")).status, 303) << "a page needs a login";
    EXPECT_EQ(get(S("/")).header("location"), "/login");

    struct Case { const char* name; const char* form; int status; const char* text; };
    const Case refused[] = {
        {"wrong password", "code=u1&password=nope", 401, "登陆失败，验证用户和密码错误，请重新输入您的密码。"},
        {"unknown code", "code=nobody&password=pw1", 401, "此用户编码不存在。"},
        {"no code", "code=&password=pw1", 401, "请键入用户编码。"},
    };
    // Each refused login must answer 401 with its own message and must set no session cookie.
    for (const Case& c : refused) {
        const HttpReply r = post(S("/login"), c.form);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_TRUE(r.text().contains(S(c.text))) << c.name;
        EXPECT_TRUE(r.sessionCookie().isEmpty()) << c.name;
    }

    // By name as well as by code, as the command line's operator.
    const HttpReply ok = post(S("/login"), "code=" + QUrl::toPercentEncoding(S("张三")) + "&password=pw1");
    // The form sends the name 张三, not the code u1, and the login still succeeds.
    ASSERT_EQ(ok.status, 303);
    EXPECT_EQ(ok.header("location"), "/");
    const QByteArray setCookie = ok.header("set-cookie");
    // Secure must be absent, because the fixture serves plain HTTP on loopback and a browser would
    // drop a Secure cookie there.
    EXPECT_TRUE(setCookie.contains("HttpOnly") && setCookie.contains("SameSite=Strict") && !setCookie.contains("Secure")) << setCookie.constData();
    const QByteArray session = ok.sessionCookie();
    ASSERT_EQ(session.size(), 64);

    const HttpReply page = get(S("/"), session);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.text().contains(S("今日概况")));
    EXPECT_TRUE(page.text().contains(S("张三")));
    EXPECT_TRUE(page.header("content-security-policy").contains("default-src 'none'"));
    EXPECT_FALSE(page.header("content-security-policy").contains("script-src"));
    EXPECT_EQ(page.header("x-content-type-options"), "nosniff");
    EXPECT_EQ(page.header("referrer-policy"), "no-referrer");
    EXPECT_FALSE(page.text().contains(S("<script")));

    // A 64-character id that the server never issued must be treated as no session.
    EXPECT_EQ(get(S("/"), "0123" + session.mid(4)).status, 303) << "a made-up id is no session";
    EXPECT_EQ(post(S("/logout"), {}, session).status, 303);
    EXPECT_EQ(get(S("/"), session).status, 303) << "logout ends the session";
}

// Timeline from the login at t0: at 29 minutes the session is still live, and that request
// restarts the idle time. At 58 minutes only 29 idle minutes have passed. At 88 minutes, 30
// minutes after the request at 58, the session has ended. At 89 it stays ended.
TEST_P(WebServeTest, SessionEndsAfterThirtyIdleMinutes)
{
    const QDateTime t0(QDate(2026, 3, 2), QTime(9, 0));
    Clock::setFixed(t0);
    const QByteArray session = logIn(S("u1"), S("pw1"));
    struct Step { const char* name; qint64 minutes; int status; };
    const Step steps[] = {
        {"29 idle minutes", 29, 200},
        {"each request starts the idle time again", 58, 200},
        {"30 idle minutes", 88, 303},
        {"an expired session does not come back", 89, 303},
    };
    for (const Step& s : steps) {
        Clock::setFixed(t0.addSecs(s.minutes * 60));
        EXPECT_EQ(get(S("/"), session).status, s.status) << s.name;
    }
}

// Five wrong tries at t0 are each answered 401. The sixth try, even with the right password, must
// wait 1 second and gets 429 with Retry-After 1.
TEST_P(WebServeTest, WrongPasswordsMakeEachFurtherTryWaitLonger)
{
    const QDateTime t0(QDate(2026, 3, 2), QTime(9, 0));
    Clock::setFixed(t0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(post(S("/login"), "code=u1&password=bad").status, 401) << "try " << i + 1;
    // Now even the right password waits, and the answer says how long.
    HttpReply r = post(S("/login"), "code=u1&password=pw1");
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.header("retry-after"), "1");
    EXPECT_TRUE(r.sessionCookie().isEmpty());
    // The address has its own count: another operator from it waits too.
    EXPECT_EQ(post(S("/login"), "code=admin&password=adminpw").status, 429);

    // At t0+1 the 1-second wait is over, so a wrong try is judged again (401) and the wait doubles
    // to 2 seconds. At t0+3 those 2 seconds have passed, so the right password logs in.
    Clock::setFixed(t0.addSecs(1));
    EXPECT_EQ(post(S("/login"), "code=u1&password=bad").status, 401);
    r = post(S("/login"), "code=u1&password=pw1");
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.header("retry-after"), "2") << "the wait doubles";

    Clock::setFixed(t0.addSecs(3));
    EXPECT_EQ(post(S("/login"), "code=u1&password=pw1").status, 303) << "after the wait the right password passes";
}

// u1 holds only the daily sales right. The CSV and XLSX downloads follow the same right as the
// page, and /stock and /balances need rights u1 does not have.
TEST_P(WebServeTest, RightsDecideEveryPageAndDownload)
{
    grant(S("mmDaySaleReport"));
    const QByteArray session = logIn(S("u1"), S("pw1"));

    struct Case { const char* path; int status; };
    const Case cases[] = {
        {"/report/mmDaySaleReport", 200},    {"/report/mmDaySaleReport.csv", 200}, {"/report/mmDaySaleReport.xlsx", 200},
        {"/report/mmMonthSaleReport", 403},  {"/report/mmMonthSaleReport.csv", 403}, {"/report/mmMonthSaleReport.xlsx", 403},
        {"/stock", 403},                     {"/balances", 403},
    };
    for (const Case& c : cases) {
        const HttpReply r = get(S(c.path), session);
        EXPECT_EQ(r.status, c.status) << c.path;
        if (c.status == 403) {
            // A 403 answer names the operator and the missing right, not just a bare refusal.
            EXPECT_TRUE(r.text().contains(S("操作员“u1”没有“"))) << c.path << ": " << r.text().toStdString();
        }
    }
    const QString list = get(S("/reports"), session).text();
    EXPECT_TRUE(list.contains(S("每日销售报表")));
    EXPECT_FALSE(list.contains(S("月度销售报表")));
    const QString overview = get(S("/"), session).text();
    EXPECT_TRUE(overview.contains(S("销售金额")));
    // The overview shows a figure only when the operator holds the right to its report, and the
    // navigation drops pages the operator cannot open.
    EXPECT_FALSE(overview.contains(S("收款金额"))) << "no right to the receipts report";
    EXPECT_FALSE(overview.contains(S("href=\"/stock\""))) << "no stock page in the navigation";
}

TEST_P(WebServeTest, NothingWritesAndOnlyItsOwnPathsAnswer)
{
    salesFixture();
    // The digest is taken before any request, so the comparisons at the end cover every request in
    // between.
    const QByteArray before = contentDigest();
    const QByteArray session = logIn(S("admin"), S("adminpw"));
    const char* paths[] = {"/", "/stock", "/balances", "/reports", "/report/mmDaySaleReport", "/report/mmSXCHDetail.csv", "/style.css"};
    for (const char* path : paths) {
        EXPECT_EQ(get(S(path), session).status, 200) << path;
        // Every method other than GET on a served path is answered 405, whether or not a form body
        // is sent.
        for (const char* method : {"POST", "PUT", "DELETE", "PATCH"})
            EXPECT_EQ(request(method, S(path), session, "x=1").status, 405) << method << " " << path;
    }
    struct Case { const char* name; const char* path; int status; };
    // Only the server's own routes answer. Form names, folders and "../" paths are 404, and GET
    // /logout is 405 because logout accepts only POST.
    const Case unknown[] = {
        {"no such page", "/admin", 404},
        {"no such report", "/report/mmNoSuchReport", 404},
        {"a form name is not the key", "/report/TfrmDaySale", 404},
        {"no folder served", "/Help/index.html", 404},
        {"no way up", "/../SysSet.ini", 404},
        {"logout is POST only", "/logout", 405},
    };
    for (const Case& c : unknown)
        EXPECT_EQ(get(S(c.path), session).status, c.status) << c.name;

    // An oversized request is refused before it is read whole.
    const QByteArray big(512 * 1024, 'a');
    // The body is 512 KiB, and Content-Length announces its full size. The 413 answer shows the
    // server refuses the request on that header alone.
    const HttpReply r = raw("POST /login HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                            + QByteArray::number(big.size()) + "\r\n\r\ncode=u1&password=" + big);
    EXPECT_EQ(r.status, 413);

    EXPECT_EQ(contentDigest(), before);
    // The served connection itself refuses to write.
    QString err;
    // makeReadOnly in the fixture turned the served connection read-only, so this DELETE fails and
    // the digest stays equal.
    EXPECT_FALSE(m_served->exec(S("DELETE FROM SXCH"), &err));
    EXPECT_EQ(contentDigest(), before);
}

TEST_P(WebServeTest, TextFromRowsAndRequestsShowsAsText)
{
    const QString hostile = S("<script>alert(\"x\")</script> & 'q'");
    // All five HTML-special characters (<, >, ", & and ') must come back as entities.
    const QString escaped = S("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39;");
    SqlQuery goods(target(), S("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES ('G1', :n)"));
    goods.bindText(S(":n"), hostile);
    ASSERT_TRUE(goods.exec()) << goods.errorText().toStdString();
    SqlQuery stock(target(), S("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney, SpCosQty) VALUES (1, 'G1', :n, 3, 30, 3)"));
    stock.bindText(S(":n"), hostile);
    ASSERT_TRUE(stock.exec()) << stock.errorText().toStdString();
    const QByteArray session = logIn(S("admin"), S("adminpw"));

    struct Case { const char* name; QString path; };
    // Text reaches a page by three routes: from a stored row, from a search box echo, and from a
    // refused filter value. Each route must escape it.
    const Case cases[] = {
        {"a goods name from the rows", S("/stock")},
        {"a search text echoed in its box", S("/stock?by=name&q=") + QString::fromLatin1(QUrl::toPercentEncoding(hostile))},
        {"a filter value echoed with its refusal", S("/report/mmSXCHDetail?f2=") + QString::fromLatin1(QUrl::toPercentEncoding(hostile))},
    };
    for (const Case& c : cases) {
        const QString page = get(c.path, session).text();
        EXPECT_TRUE(page.contains(escaped)) << c.name << "\n" << page.toStdString();
        EXPECT_FALSE(page.contains(S("<script"))) << c.name;
        EXPECT_FALSE(page.contains(S("alert(\""))) << c.name;
    }
    // A filter value is a bound key, never SQL.
    const HttpReply r = get(S("/report/mmSXCHDetail.csv?f2=") + QString::fromLatin1(QUrl::toPercentEncoding(S("x' OR '1'='1"))), session);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text(), S("“商品编码”的值“x' OR '1'='1”不存在。\n"));
}

TEST_P(WebServeTest, FiguresAndDownloadsEqualTheCommandLine)
{
    salesFixture();
    // With MoneySet set to "0.000", money shows with three decimals (34.5 as 34.500) on both the
    // CLI and the web. loadDisplayPatterns applies the new setting.
    ASSERT_TRUE(SysSet::writeString(S("FloatSet"), S("MoneySet"), S("0.000")));
    SysSet::loadDisplayPatterns();
    // A fixed clock gives the web view and the CLI runs the same "today".
    Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
    const QByteArray session = logIn(S("admin"), S("adminpw"));

    struct Case { const char* name; const char* query; QStringList words; };
    const Case cases[] = {
        {"daily sales", "/report/mmDaySaleReport?from=2026-03-01&to=2026-03-31", {S("report"), S("mmDaySaleReport"), S("--from"), S("2026-03-01"), S("--to"), S("2026-03-31")}},
        {"returns by month", "/report/mmMonthSaleReport?from=2026-03-01&to=2026-03-31&c0=1", {S("report"), S("mmMonthSaleReport"), S("--from"), S("2026-03-01"), S("--to"), S("2026-03-31"), S("--choose"), S("销售退货月报表")}},
        {"detail with a quoted name and a filter", "/report/mmSXCHDetail?from=2026-03-01&to=2026-03-31&c0=2&f0=K1", {S("report"), S("mmSXCHDetail"), S("--from"), S("2026-03-01"), S("--to"), S("2026-03-31"), S("--choose"), S("统计全部单据"), S("--filter"), S("往来单位=K1")}},
        {"open receivables", "/report/mmYSCount?from=2026-01-01&to=2026-03-31", {S("report"), S("mmYSCount"), S("--from"), S("2026-01-01"), S("--to"), S("2026-03-31")}},
    };
    for (const Case& c : cases) {
        int status = -1;
        // The expected CSV body is what printed() returns for the equivalent command-line words,
        // and that run must exit with status 0.
        const QByteArray expected = printed(c.words, &status);
        ASSERT_EQ(status, 0) << c.name;
        QString path = S(c.query);
        // The query path becomes "/report/KEY.csv?…", and further down it becomes
        // "/report/KEY.xlsx?…".
        path.replace(S("?"), S(".csv?"));
        const HttpReply csv = get(path, session);
        EXPECT_EQ(csv.status, 200) << c.name;
        EXPECT_EQ(csv.header("content-type"), "text/csv; charset=utf-8") << c.name;
        EXPECT_EQ(csv.body, expected) << c.name;

        path.replace(S(".csv?"), S(".xlsx?"));
        const HttpReply xlsx = get(path, session);
        ASSERT_EQ(xlsx.status, 200) << c.name;
        // Both workbooks are read back with the import reader, and their first sheets' columns and
        // rows are compared as data rather than as file bytes.
        QTemporaryDir dir;
        QFile web(dir.filePath(S("web.xlsx")));
        ASSERT_TRUE(web.open(QIODevice::WriteOnly));
        web.write(xlsx.body);
        web.close();
        QStringList words = c.words;
        words << S("--xlsx") << dir.filePath(S("cli.xlsx"));
        printed(words, &status);
        ASSERT_EQ(status, 0) << c.name;
        QString err;
        const auto fromWeb = ImportWorkbook::read(web.fileName(), &err);
        const auto fromCli = ImportWorkbook::read(dir.filePath(S("cli.xlsx")), &err);
        ASSERT_TRUE(fromWeb && fromCli) << c.name << ": " << err.toStdString();
        EXPECT_EQ(fromWeb->sheets().first().columns, fromCli->sheets().first().columns) << c.name;
        EXPECT_EQ(fromWeb->sheets().first().rows, fromCli->sheets().first().rows) << c.name;
    }

    // The page shows the same cells and the footer sums: 34.5 + 10 sold, worked by hand.
    const QString page = get(S(cases[0].query), session).text();
    // The footer sums the quantities 12 + 4 = 16.00 and the amounts 34.5 + 10 = 44.500. Only the
    // money column follows the three-decimal MoneySet.
    EXPECT_TRUE(page.contains(S("<td class=\"n\">34.500</td>")));
    EXPECT_TRUE(page.contains(S("<tfoot><tr><td>合计</td><td class=\"n\">16.00</td><td class=\"n\">44.500</td></tr></tfoot>"))) << page.toStdString();
    EXPECT_TRUE(page.contains(S("<svg class=\"chart\""))) << "the daily sales have a chart";
    // 今日概况 of 2026-03-05: the unaudited sale of 10 and the return of 5, negative as in its report.
    const QString today = get(S("/?date=2026-03-05"), session).text();
    // On 2026-03-05 the only bills are XS.2 (10, unaudited, still counted as a sale) and the
    // return ST.1, which shows as -5.000.
    EXPECT_TRUE(today.contains(S("data-figure=\"mmDaySaleReport:0\">10.000</b>"))) << today.toStdString();
    EXPECT_TRUE(today.contains(S("data-figure=\"mmDaySaleReport:1\">-5.000</b>")));
    // 往来余额: K1 owes the audited sale less the audited return (the unaudited bill is no open item).
    const QString balances = get(S("/balances"), session).text();
    // K1's balance is 34.5 from the audited XS.1 less 5 from the audited ST.1, giving 29.500. The
    // unaudited XS.2 is not counted.
    EXPECT_TRUE(balances.contains(S("<td class=\"n\">29.500</td>"))) << balances.toStdString();
}

// Instantiates every WebServeTest case once for each engine.
NV_ON_BOTH_ENGINES(WebServeTest);

}
