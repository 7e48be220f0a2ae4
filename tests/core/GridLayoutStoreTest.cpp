#include "framework/GridLayoutStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nv;

TEST(GridLayoutStore, RoundTripReplacesAndStaysInItsFolder)
{
    QTemporaryDir dir;
    const GridLayoutStore store(dir.filePath(QStringLiteral("GridDB")));
    EXPECT_TRUE(store.load(QStringLiteral("TfrmCKJH")).isEmpty());   // first opening: no layout

    const QList<ColumnLayout> first = {{QStringLiteral("BillCode"), 120}, {QStringLiteral("单据金额"), 80}, {QStringLiteral("dDate"), 95}};
    QString err;
    ASSERT_TRUE(store.save(QStringLiteral("TfrmCKJH"), first, &err)) << err.toStdString();
    EXPECT_EQ(store.load(QStringLiteral("TfrmCKJH")), first);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("GridDB/TfrmCKJH.db"))));

    const QList<ColumnLayout> second = {{QStringLiteral("dDate"), 60}};
    ASSERT_TRUE(store.save(QStringLiteral("TfrmCKJH"), second, &err));
    EXPECT_EQ(store.load(QStringLiteral("TfrmCKJH")), second);

    // A name with separators stays a file inside the folder.
    const QString f = store.fileFor(QStringLiteral("../../etc/passwd"));
    EXPECT_TRUE(f.startsWith(dir.filePath(QStringLiteral("GridDB/")))) << f.toStdString();
    EXPECT_FALSE(f.mid(dir.filePath(QStringLiteral("GridDB/")).size()).contains(QLatin1Char('/')));
    ASSERT_TRUE(store.save(QStringLiteral("../x"), second, &err));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("GridDB"))).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(store.save(QStringLiteral("  "), second, &err));
}
