#include "db/DataModule.h"

#include "base/AppState.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/SysSet.h"
#include "db/AccountSetFiles.h"
#include "db/Connection.h"
#include "db/Schema.h"

#include <QFileInfo>

namespace nv {

static DataModule*& current()
{
    static DataModule* dm = nullptr;
    return dm;
}

DataModule::DataModule() { current() = this; }

DataModule::~DataModule()
{
    if (current() == this)
        current() = nullptr;
}

DataModule* DataModule::instance() { return current(); }

Database& DataModule::db()
{
    Q_ASSERT(current() && current()->m_db);
    return *current()->m_db;
}

bool DataModule::create(QString* error)
{
    AppState& s = appState();
    s.ProgramDir = withTrailingSeparator(programFolder());
    s.HelpFile = resourceFile(QStringLiteral("Help/index.html"), s.ProgramDir);
    m_failure = Failure::None;
    if (!reopen(error))
        return false;
    InitVar();
    return true;
}

bool DataModule::reopen(QString* error)
{
    const AppState& s = appState();
    m_db.reset();
    m_outcome = Outcome::done();
    if (s.DBType == kEditionSingle) {
        // Nothing writes to a file (not even the switch to WAL) before it is known to be an
        // account set inside data/.
        QString why;
        const QString file = accountSetFile(s.ProgramDir, s.AccountSetName);
        if (!accountSetFileUsable(s.ProgramDir, s.AccountSetName, &m_failure, &why))
            m_outcome = Outcome::failed(why, m_failure == Failure::Damaged ? DbErrorKind::Damaged : DbErrorKind::None);
        else if (!(m_db = ConnToAccess(s.ProgramDir, s.AccountSetName, &m_outcome)))
            m_failure = QFileInfo(file).isFile() ? Failure::LocalConnect : Failure::AccountFileMissing;
    } else if (s.DBType == kEditionNetwork) {
        m_db = ConnToMSSQL2000(s.AccountSetName, &m_outcome);
        if (!m_db)
            m_failure = Failure::ServerConnect;
    } else {
        m_failure = Failure::UnknownEdition;
        m_outcome = Outcome::failed(
            QStringLiteral("配置文件SysSet.ini中的版本代码DBType=%1无效（应为326单机版或929网络版），不能启动应用程序！").arg(s.DBType),
            DbErrorKind::Damaged);
    }
    if (m_db) {
        // A set written by an older version is brought up to date before anything reads it.
        QString why;
        if (!schema::upgrade(*m_db, &why)) {
            m_db.reset();
            m_failure = Failure::Upgrade;
            m_outcome = Outcome::failed(why);
        }
    }
    if (!m_db && error)
        *error = m_outcome.text();
    return m_db != nullptr;
}

bool DataModule::accountSetFileUsable(const QString& programDir, const QString& name, Failure* failure, QString* error)
{
    auto refuse = [&](Failure f, const QString& text) {
        *failure = f;
        if (error)
            *error = text;
        return false;
    };
    QString why;
    if (!isValidAccountSetName(name, &why))
        return refuse(Failure::Refused, kLocalConnectFailedText + QStringLiteral("\r\n") + why);
    const QString file = accountSetFile(programDir, name);
    const QFileInfo info(file);
    if (!info.exists())
        return refuse(Failure::AccountFileMissing, accountFileMissingText());
    // A link may not lead out of data/.
    const QString folder = QFileInfo(dataFolder(programDir)).canonicalFilePath();
    if (QFileInfo(info.canonicalFilePath()).absolutePath() != folder)
        return refuse(Failure::Refused, kLocalConnectFailedText + QStringLiteral("\r\n")
                                                 + QStringLiteral("账套文件 %1 不在 data 文件夹中。").arg(file));
    if (info.isFile() && info.size() == 0)
        return refuse(Failure::Damaged, kLocalConnectFailedText + QStringLiteral("\r\n")
                                                 + QStringLiteral("账套文件 %1 是空文件，不是有效的账套。").arg(file));
    const accountsets::FileState state = accountsets::inspectFile(file, &why);
    if (state == accountsets::FileState::Unreadable)
        return refuse(Failure::Damaged, kLocalConnectFailedText + QStringLiteral("\r\n")
                                            + QStringLiteral("账套文件 %1 已损坏，不能读取，未作改动。").arg(file)
                                            + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
    if (state != accountsets::FileState::AccountSet)
        return refuse(Failure::Damaged, kLocalConnectFailedText + QStringLiteral("\r\n")
                                            + QStringLiteral("%1 不是有效的账套文件，未作改动。").arg(file)
                                                 + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
    return true;
}

void DataModule::closeConnection() { m_db.reset(); }

void DataModule::adopt(std::unique_ptr<Database> db) { m_db = std::move(db); }

bool DataModule::InitVar(QString* error)
{
    AppState& s = appState();
    if (m_db) {
        SqlQuery q(*m_db, QStringLiteral("SELECT * FROM ZlCompany"));
        if (q.exec() && q.next()) {
            s.CompanyName = q.text("CompanyName");
            s.CompanyAddr = q.text("CompanyAddr");
            s.CompanyPhone = q.text("CompanyPhone");
            s.CompanyFax = q.text("CompanyFax");
            s.CompanyMan = q.text("CompanyMan");
            s.CompanyEmail = q.text("CompanyEmail");
        }
    }
    bool ok = true;
    if (!SysSet::exists())
        ok = SysSet::writeDefaults(error);

    SysSet::loadDisplayPatterns();
    IniFile ini(SysSet::path());
    ini.load();
    s.MultiDB = ini.intValue("SysSet", "MultiDB", kEditionSingle);
    s.OutIfTip = ini.intValue("SysSet", "OutIfTip", 0);
    s.IfZeroStock = ini.intValue("SysSet", "IfZeroStock", 0);
    s.NoOutStock = ini.intValue("SysSet", "NoOutStock", 0);
    s.StartWarning = ini.intValue("SysSet", "StartWarning", 0);
    s.IfLogin = ini.intValue("SysSet", "IfLogin", 0);
    s.AutoBackup = ini.intValue("SysSet", "AutoBackup", 0);
    s.LastLoginUser = ini.value("SysSet", "LastLoginUser", "admin");
    s.FirstRun = ini.intValue("SysSet", "FirstRun", 0);
    s.HelpTip = ini.intValue("SysSet", "HelpTip", 0);
    s.DBType = ini.intValue("SysSet", "DBType", kEditionSingle);
    return ok;
}

}
