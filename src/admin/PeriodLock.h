#pragma once

#include "base/Actor.h"
#include "base/Notice.h"
#include "db/Database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace nv {

// Closed periods. The account set holds one lock date (ZlCompany.LockDate, empty by
// default): bills, opening balances and settlements dated on or before it are closed, and
// no writer saves, edits, deletes, audits, un-audits or clears them, whoever calls (the
// pages, the command line, an import). Reports read them as before.
//
// Each writer asks refusal() inside its own transaction, with the dates it touches (the new
// date and, for a stored row, the stored one), so a bill can be moved neither into nor out
// of a closed period.
namespace PeriodLock {

// The one refusal text, naming the lock date.
QString lockedText(const QDate& lock);

// The lock date; an invalid date when none is set. False with the database's text.
bool read(Database& db, QDate* lock, QString* error);

// The refusal when any valid date of `dates` is on or before the lock date, else empty.
// On a database error *error holds its text (and the result is empty): the caller fails.
QString refusal(Database& db, const QList<QDate>& dates, QString* error);

// The refusal when a row of `table` (a code constant with a dDate column) lies in the
// closed period, else empty; *error as above.
QString tableRefusal(Database& db, const QString& table, QString* error);

// Sets the lock date (an invalid date clears it) on behalf of actor, who needs the right of
// "结账日期" on "系统参数设置". This is the only place the lock date changes: locking and
// unlocking are one action here. An Info notice on success, else the refusal or failure.
bool set(Database& db, const Actor& actor, const QDate& lock, Notice* notice);

// Stores the lock date inside the caller's transaction, no right checked: for set() and for
// the system parameters' one save, which checks the right itself. False with the database's text.
bool write(Database& db, const QDate& lock, QString* error);

inline const QString kModule = QStringLiteral("mmSysSet");
inline const QString kControl = QStringLiteral("edtLockDate");

}

}
