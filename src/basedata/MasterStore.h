#pragma once

#include "base/Actor.h"
#include "basedata/MasterKinds.h"
#include "db/Database.h"
#include "framework/SqlCondition.h"

#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace nv {

// The input mode of a master-data dialog or bill form (FOpt).
enum class InputMode { Add = 0, Edit = 1, View = 2 };

// A master row as the dialog hands it over: column name -> value. Texts are QString (trimmed
// by the store), the class is the class id (int; missing or <= 0 is empty), dates QDate.
using MasterRow = QVariantMap;

// The outcome of CheckInput: the first failed step, or a question answered No.
struct CheckOutcome
{
    enum Status { Passed, Refused, Declined, Error };
    Status status = Passed;
    QString column;         // the column whose control gets the focus
    QString text;           // the warning (Refused) or the driver's text (Error)
    bool openDropDown = false;
    bool selectAll = false; // the duplicate tests select the control's text
    bool passed() const { return status == Passed; }
};

// The outcome of removing a master row: Removed (exactly one row deleted), InUse (a bill,
// a transfer, an opening balance or a stock row refers to it: message is the kind's
// refusal), Missing (no such row any more: kRecordMissingText) or Failed (message is the
// database's text, or kBusyText when the connection is already inside a transaction).
struct RemoveResult
{
    enum Outcome { Removed, InUse, Missing, Failed };
    Outcome outcome = Failed;
    QString message;
    int rows = 0;   // rows deleted
    bool removed() const { return outcome == Removed; }
};

// List, search, check, save and delete of one master-data kind, on the open account set.
// A save writes only the columns the kind's dialog owns (and its stamps, OperMan being the
// actor's name); balances kept by the bills (BankMoney, YsMoney, YfMoney) and SpCount are
// never written by an edit.
class MasterStore
{
public:
    MasterStore(Database& db, MasterKind kind, const Actor& actor);
    const MasterKindInfo& info() const { return m_info; }
    Database& db() { return m_db; }

    // "SELECT <every listed column> FROM <table>".
    QString listStatement() const;
    // " WHERE ClassID = :iClass" for a class node (only that class, not its sub-classes).
    static SqlCondition classCondition(int classId);

    // The row with the key; nullopt when missing (error empty) or on error.
    std::optional<MasterRow> load(const QVariant& key, QString* error) const;

    // CheckInput: runs the kind's steps in order on values (defaults are written into them).
    // ask answers the state question; it is called only when a step needs it.
    CheckOutcome checkInput(InputMode mode, MasterRow& values, const std::function<bool(const QString&)>& ask) const;

    // The defaults CheckInput writes into empty columns (prices 0, a discount of 1), alone:
    // the import applies them to every row it reads.
    void applyDefaults(MasterRow& values) const;

    // Inserts a new row; *newKey receives its key (the generated number or the code).
    bool insert(const MasterRow& values, QVariant* newKey, QString* error) const;
    // The same insert prepared once and run per row (the import of thousands of rows).
    std::unique_ptr<SqlQuery> prepareInsert() const;
    bool insertWith(SqlQuery& q, const MasterRow& values, QVariant* newKey, QString* error) const;
    // Several rows in one statement ("VALUES (...), (...), ..."), prepared once per batch
    // size: the import sends its rows in batches, one round trip each. rows.size() must
    // equal the count the statement was prepared for.
    std::unique_ptr<SqlQuery> prepareInsertRows(int count) const;
    bool insertRows(SqlQuery& q, const QList<MasterRow>& rows, QString* error) const;
    // Writes the dialog's columns into the row with the key; a row that no longer exists
    // is an error, never a silent success.
    bool update(const QVariant& key, const MasterRow& values, QString* error) const;

    // The in-use test the page runs before it asks: *refusal receives the kind's message
    // when a bill, a transfer, an opening balance or a stock row refers to the row.
    bool inUse(const MasterRow& row, QString* refusal, QString* error) const;
    // Removes the row with the key when nothing refers to it: the stored row is read, tested
    // and deleted in one write transaction, so a bill saved meanwhile by another
    // workstation either stops the delete or waits for it.
    RemoveResult remove(const QVariant& key) const;

    // HaveValue: true when a row of the table has the column equal to the value (trimmed).
    static bool haveValue(Database& db, const QString& table, const QString& column, const QVariant& value,
                          bool* found, QString* error);

private:
    void bindKey(SqlQuery& q, const QVariant& key) const;
    void bindValue(SqlQuery& q, const QString& placeholder, const FieldDef& f, const QVariant& v) const;

    Database& m_db;
    const MasterKindInfo& m_info;
    Actor m_actor;
    QStringList m_fieldParams;   // ":f0", ":f1", ... by field
    QStringList insertColumns() const;
    const QString& rowParam(int column, int row) const;
    mutable QStringList m_rowParams;   // ":b<column>_<row>", made once
};

// The value lists (colours, brands, specifications, in/out types).
namespace ValueListStore {
bool values(Database& db, ValueListKind kind, QStringList* out, QString* error);
bool add(Database& db, ValueListKind kind, const QString& value, QString* error);
bool rename(Database& db, ValueListKind kind, const QString& oldValue, const QString& newValue, QString* error);
bool remove(Database& db, ValueListKind kind, const QString& value, QString* error);
}

}
