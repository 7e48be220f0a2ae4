#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class QTextBrowser;

namespace nv {

class MainWindow;

// What a click on a start-page link does.
struct StartLink
{
    enum class Kind { MenuItem, TextEditor, Calculator, Navigate, External };
    Kind kind = Kind::External;
    QString menuItem;     // MenuItem: the object name of the main-menu item
    QString deniedText;   // MenuItem: the warning when the item is not allowed
};

// Classifies an absolute address. A link whose address (below the nav/ folder) contains the
// start-page token of a module row (ModuleRow::startLink) runs that menu item; the first
// row in menu order decides. Tokens act only for local files inside navFolder (the shipped
// pages); another local page there is navigated to; every other address belongs to the
// desktop's browser.
StartLink classifyStartLink(const QUrl& address, const QString& navFolder);

inline const QString kNoRightText = QStringLiteral("没有分配此权限。");

// The start page "软件首页": nav/index.html in a browser filling the page; the first page
// of the main window, which refuses to close.
class StartPage : public QWidget
{
    Q_OBJECT
public:
    explicit StartPage(MainWindow* host);

    QTextBrowser* browser() const { return m_browser; }
    // Handles a click on a link as written in the page (relative to the page shown).
    void followLink(const QUrl& link);
    // Shows nav/index.html (or a short notice when it is missing).
    void showHome();

    // Starts a program by file name without a shell; tests replace it.
    static std::function<bool(const QString& program)>& programStarter();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void navigate(const QUrl& address);
    static QString programDir();
    void runMenuItem(const StartLink& link);
    void startFirstFound(const QStringList& candidates, const QString& noneText);

    MainWindow* m_host;
    QTextBrowser* m_browser;
};

}
