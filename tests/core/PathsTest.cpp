#include "base/Paths.h"

#include "core/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace nv {

namespace {
void touch(const QString& file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Sets an environment variable for one scope.
struct EnvVar
{
    QByteArray name, old;
    bool had;
    EnvVar(const char* n, const QString& value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        if (value.isNull())
            qunsetenv(n);
        else
            qputenv(n, value.toLocal8Bit());
    }
    ~EnvVar() { had ? (void)qputenv(name, old) : (void)qunsetenv(name); }
};
}

// Writable data: NORVALE_HOME when set, else (the tests run from a folder without nav/,
// like an installed program) the user's data folder, never the executable's folder.
TEST(Paths, programFolderIsHomeElseTheUsersDataFolder)
{
    QTemporaryDir dir;
    {
        EnvVar home("NORVALE_HOME", dir.path() + QStringLiteral("/h "));
        EXPECT_EQ(programFolder(), QDir(dir.path() + QStringLiteral("/h")).absolutePath() + QLatin1Char('/'));
    }
    EnvVar home("NORVALE_HOME", QString());
    EnvVar data("XDG_DATA_HOME", dir.path() + QStringLiteral("/share"));
    EXPECT_EQ(programFolder(), dir.path() + QStringLiteral("/share/Norvale/norvale/"));
}

// A resource comes from the firm's own copy below ProgramDir when there is one, otherwise
// from the shipped folder; a missing one names the shipped place.
TEST(Paths, resourcesPreferTheFirmsCopy)
{
    QTemporaryDir program, shipped;
    setShippedFolder(shipped.path());
    touch(shipped.path() + QStringLiteral("/Reports/采购进货.html"));
    touch(shipped.path() + QStringLiteral("/nav/index.html"));
    touch(program.path() + QStringLiteral("/Reports/采购进货.html"));
    const QString prog = program.path() + QLatin1Char('/');
    const QString ship = shipped.path() + QLatin1Char('/');

    EXPECT_EQ(resourceFile(QStringLiteral("Reports/采购进货.html"), prog), prog + QStringLiteral("Reports/采购进货.html"));
    EXPECT_EQ(resourceFile(QStringLiteral("nav/index.html"), prog), ship + QStringLiteral("nav/index.html"));
    EXPECT_EQ(resourceFile(QStringLiteral("Help/index.html"), prog), ship + QStringLiteral("Help/index.html"));
    EXPECT_EQ(resourceFile(QStringLiteral("nav/index.html"), QString()), ship + QStringLiteral("nav/index.html"));
    EXPECT_EQ(resourceFolder(QStringLiteral("Reports"), prog), prog + QStringLiteral("Reports/"));
    EXPECT_EQ(resourceFolder(QStringLiteral("nav"), prog), ship + QStringLiteral("nav/"));
    EXPECT_EQ(resourceFolder(QStringLiteral("Excel"), prog), QString());
    setShippedFolder(QString());
}

}
