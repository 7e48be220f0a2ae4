/*
 * Keeps each grid's column list as a small INI file in one folder, one file per layout name. save
 * and load both find the file through fileFor and safeName, so a name that is empty after trimming
 * is never written or read. save rewrites only the "DBGridParams" section as Count, FieldN and
 * WidthN, and load reads the same keys back.
 */
#include "framework/GridLayoutStore.h"

#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace nv {

namespace {
const QString kSection = QStringLiteral("DBGridParams");

// Trims, then turns path separators, reserved characters and control characters into '_', so
// "a/b:c" becomes "a_b_c".
QString safeName(const QString& layoutName)
{
    QString name = layoutName.trimmed();
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : name)
        if (bad.contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    // Only the first character changes: ".x" gives "_x", and a name can no longer be "." or "..".
    while (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name;
}
}

GridLayoutStore::GridLayoutStore() : GridLayoutStore(appState().ProgramDir + QStringLiteral("GridDB/")) {}

GridLayoutStore::GridLayoutStore(const QString& folder) : m_folder(folder)
{
    // Adds the trailing slash that fileFor relies on, so "GridDB" becomes "GridDB/"; an empty
    // folder stays empty.
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString GridLayoutStore::fileFor(const QString& layoutName) const
{
    const QString name = safeName(layoutName);
    if (name.isEmpty())
        return {};
    return m_folder + name + QStringLiteral(".db");
}

bool GridLayoutStore::save(const QString& layoutName, const QList<ColumnLayout>& columns, QString* error) const
{
    const QString file = fileFor(layoutName);
    if (file.isEmpty()) {
        if (error)
            *error = QStringLiteral("表格布局名称为空。");
        return false;
    }
    if (!makePrivateFolder(m_folder)) {
        if (error)
            *error = QStringLiteral("不能创建文件夹：%1").arg(m_folder);
        return false;
    }
    IniFile ini(file);
    ini.load();   // keeps other sections a file may hold
    // Clears the section first, so saving two columns over five leaves no stale Field2 to Field4.
    for (const QString& key : ini.keys(kSection))
        ini.removeKey(kSection, key);
    ini.setInt(kSection, QStringLiteral("Count"), int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        ini.setValue(kSection, QStringLiteral("Field%1").arg(i), columns[i].field);
        ini.setInt(kSection, QStringLiteral("Width%1").arg(i), columns[i].width);
    }
    if (!ini.save()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    return true;
}

QList<ColumnLayout> GridLayoutStore::load(const QString& layoutName) const
{
    QList<ColumnLayout> out;
    const QString file = fileFor(layoutName);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return out;
    IniFile ini(file);
    if (!ini.load())
        return out;
    const int count = ini.intValue(kSection, QStringLiteral("Count"), 0);
    // Reads at most 1000 entries whatever Count says; an entry with no field or a width of zero or
    // less is skipped, and reading goes on.
    for (int i = 0; i < count && i < 1000; ++i) {
        ColumnLayout c;
        c.field = ini.value(kSection, QStringLiteral("Field%1").arg(i));
        c.width = ini.intValue(kSection, QStringLiteral("Width%1").arg(i), 0);
        if (!c.field.isEmpty() && c.width > 0)
            out << c;
    }
    return out;
}

}
