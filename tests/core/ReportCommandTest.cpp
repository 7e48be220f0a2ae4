// `norvale report` prints the grid as the page shows it: numbers through the display
// patterns of SysSet.ini, on both engines.
#include "core/CliFixture.h"

#include <QFile>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

using namespace nv;
using namespace nv::test;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

class ReportCommandTest : public CliTest<>
{
protected:
    void exec(const QString& sql)
    {
        QString err;
        ASSERT_TRUE(target().exec(sql, &err)) << err.toStdString();
    }
    // Runs the command with standard output going to a file; returns what it printed.
    QString printed(const QStringList& words, int* status)
    {
        QTemporaryFile file;
        EXPECT_TRUE(file.open());
        fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        dup2(file.handle(), STDOUT_FILENO);
        *status = run(words);
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        QFile back(file.fileName());
        EXPECT_TRUE(back.open(QIODevice::ReadOnly));
        return QString::fromUtf8(back.readAll());
    }
};

TEST_P(ReportCommandTest, NumbersFollowTheDisplayPatterns)
{
    const bool lite = isSqlite();
    exec(S("INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, IsSH) VALUES ('XS.1', '2026-03-02', 'K1', 'K', %1)")
             .arg(lite ? S("1") : S("TRUE")));
    exec(S("INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpName, SpQty, SpMoney) VALUES ('XS.1', 1, 'A1', '甲', 12, 34.5)"));
    const QStringList words = {S("report"), S("mmMonthSaleReport"), S("--from"), S("2026-03-01"), S("--to"), S("2026-03-31")};

    struct Case { const char* count; const char* money; const char* line; };
    const Case cases[] = {
        {nullptr, nullptr, "2026-03,12.00,34.50"},   // no FloatSet: the defaults
        {"0.", "0.000", "2026-03,12,34.500"},
    };
    for (const Case& c : cases) {
        if (c.count) {
            ASSERT_TRUE(SysSet::writeString(S("FloatSet"), S("CountSet"), S(c.count)));
            ASSERT_TRUE(SysSet::writeString(S("FloatSet"), S("MoneySet"), S(c.money)));
        }
        int status = -1;
        const QString out = printed(words, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, S("月份,总销售数量,总销售金额\n") + S(c.line) + S("\n")) << c.line;
    }
}

NV_ON_BOTH_ENGINES(ReportCommandTest);

}
