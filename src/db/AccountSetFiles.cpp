/*
 * Creates, checks, registers and deletes account sets, both as SQLite files in the data folder and
 * as databases on a PostgreSQL server, and repairs creations and deletions that were cut short.
 * New files are built under a temporary name and then hard-linked to their final name, so an
 * existing file is not replaced. Temporary names record their kind, time, a machine tag, a process
 * number and, when given, the set's name, so later runs can tell which are stale. Registry rows in
 * MultiDBTable and the file or database are changed in a set order. Because of that order,
 * recoverLocal can tell from whether a set's row exists if an interrupted creation or deletion
 * should be finished or undone.
 */
#include "db/AccountSetFiles.h"

#include "base/PasswordHash.h"
#include "base/AppState.h"
#include "base/Clock.h"
#include "base/Paths.h"
#include "base/SysSet.h"
#include "db/Connection.h"
#include "db/Schema.h"
#include "db/SchemaTables.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSysInfo>
#include <csignal>
#include <QDateTime>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <functional>

namespace nv::accountsets {

namespace {

// Every temporary file name starts with this prefix. parseTemporaryName, removeStaleTemporaries
// and recoverLocal find files by it, and the leading dot hides them on Unix.
const QString kTempPrefix = QStringLiteral(".nvtmp-");

// A short tag of this machine: a process number means something only on the machine that
// made the file (data/ may be a shared folder).
QString hostTag()
{
    // The first 8 hex digits of the MD5 of the host name, worked out once per process.
    // parseTemporaryName accepts only a host part of exactly 8 characters to match it.
    static const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Md5).toHex().left(8));
    return tag;
}

// Signal 0 sends nothing and only tests whether the process exists. EPERM means it exists under
// another user, so it counts as running. Numbers of 0 or below are rejected first, because kill()
// reads them as process groups.
bool processRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}

// Name layout: prefix, then kind-seconds-hosttag-pid-random, then an optional -setName, then the
// suffix. Kind "new", set "Sales" and suffix ".db" give ".nvtmp-new-<secs>-<tag>-<pid>-<8
// chars>-Sales.db". A kind holding '-' would shift the fields parseTemporaryName reads back. A set
// name may hold '-', because the parser joins all parts after the fifth.
QString temporaryPath(const QString& folder, const QString& kind, const QString& setName, const QString& suffix)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString random;
    for (int i = 0; i < 8; ++i)
        random += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
    QString name = kTempPrefix + kind + QLatin1Char('-') + QString::number(QDateTime::currentSecsSinceEpoch())
                 + QLatin1Char('-') + hostTag() + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid())
                 + QLatin1Char('-') + random;
    // A blank set name adds no part, so parseTemporaryName yields an empty setName.
    // removeStaleTemporaries may then delete the file, while recoverLocal ignores it.
    if (!setName.trimmed().isEmpty())
        name += QLatin1Char('-') + setName.trimmed();
    return withTrailingSeparator(folder) + name + suffix;
}

// Reverses temporaryPath. The text between the prefix and the last dot is split on '-' and needs
// at least five parts with a numeric time and pid. t may be null when only a yes/no answer is
// wanted.
bool parseTemporaryName(const QString& fileName, TemporaryName* t)
{
    if (!fileName.startsWith(kTempPrefix))
        return false;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot at or before the end of the prefix leaves no fields to parse.
    if (dot <= kTempPrefix.size())
        return false;
    const QStringList parts = fileName.mid(kTempPrefix.size(), dot - kTempPrefix.size()).split(QLatin1Char('-'));
    if (parts.size() < 5)
        return false;
    bool madeOk = false, pidOk = false;
    TemporaryName r;
    r.kind = parts.at(0);
    r.made = parts.at(1).toLongLong(&madeOk);
    r.host = parts.at(2);
    r.pid = parts.at(3).toLongLong(&pidOk);
    // The random part (parts[4]) is not checked beyond being non-empty. The host length must match
    // hostTag's 8 characters.
    if (r.kind.isEmpty() || !madeOk || !pidOk || r.host.size() != 8 || parts.at(4).isEmpty())
        return false;
    // Joining everything from part 5 restores a set name that contains hyphens, for example "A-B"
    // from parts "A" and "B".
    r.setName = parts.mid(5).join(QLatin1Char('-'));
    if (t)
        *t = r;
    return true;
}

// There are two ways to be stale. On this machine, a file whose process has ended is stale at
// once, whatever its age. Otherwise, including files from another host whose process number means
// nothing here, age decides. With olderThanSeconds 3600, a file made 4000 s ago is stale and one
// made 100 s ago is not.
bool isStale(const TemporaryName& t, int olderThanSeconds)
{
    if (t.host == hostTag() && !processRunning(t.pid))
        return true;
    return t.made < QDateTime::currentSecsSinceEpoch() - olderThanSeconds;
}

// Only files without a set name are removed by their parsed age. Set-named ones are left to
// recoverLocal, which checks the registry. Unparsable prefixed names fall back to the file's
// modification time.
void removeStaleTemporaries(const QString& folder, int olderThanSeconds)
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-olderThanSeconds);
    const QDir dir(folder);
    // The ".*" pattern plus QDir::Hidden is needed because every temporary name begins with a dot.
    for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = fi.fileName();
        TemporaryName t;
        if (parseTemporaryName(name, &t)) {
            // A set's own file waits for recoverLocal, which knows whether it is data.
            if (t.setName.isEmpty() && isStale(t, olderThanSeconds))
                QFile::remove(fi.filePath());
            continue;
        }
        // Temporaries of older versions carry no time of their own; a deleted account set of
        // theirs (".nvtmp-deleted-…") is data whose set is unknown and is never removed.
        if (name.startsWith(QLatin1String(".nvtmp-deleted-")))
            continue;
        // Both sides are compared in UTC, so a change of local time zone does not shift the limit.
        if (name.startsWith(kTempPrefix) && fi.lastModified().toUTC() < limit)
            QFile::remove(fi.filePath());
    }
}

namespace {

// The first-run files of older versions were built as ".<name>-XXXXXX.tmp" in data/.
void removeOldBuildFiles(const QString& folder, int olderThanSeconds)
{
    // Removes files matching ".*.tmp" that are older than the limit. recoverLocal calls it with
    // 600 seconds.
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-olderThanSeconds);
    for (const QFileInfo& fi : QDir(folder).entryInfoList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden))
        if (fi.lastModified().toUTC() < limit)
            QFile::remove(fi.filePath());
}

}

namespace {

const QString kExistsText = QStringLiteral("该账套文件已存在，请重新输入。");
const QString kCreateFailedText = QStringLiteral("建立账套失败。");

// Stores text only when error is non-null and returns false, so callers can write "return
// fail(...)".
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The same as fail, for functions that return an Ensured.
Ensured failed(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return Ensured::Failed;
}

// Puts the detail on its own line after a CRLF. An empty detail leaves what unchanged.
QString withDetail(const QString& what, const QString& detail)
{
    return detail.isEmpty() ? what : what + QStringLiteral("\r\n") + detail;
}

// A creation that did not happen, in the words the user reads: a refusal (the name is
// taken) as it stands, a failure after the creation's own text.
nv::Outcome creationFailed(const nv::Outcome& cause)
{
    // A refusal such as "name taken" reaches the user as it is. Every other status is retold with
    // kCreateFailedText, a CRLF, then the cause's text.
    if (cause.status == nv::Outcome::Status::Refused)
        return cause;
    return cause.retold(withDetail(kCreateFailedText, cause.text()));
}

// SQLite names its WAL, shared-memory and rollback-journal files after the database path. Those of
// a temporary path would be left orphaned once the data lives under another name. Failures to
// remove are ignored.
void removeSideFiles(const QString& file)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

// Applied to the temporary file before it is linked. A hard link shares the inode, so the final
// name has these owner-only permissions from its first moment.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Table names of a database, lower case.
bool tableNames(Database& db, QSet<QString>* names, QString* error)
{
    // SQLite lists tables in sqlite_master, PostgreSQL in information_schema for the current
    // schema. Names are lowercased so the checks below match whatever case the server reports.
    SqlQuery q(db, db.isSqlite()
                       ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")
                       : QStringLiteral("SELECT table_name AS name FROM information_schema.tables WHERE table_schema = current_schema()"));
    if (!q.exec())
        return fail(error, q.errorText());
    while (q.next())
        names->insert(q.text(QStringLiteral("name")).toLower());
    return true;
}

bool holdsAccountSet(const QSet<QString>& names)
{
    // Each schema table must be present. Extra tables do not disqualify a database.
    for (const schema::Table& t : schema::accountSetTables())
        if (!names.contains(t.name.toLower()))
            return false;
    return true;
}

// A registry is recognised by its one table alone.
bool holdsRegistry(const QSet<QString>& names) { return names.contains(schema::registryTable().name.toLower()); }

// Moves a finished file into place without ever replacing an existing one.
nv::Outcome linkIntoPlace(const QString& from, const QString& target)
{
    // link() fails with EEXIST when the target exists, so a file that appeared since the earlier
    // existence check is refused rather than overwritten, which rename() would do. Source and
    // target must be on the same file system, which holds here because every caller puts the
    // temporary file beside the target.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) != 0)
        return errno == EEXIST ? nv::Outcome::refused(kExistsText) : nv::Outcome::failed(QString::fromLocal8Bit(strerror(errno)));
    // After the link, the data is reachable under target alone.
    QFile::remove(from);
    return nv::Outcome::done();
}

// Builds a new SQLite file under a temporary name beside target, then links it into place
// (never replacing anything). build gets the temporary file's path; on any failure nothing
// but the temporary file (removed again) was touched.
nv::Outcome buildFile(const QString& target, const std::function<bool(const QString& tmpPath, QString*)>& build)
{
    // Steps: create the folder, refuse an existing target, create an empty uniquely named file,
    // let build fill it, drop its side files, restrict permissions, then link it into place.
    const QFileInfo info(target);
    if (!makePrivateFolder(info.absolutePath()))
        return nv::Outcome::failed(QStringLiteral("不能建立文件夹：%1").arg(info.absolutePath()));
    if (info.exists())
        return nv::Outcome::refused(kExistsText);
    const QString path = temporaryPath(info.absolutePath(), QStringLiteral("build"), QString(), QStringLiteral(".db"));
    QFile tmp(path);
    // NewOnly makes the open fail if the random name already exists, so no other process's
    // temporary file is taken over.
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return nv::Outcome::failed(tmp.errorString());
    tmp.close();
    // Runs on every return. After a successful link, linkIntoPlace has already removed the
    // temporary name, so the guard finds nothing there.
    auto cleanup = qScopeGuard([&] {
        QFile::remove(path);
        removeSideFiles(path);
    });
    QString why;
    const bool built = build(path, &why);
    // The side files go first, while they still carry the temporary path's name, so the target is
    // not followed by orphaned journals.
    removeSideFiles(path);
    if (!built)
        return nv::Outcome::failed(why);
    QFile::setPermissions(path, kOwnerOnly);
    return linkIntoPlace(path, target);
}

// Opens the temporary file, runs fill, and leaves the file self-contained (no WAL).
bool fillNewFile(const QString& path, const std::function<bool(Database&, QString*)>& fill, QString* error)
{
    // db is destroyed on return, closing the connection before buildFile removes side files and
    // links the file.
    auto db = Database::openSqlite(path, error, true);
    if (!db)
        return false;
    if (!fill(*db, error))
        return false;
    // Switching out of WAL makes SQLite fold everything into the main file. Without this, the data
    // still in -wal would be lost when buildFile deletes side files.
    return db->exec(QStringLiteral("PRAGMA journal_mode=DELETE"), error);
}

// Three outcomes: the file already holds the wanted kind, so nothing is done; it exists in any
// other state (foreign, unreadable or the other kind), so it fails untouched; or it is missing and
// is built. Asking for the template where a registry file lies gives Failed.
Ensured ensureFile(const QString& file, FileState wanted, const QString& label,
                   const std::function<bool(Database&, QString*)>& fill, QString* error)
{
    QString detail;
    const FileState state = inspectFile(file, &detail);
    if (state == wanted)
        return Ensured::AlreadyThere;
    if (state != FileState::Missing)
        return failed(error, withDetail(QStringLiteral("%1 已存在，但不是有效的%2文件，未作改动。").arg(file, label), detail));
    const nv::Outcome built = buildFile(file, [&](const QString& tmpPath, QString* e) { return fillNewFile(tmpPath, fill, e); });
    if (!built.ok())
        return failed(error, withDetail(QStringLiteral("建立%1文件失败：%2").arg(label, file), built.text()));
    return Ensured::Created;
}

// VACUUM INTO writes a consistent copy whatever the template's journal holds, without
// changing the template; the copy is checked before it is used.
bool copyTemplate(const QString& tmpl, const QString& tmpPath, QString* e)
{
    // The address of the caller's path argument makes the Qt connection name unique among calls
    // running at the same time.
    const QString conn = QStringLiteral("nv_copy_%1").arg(quintptr(&tmpPath));
    bool copied = false;
    {
        QSqlDatabase src = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        src.setDatabaseName(tmpl);
        // Waits up to 5 s for locks held by other users of the template instead of failing at
        // once.
        src.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!src.open()) {
            *e = Database::errorText(src.lastError());
        } else {
            QSqlQuery q(src);
            // The target path is bound as a parameter. SQLite accepts an empty target file, which
            // is what buildFile leaves, as well as a missing one.
            copied = q.prepare(QStringLiteral("VACUUM INTO :target"));
            q.bindValue(QStringLiteral(":target"), tmpPath);
            copied = copied && q.exec();
            if (!copied)
                *e = Database::errorText(q.lastError());
            src.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    // The copy counts only if inspectFile finds a complete account set in it. If inspection gave
    // no reason, a generic one is supplied.
    if (copied && inspectFile(tmpPath, e) != FileState::AccountSet) {
        copied = false;
        if (e->isEmpty())
            *e = QStringLiteral("复制的账套不完整。");
    }
    return copied;
}

// CREATE, DROP and RENAME DATABASE are run from the server's "postgres" database, because
// PostgreSQL cannot drop or rename the database a session is connected to.
PgParams maintenance(const PgParams& p)
{
    PgParams m = p;
    m.database = QStringLiteral("postgres");
    return m;
}

PgParams onDatabase(const PgParams& p, const QString& name)
{
    PgParams m = p;
    m.database = name;
    return m;
}

// The maintenance database of the server, or why it cannot be reached.
std::unique_ptr<Database> openMaintenance(const PgParams& params, nv::Outcome* failure)
{
    // On failure the outcome carries the server-connect heading, the connection message and the
    // error kind, so callers can pass it on unchanged.
    DbError why;
    auto admin = Database::openPostgres(maintenance(params), &why);
    if (!admin)
        *failure = nv::Outcome::failed(withDetail(kServerConnectFailedText, why.connectMessage()), why.kind, why.text);
    return admin;
}

nv::Outcome createServerDatabase(const PgParams& params, const QString& name)
{
    nv::Outcome failure;
    auto admin = openMaintenance(params, &failure);
    if (!admin)
        return failure;
    DbError why;
    // template0 lets the new database take UTF8 whatever template1's encoding is. The name is
    // quoted, so case and non-ASCII characters are kept.
    if (!admin->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quotedIdentifier(name)), &why))
        return nv::Outcome::failed(withDetail(QStringLiteral("建立数据库 %1 失败。").arg(name), why.reportText()), why.kind, why.text);
    return nv::Outcome::done();
}

// Best effort: connection and DROP errors are ignored, and IF EXISTS makes a missing database no
// error.
void dropServerDatabase(const PgParams& params, const QString& name)
{
    QString why;
    if (auto admin = Database::openPostgres(maintenance(params), &why))
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedIdentifier(name)), &why);
}

// Creates database name and fills it; drops it again when filling fails.
nv::Outcome createAndFill(const PgParams& params, const QString& name, const std::function<bool(Database&, QString*)>& fill)
{
    // The database exists before it is filled. If filling fails it is dropped, so no half-built
    // database keeps the name.
    if (const nv::Outcome created = createServerDatabase(params, name); !created.ok())
        return created;
    DbError opened;
    QString why;
    bool ok = false;
    {
        auto db = Database::openPostgres(onDatabase(params, name), &opened);
        if (!db)
            why = opened.connectMessage();
        // fill is not called when the open failed, and why then holds the connection message.
        ok = db && fill(*db, &why);
    }
    if (!ok) {
        dropServerDatabase(params, name);
        return nv::Outcome::failed(withDetail(QStringLiteral("建立数据库 %1 失败。").arg(name), why), opened.kind, why);
    }
    return nv::Outcome::done();
}

// Validates the name, asks the maintenance database whether it exists, creates and fills it if
// not, and otherwise opens it and checks its tables. registry picks which table check applies. An
// existing database of the wrong kind fails untouched.
Ensured ensureServerDatabase(const PgParams& params, const QString& name, bool registry,
                             const std::function<bool(Database&, QString*)>& fill, QString* error)
{
    QString why;
    if (!isValidServerDatabaseName(name, &why))
        return failed(error, why);
    bool exists = false;
    if (!serverDatabaseExists(params, name, &exists, error))
        return Ensured::Failed;
    if (!exists) {
        const nv::Outcome created = createAndFill(params, name, fill);
        return created.ok() ? Ensured::Created : failed(error, created.text());
    }
    auto db = Database::openPostgres(onDatabase(params, name), &why);
    if (!db)
        return failed(error, withDetail(kServerConnectFailedText, why));
    QSet<QString> names;
    if (!tableNames(*db, &names, &why))
        return failed(error, why);
    if (registry ? holdsRegistry(names) : holdsAccountSet(names))
        return Ensured::AlreadyThere;
    return failed(error, QStringLiteral("数据库 %1 已存在，但不是有效的%2，未作改动。").arg(name, registry ? QStringLiteral("账套管理库") : QStringLiteral("账套")));
}

}

QString defaultAccountSetPassword()
{
    // The DefaultDBPwd entry of SysSet.ini, or the built-in fallback when it is absent. Used for
    // sets created without a password.
    return SysSet::readString(QStringLiteral("SysSet"), QStringLiteral("DefaultDBPwd"), QStringLiteral("qr-w.x7z"));
}

// Results: Missing; Foreign for something that is not a regular file, or for a readable database
// that matches neither kind; Unreadable when the open or the table query fails; otherwise
// AccountSet or Registry. The account-set test runs first, so a file holding both kinds counts as
// an account set.
FileState inspectFile(const QString& file, QString* detail)
{
    const QFileInfo info(file);
    if (!info.exists())
        return FileState::Missing;
    if (!info.isFile())
        return FileState::Foreign;
    // The atomic counter gives each call its own connection name, even when threads inspect at the
    // same time.
    static QAtomicInt counter;
    const QString conn = QStringLiteral("nv_inspect_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    FileState state = FileState::Unreadable;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        // Opened without pragmas and only read: nothing is written to a file that is not
        // ours. (A read-only connection would leave -wal and -shm files behind.)
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
                QSet<QString> names;
                while (q.next())
                    names.insert(q.value(0).toString().toLower());
                state = holdsAccountSet(names) ? FileState::AccountSet
                      : holdsRegistry(names)   ? FileState::Registry
                                               : FileState::Foreign;
            } else if (detail) {
                *detail = Database::errorText(q.lastError());
            }
            db.close();
        } else if (detail) {
            *detail = Database::errorText(db.lastError());
        }
    }
    // Runs after the block has destroyed its handles, as Qt requires.
    QSqlDatabase::removeDatabase(conn);
    return state;
}

Ensured ensureTemplate(const QString& programDir, QString* error)
{
    // The template is an empty account set built by the schema, from which local account sets are
    // copied.
    return ensureFile(dataFolder(programDir) + kTemplateFile, FileState::AccountSet, QStringLiteral("账套模板"),
                      [](Database& db, QString* e) { return schema::createAccountSet(db, e); }, error);
}

Ensured ensureRegistry(const QString& programDir, QString* error)
{
    return ensureFile(dataFolder(programDir) + kRegistryFile, FileState::Registry, QStringLiteral("账套管理"),
                      [](Database& db, QString* e) { return schema::createRegistry(db, e); }, error);
}

namespace {

// A new local account set may take the name (valid, not reserved, no file yet) and the
// template it is made from is sound; *target and *tmpl are the two files.
nv::Outcome newLocalAllowed(const QString& programDir, const QString& name, QString* target, QString* tmpl)
{
    // Checks run in this order: the name is valid, no file of that name exists (Refused), and the
    // template is a sound account set. A missing template fails with kind None; any other state
    // fails as Damaged, with the reason.
    QString why;
    // The name check also refuses the template's and the registry's names.
    if (!isValidAccountSetName(name, &why))
        return nv::Outcome::failed(why);
    *target = accountSetFile(programDir, name);
    if (QFileInfo::exists(*target))
        return nv::Outcome::refused(kExistsText);
    *tmpl = dataFolder(programDir) + kTemplateFile;
    // trimmed() drops the trailing space left when why is empty.
    if (const FileState state = inspectFile(*tmpl, &why); state != FileState::AccountSet)
        return nv::Outcome::failed(QStringLiteral("账套模板文件不存在或已损坏：%1 %2").arg(*tmpl, why).trimmed(),
                                   state == FileState::Missing ? DbErrorKind::None : DbErrorKind::Damaged, why);
    return nv::Outcome::done();
}

}

nv::Outcome createLocalAccountSet(const QString& programDir, const QString& name)
{
    QString target, tmpl;
    if (const nv::Outcome allowed = newLocalAllowed(programDir, name, &target, &tmpl); !allowed.ok())
        return creationFailed(allowed);
    // The set is copied from the template through buildFile, so its final name appears only when
    // the copy is complete. No registry row is added here.
    return creationFailed(buildFile(target, [&](const QString& tmpPath, QString* e) { return copyTemplate(tmpl, tmpPath, e); }));
}

bool addRegistryRow(Database& registry, const QString& name, const QString& note, const QString& password, QString* error)
{
    // A blank password falls back to the default one. Either way only its hash is stored.
    const QString secret = password.trimmed().isEmpty() ? defaultAccountSetPassword() : password.trimmed();
    const QString hash = PasswordHash::hash(secret);
    if (hash.isEmpty())
        return fail(error, QStringLiteral("生成账套密码失败。"));
    SqlQuery q(registry, QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBNote, DBPwd) VALUES (:name, :data, :note, :pwd)"));
    // DBData records the creation time as text, for example "2024-03-05 09:07:00", which
    // listRegistry shows as the time the set was made.
    q.bindText(QStringLiteral(":name"), name.trimmed())
        .bindText(QStringLiteral(":data"), Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
        .bindText(QStringLiteral(":note"), note.trimmed())
        .bindText(QStringLiteral(":pwd"), hash);
    if (!q.exec())
        return fail(error, withDetail(kCreateFailedText, q.errorText()));
    return true;
}

bool registryHasRow(Database& registry, const QString& name, bool* has, QString* error)
{
    // The dialect's first-row-only clause ends the scan at the first match. *has is set only when
    // the query ran.
    SqlQuery q(registry, QStringLiteral("SELECT DBName FROM MultiDBTable WHERE DBName = :name") + registry.dialect().firstRowOnly());
    q.bindText(QStringLiteral(":name"), name.trimmed());
    if (!q.exec())
        return fail(error, withDetail(QStringLiteral("读取账套管理文件失败。"), q.errorText()));
    *has = q.next();
    return true;
}

bool listRegistry(Database& registry, QList<RegistryRow>* rows, QString* error)
{
    // Rows are appended to whatever *rows already holds, in the order the database returns them,
    // since there is no ORDER BY.
    SqlQuery q(registry, QStringLiteral("SELECT DBName, DBData, DBNote FROM MultiDBTable"));
    if (!q.exec())
        return fail(error, withDetail(QStringLiteral("读取账套管理文件失败。"), q.errorText()));
    while (q.next())
        rows->append({q.text(QStringLiteral("DBName")), q.text(QStringLiteral("DBData")), q.text(QStringLiteral("DBNote"))});
    return true;
}

bool isValidServerDatabaseName(const QString& name, QString* why)
{
    if (!isValidAccountSetName(name, why))
        return false;
    // PostgreSQL identifiers hold at most 63 bytes, counted here in UTF-8. A name of 22 Chinese
    // characters is 66 bytes and is refused, though the account-set check accepts it.
    if (name.trimmed().toUtf8().size() > 63) {
        if (why)
            *why = QStringLiteral("账套名称过长：服务器上的数据库名称不能超过63个字节。");
        return false;
    }
    return true;
}

// Doubles any double quote and wraps the name in quotes: a"b becomes "a""b". This keeps the name's
// case and lets it be placed safely into DDL, where parameters cannot be used.
QString quotedIdentifier(const QString& name)
{
    QString n = name.trimmed();
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

namespace {

// Looks the name up in pg_database through the maintenance connection. *exists is left unchanged
// on failure.
nv::Outcome serverHolds(const PgParams& params, const QString& name, bool* exists)
{
    nv::Outcome failure;
    auto admin = openMaintenance(params, &failure);
    if (!admin)
        return failure;
    SqlQuery q(*admin, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :name"));
    q.bindText(QStringLiteral(":name"), name.trimmed());
    if (!q.exec())
        return nv::Outcome::failed(q.errorText(), q.error().kind, q.error().text);
    *exists = q.next();
    return nv::Outcome::done();
}

}

bool serverDatabaseExists(const PgParams& params, const QString& name, bool* exists, QString* error)
{
    const nv::Outcome asked = serverHolds(params, name, exists);
    // Returns true on success; on failure fail() stores the reason and returns false.
    return asked.ok() || fail(error, asked.text());
}

namespace {

// The name is a valid database name that the server does not hold yet.
nv::Outcome serverNameFree(const PgParams& params, const QString& name)
{
    // Used before any creation on the server. A name already on the server is a refusal, which
    // creationFailed passes on unchanged.
    QString why;
    if (!isValidServerDatabaseName(name, &why))
        return nv::Outcome::failed(why);
    bool exists = false;
    if (const nv::Outcome asked = serverHolds(params, name, &exists); !asked.ok())
        return asked;
    return exists ? nv::Outcome::refused(QStringLiteral("该账套已存在，请重新输入。")) : nv::Outcome::done();
}

}

nv::Outcome createServerAccountSet(const PgParams& params, const QString& name)
{
    // The database is created directly under the set's name, without a registry row.
    // createRegisteredServer builds under a temporary name instead.
    if (const nv::Outcome free = serverNameFree(params, name); !free.ok())
        return creationFailed(free);
    return creationFailed(
        createAndFill(params, name.trimmed(), [](Database& db, QString* e) { return schema::createAccountSet(db, e); }));
}

Ensured ensureServerRegistry(const PgParams& params, QString* error)
{
    // The registry database has the fixed name kRegistryDatabase, and only its table is checked.
    return ensureServerDatabase(params, kRegistryDatabase, true,
                                [](Database& db, QString* e) { return schema::createRegistry(db, e); }, error);
}

Ensured ensureServerAccountSet(const PgParams& params, const QString& name, QString* error)
{
    return ensureServerDatabase(params, name.trimmed(), false,
                                [](Database& db, QString* e) { return schema::createAccountSet(db, e); }, error);
}

namespace {

const QString kDefaultSetNote = QStringLiteral("系统默认账套");

// Adds the registry row of name unless one is there.
void ensureRegistryRow(Database& registry, const QString& name, const QString& where, InitReport& report)
{
    QString why;
    bool has = false;
    if (!registryHasRow(registry, name, &has, &why)) {
        report.problems << why;
        return;
    }
    if (has)
        return;
    if (!addRegistryRow(registry, name, kDefaultSetNote, QString(), &why))
        report.problems << why;
    else
        report.created << QStringLiteral("%1 中账套“%2”的登记").arg(where, name);
}

// AlreadyThere adds nothing to the report, so a rerun on a complete installation reports neither
// creations nor problems.
void note(Ensured o, const QString& what, const QString& error, InitReport& report)
{
    if (o == Ensured::Created)
        report.created << what;
    else if (o == Ensured::Failed)
        report.problems << error;
}

}

// Every step is attempted even after earlier ones fail, and problems are collected. The default
// set's registry row is added only when both that set and the registry file are usable.
InitReport initLocalHome(const QString& programDir)
{
    InitReport report;
    QString why;
    // An installed program's ProgramDir is the user's data folder, absent before the first run.
    if (!makePrivateFolder(programDir))
        report.problems << QStringLiteral("无法建立程序数据文件夹：") + programDir;
    // SysSet.ini is written with defaults only when missing, so an existing configuration is kept.
    if (!SysSet::exists()) {   // SysSet.ini beside the program (ProgramDir)
        if (SysSet::writeDefaults(&why))
            report.created << QStringLiteral("SysSet.ini");
        else
            report.problems << withDetail(QStringLiteral("建立 SysSet.ini 失败。"), why);
    }
    const QString data = QStringLiteral("data/");
    // why is shared by the steps. note reads it only when the step returned Failed, so text left
    // over from an earlier step is not reported.
    note(ensureTemplate(programDir, &why), data + kTemplateFile, why, report);
    const Ensured registry = ensureRegistry(programDir, &why);
    note(registry, data + kRegistryFile, why, report);

    const QString name = kDefaultAccountSet;
    const QString file = accountSetFile(programDir, name);
    bool setReady = false;
    // An existing valid set is kept and a missing one is copied from the template. Any other state
    // is reported and left untouched.
    switch (inspectFile(file, &why)) {
    case FileState::AccountSet:
        setReady = true;
        break;
    case FileState::Missing:
        if (const nv::Outcome created = createLocalAccountSet(programDir, name); created.ok()) {
            report.created << data + name + QStringLiteral(".db");
            setReady = true;
        } else {
            report.problems << created.text();
        }
        break;
    default:
        report.problems << withDetail(QStringLiteral("%1 已存在，但不是有效的账套文件，未作改动。").arg(file), why);
        break;
    }
    if (setReady && registry != Ensured::Failed) {
        auto db = Database::openSqlite(dataFolder(programDir) + kRegistryFile, &why);
        if (!db)
            report.problems << withDetail(QStringLiteral("连接失败："), why);
        else
            ensureRegistryRow(*db, name, data + kRegistryFile, report);
    }
    return report;
}

InitReport initServer(const PgParams& params)
{
    InitReport report;
    QString why;
    // Mirrors initLocalHome on the server: the registry database, the default account-set
    // database, then its row, which is added only if both databases are usable.
    const Ensured registry = ensureServerRegistry(params, &why);
    note(registry, QStringLiteral("数据库 %1").arg(kRegistryDatabase), why, report);
    const Ensured set = ensureServerAccountSet(params, kDefaultAccountSet, &why);
    note(set, QStringLiteral("数据库 %1").arg(kDefaultAccountSet), why, report);
    if (registry != Ensured::Failed && set != Ensured::Failed) {
        auto db = Database::openPostgres(onDatabase(params, kRegistryDatabase), &why);
        if (!db)
            report.problems << withDetail(kServerConnectFailedText, why);
        else
            ensureRegistryRow(*db, kDefaultAccountSet, QStringLiteral("数据库 %1").arg(kRegistryDatabase), report);
    }
    return report;
}

}

namespace nv::accountsets {

namespace {

// Server temporaries are "nvtmp_" followed by the time in milliseconds and a random 32-bit number,
// both in base 36, so the name is lowercase letters, digits and an underscore.
const QString kServerTempPrefix = QStringLiteral("nvtmp_");

// Inserts the row of name, or renews the row left by a creation that stopped before its
// account set was in place (so a retry completes it instead of adding a second row).
nv::Outcome registerRow(Database& registry, const QString& name, const QString& note, const QString& password,
                        bool* inserted)
{
    // The existence check and the insert or update run in one transaction, so two creations cannot
    // both add a row for the same name. *inserted, set only on success, tells the caller whether a
    // rollback should delete the row.
    const QString secret = password.trimmed().isEmpty() ? defaultAccountSetPassword() : password.trimmed();
    const QString hash = PasswordHash::hash(secret);
    if (hash.isEmpty())
        return nv::Outcome::failed(QStringLiteral("生成账套密码失败。"));
    Transaction tx(registry);
    DbError why;
    if (!tx.begin(&why))
        return nv::Outcome::failed(why.reportText(), why.kind, why.text);
    bool has = false;
    QString unread;
    if (!registryHasRow(registry, name, &has, &unread))
        return nv::Outcome::failed(unread);
    // An existing row is renewed with a new time, note and password hash, instead of adding a
    // second one.
    SqlQuery q(registry, has ? QStringLiteral("UPDATE MultiDBTable SET DBData=:data, DBNote=:note, DBPwd=:pwd WHERE DBName=:name")
                             : QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBNote, DBPwd) VALUES (:name, :data, :note, :pwd)"));
    q.bindText(QStringLiteral(":name"), name.trimmed())
        .bindText(QStringLiteral(":data"), Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
        .bindText(QStringLiteral(":note"), note.trimmed())
        .bindText(QStringLiteral(":pwd"), hash);
    if (!q.exec())
        return nv::Outcome::failed(q.errorText(), q.error().kind, q.error().text);
    if (!tx.commit(&why))
        return nv::Outcome::failed(why.reportText(), why.kind, why.text);
    *inserted = !has;
    return nv::Outcome::done();
}

// Best effort: a failed DELETE is ignored, and the call runs outside any transaction.
void unregister(Database& registry, const QString& name)
{
    SqlQuery q(registry, QStringLiteral("DELETE FROM MultiDBTable WHERE DBName=:name"));
    q.bindText(QStringLiteral(":name"), name.trimmed());
    q.exec();
}


}

// Order: checks, stale cleanup, template copy under a set-less "copy" name, rename to a "new" name
// carrying the set's name, registry row, link into place. Until the rename, an interruption leaves
// only a file that removeStaleTemporaries may remove. After it, recoverLocal finishes the set if
// the row exists.
nv::Outcome createRegisteredLocal(Database& registry, const QString& programDir, const QString& name, const QString& note,
                                  const QString& password)
{
    QString target, tmpl, why;
    if (const nv::Outcome allowed = newLocalAllowed(programDir, name, &target, &tmpl); !allowed.ok())
        return creationFailed(allowed);
    const QString folder = dataFolder(programDir);
    removeStaleTemporaries(folder);
    // The copy is made under a name of no account set and takes the set's name only when
    // complete: a creation interrupted later is finished at the next start from that file.
    const QString copy = temporaryPath(folder, QStringLiteral("copy"), QString(), QStringLiteral(".db"));
    const QString path = temporaryPath(folder, QStringLiteral("new"), name, QStringLiteral(".db"));
    // Removes both temporaries on every return. After success, linkIntoPlace has already removed
    // path, and the rename has consumed copy.
    auto cleanup = qScopeGuard([&] {
        for (const QString& f : {copy, path}) {
            QFile::remove(f);
            removeSideFiles(f);
        }
    });
    if (!copyTemplate(tmpl, copy, &why))
        return creationFailed(nv::Outcome::failed(why));
    // Side files go and permissions are set before the rename, so the set-named file is complete
    // and private once recoverLocal can see it.
    removeSideFiles(copy);
    QFile::setPermissions(copy, kOwnerOnly);
    // A failed rename gives a failure with no text beyond the creation heading.
    if (!QFile::rename(copy, path))
        return creationFailed(nv::Outcome::failed(QString()));
    // The row next: an interruption from here on leaves a row and a complete file, which the
    // next start moves into place.
    bool inserted = false;
    if (const nv::Outcome registered = registerRow(registry, name, note, password, &inserted); !registered.ok())
        return creationFailed(registered);
    // If the link fails, only a row this call inserted is removed. A renewed row from an earlier
    // attempt stays for the next start.
    if (const nv::Outcome linked = linkIntoPlace(path, target); !linked.ok()) {
        if (inserted)
            unregister(registry, name);
        return creationFailed(linked);
    }
    return nv::Outcome::done();
}

// The set is built under an nvtmp_ name, registered, then renamed to its own name. A name taken by
// another creation after serverNameFree makes the rename fail. In that case the row is removed if
// this call inserted it, and the temporary database is dropped.
nv::Outcome createRegisteredServer(Database& registry, const PgParams& params, const QString& name, const QString& note,
                                   const QString& password)
{
    if (const nv::Outcome free = serverNameFree(params, name); !free.ok())
        return creationFailed(free);
    removeStaleServerTemporaries(params);
    const QString tmpName = kServerTempPrefix + QString::number(QDateTime::currentMSecsSinceEpoch(), 36)
                          + QString::number(quint32(QRandomGenerator::global()->generate()), 36);
    if (const nv::Outcome filled = createAndFill(params, tmpName, [](Database& db, QString* e) { return schema::createAccountSet(db, e); });
        !filled.ok())
        return creationFailed(filled);
    bool inserted = false;
    if (const nv::Outcome registered = registerRow(registry, name, note, password, &inserted); !registered.ok()) {
        dropServerDatabase(params, tmpName);
        return creationFailed(registered);
    }
    DbError why;
    auto admin = Database::openPostgres(maintenance(params), &why);
    // RENAME is allowed because createAndFill has already closed its session on the temporary
    // database.
    if (!admin || !admin->exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quotedIdentifier(tmpName), quotedIdentifier(name)), &why)) {
        if (inserted)
            unregister(registry, name);
        dropServerDatabase(params, tmpName);
        return creationFailed(nv::Outcome::failed(admin ? why.reportText() : why.connectMessage(), why.kind, why.text));
    }
    return nv::Outcome::done();
}

void removeStaleServerTemporaries(const PgParams& params)
{
    QString why;
    // Failures are ignored: cleanup does not block the creation that called it.
    auto admin = Database::openPostgres(maintenance(params), &why);
    if (!admin)
        return;
    // A database still being filled has a session on it, and DROP refuses it.
    SqlQuery q(*admin, QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE 'nvtmp\\_%'"));
    // All names are read before any DROP runs on the same connection.
    QStringList names;
    if (q.exec())
        while (q.next())
            names << q.text(QStringLiteral("datname"));
    for (const QString& n : names)
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedIdentifier(n)), &why);
}

namespace {

const QString kDeleteFailedText = QStringLiteral("删除账套失败。");

// A deletion that stopped on an error of the registry, the server or the name, in the words
// the user reads.
nv::Outcome deletionError(const QString& why, DbErrorKind kind = DbErrorKind::None, const QString& detail = {})
{
    // Prefixes the deletion-error heading. The kind and the raw detail stay available for the exit
    // status.
    return nv::Outcome::failed(QStringLiteral("删除账套发生错误:") + why, kind, detail);
}

nv::Outcome deletionError(const DbError& why)
{
    return deletionError(why.reportText(), why.kind, why.text);
}

// Begins the registry's transaction and deletes the name's row in it. The caller removes
// the account set itself before committing, so that a failure there keeps the row.
nv::Outcome beginUnregister(Transaction& tx, Database& registry, const QString& name)
{
    DbError why;
    // The caller holds the transaction open across its file or database step, so the row's
    // deletion commits only after that step succeeds.
    if (!tx.begin(&why))
        return deletionError(why);
    SqlQuery q(registry, QStringLiteral("DELETE FROM MultiDBTable WHERE DBName=:name"));
    q.bindText(QStringLiteral(":name"), name.trimmed());
    return q.exec() ? nv::Outcome::done() : deletionError(q.errorText(), q.error().kind, q.error().text);
}

}

// The row is deleted in a transaction, the file is moved aside under a "deleted" name carrying the
// set's name, and the transaction commits. A failed commit renames the file back. A set whose file
// is already missing loses only its row.
nv::Outcome deleteRegisteredLocal(Database& registry, const QString& programDir, const QString& name)
{
    QString why;
    if (!isValidAccountSetName(name, &why))
        return deletionError(why);
    const QString target = accountSetFile(programDir, name);
    Transaction tx(registry);
    if (const nv::Outcome begun = beginUnregister(tx, registry, name); !begun.ok())
        return begun;
    // The file leaves its name in one step; until the row is gone for good it can go back.
    // The aside's name carries the set's name, so an interrupted deletion is finished or
    // undone at the next start by whether the row is still there.
    const QString aside = temporaryPath(dataFolder(programDir), QStringLiteral("deleted"), name, QStringLiteral(".db"));
    if (QFileInfo::exists(target) && !QFile::rename(target, aside))
        return nv::Outcome::failed(kDeleteFailedText);   // the row stays with its file
    DbError committed;
    if (!tx.commit(&committed)) {
        QFile::rename(aside, target);
        return nv::Outcome::failed(withDetail(kDeleteFailedText, committed.reportText()), committed.kind, committed.text);
    }
    // After the commit, the aside copy and the side files under both the old and the aside name
    // are removed.
    QFile::remove(aside);
    removeSideFiles(target);
    removeSideFiles(aside);
    return nv::Outcome::done();
}

// The DROP runs before the commit. A database still in use by a workstation is refused, and the
// row's deletion is then never committed.
nv::Outcome deleteRegisteredServer(Database& registry, const PgParams& params, const QString& name)
{
    QString invalid;
    if (!isValidServerDatabaseName(name, &invalid))
        return deletionError(invalid);
    Transaction tx(registry);
    if (const nv::Outcome begun = beginUnregister(tx, registry, name); !begun.ok())
        return begun;
    DbError why;
    auto admin = Database::openPostgres(maintenance(params), &why);
    if (!admin)
        return deletionError(withDetail(kServerConnectFailedText, why.connectMessage()), why.kind, why.text);
    // A database in use by a workstation cannot be dropped; its row then stays.
    if (!admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedIdentifier(name)), &why))
        return nv::Outcome::failed(withDetail(kDeleteFailedText, why.reportText()), why.kind, why.text);
    return tx.commit(&why) ? nv::Outcome::done() : deletionError(why);
}

// Collects stale set-named temporaries, then settles each one inside the registry's transaction.
// For "deleted": row and no file means the deletion is undone, no row means it is completed, and
// both present means the file is kept. For "new": row, no file and a sound copy means it is linked
// into place; otherwise the copy is removed. General cleanup of the folders follows.
bool recoverLocal(Database& registry, const QString& programDir, const QString& backupFolder, QStringList* done,
                  QString* error)
{
    const QString folder = dataFolder(programDir);
    QList<QPair<QString, TemporaryName>> pending;
    for (const QFileInfo& fi : QDir(folder).entryInfoList({kTempPrefix + QStringLiteral("*.db")}, QDir::Files | QDir::Hidden)) {
        TemporaryName t;
        // The one-argument isStale call uses the header's default age. A file whose process still
        // runs on this machine and which is not yet old enough is left alone.
        if (parseTemporaryName(fi.fileName(), &t) && !t.setName.isEmpty() && isStale(t))
            pending.append({fi.filePath(), t});
    }
    if (!pending.isEmpty()) {
        // In the registry's write transaction: no creation or deletion commits meanwhile.
        Transaction tx(registry);
        if (!tx.begin(error))
            return false;
        for (const auto& [path, t] : std::as_const(pending)) {
            QString why;
            // A name that fails validation is skipped and its file kept, since no target path can
            // be derived for it.
            if (!isValidAccountSetName(t.setName, &why))
                continue;
            bool has = false;
            // A registry read failure returns before commit, leaving the remaining temporaries for
            // a later start.
            if (!registryHasRow(registry, t.setName, &has, error))
                return false;
            const QString target = accountSetFile(programDir, t.setName);
            const bool targetThere = QFileInfo::exists(target);
            if (t.kind == QLatin1String("deleted")) {
                if (has && !targetThere) {
                    removeSideFiles(path);
                    // The restore is reported only when the rename succeeded. Side files of the
                    // aside name are dropped first, so they cannot join the restored file.
                    if (QFile::rename(path, target) && done)
                        *done << QStringLiteral("账套“%1”的删除未完成，已恢复。").arg(t.setName);
                } else if (!has) {
                    QFile::remove(path);
                    removeSideFiles(path);
                    if (done)
                        *done << QStringLiteral("账套“%1”的删除已完成。").arg(t.setName);
                }
                // A row and a file of that name again: the aside is kept, never guessed at.
            } else if (t.kind == QLatin1String("new")) {
                removeSideFiles(path);
                // The copy is inspected before linking, so a damaged or truncated file never takes
                // a registered set's name.
                if (has && !targetThere && inspectFile(path) == FileState::AccountSet) {
                    if (linkIntoPlace(path, target).ok() && done)
                        *done << QStringLiteral("账套“%1”的建立已完成。").arg(t.setName);
                } else {
                    // No row (the creation never registered), or the set is already in place:
                    // the file is an unused copy of the template.
                    QFile::remove(path);
                }
            }
        }
        if (!tx.commit(error))
            return false;
    }
    // Runs after the set-named files are settled, so only set-less and old-format temporaries
    // remain for the age-based cleanup.
    removeStaleTemporaries(folder);
    removeOldBuildFiles(folder, 600);
    if (!backupFolder.isEmpty())
        removeStaleTemporaries(backupFolder);
    return true;
}

}
