#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/SysSet.h"
#include "app/SystemParameters.h"
#include "core/TestDb.h"

#include <QDir>
#include <QFile>

using namespace nv;
using namespace nv::SystemParameters;

namespace {

int companyRows(Database& db)
{
    SqlQuery q(db, QStringLiteral("SELECT COUNT(*) AS n FROM ZlCompany"));
    return q.exec() && q.next() ? int(q.intValue("n")) : -1;
}

CompanyInfo sampleCompany()
{
    return {QStringLiteral("  诺瓦商贸有限公司 "), QStringLiteral("杭州市西湖路1号"), QStringLiteral("王经理"),
            QStringLiteral("0571-88888888"), QStringLiteral("0571-88888889"), QStringLiteral("sales@example.com"),
            QStringLiteral("310000"), QStringLiteral("www.example.com"), QStringLiteral("批发'零售\"; DROP TABLE ZlCompany;--")};
}

CompanyInfo trimmed(CompanyInfo c)
{
    for (QString* s : {&c.name, &c.addr, &c.man, &c.phone, &c.fax, &c.email, &c.postCode, &c.url, &c.note})
        *s = s->trimmed();
    return c;
}

class CompanyTest : public test::EngineTest
{
};

TEST_P(CompanyTest, SaveUpdatesTheOneRowAndReadsBackTrimmed)
{
    ASSERT_EQ(companyRows(db()), 1) << "the template account set holds one ZlCompany row";
    QString error;
    ASSERT_EQ(saveCompany(db(), sampleCompany(), &error), SaveResult::Saved) << error.toStdString();
    CompanyInfo back;
    ASSERT_TRUE(loadCompany(db(), &back, &error)) << error.toStdString();
    EXPECT_EQ(back, trimmed(sampleCompany()));
    EXPECT_EQ(companyRows(db()), 1);

    // A second save edits the same row again.
    CompanyInfo changed = trimmed(sampleCompany());
    changed.phone = QStringLiteral("0571-12345678");
    ASSERT_EQ(saveCompany(db(), changed, &error), SaveResult::Saved);
    ASSERT_TRUE(loadCompany(db(), &back, &error));
    EXPECT_EQ(back.phone, changed.phone);
    EXPECT_EQ(companyRows(db()), 1);
}

TEST_P(CompanyTest, EmptyTableGetsOneRowAndBlankNameIsRefused)
{
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM ZlCompany")));
    CompanyInfo info;
    QString error;
    ASSERT_TRUE(loadCompany(db(), &info, &error));
    EXPECT_EQ(info, CompanyInfo{});

    CompanyInfo blank = sampleCompany();
    blank.name = QStringLiteral("   ");
    EXPECT_EQ(saveCompany(db(), blank, &error), SaveResult::NameMissing);
    EXPECT_EQ(companyRows(db()), 0) << "a refused save writes nothing";

    ASSERT_EQ(saveCompany(db(), sampleCompany(), &error), SaveResult::Saved) << error.toStdString();
    EXPECT_EQ(companyRows(db()), 1);
    ASSERT_TRUE(loadCompany(db(), &info, &error));
    EXPECT_EQ(info, trimmed(sampleCompany()));
}

TEST_P(CompanyTest, SeveralRowsAreRefusedAndLeftUnchanged)
{
    SqlQuery add(db(), QStringLiteral("INSERT INTO ZlCompany (CompanyName) VALUES (:n)"));
    add.bindText(":n", QStringLiteral("第二行"));
    ASSERT_TRUE(add.exec()) << add.errorText().toStdString();
    QString error;
    EXPECT_EQ(saveCompany(db(), sampleCompany(), &error), SaveResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) AS n FROM ZlCompany WHERE CompanyName=:n"));
    q.bindText(":n", trimmed(sampleCompany()).name);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.intValue("n"), 0) << "the refused update was rolled back";
    EXPECT_FALSE(db().inTransaction());
}

NV_ON_BOTH_ENGINES(CompanyTest);

QString iniText()
{
    QFile f(SysSet::path());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(SysSetParameters, DecimalsRoundTripAsPatterns)
{
    test::TestHome home;
    EXPECT_EQ(readDecimals(), (Decimals{2, 0, 2})) << "missing keys read as 0.00, 0. and 0.00";

    struct Case { Decimals d; const char* price; const char* count; const char* money; };
    const Case cases[] = {
        {{4, 0, 8}, "0.0000", "0.", "0.00000000"},
        {{0, 3, 2}, "0.", "0.000", "0.00"},
    };
    for (const Case& c : cases) {
        QString error;
        ASSERT_TRUE(writeDecimals(c.d, &error)) << error.toStdString();
        IniFile ini(SysSet::path());
        ASSERT_TRUE(ini.load());
        EXPECT_EQ(ini.value("FloatSet", "PriceSet"), QLatin1String(c.price));
        EXPECT_EQ(ini.value("FloatSet", "CountSet"), QLatin1String(c.count));
        EXPECT_EQ(ini.value("FloatSet", "MoneySet"), QLatin1String(c.money));
        EXPECT_EQ(readDecimals(), c.d);
    }
}

TEST(SysSetParameters, FlagsRoundTripAndKeepOtherSettings)
{
    test::TestHome home;
    ASSERT_TRUE(SysSet::writeDefaults());
    ASSERT_TRUE(SysSet::writeInt("SysSet", "DBType", 929));

    const QList<FlagRow>& rows = flagRows();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(readFlags(), (QList<bool>{false, false, false, false, false, false, true}));   // price memory on

    const QList<bool> values = {true, false, true, true, false, true, false};
    QString error;
    ASSERT_TRUE(writeFlags(values, &error)) << error.toStdString();
    EXPECT_EQ(readFlags(), values);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(SysSet::readString("SysSet", rows[i].key, "?"), values[i] ? "1" : "0") << rows[i].key;
    EXPECT_EQ(SysSet::readInt("SysSet", "DBType", 0), 929);
    EXPECT_EQ(SysSet::readString("SysSet", "LastLoginUser", ""), "admin");
    EXPECT_TRUE(iniText().indexOf("[FloatSet]") < iniText().indexOf("[SysSet]")) << "section order is kept";
}

TEST(SysSetParameters, WriteFailureReportsThePlatformText)
{
    test::TestHome home;
    // A folder where the file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("SysSet.ini")));
    QString error;
    EXPECT_FALSE(writeDecimals(Decimals{}, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(writeFlags(QList<bool>(7, true), &error));
    EXPECT_FALSE(error.isEmpty());
}

}
