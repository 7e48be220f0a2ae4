#include "base/SysSet.h"

#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace nv::SysSet {

QString path()
{
    const QString dir = appState().ProgramDir.isEmpty() ? programFolder() : appState().ProgramDir;
    return sysSetPath(dir);
}

bool exists() { return QFileInfo::exists(path()); }

bool check(QString* error) { return check(path(), error); }

bool check(const QString& file, QString* error)
{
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
    for (const char* key : {"DBType", "MultiDB"}) {
        if (!ini.hasKey("SysSet", key))
            continue;
        bool ok = false;
        const QString v = ini.value("SysSet", key);
        v.toInt(&ok);
        if (!ok)
            return fail(QStringLiteral("配置文件 %1 已损坏：第 %2 行 %3 的值“%4”不是数字。请修正该行后重新启动程序。")
                            .arg(QDir::toNativeSeparators(file))
                            .arg(ini.lineOf("SysSet", key))
                            .arg(QString::fromLatin1(key), v));
    }
    if (error)
        error->clear();
    return true;
}

static IniFile loaded()
{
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
    if (key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0) {
        if (error)
            *error = QStringLiteral("服务器密码不保存在配置文件中。");
        return false;
    }
    IniFile ini(path());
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
