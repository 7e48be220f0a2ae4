/*
 * Reads, writes and checks the settings file under ProgramDir, falling back to programFolder()
 * while ProgramDir is unset. Each reader loads the file anew through loaded(), so it sees the file
 * as it is at that call. Each writer loads, changes and saves the whole file. check validates the
 * file before the program relies on it: it must be readable, have no damaged line, hold numeric
 * DBType and MultiDB, have no section name one typing error from SysSet, and keep those two keys
 * inside [SysSet]. It reports the first problem found.
 */
#include "base/SysSet.h"

#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace nv::SysSet {

QString path()
{
    const QString dir = appState().ProgramDir.isEmpty() ? programFolder() : appState().ProgramDir;
    return sysSetPath(dir);
}

bool exists() { return QFileInfo::exists(path()); }

bool check(QString* error) { return check(path(), error); }

namespace {

// A section name one typing error away from "SysSet" (a letter wrong, missing, added, or two
// neighbours swapped; letter case and blanks aside).
bool nearlySysSet(const QString& name)
{
    // Letter case and blanks do not count, so "[Sys Set]" is compared as "sysset".
    QString n = name.toLower();
    n.remove(QLatin1Char(' '));
    const QString want = QStringLiteral("sysset");
    const int a = int(n.size()), b = int(want.size());
    // Lengths that differ by more than one are already at distance two or more, so the table is
    // skipped.
    if (a < b - 1 || a > b + 1)
        return false;
    // Edit distance with adjacent swaps: d[i][j] is the cost of turning the first i letters of n
    // into the first j letters of want.
    QList<QList<int>> d(a + 1, QList<int>(b + 1));
    for (int i = 0; i <= a; ++i)
        d[i][0] = i;
    for (int j = 0; j <= b; ++j)
        d[0][j] = j;
    for (int i = 1; i <= a; ++i)
        for (int j = 1; j <= b; ++j) {
            // Delete, insert, or substitute (free when the letters match).
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (n[i - 1] == want[j - 1] ? 0 : 1)});
            // Two swapped neighbours cost one edit: "sysest" against "sysset" is distance 1.
            if (i > 1 && j > 1 && n[i - 1] == want[j - 2] && n[i - 2] == want[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a][b] <= 1;
}

}

bool check(const QString& file, QString* error)
{
    // Stores the message when asked to and returns false, so every check can end with return
    // fail(...).
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    IniFile ini(file);
    if (!ini.load())
        return fail(QStringLiteral("配置文件 %1 无法读取：%2").arg(QDir::toNativeSeparators(file), ini.errorString()));
    if (ini.damagedLine() > 0)
        return fail(QStringLiteral("配置文件 %1 已损坏：第 %2 行无法识别（“%3”）。请修正该行后重新启动程序。")
                        .arg(QDir::toNativeSeparators(file))
                        .arg(ini.damagedLine())
                        .arg(ini.damagedText().trimmed()));
    // Only keys that are present are checked; missing ones are looked for further down.
    for (const char* key : {"DBType", "MultiDB"}) {
        if (!ini.hasKey("SysSet", key))
            continue;
        bool ok = false;
        const QString v = ini.value("SysSet", key);
        // Only ok is used: the value must parse as an integer.
        v.toInt(&ok);
        if (!ok)
            return fail(QStringLiteral("配置文件 %1 已损坏：第 %2 行 %3 的值“%4”不是数字。请修正该行后重新启动程序。")
                            .arg(QDir::toNativeSeparators(file))
                            .arg(ini.lineOf("SysSet", key))
                            .arg(QString::fromLatin1(key), v));
    }
    // A misspelt or lost [SysSet] header would leave the edition keys in another section,
    // and the program would silently open the empty local set instead of the server's.
    for (const QString& section : ini.sections()) {
        // The exact name in any case is excluded, so only near misses such as "[SysSte]" or "[Sys
        // Set]" fail.
        if (section.compare(QLatin1String("SysSet"), Qt::CaseInsensitive) != 0 && nearlySysSet(section))
            return fail(QStringLiteral("配置文件 %1 已损坏：第 %2 行的节名“[%3]”无法识别，应为“[SysSet]”。请修正该行后重新启动程序。")
                            .arg(QDir::toNativeSeparators(file))
                            .arg(ini.sectionLine(section))
                            .arg(section));
    }
    // Only keys absent from [SysSet] are searched for elsewhere, and the first place found is
    // reported; an empty section name means before the first header.
    for (const char* key : {"DBType", "MultiDB"}) {
        if (ini.hasKey("SysSet", key))
            continue;
        for (const auto& [section, line] : ini.placesOf(QString::fromLatin1(key)))
            return fail(QStringLiteral("配置文件 %1 已损坏：第 %2 行的 %3 不在 [SysSet] 节中（在“%4”中）。请修正该文件后重新启动程序。")
                            .arg(QDir::toNativeSeparators(file))
                            .arg(line)
                            .arg(QString::fromLatin1(key), section.isEmpty() ? QStringLiteral("文件开头") : QLatin1Char('[') + section + QLatin1Char(']')));
    }
    // A caller's error text is cleared on success.
    if (error)
        error->clear();
    return true;
}

static IniFile loaded()
{
    // Each call opens and reads the file again.
    IniFile ini(path());
    ini.load();
    return ini;
}

QString readString(const QString& section, const QString& key, const QString& defaultValue)
{
    return loaded().value(section, key, defaultValue);
}

void loadDisplayPatterns()
{
    AppState& s = appState();
    IniFile ini = loaded();
    // Display patterns that are not set default to two decimals.
    s.PriceFormat = ini.value("FloatSet", "PriceSet", "0.00");
    s.MoneyFormat = ini.value("FloatSet", "MoneySet", "0.00");
    s.CountFormat = ini.value("FloatSet", "CountSet", "0.00");
}

int readInt(const QString& section, const QString& key, int defaultValue)
{
    return loaded().intValue(section, key, defaultValue);
}

bool hasSection(const QString& section) { return loaded().hasSection(section); }

bool writeString(const QString& section, const QString& key, const QString& value, QString* error)
{
    // The PWD key is refused in any letter case, so the server password never reaches the file.
    if (key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0) {
        if (error)
            *error = QStringLiteral("服务器密码不保存在配置文件中。");
        return false;
    }
    IniFile ini(path());
    // The value is set and saved only after a successful load; a failed load or save reports
    // errorString.
    if (!ini.load() || (ini.setValue(section, key, value), !ini.save())) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    return true;
}

bool writeInt(const QString& section, const QString& key, int value, QString* error)
{
    return writeString(section, key, QString::number(value), error);
}

bool writeDefaults(QString* error)
{
    IniFile ini(path());
    if (!ini.load()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    ini.setValue("FloatSet", "PriceSet", "0.00");
    // "0." asks for no decimals, as Money::format reads it, so counts default to whole numbers
    // while prices and money show two decimals.
    ini.setValue("FloatSet", "CountSet", "0.");
    ini.setValue("FloatSet", "MoneySet", "0.00");
    ini.setInt("SysSet", "UpdataCnt", 0);
    ini.setInt("SysSet", "SelectPrice", 1);
    ini.setInt("SysSet", "MultiDB", kEditionSingle);
    for (const char* flag : {"OutIfTip", "IfZeroStock", "NoOutStock", "StartWarning", "IfLogin", "AutoBackup",
                             "FirstRun", "HelpTip"})
        ini.setInt("SysSet", flag, 0);
    ini.setInt("SysSet", "DBType", kEditionSingle);
    ini.setValue("SysSet", "LastLoginUser", "admin");
    ini.setInt("Servercfg", "LinkFlag", 1);
    ini.setValue("Servercfg", "ServerIP", "127.0.0.1");
    ini.setValue("Servercfg", "LoginNetName", "sa");
    if (!ini.save()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    return true;
}

}
