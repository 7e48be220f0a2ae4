/*
 * Carries out the system menu's maintenance work (backup, restore, compaction, the backup at exit,
 * the edition switch) and the initialisation dialog, all on the data module's current account set.
 * Each menu action first asks Maintenance whether this edition allows the work, then asks for a
 * file or a confirmation, runs the work under a wait notice and reports the outcome. Restore and
 * compaction run inside withPageQueriesClosed, which releases every open list model behind any
 * item view and requeries it afterwards. The initialisation dialog clears the ticked tables,
 * writes each one's outcome into its row, then requeries the open pages.
 */
#include "admin/ui/MaintenanceActions.h"

#include "admin/Maintenance.h"
#include "admin/ServerConfig.h"
#include "base/AppState.h"
#include "base/Clock.h"
#include "base/Paths.h"
#include "base/Prompt.h"
#include "base/WaitNotice.h"
#include "db/Connection.h"
#include "db/DataModule.h"
#include "framework/SqlListModel.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nv::MaintenanceActions {

namespace {

// Filter for the single-user edition's account-set files; the network edition uses the dump filter
// below.
const QString kFilter = QStringLiteral("Norvale软件账套文件 (*.db)");
const QString kServerFilter = QStringLiteral("Norvale软件账套备份 (*.dump)");

// Null when there is no data module; every caller checks for null before dereferencing.
Database* accountSet()
{
    DataModule* dm = DataModule::instance();
    return dm ? dm->connection() : nullptr;
}

// Whether this edition does the work here; shows why not.
bool workPossible(Maintenance::Work work)
{
    // The notice is shown whatever the outcome; only ok() decides whether the caller goes on.
    const Outcome possible = Maintenance::precondition(work, appState().isNetwork());
    ShowNotice(possible.notice);
    return possible.ok();
}

// Each distinct SqlListModel behind any item view in the application, with proxy chains unwrapped
// down to their source model. The set keeps a model shown by two views from being listed twice,
// and QPointer lets callers skip a model destroyed in the meantime.
QList<QPointer<SqlListModel>> listModels()
{
    QSet<SqlListModel*> seen;
    QList<QPointer<SqlListModel>> out;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (!view)
            continue;
        QAbstractItemModel* m = view->model();
        while (auto* proxy = qobject_cast<QAbstractProxyModel*>(m))
            m = proxy->sourceModel();
        if (auto* list = qobject_cast<SqlListModel*>(m); list && !seen.contains(list)) {
            seen.insert(list);
            out << list;
        }
    }
    return out;
}

}

// The pages keep showing what they show (columns, hidden columns, widths) while the work
// runs without their statements, and read again after it.
void withPageQueriesClosed(const std::function<void()>& work)
{
    // Only the models that were open are remembered, so a page whose list was closed beforehand is
    // not opened by the requery afterwards.
    QList<QPointer<SqlListModel>> open;
    for (const auto& m : listModels())
        if (m && m->isOpen()) {
            m->release();
            open << m;
        }
    // The work runs with none of those statements open; a model deleted meanwhile leaves a null
    // QPointer and is skipped below.
    work();
    for (const auto& m : open)
        if (m)
            m->requery();
}

// Requeries the open models without releasing them first, for work that changed rows but did not
// need the file to itself.
void refreshOpenPages()
{
    for (const auto& m : listModels())
        if (m && m->isOpen())
            m->requery();
}

void backup()
{
    if (!workPossible(Maintenance::Work::Backup))
        return;
    Database* db = accountSet();
    const AppState& s = appState();
    // In the single-user edition the account-set file must still be on disk; the network edition
    // needs only the connection.
    if (!db || (!s.isNetwork() && !QFileInfo::exists(accountSetFile(s.ProgramDir, s.AccountSetName)))) {
        ShowError(QStringLiteral("源数据文件已经不存在，备份数据失败，请您与开发商联系。") + kVendorWebAddress);
        return;
    }
    const QString folder = Maintenance::backupFolder(s.ProgramDir);
    // The backup folder exists before the save dialog proposes a file inside it.
    makePrivateFolder(folder);
    QString file = Prompt::instance().saveFileName(QStringLiteral("备份当前帐套"),
                                                   Maintenance::proposedBackupFile(s.ProgramDir, s.AccountSetName, s.isNetwork(), Clock::now()),
                                                   s.isNetwork() ? kServerFilter : kFilter);
    if (file.isEmpty())
        return;
    // The returned name goes through withBackupExtension for the edition, since the dialog returns
    // whatever name was typed.
    file = Maintenance::withBackupExtension(file, s.isNetwork());
    QString why;
    bool ok = false;
    {
        WaitNotice wait;
        QCoreApplication::processEvents();
        ok = Maintenance::backup(*db, file, &why);
    }
    if (ok)
        ShowInfo(QStringLiteral("已成功备份当前账套。"));
    else
        ShowError(QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。") + QStringLiteral("\r\n") + why);
}

void restore()
{
    if (!workPossible(Maintenance::Work::Restore))
        return;
    Database* db = accountSet();
    if (!db)
        return;
    const AppState& s = appState();
    const QString file = Prompt::instance().openFileName(QStringLiteral("恢复当前帐套文件"), Maintenance::backupFolder(s.ProgramDir),
                                                         s.isNetwork() ? kServerFilter : kFilter);
    if (file.isEmpty())
        return;
    // A refusal about the chosen file comes before the destructive question, so the user is never
    // asked to confirm a restore that would be refused anyway.
    if (const QString refused = Maintenance::restoreSourceRefusal(file); !refused.isEmpty()) {
        ShowError(refused);
        return;
    }
    if (!AskDestructive(QStringLiteral("恢复将用备份文件“%1”中的数据替换账套“%2”的全部数据（原数据先另存到 Backup 文件夹）。确定要恢复吗？")
                            .arg(QDir::toNativeSeparators(file), s.AccountSetName)))
        return;
    // The name for the copy of the current data is fixed before the work, so the success message
    // can show where it went.
    const QString kept = Maintenance::keptBeforeRestoreFile(s.ProgramDir, s.AccountSetName, s.isNetwork(), Clock::now());
    Outcome restored;
    // Restore replaces the account set's data, so the pages' list statements are released for its
    // duration and run again afterwards, whatever the outcome.
    withPageQueriesClosed([&] {
        WaitNotice wait;
        QCoreApplication::processEvents();
        restored = Maintenance::restore(*db, currentActor(), file, kept);
    });
    if (restored.ok())
        ShowInfo(QStringLiteral("数据恢复成功，请重新启动本软件。") + QStringLiteral("\r\n") + QStringLiteral("原账套数据已保存为：")
                 + QDir::toNativeSeparators(kept));
    else
        ShowError(QStringLiteral("数据恢复失败，可能数据文件已经被占用，请稍后再试。") + QStringLiteral("\r\n") + restored.text());
}

void compact()
{
    if (!workPossible(Maintenance::Work::Compact))
        return;
    // A false answer runs a backup instead and compaction is not done in this call; the user has
    // to choose compaction again afterwards.
    if (!AskDestructive(QStringLiteral("警告！在执行账套数据维护前，为了保证您的数据安全，推荐先备份一次数据后再执行此操作，点击【否】按钮执行数据备份，")
                  + QStringLiteral("\r\n") + QStringLiteral("点击【是】按钮放弃备份数据立即执行账套数据维护。"))) {
        backup();
        return;
    }
    Database* db = accountSet();
    if (!db)
        return;
    Outcome compacted;
    withPageQueriesClosed([&] {
        WaitNotice wait;
        // The override cursor is restored inside the lambda, before the pages requery.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
        compacted = Maintenance::compact(*db, currentActor());
        QApplication::restoreOverrideCursor();
    });
    if (compacted.ok())
        ShowInfo(QStringLiteral("系统维护成功，请重新启动本软件。"));
    else
        ShowError(QStringLiteral("系统维护失败。") + QStringLiteral("\r\n") + compacted.text());
}

void autoBackupAtExit()
{
    const AppState& s = appState();
    Database* db = accountSet();
    // Runs without asking only when AutoBackup is exactly 1, the edition is single-user and a
    // connection exists; a failure just warns.
    if (s.AutoBackup != 1 || s.DBType != kEditionSingle || !db)
        return;
    QString why;
    bool ok = false;
    {
        WaitNotice wait;
        QCoreApplication::processEvents();
        // The file name comes from the program folder and the current time.
        ok = Maintenance::backup(*db, Maintenance::autoBackupFile(s.ProgramDir, Clock::now()), &why);
    }
    if (!ok)
        ShowWarning(QStringLiteral("提示：自动备份帐套失败，请手工备份。"));
}

void upgradeToNetwork()
{
    if (!AskYesNo(QStringLiteral("提示：升级到网络版之前请您确认是否已经联系了Norvale软件并获得了网络版服务器端管理程序,是否现在就升级？")))
        return;
    Database* db = accountSet();
    if (!db)
        return;
    // On failure only the notice is shown; the explanation about the PostgreSQL server is for a
    // successful switch.
    const Outcome done = ServerConfig::switchEdition(*db, currentActor(), kEditionNetwork);
    if (!done.ok()) {
        ShowNotice(done.notice);
        return;
    }
    ShowInfo(done.text()
             + QStringLiteral(
                 "\r\n"
                 "网络版的账套保存在 PostgreSQL 数据库服务器上。重新启动后连接不到服务器时会打开“服务器配置程序”："
                 "填写服务器地址、端口、数据库用户和密码后保存；服务器上还没有本程序的数据库时，保存时会询问并为您建立。"));
}

void convertToSingle()
{
    if (!AskYesNo(QStringLiteral("提示：转换到单机版后数据不会自动同步，需重新录入，是否现在就转换？")))
        return;
    Database* db = accountSet();
    if (!db)
        return;
    // The outcome's notice is shown whether or not the switch succeeded.
    ShowNotice(ServerConfig::switchEdition(*db, currentActor(), kEditionSingle).notice);
}

}

namespace nv {

// One unchecked row per initialisation row, table name in column 0, which start() matches and
// hands on, description in column 1, status empty.
InitSysDialog::InitSysDialog(Database& db, QWidget* parent) : FrmBase(parent), m_db(db)
{
    setObjectName(QStringLiteral("TfrmInitSys"));
    setWindowTitle(QStringLiteral("系统初始化\\清除所有系统数据"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvTable"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("数据表名"), QStringLiteral("表名描述"), QStringLiteral("状态")});
    m_list->setColumnWidth(0, 150);
    m_list->setColumnWidth(1, 200);
    m_list->setColumnWidth(2, 100);
    m_list->setMinimumSize(470, 360);
    for (const auto& r : Maintenance::initialisationRows()) {
        auto* item = new QTreeWidgetItem(m_list, {r.table, r.description, QString()});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    auto* all = new QRadioButton(QStringLiteral("全选"), this);
    all->setObjectName(QStringLiteral("rbAll"));
    auto* none = new QRadioButton(QStringLiteral("全不选"), this);
    none->setObjectName(QStringLiteral("rbNone"));
    auto tickAll = [this](bool on) {
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            m_list->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    };
    // Both radio buttons share tickAll, which only needs the list.
    connect(all, &QRadioButton::clicked, this, [tickAll] { tickAll(true); });
    connect(none, &QRadioButton::clicked, this, [tickAll] { tickAll(false); });
    auto* start = new QPushButton(QStringLiteral("开始清除(&Y)"), this);
    start->setObjectName(QStringLiteral("btnYes"));
    // Neither button is auto-default, so Enter in the list does not start clearing.
    start->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    connect(start, &QPushButton::clicked, this, &InitSysDialog::start);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(all);
    row->addWidget(none);
    row->addStretch();
    row->addWidget(start);
    row->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(row);
}

// The order is: confirm, require a ticked row, plan, possibly add StockInfo, clear, then write
// each ticked row's outcome into column 2.
void InitSysDialog::start()
{
    if (!AskDestructive(QStringLiteral("是否真的要执行系统初始化\\清除所有系统数据操作，系统初始化后，数据将不能再恢复，继续吗？")))
        return;
    bool any = false;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        any = any || m_list->topLevelItem(i)->checkState(0) == Qt::Checked;
    if (!any) {
        ShowWarning(QStringLiteral("至少要选中列表中的一个项目。"));
        return;
    }
    // Reads the check boxes on each call; it is called a second time below so that a StockInfo row
    // ticked by the plan is included in the clear.
    auto ticked = [this] {
        QStringList tables;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked)
                tables << m_list->topLevelItem(i)->text(0);
        return tables;
    };
    QString error;
    // Planning runs before anything is cleared; an error stops here with no table touched.
    const Maintenance::ClearPlan plan = Maintenance::planClear(m_db, ticked(), &error);
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    // When the chosen bills include audited stock bills, declining stops everything, and accepting
    // ticks the StockInfo row so the clear empties it too.
    if (plan.ledgerAfterBills) {
        if (!AskDestructive(QStringLiteral("所选的单据中有已审核的出入库单据，只清除单据会使库存表与单据不符。是否同时清空库存表？")))
            return;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            if (m_list->topLevelItem(i)->text(0) == QLatin1String("StockInfo"))
                m_list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<Maintenance::ClearResult> results = Maintenance::clearTables(m_db, currentActor(), ticked());
    QStringList refusals;
    // next advances only on ticked rows, so the n-th result goes to the n-th ticked row;
    // results.value keeps a shorter result list from being indexed past its end.
    for (int i = 0, next = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        item->setText(2, QString());
        item->setToolTip(2, QString());
        if (item->checkState(0) != Qt::Checked)
            continue;
        const Maintenance::ClearResult r = results.value(next++);
        item->setText(2, r.cleared ? QStringLiteral("已清除") : QStringLiteral("已失败"));
        item->setToolTip(2, r.why);
        // The same description with the same reason is listed only once.
        if (!r.cleared && !refusals.contains(item->text(1) + QStringLiteral("：") + r.why))
            refusals << item->text(1) + QStringLiteral("：") + r.why;
    }
    QApplication::restoreOverrideCursor();
    // The pages are refreshed even when some tables were not cleared.
    MaintenanceActions::refreshOpenPages();
    if (!refusals.isEmpty())
        ShowWarning(QStringLiteral("以下项目没有清除：") + QStringLiteral("\n") + refusals.join(QLatin1Char('\n')));
}

}
