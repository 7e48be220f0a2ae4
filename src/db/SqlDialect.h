#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace nv {

class Money;

enum class Engine { Sqlite, Postgres };

// The few fragments of SQL text and the value forms that differ between SQLite and
// PostgreSQL. Statements are written once; everything else is common SQL.
class SqlDialect
{
public:
    explicit SqlDialect(Engine e) : m_engine(e) {}
    Engine engine() const { return m_engine; }
    bool isSqlite() const { return m_engine == Engine::Sqlite; }

    // Appended to a SELECT to fetch its first row only: " LIMIT 1".
    QString firstRowOnly() const;
    // A boolean literal for constant conditions in code-written SQL (values from users are bound).
    QString boolLiteral(bool v) const;
    // The year ("2026") and the year-month ("2026-03") of a date column, as text.
    QString yearOf(const QString& expr) const;
    QString yearMonthOf(const QString& expr) const;
    // "col BETWEEN :p1 AND :p2" for day-only columns; bind dateValue() of both days.
    QString dayRange(const QString& column, const QString& p1, const QString& p2) const;
    // "col >= :p1 AND col < :p2" for stamps; bind stampRangeStart/End of the two days.
    QString stampRange(const QString& column, const QString& p1, const QString& p2) const;

    // Values to bind.
    QVariant dateValue(const QDate& d) const;          // SQLite "yyyy-MM-dd", PostgreSQL DATE
    QVariant stampValue(const QDateTime& t) const;     // SQLite "yyyy-MM-dd hh:mm:ss", PostgreSQL TIMESTAMP
    QVariant stampRangeStart(const QDate& d) const;
    QVariant stampRangeEnd(const QDate& lastDay) const; // the day after lastDay, exclusive
    QVariant moneyValue(const Money& m) const;         // SQLite REAL, PostgreSQL exact decimal text
    QVariant boolValue(bool v) const;                  // SQLite 0/1, PostgreSQL boolean

    // Reading back values whatever the engine gave.
    static QDate toDate(const QVariant& v);
    static QDateTime toStamp(const QVariant& v);
    static bool toBool(const QVariant& v);

private:
    Engine m_engine;
};

}
