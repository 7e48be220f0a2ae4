#pragma once

#include "base/Money.h"
#include "db/Database.h"
#include "framework/Columns.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace nv {

// Opening receivables and payables (ZlInitMoney): money a customer already owed the firm,
// or the firm a supplier, when it started keeping its books here. Each row is an open item
// that sales receipts (receivables, BillType 1) or purchase payments (payables, BillType 2)
// settle like a trade bill; only their audit moves GetedMoney.
//
// Rules kept here for every entry point:
// - a new balance is numbered when it is stored ("YS."/"YF." + day + serial, retried on a
//   duplicate number) and is in force at once (IsSH true);
// - a partner has at most one opening balance of either kind (checked in the transaction
//   that inserts it);
// - a balance that a receipt or payment line names, audited or not, can be neither changed
//   nor deleted: the test and the change are one statement inside one transaction.
enum class OpeningSide { Receivable = 1, Payable = 2 };

// What the save demands of a field of the input dialog (by its object name), in the text it
// refuses an empty one with; empty for a field that may stay empty.
QString openingInputRule(const QString& control);

struct OpeningKindInfo
{
    OpeningSide side;
    int billType;              // 1, 2
    QString prefix;            // "YS."
    QString pageCaption;       // "应收账款期初管理"
    QString formName;          // TfrmYsMoney: page object name and grid layout name
    QString menuName;          // mmYsMoney: the menu item, its rights and the page's button rights
    QString lineTable;         // SXSK_2: the settlement lines that name a balance
    QList<ColumnDef> columns;  // the footer sums the amount and settled columns
    QString editInUseText;
    QString deleteInUseText;
};

const OpeningKindInfo& openingKind(OpeningSide side);

struct OpeningBalance
{
    QString billCode;
    OpeningSide side = OpeningSide::Receivable;
    QDate date;
    QString inMan;
    QString unitCode, theUnit;
    Money billMoney, getedMoney;
    QString note;
    bool isSH = true;
    QString shMan, operMan;
    QDateTime inputDate, lastDate;
};

// The outcome of a check or a write. On failure `text` is the message to show; `control`
// names the dialog control a failed input check focuses; `refused` marks the system's own
// refusals (as opposed to database errors, which come with the save-failure prefix).
struct OpeningResult
{
    bool ok = false;
    QString text;
    QString control;
    bool refused = false;
    QString code;              // the stored number after an insert
    explicit operator bool() const { return ok; }
};

inline const QString kOpeningNoRowText = QStringLiteral("当前没有期初账款管理记录。");
inline const QString kOpeningDeleteQuestion = QStringLiteral("是否真的要删除当前选中的期初账款信息。");
inline const QString kOpeningPartnerTakenText = QStringLiteral("提示：此往来单位的期初金额已经录入，请选择其它的往来单位。");
inline const QString kOpeningMissingText = QStringLiteral("系统找不到该期初账款记录，可能已被其他操作员删除，请刷新后再试。");

class OpeningBalanceStore
{
public:
    OpeningBalanceStore(Database& db, OpeningSide side);
    const OpeningKindInfo& info() const { return m_info; }
    Database& db() const { return m_db; }

    // "SELECT * FROM ZlInitMoney" and the condition of the side (" WHERE BillType=1").
    static QString listStatement();
    QString sideCondition() const;

    // The next number to show in a new entry (the stored one is issued at save).
    QString proposedNumber(QString* error = nullptr) const;

    std::optional<OpeningBalance> load(const QString& billCode, QString* error = nullptr) const;

    // The dialog's input checks, in order; amount is the text of the amount box.
    OpeningResult checkInput(bool adding, const QString& billCode, const QString& partner, const QString& handler,
                             const QString& amount) const;

    // Whether a receipt (payment) line names the balance. A database error counts as named.
    bool inUse(const QString& billCode, QString* error = nullptr) const;

    // Stores a new balance under a freshly issued number (result code); refuses a partner
    // that already has one.
    OpeningResult insert(const OpeningBalance& b, const QString& operatorName) const;
    // Writes the dialog's columns of a balance that no line names (GetedMoney is kept).
    OpeningResult update(const QString& billCode, const OpeningBalance& b, const QString& operatorName) const;
    // Deletes a balance that no line names.
    OpeningResult remove(const QString& billCode) const;

private:
    // Why a conditional change touched no row: in use, gone, or the database's text.
    OpeningResult whyUnchanged(const QString& billCode, const QString& inUseText, const QString& errorPrefix) const;

    Database& m_db;
    const OpeningKindInfo& m_info;
};

}
