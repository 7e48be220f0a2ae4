#include "app/ui/MainWindow.h"

#include "base/AppState.h"
#include "db/DataModule.h"
#include "db/ModuleTable.h"
#include "base/Prompt.h"
#include "base/SysSet.h"
#include "base/VersionInfo.h"
#include "app/ui/AboutDialog.h"
#include "framework/ui/DesktopSeams.h"
#include "app/ui/HelpTipDialog.h"
#include "framework/ui/MenuRegistry.h"
#include "app/ui/StartPage.h"
#include "app/ui/SystemParametersDialog.h"
#include "db/DataServices.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace nv {

MainWindow::Hooks& MainWindow::hooks()
{
    static Hooks h;
    return h;
}

namespace {

void defaultHelpTip(QWidget* parent)
{
    HelpTipDialog tip(parent);
    tip.exec();
}

bool defaultStockWarningTest()
{
    DataModule* dm = DataModule::instance();
    return dm && dm->connection() && IfShowStockWarning(*dm->connection());
}

void defaultStockWarning(QWidget* parent)
{
    if (const MenuTarget* t = menuTarget(kStockWarningTarget); t && t->runDialog)
        t->runDialog(parent);
}

quintptr keyOf(const QObject* page) { return reinterpret_cast<quintptr>(page); }

}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kApplicationTitle + GetVersionMajorMinor());
    resize(1024, 700);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabBar(central);
    m_tabs->setObjectName(QStringLiteral("MainPage"));
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    m_tabs->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    m_tabs->installEventFilter(this);
    m_stack = new QStackedWidget(central);
    m_stack->setObjectName(QStringLiteral("pageHost"));
    layout->addWidget(m_tabs);
    layout->addWidget(m_stack, 1);
    setCentralWidget(central);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_removingTab && index >= 0)
            activateTab(index, true);
    });

    buildStatusBar();
    buildMenu();
    if (desktopSeams().applyMenuRights)
        desktopSeams().applyMenuRights(this);
}

MainWindow::~MainWindow()
{
    // The pages go with the window; their tabs need no more care. A page closed just before
    // has left the stack but is still its child until its deferred deletion: it counts too.
    for (QObject* child : m_stack->children())
        disconnect(child, nullptr, this, nullptr);
}

void MainWindow::buildStatusBar()
{
    const AppState& s = appState();
    struct Panel { const char* name; QString text; int width; };
    const Panel panels[] = {
        {"pnlAccountSet", QStringLiteral("当前帐套：") + s.AccountSetName, 200},
        {"pnlOperator", QStringLiteral("操作员：[") + s.CurrentUserCode + QStringLiteral("]") + s.CurrentUserName, 200},
        {"pnlVersion", QStringLiteral("程序版本号：") + GetFileVersionText(), 200},
        {"pnlEdition", s.DBType == kEditionSingle ? QStringLiteral("单机版") : QStringLiteral("网络版"), 100},
    };
    for (const Panel& p : panels) {
        auto* label = new QLabel(p.text, statusBar());
        label->setObjectName(QLatin1String(p.name));
        label->setMinimumWidth(p.width);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(label);
    }
    // Hints of menus and tool buttons go to a panel of their own: the status bar's
    // temporary message would hide the panels above.
    m_hint = new QLabel(statusBar());
    m_hint->setObjectName(QStringLiteral("pnlHint"));
    statusBar()->addWidget(m_hint, 1);
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        m_hint->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::buildMenu()
{
    QHash<QString, QMenu*> menus;
    for (const ModuleRow& row : moduleTable()) {
        const QString name = QLatin1String(row.name);
        if (row.isMenu()) {
            QMenu* menu = menuBar()->addMenu(QString::fromUtf8(row.caption));
            menu->setObjectName(name);
            menus.insert(name, menu);
            continue;
        }
        QMenu* menu = menus.value(QLatin1String(row.parent));
        Q_ASSERT(menu);
        QAction* item = menu->addAction(QString::fromUtf8(row.caption));
        item->setObjectName(name);
        if (*row.shortcut)
            item->setShortcut(QKeySequence(QLatin1String(row.shortcut)));
        connect(item, &QAction::triggered, this, [this, name] { runMenuItem(name); });
        m_items.insert(name.toLower(), item);
        if (row.separatorAfter)
            menu->addSeparator();
    }
}

QAction* MainWindow::menuItem(const QString& name) const { return m_items.value(name.toLower()); }

void MainWindow::runMenuItem(const QString& name)
{
    const QString key = name.toLower();
    if (key == QLatin1String("mmclose"))
        return closeAllPages();
    if (key == QLatin1String("mmout")) {
        close();
        return;
    }
    if (key == QLatin1String("mmsysset"))
        return openSystemParameters();
    if (key == QLatin1String("n40"))
        return openHelpManual();
    if (key == QLatin1String("n65")) {
        AboutDialog about(this);
        about.exec();
        return;
    }
    const MenuTarget* target = menuTarget(name);
    if (target && target->createPage) {
        ShowMPIForm(name, target->createPage, target->caption);
    } else if (target && target->runDialog) {
        target->runDialog(this);
    } else {
        ShowInfo(kNotInThisVersionText);
    }
}

void MainWindow::openSystemParameters()
{
    DataModule* dm = DataModule::instance();
    if (!dm || !dm->connection()) {
        ShowError(kOpenFailedText);
        return;
    }
    SystemParametersDialog dialog(*dm->connection(), this);
    if (!dialog.opened()) {
        // Saving over values that could not be read would store the defaults in their place.
        ShowError(dialog.openError());
        return;
    }
    dialog.exec();
}

void MainWindow::openHelpManual() { showHelpManual(this); }

QWidget* MainWindow::ShowMPIForm(const QString& slot, const std::function<QWidget*(QWidget*)>& create,
                               const QString& caption)
{
    QPointer<QWidget>& open = m_slots[slot.toLower()];
    if (!open) {
        QWidget* page = create ? create(this) : nullptr;
        if (!page) {
            m_slots.remove(slot.toLower());
            return nullptr;
        }
        page->setAttribute(Qt::WA_DeleteOnClose);
        m_stack->addWidget(page);
        const QString title = (caption.isEmpty() ? page->windowTitle() : caption).trimmed();
        m_removingTab = true;   // the new tab is activated below, once it knows its page
        const int index = m_tabs->addTab(title);
        m_tabs->setTabData(index, QVariant::fromValue(keyOf(page)));
        m_removingTab = false;
        connect(page, &QObject::destroyed, this, &MainWindow::pageDestroyed);
        open = page;
        if (desktopSeams().applyFormRights)
            desktopSeams().applyFormRights(slot, page);
    }
    activateTab(tabOfPage(open), true);
    return open;
}

int MainWindow::tabOfPage(const QWidget* page) const
{
    for (int i = m_tabs->count() - 1; i >= 0; --i) {
        if (m_tabs->tabData(i).value<quintptr>() == keyOf(page))
            return i;
    }
    return -1;
}

int MainWindow::pageCount() const { return m_tabs->count(); }

QWidget* MainWindow::pageAt(int tabIndex) const
{
    if (tabIndex < 0 || tabIndex >= m_tabs->count())
        return nullptr;
    const quintptr key = m_tabs->tabData(tabIndex).value<quintptr>();
    for (int i = 0; i < m_stack->count(); ++i) {
        if (keyOf(m_stack->widget(i)) == key)
            return m_stack->widget(i);
    }
    return nullptr;
}

QWidget* MainWindow::currentPage() const { return pageAt(m_tabs->currentIndex()); }

QWidget* MainWindow::openPage(const QString& slot) const { return m_slots.value(slot.toLower()); }

void MainWindow::activateTab(int index, bool giveFocus)
{
    QWidget* page = pageAt(index);
    if (!page)
        return;   // errors while re-activating a tab are ignored
    if (m_tabs->currentIndex() != index) {
        m_removingTab = true;
        m_tabs->setCurrentIndex(index);
        m_removingTab = false;
    }
    m_stack->setCurrentWidget(page);
    page->show();
    page->raise();
    if (giveFocus)
        page->setFocus();
}

void MainWindow::CloseMPISheet(QWidget* page)
{
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        if (it.value() == page)
            it = m_slots.erase(it);
        else
            ++it;
    }
    if (removePageTab(page) != 0)
        return;
    if (QWidget* left = pageAt(m_tabs->currentIndex()))
        m_stack->setCurrentWidget(left);   // the first tab went: nothing is activated
}

int MainWindow::removePageTab(QWidget* page)
{
    const int index = tabOfPage(page);
    if (index < 0)
        return index;
    m_removingTab = true;
    m_tabs->removeTab(index);
    m_removingTab = false;
    if (index > 0)
        activateTab(index - 1, true);
    return index;
}

void MainWindow::pageDestroyed(QObject* page)
{
    // A page that closed itself: its tab goes too. The stack has already let it go.
    removePageTab(static_cast<QWidget*>(page));
}

bool MainWindow::requestPageClose(QWidget* page)
{
    if (!page || !page->close())
        return false;
    m_stack->removeWidget(page);
    CloseMPISheet(page);
    return true;
}

void MainWindow::closeAllPages()
{
    for (int i = m_tabs->count() - 1; i >= 0; --i)
        requestPageClose(pageAt(i));
}

void MainWindow::showStartPage()
{
    ShowMPIForm(kStartPageSlot, [](QWidget* host) -> QWidget* { return new StartPage(static_cast<MainWindow*>(host)); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabs && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        requestPageClose(currentPage());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_isShow)
        QTimer::singleShot(0, this, &MainWindow::runFirstShowPrompts);
}

void MainWindow::runFirstShowPrompts()
{
    if (!m_isShow)
        return;
    m_isShow = false;
    AppState& s = appState();
    const Hooks& h = hooks();
    if (s.FirstRun == 0) {
        // The first start of an installation: the tip and the stock warning follow, and the
        // installation is marked as started so that "不再提示" holds from now on.
        SysSet::writeInt(QStringLiteral("SysSet"), QStringLiteral("FirstRun"), 1);
        s.FirstRun = 1;
        s.HelpTip = 0;
        s.StartWarning = 1;
    }
    if (s.HelpTip == 0) {
        s.HelpTip = 1;
        s.StartWarning = 0;
        h.showHelpTip ? h.showHelpTip(this) : defaultHelpTip(this);
        s.StartWarning = 1;
    }
    // The stock test runs once, after the window is on the screen; nothing more follows
    // when it finds every item within its limits.
    if (s.StartWarning == 1) {
        const bool due = h.stockWarningTest ? h.stockWarningTest() : defaultStockWarningTest();
        if (due) {
            s.StartWarning = 0;
            h.showStockWarning ? h.showStockWarning(this) : defaultStockWarning(this);
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (appState().OutIfTip == 0 && !AskYesNo(kExitQuestion)) {
        event->ignore();
        return;
    }
    if (desktopSeams().beforeExit)
        desktopSeams().beforeExit();
    event->accept();
}

QWidget* createMainWindow()
{
    auto* w = new MainWindow;
    w->showStartPage();
    w->showMaximized();
    return w;
}

}
