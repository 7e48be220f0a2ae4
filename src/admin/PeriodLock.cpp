#include "admin/PeriodLock.h"

#include "admin/Rights.h"

namespace nv::PeriodLock {

QString lockedText(const QDate& lock)
{
    return QStringLiteral("账期已结账：%1 及以前的单据不能再新增、修改、删除、审核或去审。")
        .arg(lock.toString(QStringLiteral("yyyy-MM-dd")));
}

bool read(Database& db, QDate* lock, QString* error)
{
    SqlQuery q(db, QStringLiteral("SELECT MAX(LockDate) AS LockDate FROM ZlCompany"));
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return false;
    }
    *lock = q.next() ? q.date(QStringLiteral("LockDate")) : QDate();
    return true;
}

QString refusal(Database& db, const QList<QDate>& dates, QString* error)
{
    QDate lock;
    if (!read(db, &lock, error) || !lock.isValid())
        return {};
    for (const QDate& d : dates)
        if (d.isValid() && d <= lock)
            return lockedText(lock);
    return {};
}

QString tableRefusal(Database& db, const QString& table, QString* error)
{
    QDate lock;
    if (!read(db, &lock, error) || !lock.isValid())
        return {};
    SqlQuery q(db, QStringLiteral("SELECT 1 AS n FROM %1 WHERE dDate <= :lock%2").arg(table, db.dialect().firstRowOnly()));
    q.bindDate(QStringLiteral(":lock"), lock);
    if (!q.exec()) {
        if (error)
            *error = q.errorText();
        return {};
    }
    return q.next() ? lockedText(lock) : QString();
}

bool write(Database& db, const QDate& lock, QString* error)
{
    SqlQuery up(db, QStringLiteral("UPDATE ZlCompany SET LockDate=:lock"));
    up.bindDate(QStringLiteral(":lock"), lock);   // an invalid date binds NULL
    if (!up.exec()) {
        if (error)
            *error = up.errorText();
        return false;
    }
    if (up.rowsAffected() > 0)
        return true;
    // A set without its firm row: the row carries the lock date until the firm is named.
    SqlQuery ins(db, QStringLiteral("INSERT INTO ZlCompany (CompanyName, LockDate) VALUES ('', :lock)"));
    ins.bindDate(QStringLiteral(":lock"), lock);
    if (!ins.exec()) {
        if (error)
            *error = ins.errorText();
        return false;
    }
    return true;
}

bool set(Database& db, const Actor& actor, const QDate& lock, Notice* notice)
{
    auto say = [&](Prompt::Kind kind, const QString& text) {
        if (notice)
            *notice = {kind, text};
        return kind == Prompt::Kind::Info;
    };
    if (const QString refused = Rights::refusal(db, actor, kModule, kControl); !refused.isEmpty())
        return say(Prompt::Kind::Warning, refused);
    const QString failText = QStringLiteral("保存结账日期失败，错误信息：");
    Transaction tx(db);
    QString why;
    if (!tx.begin(&why) || !write(db, lock, &why) || !tx.commit(&why))
        return say(Prompt::Kind::Error, failText + why);
    return say(Prompt::Kind::Info, lock.isValid()
                                       ? QStringLiteral("结账日期已设为 %1。").arg(lock.toString(QStringLiteral("yyyy-MM-dd")))
                                       : QStringLiteral("已取消结账日期。"));
}

}
