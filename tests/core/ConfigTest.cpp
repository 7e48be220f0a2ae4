#include "base/AppState.h"
#include "db/DataModule.h"
#include "base/IniFile.h"
#include "app/Startup.h"
#include "base/SysSet.h"
#include "core/TestDb.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace nv;

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(IniFile, KeysAndSectionsIgnoreCaseAndKeepOrder)
{
    test::TestHome home;
    const QString path = home.path() + "a.ini";
    writeFile(path, "; comment\r\n[SysSet]\r\nDBType=929\r\njunk line\r\n LastLoginUser =  bob  \r\n"
                    "[servercfg]\r\nServerIP=10.0.0.1\r\nDBType=1\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.intValue("sysset", "dbtype", 326), 929);
    EXPECT_EQ(ini.value("SYSSET", "lastloginuser"), "bob");
    EXPECT_EQ(ini.value("Servercfg", "ServerIp"), "10.0.0.1");
    EXPECT_EQ(ini.intValue("SysSet", "Missing", 7), 7);
    ini.setValue("SYSSET", "dbtype", "326");   // updates the existing line in place
    ini.setValue("New", "Key", "值");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readFile(path), QByteArray("; comment\n[SysSet]\nDBType=326\njunk line\nLastLoginUser=bob\n"
                                         "[servercfg]\nServerIP=10.0.0.1\nDBType=1\n[New]\nKey=值\n"));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST(IniFile, NonNumericIntegerGivesTheDefault)
{
    test::TestHome home;
    const QString path = home.path() + "b.ini";
    writeFile(path, "[SysSet]\nMultiDB=abc\nOutIfTip=\nIfLogin=1x\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.intValue("SysSet", "MultiDB", 326), 326);
    EXPECT_EQ(ini.intValue("SysSet", "OutIfTip", 0), 0);
    EXPECT_EQ(ini.intValue("SysSet", "IfLogin", 0), 0);
}

struct StartupCase
{
    const char* name;
    QByteArray file;    // empty: no file
    int multiDB;
    int dbType;
    bool offersList;
};

TEST(Startup, EditionAndAccountSetListFromTheFile)
{
    const StartupCase cases[] = {
        {"no file", {}, 326, 326, false},
        {"network only", "[SysSet]\nDBType=929\n", 929, 929, true},
        {"multi without DBType", "[SysSet]\nMultiDB=929\n", 929, 326, true},
        {"no SysSet section", "[FloatSet]\nPriceSet=0.00\n[Servercfg]\nServerIP=x\n", 326, 326, false},
        {"network forces the list", "[sysset]\nmultidb=326\ndbtype=929\n", 929, 929, true},
        {"junk values", "[SysSet]\nMultiDB=x\nDBType=\n", 326, 326, false},
    };
    for (const StartupCase& c : cases) {
        test::TestHome home;
        if (!c.file.isEmpty())
            writeFile(home.path() + "SysSet.ini", c.file);
        const StartupChoice choice = readStartupChoice();
        EXPECT_EQ(choice.multiDB, c.multiDB) << c.name;
        EXPECT_EQ(choice.dbType, c.dbType) << c.name;
        EXPECT_EQ(choice.offerAccountSetList(), c.offersList) << c.name;
        EXPECT_EQ(appState().DBType, c.dbType) << c.name;
        EXPECT_FALSE(QFileInfo::exists(home.path() + "SysSet.ini") && c.file.isEmpty()) << "created at start: " << c.name;
    }
}

TEST(InitVar, CreatesTheFileWithTheDefaultsInOrder)
{
    test::TestHome home;
    DataModule dm;
    ASSERT_TRUE(dm.InitVar());
    EXPECT_EQ(readFile(home.path() + "SysSet.ini"),
              QByteArray("[FloatSet]\nPriceSet=0.00\nCountSet=0.\nMoneySet=0.00\n"
                         "[SysSet]\nUpdataCnt=0\nSelectPrice=1\nMultiDB=326\nOutIfTip=0\nIfZeroStock=0\n"
                         "NoOutStock=0\nStartWarning=0\nIfLogin=0\nAutoBackup=0\nFirstRun=0\nHelpTip=0\n"
                         "DBType=326\nLastLoginUser=admin\n"
                         "[Servercfg]\nLinkFlag=1\nServerIP=127.0.0.1\nLoginNetName=sa\n"));
    EXPECT_EQ(appState().CountFormat, "0.");
    EXPECT_EQ(appState().LastLoginUser, "admin");
}

TEST(InitVar, ExistingFileIsReadNotRewritten)
{
    test::TestHome home;
    const QByteArray text = "[FloatSet]\nPriceSet=0.000\n[SysSet]\nOutIfTip=1\nlastloginuser= zhang \nStartWarning=abc\n";
    writeFile(home.path() + "SysSet.ini", text);
    DataModule dm;
    ASSERT_TRUE(dm.InitVar());
    EXPECT_EQ(readFile(home.path() + "SysSet.ini"), text);
    EXPECT_EQ(appState().PriceFormat, "0.000");
    EXPECT_EQ(appState().CountFormat, "0.00");   // a missing CountSet shows two decimals
    EXPECT_EQ(appState().OutIfTip, 1);
    EXPECT_EQ(appState().StartWarning, 0);
    EXPECT_EQ(appState().LastLoginUser, "zhang");
}

TEST(SysSet, NeverWritesTheServerPassword)
{
    test::TestHome home;
    QString error;
    EXPECT_FALSE(SysSet::writeString("Servercfg", "pwd", "secret", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(readFile(home.path() + "SysSet.ini").contains("secret"));
    EXPECT_TRUE(SysSet::writeString("Servercfg", "ServerIP", "db.local", &error));
    EXPECT_EQ(SysSet::readString("SERVERCFG", "serverip", ""), "db.local");
}

TEST(DisplayPatterns, DecimalsFollowThePatternRule)
{
    EXPECT_EQ(decimalsOfPattern("0.00"), 2);
    EXPECT_EQ(decimalsOfPattern("0."), 0);
    EXPECT_EQ(decimalsOfPattern("0.00000000"), 8);
    EXPECT_EQ(decimalsOfPattern("000"), 3);   // no "." counts the whole length
    EXPECT_EQ(patternForDecimals(0), "0.");
    EXPECT_EQ(patternForDecimals(3), "0.000");
}

}
