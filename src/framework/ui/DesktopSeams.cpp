#include "framework/ui/DesktopSeams.h"

#include "base/Prompt.h"

#include <QDesktopServices>
#include <QDir>

namespace nv {

DesktopSeams& desktopSeams()
{
    static DesktopSeams s;
    return s;
}

std::function<bool(const QUrl&)>& desktopOpener()
{
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

bool openWithDesktop(const QUrl& url) { return desktopOpener() ? desktopOpener()(url) : false; }

void openFileWithDesktop(const QString& file)
{
    if (!openWithDesktop(QUrl::fromLocalFile(file)))
        ShowInfo(QStringLiteral("系统中没有设置打开此类文件的默认程序，请手工打开文件：\n%1")
                     .arg(QDir::toNativeSeparators(file)));
}

}
