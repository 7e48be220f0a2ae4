#pragma once

#include "base/Prompt.h"
#include "framework/Columns.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace nv {

// The twelve bill kinds. Every fact that differs between two kinds (tables, number prefix,
// columns, captions, per-kind message texts, ledger and settlement behaviour, the names of
// the forms, datasets, module keys and print kinds) is one field of the kind's row in
// billKinds(); the store, the ledger, the audit and the pages read the row and never switch
// over kinds themselves.
enum class BillKind { CKJH, CKTH, SXCH, SXTH, SPRK, SPCK, CKDB, KCPD, SXSK, JHFK, SRDJ, ZCDJ };
inline constexpr int kBillKindCount = 12;

// The families share one behaviour each; a family is chosen by the kind row.
enum class BillFamily { Trade, OtherInOut, Transfer, StockCount, Settlement, Voucher };

// How an audit moves the stock ledger (the opposite on un-audit).
enum class LedgerEffect {
    None,
    In,        // SpCount + qty
    Out,       // SpCount - qty
    Transfer,  // InCK row + qty, OutCK row - qty
    Count      // SpCount + the recorded difference
};

// The side a trade bill or a receipt/payment stands on.
enum class SettlementSide { None, Sales, Purchase };

// Columns of the header tables (the kind row names which ones its table has; the handler,
// note and remark columns are spelled per kind).
enum class HeaderField {
    BillCode, dDate, Handler, Note, Remark, IsSH, SHMan, OperMan, InputDate, LastDate,
    UnitCode, TheUnit, UnitAddr, UnitPhone, UnitMan, DBillCode, CKid, BillMoney, GetedMoney,
    NotGetMoney, IsOver, IsFp, FpCode, InOutType, OutCK, OutCKName, InCK, InCKName,
    BankID, BankName, BankCode
};

// Columns of the line tables.
enum class LineField {
    SpCode, SpName, SpKg, SpDw, SpColor, SpQty, SpPrice, JK, JKPrice, SpMoney, SpNote,
    SpPDQty, SpSysQty, BusBillCode, BillType, ThisGet, GetNote, FeeName, FeeMoney, FeeNote
};

// A receipt/payment line settles an item; the item kind is told by the line's type text.
struct SettlementItem
{
    QString typeText;     // "销售出货单"
    QString table;        // "SXCH", or "ZlInitMoney" for opening balances
    QString prefix;       // "SX" (the first two letters of the number)
    int sign;             // +1 settles as stored, -1 for returns (shown negated)
};

// Per-kind texts of the list page, the entry form and its checks. An empty text means the
// kind has no such message (and the check it belongs to is not made).
struct BillTexts
{
    // captions
    QString listCaption, addCaption, editCaption, viewCaption;
    // list operations
    QString editNoRow, editAudited, editEmptyNumber;
    QString viewNoRow, viewEmptyNumber;
    QString deleteNoRow, deleteAudited, deleteQuestion, deleteFailPrefix;
    QString auditNoRow, auditAlready, auditDone;
    QString unauditNoRow, unauditNotAudited, unauditDone, unauditFailPrefix, unauditReferenced;
    QString listBusy;
    // entry form audit
    QString formNotSaved, formSaveFailure, formBusy, formErrorPrefix;
    Prompt::Kind formErrorKind = Prompt::Kind::Error;   // the box of a failed audit from the form
    // entry form input checks
    QString checkParty, checkWarehouse, checkOutWarehouse, checkSameWarehouse, checkType,
        checkBank, checkTotalEmpty, checkTotalZero, checkGrid;
    // header box captions of the entry form
    QString partyCaption, warehouseCaption, outWarehouseCaption, typeCaption, noteCaption,
        remarkCaption, moneyCaption, bankCaption;
};

// A header control of the entry form besides the number, the date and the handler, which
// every kind has. The form builds its header from the kind's rows, in order, two to a line
// (a wide row takes a line of its own), and checks them before a save in checkOrder.
enum class EntryControlKind {
    Party,       // partner box "code)name" with a picker button; writes UnitCode, TheUnit and
                 // the partner's address, phone and contact
    Warehouse,   // pick-only list "id)name" of the warehouses, refilled on every drop-down;
                 // writes its field (CKid, OutCK or InCK) and, for OutCK/InCK, the name beside
    InOutType,   // pick-only list of the in/out types, refilled on every drop-down
    Text,        // a line edit writing its field
    Bank,        // bank account box (receipts, payments, vouchers): built by the kind's hooks
};

inline const QString kEnterToGrid = QStringLiteral("strGrid");

struct EntryControl
{
    QString objectName;        // "edtCus", "cbbCK", "cbbOutCK"
    QString caption;
    EntryControlKind kind;
    HeaderField field;
    QString check;             // the warning when empty; empty: optional
    int checkOrder = 0;        // checks run in ascending order; 0: no check
    QString enterTo;           // Enter moves to this control (kEnterToGrid: the grid); empty: the next row
    bool wide = false;
    QString buttonCaption;     // Party: the picker button (">>" or "...")
};

struct BillKindInfo
{
    BillKind kind;
    QString code;              // "CKJH"
    QString name;              // "采购入库单"
    BillFamily family;
    QString headerTable;       // "CKJH"
    QString lineTable;         // "CKJH_2"
    QString prefix;            // "JH."
    QString lookupKind;        // goods lookup kind of the entry form ("JH"), empty: own lookup
    QString handlerColumn;     // "JhMan"
    QString noteColumn;        // "JhNote"
    QString remarkColumn;      // "" when the kind has none
    QString totalColumn;       // "BillMoney", "GetedMoney" (receipts), "" (none)
    QList<HeaderField> headerFields;
    QList<LineField> lineFields;
    QList<EntryControl> entryControls;  // the entry form's header, after number, date, handler

    LedgerEffect ledger = LedgerEffect::None;
    bool costBearing = false;  // moves SpMoney and SpCosQty with the quantity
    SettlementSide side = SettlementSide::None;
    QString referencedBy;      // trade bills: the receipt/payment line table naming them
    QString settlementTypeText;// trade bills: the type text of a receipt/payment line
    QList<SettlementItem> settles;   // receipts and payments
    int bankSign = 0;          // +1 money in, -1 money out, 0 no bank movement

    QString moduleKey;         // "mmCKJH"
    QString listForm;          // "TfrmCKJH"
    QString entryForm;         // "TfrmCKJHBill"
    QString dataset;           // "dsQryCKJH1": the list's header dataset
    QString printKind;         // "btCKJH": the print kind of the bill's report

    QList<ColumnDef> listColumns;       // the list page's columns (footer sums marked)
    QList<TFieldObj> searchFields;
    QList<ColumnDef> lineColumns;       // the entry grid, line number first, then the key field
    // Enter in the column of field a goes to field b (empty: the next line); the first
    // pair's target is where the cursor goes after the key column's picker.
    QList<QPair<QString, QString>> enterWalk;

    BillTexts texts;

    bool isStockBill() const { return ledger != LedgerEffect::None; }
    bool hasLine(LineField f) const { return lineFields.contains(f); }
    bool hasHeader(HeaderField f) const { return headerFields.contains(f); }
};

// Every kind, in enum order.
const QList<BillKindInfo>& billKinds();
const BillKindInfo& billKind(BillKind kind);
// By code ("CKJH", case-insensitive), by number prefix of a bill number ("JH.2026…"),
// or by module key ("mmCKJH").
std::optional<BillKind> billKindByCode(const QString& code);
std::optional<BillKind> billKindOfNumber(const QString& billCode);
std::optional<BillKind> billKindByModuleKey(const QString& moduleKey);

// Column names of the header and line fields for a kind (handler/note/remark per kind).
QString headerColumn(const BillKindInfo& k, HeaderField f);
QString lineColumn(LineField f);

// Texts shared by every kind.
inline const QString kDeleteDoneText = QStringLiteral("已成功删除本张单据信息。");
inline const QString kAuditFailPrefix = QStringLiteral("单据审核失败。");
inline const QString kPrintNoRowText = QStringLiteral("没有数据可打印。");
inline const QString kListBusyText = QStringLiteral("系统正在忙...请稍后再试。");
inline const QString kStaleEditText = QStringLiteral("单据已被其他操作员修改，请刷新后再试。");
inline const QString kBillMissingText = QStringLiteral("系统找不到该单据，可能已被其他操作员删除，请刷新后再试。");

}
