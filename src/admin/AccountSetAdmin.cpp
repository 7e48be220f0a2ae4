#include "admin/AccountSetAdmin.h"

#include "admin/Maintenance.h"
#include "base/AppState.h"
#include "base/PasswordHash.h"
#include "base/Paths.h"
#include "db/Connection.h"

#include <QFileInfo>

namespace nv {

namespace {

QString vendorText(const QString& text) { return text + kVendorWebAddress + QStringLiteral("。"); }

QString withText(const QString& fixed, const QString& detail)
{
    return detail.isEmpty() ? fixed : fixed + detail;
}

}

std::unique_ptr<Database> AccountSetAdmin::openRegistry(int dbType, const QString& programDir, Outcome* failure)
{
    auto refuse = [&](const Outcome& why) {
        if (failure)
            *failure = why;
        return nullptr;
    };
    Outcome why;
    if (dbType == kEditionNetwork) {
        auto db = nv::openRegistry(kEditionNetwork, programDir, &why);
        return db ? std::move(db) : refuse(why.retold(kServerConnectFailedText + QStringLiteral("\r\n") + why.text()));
    }
    const QString file = dataFolder(programDir) + kRegistryFile;
    if (!QFileInfo(file).isFile())
        return refuse(Outcome::failed(vendorText(QStringLiteral("账套管理文件不存在，不能启动应用程序！请您与软件开发商联系 "))));
    // Checked before it is opened for writing: a file that is not the registry stays untouched.
    QString detail;
    if (accountsets::inspectFile(file, &detail) != accountsets::FileState::Registry)
        return refuse(Outcome::failed(
            withText(QStringLiteral("连接失败："), detail.isEmpty() ? QStringLiteral("%1 不是账套管理文件。").arg(file) : detail),
            DbErrorKind::Damaged, detail));
    auto db = nv::openRegistry(kEditionSingle, programDir, &why);
    return db ? std::move(db) : refuse(why.retold(QStringLiteral("连接失败：") + why.text()));
}

std::unique_ptr<Database> AccountSetAdmin::openRegistry(int dbType, const QString& programDir, QString* text)
{
    Outcome failure;
    auto db = openRegistry(dbType, programDir, &failure);
    if (!db && text)
        *text = failure.text();
    return db;
}

void AccountSetAdmin::recoverInterrupted(const QString& programDir)
{
    const QString file = dataFolder(programDir) + kRegistryFile;
    if (accountsets::inspectFile(file) != accountsets::FileState::Registry)
        return;
    QString why;
    auto db = nv::openRegistry(kEditionSingle, programDir, &why);
    if (db)
        accountsets::recoverLocal(*db, programDir, Maintenance::backupFolder(programDir), nullptr, &why);
}

AccountSetAdmin::AccountSetAdmin(Database& registry, int dbType, const QString& programDir)
    : m_registry(registry), m_dbType(dbType), m_programDir(programDir)
{
}

bool AccountSetAdmin::list(QList<accountsets::RegistryRow>* rows, QString* text)
{
    rows->clear();
    return accountsets::listRegistry(m_registry, rows, text);
}

bool AccountSetAdmin::setExists(const QString& name) const
{
    if (m_dbType == kEditionNetwork)
        return true;   // the server's databases are checked when the set is opened
    QString why;
    return isValidAccountSetName(name, &why) && QFileInfo(accountSetFile(m_programDir, name)).isFile();
}

Outcome AccountSetAdmin::enter(const QString& rawName, bool listEmpty, int multiDB, bool* demoWarning) const
{
    *demoWarning = false;
    const QString name = rawName.trimmed();
    if (listEmpty)
        return Outcome::failed(QStringLiteral("当前没有账套信息，不能进入系统。"));
    if (name.isEmpty())
        return Outcome::refused(QStringLiteral("请选择一个账套。"));
    if (m_dbType != kEditionNetwork && !setExists(name))
        return Outcome::failed(QStringLiteral("当前选中的账套文件不存在。"));
    *demoWarning = name == kDefaultAccountSet && multiDB == kEditionNetwork;
    return Outcome::done();
}

Outcome AccountSetAdmin::create(const QString& rawName, const QString& password, const QString& note)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return Outcome::refused(QStringLiteral("请输入账套名称！"));
    QString why;
    if (!isValidAccountSetName(name, &why))
        return Outcome::refused(why);
    if (m_dbType != kEditionNetwork && QFileInfo::exists(accountSetFile(m_programDir, name)))
        return Outcome::refused(QStringLiteral("该账套文件已存在，请重新输入。"));
    const Outcome created = m_dbType == kEditionNetwork
        ? accountsets::createRegisteredServer(m_registry, ServerSettings::read().params(QString()), name, note, password)
        : accountsets::createRegisteredLocal(m_registry, m_programDir, name, note, password);
    return created.ok() ? Outcome::done(QStringLiteral("建立账套成功。")) : created;
}

bool AccountSetAdmin::passwordMatches(const QString& name, const QString& password, bool* matches, Outcome* failure)
{
    *matches = false;
    SqlQuery q(m_registry, QStringLiteral("SELECT DBPwd FROM MultiDBTable WHERE DBName=:sName"));
    q.bindText(QStringLiteral(":sName"), name.trimmed());
    if (!q.exec()) {
        if (failure)
            *failure = Outcome::failed(q.errorText(), q.error().kind, q.error().text);
        return false;
    }
    const QString typed = password.trimmed();
    QString clearText;
    while (q.next()) {
        const QString stored = q.text(QStringLiteral("DBPwd"));
        if (PasswordHash::isHash(stored)) {
            if (PasswordHash::verify(stored, typed))
                *matches = true;
        } else if (stored == typed) {
            *matches = true;
            clearText = stored;
        }
    }
    q.raw().finish();
    if (*matches && !clearText.isNull() && !clearText.isEmpty()) {
        // A password from before hashing: stored as a hash now that it was typed right.
        SqlQuery u(m_registry, QStringLiteral("UPDATE MultiDBTable SET DBPwd=:hash WHERE DBName=:sName AND DBPwd=:old"));
        u.bindText(QStringLiteral(":hash"), PasswordHash::hash(typed))
            .bindText(QStringLiteral(":sName"), name.trimmed())
            .bindText(QStringLiteral(":old"), clearText);
        u.exec();
    }
    return true;
}

Outcome AccountSetAdmin::remove(const QString& rawName, const QString& password)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return Outcome::refused(QStringLiteral("请在列表中选择一个账套。"));
    if (m_dbType != kEditionNetwork && !setExists(name))
        return Outcome::failed(QStringLiteral("当前选中的账套文件不存在，删除失败。"));
    bool matches = false;
    Outcome unread;
    if (!passwordMatches(name, password, &matches, &unread))
        return unread.retold(QStringLiteral("删除账套发生错误:") + unread.text());
    if (!matches)
        return Outcome::refused(QStringLiteral("您提供的账套密码不正确，不能删除。"));
    const Outcome removed = m_dbType == kEditionNetwork
        ? accountsets::deleteRegisteredServer(m_registry, ServerSettings::read().params(QString()), name)
        : accountsets::deleteRegisteredLocal(m_registry, m_programDir, name);
    return removed.ok() ? Outcome::done(QStringLiteral("该账套已删除。")) : removed;
}

Outcome AccountSetAdmin::changePassword(const QString& rawName, const QString& oldPassword, const QString& newPassword,
                                             const QString& repeated)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        return Outcome::refused(QStringLiteral("请选择一个账套。"));
    if (m_dbType != kEditionNetwork && !setExists(name))
        return Outcome::failed(QStringLiteral("当前选中的账套文件不存在。"));
    if (newPassword.trimmed() != repeated.trimmed())
        return Outcome::refused(QStringLiteral("两次输入的新密码不一致，请重新输入。"));
    bool matches = false;
    Outcome unread;
    if (!passwordMatches(name, oldPassword, &matches, &unread))
        return unread.retold(QStringLiteral("修改失败：") + unread.text());
    if (!matches)
        return Outcome::refused(QStringLiteral("输入的账套旧密码不正确，请重试。"));
    const QString hash = PasswordHash::hash(newPassword.trimmed());
    SqlQuery u(m_registry, QStringLiteral("UPDATE MultiDBTable SET DBPwd=:hash WHERE DBName=:sName"));
    u.bindText(QStringLiteral(":hash"), hash).bindText(QStringLiteral(":sName"), name);
    if (hash.isEmpty() || !u.exec())
        return Outcome::failed(QStringLiteral("修改失败：") + u.errorText(), u.error().kind, u.error().text);
    return Outcome::done(QStringLiteral("该账套的新密码修改成功，请记住新密码。"));
}

}
