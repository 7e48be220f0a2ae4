#include "admin/Maintenance.h"

#include "admin/PeriodLock.h"
#include "admin/Rights.h"
#include "base/Paths.h"
#include "db/AccountSetFiles.h"
#include "db/ServerWatch.h"
#include "db/Schema.h"
#include "db/SchemaTables.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <libpq-fe.h>
#include <cstring>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace nv::Maintenance {

QString restoreSourceRefusal(const QString& file)
{
    return QFileInfo(file).isFile() ? QString() : QStringLiteral("源文件不存在。");
}

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

const QString kExistsText = QStringLiteral("文件已存在：%1");

// A name beside target that nothing else uses, for a file written before it is linked; its
// name tells when and by which process it was made, so a crash's leftover is known as such.
QString scratchBeside(const QString& target, const QString& suffix)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable())
        return {};
    accountsets::removeStaleTemporaries(folder);
    return accountsets::temporaryPath(folder, QStringLiteral("scratch"), QString(), suffix);
}

bool linkIntoPlace(const QString& from, const QString& target, QString* error)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) != 0) {
        const int e = errno;
        QFile::remove(from);
        return fail(error, e == EEXIST ? kExistsText.arg(target) : QString::fromLocal8Bit(strerror(e)));
    }
    QFile::remove(from);
    return true;
}

// A short-lived SQLite connection without the account-set pragmas.
class PlainConnection
{
public:
    explicit PlainConnection(const QString& file, bool readOnly = false)
    {
        static QAtomicInt counter;
        m_name = QStringLiteral("nv_maint_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_READONLY")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        m_open = db.open();
        if (!m_open)
            m_error = Database::errorText(db.lastError());
    }
    ~PlainConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// ---- PostgreSQL through its own programs ----

// pg_dump and pg_restore die with the program (a killed or crashed program leaves no tool
// finishing unsupervised), connect no longer than the program does, and are ended when they
// make no progress for as long as a statement may go unanswered.
void startServerTool(QProcess& p, const QString& program, const QStringList& args)
{
    p.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() == 1)   // the program died before the line above
            ::_exit(1);
    });
    p.start(program, args);
}

// Waits for a started tool, reading its output into *output; progress is output read or the
// growth of progressFile. False when it made no progress in time (it is then killed).
bool waitForServerTool(QProcess& p, QByteArray* output, const QString& progressFile = QString())
{
    const auto limit = ServerWatch::unansweredAfter();
    qint64 seen = -1;
    auto lastProgress = std::chrono::steady_clock::now();
    for (;;) {
        const bool finished = p.waitForFinished(500) || p.state() == QProcess::NotRunning;
        if (output)
            *output += p.readAllStandardOutput();
        if (finished)
            return true;
        const qint64 now = (output ? output->size() : 0) + (progressFile.isEmpty() ? 0 : QFileInfo(progressFile).size());
        if (now != seen) {
            seen = now;
            lastProgress = std::chrono::steady_clock::now();
        } else if (limit.count() > 0 && std::chrono::steady_clock::now() - lastProgress > limit) {
            p.kill();
            p.waitForFinished(5000);
            return false;
        }
    }
}

bool runServerTool(Database& db, const QString& program, const QStringList& args, QString* output, QString* error,
                   DbErrorKind* kind = nullptr, const QString& progressFile = QString())
{
    const QSqlDatabase h = db.handle();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password of this run (typed at start) goes through the environment, never the
    // command line; otherwise the tools read ~/.pgpass like the program does.
    if (!h.password().isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), h.password());
    env.insert(QStringLiteral("PGHOST"), h.hostName());
    env.insert(QStringLiteral("PGPORT"), QString::number(h.port()));
    env.insert(QStringLiteral("PGUSER"), h.userName());
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    p.setProcessEnvironment(env);
    startServerTool(p, program, args);
    if (!p.waitForStarted(10000))
        return fail(error, QStringLiteral("不能运行 %1。").arg(program));
    p.closeWriteChannel();
    QByteArray out;
    if (!waitForServerTool(p, &out, progressFile)) {
        if (kind)
            *kind = DbErrorKind::NotAnswering;
        return fail(error, kNotAnsweringText);
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fail(error, QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    if (output)
        *output = QString::fromLocal8Bit(out);
    return true;
}

bool serverBackup(Database& db, const QString& file, QString* error, DbErrorKind* kind = nullptr)
{
    const QString tmp = scratchBeside(file, QStringLiteral(".dump"));
    if (tmp.isEmpty())
        return fail(error, QStringLiteral("不能在 %1 中写文件。").arg(QFileInfo(file).absolutePath()));
    if (!runServerTool(db, QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-f"), tmp, QStringLiteral("-d"), db.location()},
                       nullptr, error, kind, tmp)) {
        QFile::remove(tmp);
        return false;
    }
    QFile::setPermissions(tmp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return linkIntoPlace(tmp, file, error);
}

bool serverCheck(Database& db, const QString& file, QString* error)
{
    QString list;
    if (!runServerTool(db, QStringLiteral("pg_restore"), {QStringLiteral("-l"), file}, &list, error))
        return fail(error, QStringLiteral("不是有效的账套备份文件。") + (error && !error->isEmpty() ? QStringLiteral("\r\n") + *error : QString()));
    QSet<QString> tables;
    for (const QString& line : list.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QLatin1String(" TABLE "));
        if (at < 0 || line.contains(QLatin1String("TABLE DATA")))
            continue;
        const QStringList words = line.mid(at + 7).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() >= 2)
            tables.insert(words.at(1).toLower());
    }
    for (const schema::Table& t : schema::accountSetTables())
        if (!tables.contains(t.name.toLower()))
            return fail(error, QStringLiteral("不是有效的账套备份文件：缺少表 %1。").arg(t.name));
    return true;
}

// ---- SQLite ----

bool sqliteBackup(Database& db, const QString& file, QString* error)
{
    const QString tmp = scratchBeside(file, QStringLiteral(".db"));
    if (tmp.isEmpty())
        return fail(error, QStringLiteral("不能在 %1 中写文件。").arg(QFileInfo(file).absolutePath()));
    {
        // A connection of its own reads one snapshot, whatever the pages hold open and
        // whatever other workstations commit meanwhile.
        PlainConnection c(db.location());
        if (!c.isOpen())
            return fail(error, c.error());
        QSqlQuery q(c.db());
        if (!q.prepare(QStringLiteral("VACUUM INTO :target"))) {
            QFile::remove(tmp);
            return fail(error, Database::errorText(q.lastError()));
        }
        q.bindValue(QStringLiteral(":target"), tmp);
        if (!q.exec()) {
            QFile::remove(tmp);
            return fail(error, Database::errorText(q.lastError()));
        }
    }
    QFile::setPermissions(tmp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return linkIntoPlace(tmp, file, error);
}

// The checks of an account-set file, on a connection that only reads.
bool sqliteCheckFile(const QString& file, QString* error, int* versionOut = nullptr)
{
    PlainConnection c(file, true);
    if (!c.isOpen())
        return fail(error, c.error());
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
        return fail(error, QStringLiteral("不是有效的账套文件：") + Database::errorText(q.lastError()));
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    if (problems != QStringList{QStringLiteral("ok")})
        return fail(error, QStringLiteral("账套文件已损坏：") + problems.mid(0, 3).join(QStringLiteral("；")));
    QSet<QString> tables;
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return fail(error, Database::errorText(q.lastError()));
    while (q.next())
        tables.insert(q.value(0).toString().toLower());
    for (const schema::Table& t : schema::accountSetTables())
        if (!tables.contains(t.name.toLower()))
            return fail(error, QStringLiteral("不是有效的账套文件：缺少表 %1。").arg(t.name));
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return fail(error, Database::errorText(q.lastError()));
    const int version = q.value(0).toInt();
    if (version < 1 || version > schema::currentVersion())
        return fail(error, QStringLiteral("账套文件的版本（%1）与本程序（%2）不符。").arg(version).arg(schema::currentVersion()));
    if (versionOut)
        *versionOut = version;
    return true;
}

// A private copy of the chosen file in the account set's folder (the chosen file itself is
// only read), checked; empty on failure.
QString checkedCopy(Database& db, const QString& file, QString* error, int* version = nullptr)
{
    if (const QString refused = restoreSourceRefusal(file); !refused.isEmpty()) {
        fail(error, refused);
        return {};
    }
    const QString copy = scratchBeside(db.location(), QStringLiteral(".db"));
    if (copy.isEmpty() || !QFile::copy(file, copy)) {
        fail(error, QStringLiteral("不能复制 %1。").arg(file));
        return {};
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const char* side : {"-wal", "-shm"})
        if (QFileInfo::exists(file + QLatin1String(side)))
            QFile::copy(file + QLatin1String(side), copy + QLatin1String(side));
    if (!sqliteCheckFile(copy, error, version)) {
        for (const char* side : {"", "-wal", "-shm"})
            QFile::remove(copy + QLatin1String(side));
        return {};
    }
    return copy;
}

bool sqliteRestore(Database& db, const QString& file, const QString& keepAs, QString* error)
{
    int version = 0;
    const QString copy = checkedCopy(db, file, error, &version);
    if (copy.isEmpty())
        return false;
    auto cleanup = qScopeGuard([&] {
        for (const char* side : {"", "-wal", "-shm"})
            QFile::remove(copy + QLatin1String(side));
    });
    makePrivateFolder(QFileInfo(keepAs).absolutePath());
    if (!sqliteBackup(db, keepAs, error))
        return false;
    SqlQuery attach(db, QStringLiteral("ATTACH DATABASE :file AS nvsrc"));
    attach.bindText(QStringLiteral(":file"), copy);
    if (!attach.exec())
        return fail(error, attach.errorText());
    auto detach = qScopeGuard([&] { db.exec(QStringLiteral("DETACH DATABASE nvsrc")); });
    Transaction tx(db);
    if (!tx.begin(error))
        return false;
    // Every table's rows replaced in one transaction: pages and other workstations see the
    // old content or the restored one, never a mixture.
    for (const schema::Table& t : schema::accountSetTables()) {
        QStringList cols;
        for (const schema::Column& c : t.columns)
            if (c.sinceVersion <= version)   // a column added later keeps its default
                cols << c.name;
        const QString list = cols.join(QStringLiteral(", "));
        QString why;
        if (!db.exec(QStringLiteral("DELETE FROM main.%1").arg(t.name), &why)
            || !db.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM nvsrc.%1").arg(t.name, list), &why))
            return fail(error, why);
    }
    QString why;
    if (!db.exec(QStringLiteral("DELETE FROM main.sqlite_sequence"), &why)
        || !db.exec(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM nvsrc.sqlite_sequence"), &why))
        return fail(error, why);
    if (!schema::upgradeRestoredData(db, version, error))
        return false;
    return tx.commit(error);
}

// The entries of a backup's table of contents that a restore reads: the rows of the
// account set's own tables, and the comment that records the schema version. Nothing else
// of the file (functions, views, triggers, rules, extensions, grants, ownership, other
// tables) is ever read, let alone run.
QString restoreList(const QString& toc, QString* error)
{
    QSet<QString> known;
    for (const schema::Table& t : schema::accountSetTables())
        known.insert(t.name.toLower());
    // "215; 0 16390 TABLE DATA public ckjh owner", "3380; 0 0 COMMENT public TABLE zlcompany owner"
    static const QRegularExpression data(QStringLiteral("^\\d+; \\d+ \\d+ TABLE DATA \\S+ (\\S+) "));
    static const QRegularExpression note(QStringLiteral("^\\d+; \\d+ \\d+ COMMENT \\S+ TABLE zlcompany "));
    QStringList keep;
    QSet<QString> seen;
    for (const QString& line : toc.split(QLatin1Char('\n'))) {
        const auto m = data.match(line);
        if (m.hasMatch() && known.contains(m.captured(1).toLower())) {
            keep << line;
            seen.insert(m.captured(1).toLower());
        } else if (note.match(line).hasMatch()) {
            keep << line;
        }
    }
    for (const schema::Table& t : schema::accountSetTables())
        if (!seen.contains(t.name.toLower())) {
            fail(error, QStringLiteral("不是有效的账套备份文件：缺少表 %1。").arg(t.name));
            return {};
        }
    return keep.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The libpq connection under Qt's driver, so the rows go in by COPY inside the transaction
// the program itself opened.
QString pgError(PGconn* c) { return QString::fromUtf8(PQerrorMessage(c)).trimmed(); }

// Reads the text pg_restore writes for the listed entries and loads it: the version comment
// is read as a value, each COPY block's header is checked against the program's own tables
// and columns and replaced by a COPY statement of the program's own; the lines between are
// data for that statement only.
class DumpLoader
{
public:
    DumpLoader(PGconn* conn, ServerWatch* watch) : m_conn(conn), m_watch(watch) {}

    bool line(const QByteArray& raw, QString* error)
    {
        if (m_copying) {
            if (raw == "\\.")
                return endCopy(error);
            const QByteArray row = raw + '\n';
            ServerWatch::Call call(m_watch);
            if (PQputCopyData(m_conn, row.constData(), int(row.size())) != 1)
                return fail(error, why());
            return true;
        }
        const QString text = QString::fromUtf8(raw);
        static const QRegularExpression version(
            QStringLiteral("^COMMENT ON TABLE (?:\\w+\\.)?zlcompany IS 'norvale-schema:(\\d+)';$"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression copy(QStringLiteral("^COPY (?:\\w+\\.)?(\\w+) \\(([\\w, ]*)\\) FROM stdin;$"));
        if (const auto m = version.match(text); m.hasMatch()) {
            m_version = m.captured(1).toInt();
            if (m_version > schema::currentVersion())
                return fail(error, QStringLiteral("账套文件的版本（%1）与本程序（%2）不符。").arg(m_version).arg(schema::currentVersion()));
            return true;
        }
        if (const auto m = copy.match(text); m.hasMatch())
            return beginCopy(m.captured(1), m.captured(2), error);
        return true;   // comments, SET lines and the like of the script are never run
    }

    bool finish(QString* error)
    {
        if (m_copying)
            return fail(error, QStringLiteral("备份文件不完整。"));
        if (m_version < 1)
            return fail(error, QStringLiteral("不是有效的账套备份文件：没有账套版本。"));
        return true;
    }
    int version() const { return m_version; }

private:
    bool beginCopy(const QString& tableName, const QString& columnText, QString* error)
    {
        const schema::Table* t = schema::findTable(tableName);
        if (!t || m_loaded.contains(t->name))
            return fail(error, QStringLiteral("不是有效的账套备份文件：表 %1。").arg(tableName));
        QStringList columns;
        for (const QString& c : columnText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = c.trimmed();
            const schema::Column* own = nullptr;
            for (const schema::Column& col : t->columns)
                if (col.name.compare(name, Qt::CaseInsensitive) == 0)
                    own = &col;
            if (!own)
                return fail(error, QStringLiteral("不是有效的账套备份文件：表 %1 没有列 %2。").arg(t->name, name));
            columns << own->name;   // the program's own spelling, never the file's text
        }
        m_loaded.insert(t->name);
        const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(t->name, columns.join(QStringLiteral(", "))).toUtf8();
        ServerWatch::Call call(m_watch);
        PGresult* r = PQexec(m_conn, sql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!ok)
            return fail(error, why());
        m_copying = true;
        return true;
    }

    bool endCopy(QString* error)
    {
        m_copying = false;
        ServerWatch::Call call(m_watch);
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            return fail(error, why());
        bool ok = true;
        QString refusal;
        while (PGresult* r = PQgetResult(m_conn)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK) {
                ok = false;
                refusal = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            }
            PQclear(r);
        }
        return ok || fail(error, m_watch && m_watch->wasCut() ? kNotAnsweringText : refusal);
    }

    QString why() const { return m_watch && m_watch->wasCut() ? kNotAnsweringText : pgError(m_conn); }

    PGconn* m_conn;
    ServerWatch* m_watch;
    bool m_copying = false;
    int m_version = 0;
    QSet<QString> m_loaded;
};

bool serverRestore(Database& db, const QString& file, const QString& keepAs, QString* error)
{
    if (const QString refused = restoreSourceRefusal(file); !refused.isEmpty())
        return fail(error, refused);
    QString toc;
    if (!runServerTool(db, QStringLiteral("pg_restore"), {QStringLiteral("-l"), file}, &toc, error))
        return fail(error, QStringLiteral("不是有效的账套备份文件。") + (error && !error->isEmpty() ? QStringLiteral("\r\n") + *error : QString()));
    const QString list = restoreList(toc, error);
    if (list.isEmpty())
        return false;
    PGconn* conn = postgresConnection(db.handle());
    if (!conn)
        return fail(error, QStringLiteral("不能恢复：连接不是 PostgreSQL。"));
    QTemporaryFile listFile;
    if (!listFile.open() || listFile.write(list.toUtf8()) < 0 || !listFile.flush())
        return fail(error, QStringLiteral("不能写临时文件。"));

    makePrivateFolder(QFileInfo(keepAs).absolutePath());
    if (!serverBackup(db, keepAs, error))
        return false;

    // pg_restore only turns the listed entries into text here; it never connects anywhere.
    QProcess tool;
    startServerTool(tool, QStringLiteral("pg_restore"), {QStringLiteral("-L"), listFile.fileName(), QStringLiteral("-f"), QStringLiteral("-"), file});
    if (!tool.waitForStarted(10000))
        return fail(error, QStringLiteral("不能运行 pg_restore。"));
    tool.closeWriteChannel();
    auto stop = qScopeGuard([&] {
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished(5000);
        }
    });

    Transaction tx(db);
    if (!tx.begin(error))
        return false;
    QStringList tables;
    for (const schema::Table& t : schema::accountSetTables())
        tables << t.name;
    // The restore may take longer than a statement is otherwise allowed.
    if (!db.exec(QStringLiteral("SET LOCAL statement_timeout = 0"), error)
        || !db.exec(QStringLiteral("TRUNCATE %1").arg(tables.join(QStringLiteral(", "))), error))
        return false;
    DumpLoader loader(conn, db.watch());
    QByteArray pending;
    const auto limit = ServerWatch::unansweredAfter();
    auto lastProgress = std::chrono::steady_clock::now();
    for (;;) {
        const bool running = tool.state() != QProcess::NotRunning;
        if (running)
            tool.waitForReadyRead(1000);
        const QByteArray read = tool.readAllStandardOutput();
        if (!read.isEmpty())
            lastProgress = std::chrono::steady_clock::now();
        else if (running && limit.count() > 0 && std::chrono::steady_clock::now() - lastProgress > limit)
            return fail(error, QStringLiteral("pg_restore 没有应答，恢复已取消。"));
        pending += read;
        qsizetype start = 0;
        for (qsizetype at; (at = pending.indexOf('\n', start)) >= 0; start = at + 1)
            if (!loader.line(pending.mid(start, at - start), error))
                return false;
        pending.remove(0, start);
        if (!running)
            break;   // ended before this read: everything it wrote has been read
    }
    if (!pending.isEmpty() && !loader.line(pending, error))
        return false;
    tool.waitForFinished(-1);
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return fail(error, QStringLiteral("不是有效的账套备份文件。\r\n") + QString::fromLocal8Bit(tool.readAllStandardError()).trimmed());
    if (!loader.finish(error))
        return false;
    // Numbers issued after the restore continue after the restored rows.
    for (const schema::Table& t : schema::accountSetTables())
        for (const schema::Column& c : t.columns)
            if (c.kind == schema::ColumnKind::AutoNumber
                && !db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), COALESCE(MAX(%2), 0) + 1, false) FROM %1")
                                .arg(t.name.toLower(), c.name.toLower()),
                            error))
                return false;
    if (!schema::upgradeRestoredData(db, loader.version(), error))
        return false;
    return tx.commit(error);
}

}

QString backupFolder(const QString& programDir) { return withTrailingSeparator(programDir) + QStringLiteral("Backup/"); }

QString withBackupExtension(const QString& file)
{
    return file.toLower().contains(QLatin1String(".db")) ? file : file + QStringLiteral(".db");
}

QString proposedBackupFile(const QString& programDir, const QString& accountSetName, bool network, const QDateTime& when)
{
    return backupFolder(programDir) + accountSetName.trimmed() + when.toString(QStringLiteral(" yyyy-MM-dd hh_mm_ss"))
         + (network ? QStringLiteral(".dump") : QStringLiteral(".db"));
}

QString withBackupExtension(const QString& file, bool network)
{
    if (!network)
        return withBackupExtension(file);
    return file.endsWith(QLatin1String(".dump"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".dump");
}

QString autoBackupFile(const QString& programDir, const QDateTime& when)
{
    return backupFolder(programDir) + when.toString(QStringLiteral("yyyy-MM-dd hh_mm_ss")) + QStringLiteral(".db");
}

QString keptBeforeRestoreFile(const QString& programDir, const QString& accountSetName, bool network, const QDateTime& when)
{
    return backupFolder(programDir) + accountSetName.trimmed() + QStringLiteral(" 恢复前 ")
         + when.toString(QStringLiteral("yyyy-MM-dd hh_mm_ss")) + (network ? QStringLiteral(".dump") : QStringLiteral(".db"));
}

bool serverToolsAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pg_dump")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pg_restore")).isEmpty();
}

Outcome precondition(Work work, bool network)
{
    if (!network)
        return Outcome::done();
    switch (work) {
    case Work::Backup:
        if (serverToolsAvailable())
            return Outcome::done();
        return Outcome::refused(QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中备份帐套信息。"));
    case Work::Restore:
        if (serverToolsAvailable())
            return Outcome::done();
        return Outcome::refused(QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中做帐套恢复。"));
    case Work::Compact: break;
    }
    return Outcome::refused(QStringLiteral("提示：网络版请联系管理员在服务器端的帐套管理程序中做帐套优化。"));
}

bool backup(Database& db, const QString& file, DbError* error)
{
    QString why;
    DbErrorKind kind = DbErrorKind::Other;
    bool ok;
    if (QFileInfo::exists(file))
        ok = fail(&why, kExistsText.arg(file));
    else if (!makePrivateFolder(QFileInfo(file).absolutePath()))
        ok = fail(&why, QStringLiteral("不能建立文件夹：%1").arg(QFileInfo(file).absolutePath()));
    else
        ok = db.isSqlite() ? sqliteBackup(db, file, &why) : serverBackup(db, file, &why, &kind);
    if (!ok && error)
        *error = {kind, why};
    return ok;
}

bool backup(Database& db, const QString& file, QString* error)
{
    DbError why;
    const bool ok = backup(db, file, &why);
    if (!ok && error)
        *error = why.text;
    return ok;
}

bool checkBackup(Database& db, const QString& file, QString* error)
{
    if (!db.isSqlite())
        return serverCheck(db, file, error);
    const QString copy = checkedCopy(db, file, error);
    for (const char* side : {"", "-wal", "-shm"})
        if (!copy.isEmpty())
            QFile::remove(copy + QLatin1String(side));
    return !copy.isEmpty();
}

Outcome restore(Database& db, const Actor& actor, const QString& file, const QString& keepAs)
{
    if (const QString refused = Rights::refusal(db, actor, QStringLiteral("mmRest")); !refused.isEmpty())
        return Outcome::refused(refused);
    if (db.inTransaction())
        return Outcome::failed(kBusyText, DbErrorKind::Busy);
    QString why;
    const bool ok = db.isSqlite() ? sqliteRestore(db, file, keepAs, &why) : serverRestore(db, file, keepAs, &why);
    // The server's own programs report in text; a statement the server stopped answering is
    // the one cause told apart from it.
    const DbErrorKind cause = db.watch() && db.watch()->wasCut() ? DbErrorKind::NotAnswering : DbErrorKind::None;
    return ok ? Outcome::done() : Outcome::failed(why, cause);
}

Outcome compact(Database& db, const Actor& actor)
{
    if (const QString refused = Rights::refusal(db, actor, QStringLiteral("mmReBuildData")); !refused.isEmpty())
        return Outcome::refused(refused);
    if (!db.isSqlite())
        return Outcome::failed(QStringLiteral("网络版账套由服务器维护。"));
    if (db.inTransaction())
        return Outcome::failed(kBusyText, DbErrorKind::Busy);
    PlainConnection c(db.location());
    if (!c.isOpen())
        return Outcome::failed(c.error());
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("VACUUM"))) {
        const DbError why = Database::classify(q.lastError(), Engine::Sqlite, db.location());
        return Outcome::failed(Database::errorText(q.lastError()), why.kind, why.text);
    }
    // Fold the log back into the file so the compacted file stands on its own.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return Outcome::done();
}

const QList<ClearRow>& initialisationRows()
{
    static const QList<ClearRow> rows = {
        {QStringLiteral("ZlEmployeeClass"), QStringLiteral("清空职员分类表")},
        {QStringLiteral("ZlCustomClass"), QStringLiteral("清空往来单位分类表")},
        {QStringLiteral("ZlSpClass"), QStringLiteral("清空商品分类表")},
        {QStringLiteral("ZlSpColor"), QStringLiteral("清空商品颜色表")},
        {QStringLiteral("ZlSpKg"), QStringLiteral("清空商品规格表")},
        {QStringLiteral("ZlSpPinPai"), QStringLiteral("清空商品品牌表")},
        {QStringLiteral("ZlCkInfo"), QStringLiteral("清空仓库信息表")},
        {QStringLiteral("ZlEmployee"), QStringLiteral("清空职员信息表")},
        {QStringLiteral("ZlCustom"), QStringLiteral("清空往来单位表")},
        {QStringLiteral("ZlSpClass"), QStringLiteral("清空商品类别表")},
        {QStringLiteral("ZlSpInfo"), QStringLiteral("清空商品资料表")},
        {QStringLiteral("ZlFeeClass"), QStringLiteral("清空费用项目类别表")},
        {QStringLiteral("ZlBank"), QStringLiteral("清空银行帐户信息表")},
        {QStringLiteral("StockInfo"), QStringLiteral("清空库存表")},
        {QStringLiteral("ZlInitMoney"), QStringLiteral("清空期初账款表")},
        {QStringLiteral("CKJH"), QStringLiteral("清空采购入库表")},
        {QStringLiteral("CKTH"), QStringLiteral("清空采购退货表")},
        {QStringLiteral("SXCH"), QStringLiteral("清空销售出库表")},
        {QStringLiteral("SXTH"), QStringLiteral("清空销售退货表")},
        {QStringLiteral("SPRK"), QStringLiteral("清空其它入库表")},
        {QStringLiteral("SPCK"), QStringLiteral("清空其它出库表")},
        {QStringLiteral("KCPD"), QStringLiteral("清空库存盘点表")},
        {QStringLiteral("CKDB"), QStringLiteral("清空仓库调拨表")},
        {QStringLiteral("SRDJ"), QStringLiteral("清空收入单据表")},
        {QStringLiteral("ZCDJ"), QStringLiteral("清空支出单据表")},
        {QStringLiteral("SXSK"), QStringLiteral("清空销售收款表")},
        {QStringLiteral("JHFK"), QStringLiteral("清空采购付款表")},
    };
    return rows;
}

namespace {

// A kept table naming the rows of a cleared one: rows of `from` whose `column` holds a value
// of `to`.`key`. The system has no foreign keys; these are the references between the
// tables the initialisation list can empty.
struct ClearReference
{
    QString from;
    QString column;
    QString to;
    QString key;
};

const QList<ClearReference>& clearReferences()
{
    static const QList<ClearReference> refs = [] {
        const char* const fixed[][4] = {
            {"ZlSpInfo", "ClassID", "ZlSpClass", "MainID"},
            {"ZlCustom", "ClassID", "ZlCustomClass", "MainID"},
            {"ZlEmployee", "ClassID", "ZlEmployeeClass", "MainID"},
            {"StockInfo", "SpCode", "ZlSpInfo", "SpCode"},
            {"StockInfo", "StockID", "ZlCKInfo", "ID"},
            {"ZlInitMoney", "UnitCode", "ZlCustom", "CusCode"},
            {"ZlCKInfo", "CKMan", "ZlEmployee", "EmpName"},
            {"ZlCKInfo", "CKLinkMan", "ZlEmployee", "EmpName"},
            {"CKDB", "OutCK", "ZlCKInfo", "ID"},
            {"CKDB", "InCK", "ZlCKInfo", "ID"},
            {"SRDJ_2", "FeeName", "ZlFeeClass", "FeeName"},
            {"ZCDJ_2", "FeeName", "ZlFeeClass", "FeeName"},
            {"JHFK_2", "BusBillCode", "CKJH", "BillCode"},
            {"JHFK_2", "BusBillCode", "CKTH", "BillCode"},
            {"JHFK_2", "BusBillCode", "ZlInitMoney", "BillCode"},
            {"SXSK_2", "BusBillCode", "SXCH", "BillCode"},
            {"SXSK_2", "BusBillCode", "SXTH", "BillCode"},
            {"SXSK_2", "BusBillCode", "ZlInitMoney", "BillCode"},
            {"CKJH", "JHMan", "ZlEmployee", "EmpName"},
            {"CKTH", "THMan", "ZlEmployee", "EmpName"},
            {"SXCH", "SXMan", "ZlEmployee", "EmpName"},
            {"SXTH", "SXMan", "ZlEmployee", "EmpName"},
            {"JHFK", "FKMan", "ZlEmployee", "EmpName"},
            {"SXSK", "SKMan", "ZlEmployee", "EmpName"},
        };
        QList<ClearReference> r;
        for (const auto& f : fixed)
            r.append({QString::fromLatin1(f[0]), QString::fromLatin1(f[1]), QString::fromLatin1(f[2]), QString::fromLatin1(f[3])});
        // Every bill names its partner, warehouse, bank account and goods by the same columns.
        for (const schema::Table& t : schema::accountSetTables()) {
            auto add = [&](const char* column, const char* to, const char* key) {
                if (t.column(QString::fromLatin1(column)))
                    r.append({t.name, QString::fromLatin1(column), QString::fromLatin1(to), QString::fromLatin1(key)});
            };
            if (t.role == schema::TableRole::BillHeader) {
                add("UnitCode", "ZlCustom", "CusCode");
                add("CKid", "ZlCKInfo", "ID");
                add("BankID", "ZlBank", "iID");
            } else if (t.role == schema::TableRole::BillLines) {
                add("SpCode", "ZlSpInfo", "SpCode");
            }
        }
        return r;
    }();
    return refs;
}

// The schema's spelling of a table of the initialisation list, or empty.
QString listedTable(const QString& table)
{
    for (const ClearRow& r : initialisationRows())
        if (r.table.compare(table, Qt::CaseInsensitive) == 0)
            if (const schema::Table* t = schema::findTable(table))
                return t->name;
    return {};
}

// "采购付款表（JHFK）": the list's description without its verb; a line table is its bills'.
QString tableTitle(const QString& table)
{
    QString header = table;
    if (header.endsWith(QLatin1String("_2")))
        header.chop(2);
    for (const ClearRow& r : initialisationRows())
        if (r.table.compare(header, Qt::CaseInsensitive) == 0) {
            QString title = r.description;
            if (title.startsWith(QStringLiteral("清空")))
                title = title.mid(2);
            return QStringLiteral("%1（%2）").arg(title, r.table);
        }
    return header;
}

QString headerOf(const QString& table)
{
    return table.endsWith(QLatin1String("_2")) ? table.left(table.size() - 2) : table;
}

bool anyRow(Database& db, const QString& sql, bool* found, QString* error)
{
    SqlQuery q(db, sql);
    if (!q.exec())
        return fail(error, q.errorText());
    *found = q.next();
    return true;
}

// Empties one listed table and its lines in one transaction; the caller checked the right and
// the plan.
bool clearOne(Database& db, const schema::Table& t, QString* error, DbErrorKind* kind)
{
    if (db.inTransaction()) {
        *kind = DbErrorKind::Busy;
        return fail(error, kBusyText);
    }
    Transaction tx(db);
    DbError why;
    auto failed = [&] {
        *kind = why.kind;
        return fail(error, why.reportText());
    };
    if (!tx.begin(&why))
        return failed();
    if (t.column(QStringLiteral("dDate"))) {
        QString unread;
        const QString closed = PeriodLock::tableRefusal(db, t.name, &unread);
        if (!unread.isEmpty() || !closed.isEmpty())
            return fail(error, unread.isEmpty() ? closed : unread);
    }
    // A bill's lines go with their headers, or a later bill of the same number would show them.
    if (const schema::Table* lines = schema::findTable(t.name + QStringLiteral("_2"))) {
        if (!db.exec(QStringLiteral("DELETE FROM %1").arg(lines->name), &why))
            return failed();
    }
    if (!db.exec(QStringLiteral("DELETE FROM %1").arg(t.name), &why))
        return failed();
    return tx.commit(&why) || failed();
}

}

ClearPlan planClear(Database& db, const QStringList& tables, QString* error)
{
    ClearPlan plan;
    QMap<QString, QString> asked;   // schema name -> name as asked
    for (const QString& t : tables)
        if (const QString name = listedTable(t); !name.isEmpty())
            asked.insert(name, t);
    // A table holding a row of a closed period stays whole.
    QSet<QString> refused;
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        const schema::Table* t = schema::findTable(it.key());
        if (!t->column(QStringLiteral("dDate")))
            continue;
        QString why;
        const QString closed = PeriodLock::tableRefusal(db, t->name, &why);
        if (!why.isEmpty()) {
            fail(error, why);
            return {};
        }
        if (!closed.isEmpty()) {
            refused.insert(it.key());
            plan.refused.insert(it.value(), closed);
        }
    }
    // A refused table is kept, and may in turn name rows of another table of the set: refuse
    // until nothing changes.
    // Whether a reference names any row does not change while the plan grows: asked once.
    QHash<const ClearReference*, bool> names;
    bool changed = true;
    while (changed) {
        changed = false;
        auto cleared = [&](const QString& table) {
            const QString header = headerOf(table);
            return asked.contains(header) && !refused.contains(header);
        };
        for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
            if (refused.contains(it.key()))
                continue;
            QStringList namers;
            for (const ClearReference& r : clearReferences()) {
                if (r.to.compare(it.key(), Qt::CaseInsensitive) != 0 || cleared(r.from))
                    continue;
                if (!names.contains(&r)) {
                    bool found = false;
                    if (!anyRow(db,
                                QStringLiteral("SELECT 1 FROM %1 WHERE %2 IN (SELECT %3 FROM %4) LIMIT 1").arg(r.from, r.column, r.key, r.to),
                                &found, error))
                        return {};
                    names.insert(&r, found);
                }
                const bool found = names.value(&r);
                const QString title = tableTitle(r.from);
                if (found && !namers.contains(title))
                    namers << title;
            }
            if (!namers.isEmpty()) {
                refused.insert(it.key());
                plan.refused.insert(it.value(), QStringLiteral("不清除的%1还在使用本表的数据，请同时清除：%2")
                                                    .arg(namers.size() > 1 ? QStringLiteral("以下各表") : QStringLiteral("表"),
                                                         namers.join(QStringLiteral("、"))));
                changed = true;
            }
        }
    }
    // Audited goods bills have moved the stock ledger; emptying them alone leaves it behind.
    if (!asked.contains(QStringLiteral("StockInfo"))) {
        for (auto it = asked.cbegin(); it != asked.cend() && !plan.ledgerAfterBills; ++it) {
            const schema::Table* t = schema::findTable(it.key());
            const schema::Table* lines = schema::findTable(it.key() + QStringLiteral("_2"));
            if (refused.contains(it.key()) || !t || !t->column(QStringLiteral("IsSH")) || !lines
                || !lines->column(QStringLiteral("SpCode")))
                continue;
            bool found = false;
            if (!anyRow(db, QStringLiteral("SELECT 1 FROM %1 WHERE IsSH = %2 LIMIT 1").arg(t->name, db.dialect().boolLiteral(true)), &found, error))
                return {};
            plan.ledgerAfterBills = found;
        }
    }
    return plan;
}

QList<ClearResult> clearTables(Database& db, const Actor& actor, const QStringList& tables)
{
    QList<ClearResult> results;
    auto failAll = [&](const QString& why) {
        results.clear();
        for (const QString& t : tables)
            results.append({t, false, why, DbErrorKind::None});
        return results;
    };
    if (const QString refused = Rights::refusal(db, actor, QStringLiteral("mmClean")); !refused.isEmpty())
        return failAll(refused);
    QString error;
    const ClearPlan plan = planClear(db, tables, &error);
    if (!error.isEmpty())
        return failAll(error);
    if (plan.ledgerAfterBills)
        return failAll(kLedgerWithBillsText);
    for (const QString& table : tables) {
        ClearResult r{table, false, {}, DbErrorKind::None};
        const QString name = listedTable(table);
        if (name.isEmpty())
            r.why = QStringLiteral("不能清除的表：%1").arg(table);   // only listed tables are ever named in SQL
        else if (plan.refused.contains(table))
            r.why = plan.refused.value(table);
        else
            r.cleared = clearOne(db, *schema::findTable(name), &r.why, &r.dbKind);
        results.append(r);
    }
    return results;
}

bool clearTable(Database& db, const Actor& actor, const QString& table, QString* error)
{
    const ClearResult r = clearTables(db, actor, {table}).value(0);
    if (!r.cleared)
        return fail(error, r.why);
    return true;
}

}
