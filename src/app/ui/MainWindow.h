#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <functional>

class QAction;
class QLabel;
class QStackedWidget;
class QTabBar;

namespace nv {

// The application's one top-level window: the main menu (built from moduleTable()),
// the tab strip MainPage with one tab per open work page, and the status bar.
//
// Page host: a work page belongs to one function (its slot, the object name of the
// menu item that opens it). ShowMPIForm creates the page on the first call and only
// re-activates it afterwards; tabs and pages stay one-to-one. A page closes through its
// own close handler (QWidget::close); an accepted close removes its tab at once
// (CloseMPISheet), the page is destroyed and its slot is empty again. A page that refuses
// the close (the start page) stays.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The steps of the first show that tests replace; each is filled with the real
    // window or query when left empty.
    struct Hooks
    {
        std::function<void(QWidget* parent)> showHelpTip;       // HelpTipDialog, modal
        std::function<bool()> stockWarningTest;                  // IfShowStockWarning
        std::function<void(QWidget* parent)> showStockWarning;   // the warning list, modal
    };
    static Hooks& hooks();

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens the page of a slot or re-activates the open one. create gets the page host and
    // returns the new page (null when it failed to open; it has told the user why, and the
    // slot stays empty). The tab caption is caption, else the page's window title, trimmed.
    QWidget* ShowMPIForm(const QString& slot, const std::function<QWidget*(QWidget* host)>& create,
                         const QString& caption = {});
    // Removes the tab of a closed page: walks the tabs from the last to the first; when
    // the page's tab is found it is removed and, unless it was the first, the tab before
    // it becomes active with its page in front and focused.
    void CloseMPISheet(QWidget* page);
    // Sends a close request to the page of every tab, from the last to the first.
    void closeAllPages();
    // Sends a close request to one page; true when it closed.
    bool requestPageClose(QWidget* page);

    // Opens the start page as the first tab (it cannot be closed).
    void showStartPage();

    // Runs a main-menu command by its object name, as if chosen from the menu
    // (disabled items included: rights are checked by the callers that click).
    void runMenuItem(const QString& name);
    QAction* menuItem(const QString& name) const;

    QTabBar* tabStrip() const { return m_tabs; }
    int pageCount() const;
    QWidget* pageAt(int tabIndex) const;
    QWidget* currentPage() const;
    QWidget* openPage(const QString& slot) const;

    // The start-up prompts of the first show: the first-run marker, the how-to-use tip and
    // the stock warning list. Runs once; later calls do nothing.
    void runFirstShowPrompts();
    bool firstShowPending() const { return m_isShow; }

    static inline const QString kStartPageSlot = QStringLiteral("frmUI");
    static inline const QString kExitQuestion = QStringLiteral("是否真的要退出Norvale进销存管理系统？");
    static inline const QString kOpenFailedText = QStringLiteral("打开窗体失败。");

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void buildStatusBar();
    void activateTab(int index, bool giveFocus);
    int tabOfPage(const QWidget* page) const;
    // Removes the page's tab and activates the tab on its left; the index it had, or -1.
    int removePageTab(QWidget* page);
    void pageDestroyed(QObject* page);
    void openSystemParameters();
    void openHelpManual();

    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_hint = nullptr;
    QHash<QString, QPointer<QWidget>> m_slots;   // lower-cased slot -> open page
    QHash<QString, QAction*> m_items;            // lower-cased object name -> menu item
    bool m_isShow = true;                        // FIsShow
    bool m_removingTab = false;
};

// Builds the main window with its start page and shows it maximised (the desktop's seam).
QWidget* createMainWindow();

}
