#include "db/ModuleTable.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

using namespace nv;

TEST(ModuleTable, PlainCaptionDropsTheMnemonic)
{
    struct Case
    {
        const char* name;
        const char* caption;
        const char* plain;
    };
    const Case cases[] = {
        {"trailing mnemonic", "退出系统(&X)", "退出系统"},
        {"mnemonic before an ellipsis", "关于(&A)...", "关于..."},
        {"backslash kept", "维护\\整理当前账套(&W)", "维护\\整理当前账套"},
        {"bare ampersand", "&File", "File"},
        {"escaped ampersand", "A&&B(&C)", "A&B"},
        {"no mnemonic", "采购入库单管理", "采购入库单管理"},
        {"bracket that is no mnemonic", "单价(元)", "单价(元)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plainCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.plain)) << c.name;
}

// Two items of one menu with the same letter make the letter cycle between them instead of
// running either; a row without a letter cannot be reached by the keyboard at all.
TEST(ModuleTable, EveryMenuAndItemHasItsOwnLetter)
{
    QHash<QString, QSet<QChar>> lettersUnder;   // parent ("" for the menu bar) -> letters used
    QSet<QString> tokens;
    for (const ModuleRow& row : moduleTable()) {
        const QString caption = QString::fromUtf8(row.caption);
        const qsizetype at = caption.indexOf(QLatin1String("(&"));
        ASSERT_GE(at, 0) << row.name << " has no mnemonic";
        ASSERT_LT(at + 3, caption.size()) << row.name;
        EXPECT_EQ(caption.at(at + 3), QLatin1Char(')')) << row.name;
        const QChar letter = caption.at(at + 2).toUpper();
        EXPECT_TRUE(letter.isLetterOrNumber() && letter.unicode() < 128) << row.name;
        QSet<QChar>& used = lettersUnder[QLatin1String(row.parent)];
        EXPECT_FALSE(used.contains(letter)) << row.name << " repeats the letter " << letter.toLatin1();
        used.insert(letter);
        EXPECT_FALSE(plainCaption(caption).contains(QLatin1Char('&'))) << row.name;
        if (*row.startLink) {
            EXPECT_FALSE(tokens.contains(QLatin1String(row.startLink))) << row.startLink;
            tokens.insert(QLatin1String(row.startLink));
            EXPECT_FALSE(row.isMenu()) << row.name;
        }
        EXPECT_EQ(moduleRow(QString::fromUtf8(row.name).toUpper()), &row);
    }
    // The list pages' own Alt+S (查询, 查找) stays theirs.
    EXPECT_FALSE(lettersUnder.value(QString()).contains(QLatin1Char('S')));
}
