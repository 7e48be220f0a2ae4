#include "app/ui/StartPage.h"

#include "base/AppState.h"
#include "base/Paths.h"
#include "base/Prompt.h"
#include "db/ModuleTable.h"
#include "app/ui/MainWindow.h"
#include "framework/ui/DesktopSeams.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace nv {

namespace {

const QString kNavIndex = QStringLiteral("nav/index.html");

// The address below navFolder ("sub/page.html#x"), or a null string when it lies elsewhere.
QString insideNavFolder(const QUrl& address, const QString& navFolder)
{
    if (!address.isLocalFile() || navFolder.isEmpty())
        return {};
    const QString root = QDir::cleanPath(QDir(navFolder).absolutePath()) + QLatin1Char('/');
    const QString file = QDir::cleanPath(QFileInfo(address.toLocalFile()).absoluteFilePath());
    if (!file.startsWith(root))
        return {};
    QString rest = file.mid(root.size());
    if (address.hasQuery())
        rest += QLatin1Char('?') + address.query(QUrl::FullyDecoded);
    if (address.hasFragment())
        rest += QLatin1Char('#') + address.fragment(QUrl::FullyDecoded);
    return rest;
}

}

StartLink classifyStartLink(const QUrl& address, const QString& navFolder)
{
    StartLink link;
    const QString local = insideNavFolder(address, navFolder);
    if (local.isNull())
        return link;   // External
    for (const ModuleRow& row : moduleTable()) {
        if (*row.startLink && local.contains(QLatin1String(row.startLink))) {
            link.kind = StartLink::Kind::MenuItem;
            link.menuItem = QLatin1String(row.name);
            link.deniedText = qstrcmp(row.startLink, "$zlcustomclass$") == 0 ? QStringLiteral("没有分配此权限") : kNoRightText;
            return link;
        }
    }
    if (local.contains(QLatin1String("$notedpad$")))
        link.kind = StartLink::Kind::TextEditor;
    else if (local.contains(QLatin1String("$cale$")))
        link.kind = StartLink::Kind::Calculator;
    else
        link.kind = StartLink::Kind::Navigate;
    return link;
}

std::function<bool(const QString&)>& StartPage::programStarter()
{
    static std::function<bool(const QString&)> starter = [](const QString& program) {
        return QProcess::startDetached(program, {});
    };
    return starter;
}

StartPage::StartPage(MainWindow* host) : m_host(host)
{
    setObjectName(QStringLiteral("frmUI"));
    setWindowTitle(QStringLiteral("软件首页"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser"));
    m_browser->setOpenLinks(false);
    m_browser->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_browser);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &StartPage::followLink);
    showHome();
}

QString StartPage::programDir()
{
    return appState().ProgramDir.isEmpty() ? programFolder() : appState().ProgramDir;
}

void StartPage::showHome()
{
    navigate(QUrl::fromLocalFile(resourceFile(kNavIndex, programDir())));
}

void StartPage::navigate(const QUrl& address)
{
    const QString file = address.toLocalFile();
    if (!QFileInfo(file).isFile()) {
        m_browser->setHtml(QStringLiteral("<h3>无法显示此页</h3><p>找不到文件：%1</p>").arg(file.toHtmlEscaped()));
        return;
    }
    m_browser->setSource(address);
}

void StartPage::followLink(const QUrl& link)
{
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        m_browser->scrollToAnchor(link.fragment());
        return;
    }
    const QUrl address = m_browser->source().resolved(link);
    const QString navRoot = QFileInfo(resourceFile(kNavIndex, programDir())).absolutePath();
    const StartLink what = classifyStartLink(address, navRoot);
    switch (what.kind) {
    case StartLink::Kind::MenuItem:
        runMenuItem(what);
        break;
    case StartLink::Kind::TextEditor:
        startFirstFound({QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("mousepad"),
                         QStringLiteral("kate"), QStringLiteral("kwrite"), QStringLiteral("xed"), QStringLiteral("pluma"),
                         QStringLiteral("featherpad"), QStringLiteral("leafpad")},
                        QStringLiteral("系统中没有找到可用的文本编辑器（如gedit、mousepad、kate）。"));
        break;
    case StartLink::Kind::Calculator:
        startFirstFound({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                         QStringLiteral("qalculate-gtk"), QStringLiteral("qalculate-qt"), QStringLiteral("mate-calc"),
                         QStringLiteral("xcalc")},
                        QStringLiteral("系统中没有找到可用的计算器（如gnome-calculator、kcalc、galculator）。"));
        break;
    case StartLink::Kind::Navigate:
        navigate(address);
        break;
    case StartLink::Kind::External:
        openWithDesktop(address);
        break;
    }
}

void StartPage::runMenuItem(const StartLink& link)
{
    QAction* item = m_host ? m_host->menuItem(link.menuItem) : nullptr;
    if (item && item->isEnabled() && item->isVisible())
        item->trigger();
    else
        ShowWarning(link.deniedText);
}

void StartPage::startFirstFound(const QStringList& candidates, const QString& noneText)
{
    for (const QString& name : candidates) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty() && programStarter()(program))
            return;
    }
    ShowInfo(noneText);
}

void StartPage::closeEvent(QCloseEvent* event)
{
    event->ignore();   // the start page stays whatever closes the pages
}

}
