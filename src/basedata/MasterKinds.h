#pragma once

#include "framework/Columns.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nv {

// The six master-data lists (goods items, partners, employees, warehouses, bank accounts,
// fee items) differ only in data: each is one row of kindInfo() below, read by one store
// (MasterStore), one list page and one input dialog. The system's form names (TfrmZlSp,
// TfrmEditSp) are the rows' object names, so rights, layouts and tests find them.
enum class MasterKind { Goods, Partner, Employee, Warehouse, Bank, FeeItem };
inline constexpr int kMasterKindCount = 6;

// The value lists of the goods dialog and the other stock bills (TfrmGroup), by the
// system's type number.
enum class ValueListKind { Colour = 1, Brand = 2, Model = 3, InOutType = 4 };
inline constexpr int kValueListKindCount = 4;

// The three class tables and their pages.
enum class ClassKind { Goods, Partner, Employee };
inline constexpr int kClassKindCount = 3;

// How a dialog control takes and shows its value.
enum class FieldKind {
    Text,          // single-line edit
    Memo,          // multi-line edit
    Number,        // digits and "." only; stored as money or real (see FieldDef::format)
    FixedChoice,   // drop-down of fixed items that cannot be typed into
    ValueList,     // drop-down of a value list, reloaded when opened; "+" opens the list
    ClassBox,      // read-only class box showing the key-and-name text; ">>" opens the chooser
    Date,          // date picker; stored as a day
    EmployeeName,  // edit with "..." that opens the employee picker and takes the name
};

// One control of an input dialog and the column it owns.
struct FieldDef
{
    QString control;                     // object name: edtCode, cbbState, ...
    QString label;
    QString column;
    FieldKind kind = FieldKind::Text;
    FormatKind format = FormatKind::Text;   // Number fields: Money/Price (money) or Count (real)
    QStringList items;                   // FixedChoice items in order
    QString preset;                      // FixedChoice value preset on a new dialog
    ValueListKind list = ValueListKind::Colour;   // ValueList source
    int maxLength = 50;
};

// One step of CheckInput, run in order; the first failure stops the save.
struct CheckStep
{
    enum Kind {
        Required,          // the column's text (trimmed) must not be empty: warning text
        DefaultWhenEmpty,  // an empty column takes text (no message)
        UniqueOnAdd,       // add mode only: no row may hold the same value: warning text
        ConfirmState,      // the column equals value: ask text; No stops the save
    };
    Kind kind;
    QString column;
    QString text;
    QString value;
    bool openDropDown = false;   // Required on a drop-down: it opens after the warning
};

// A reference that forbids deleting a row: "SELECT <column> FROM <table> WHERE <column> =
// :value [AND extra]" finds a row, where value is the row's valueColumn.
struct InUseCheck
{
    QString table;
    QString column;
    QString valueColumn;
    QString extra;   // further clause from code constants, or empty
};

struct MasterKindInfo
{
    MasterKind kind;
    QString table;
    QString keyColumn;        // the key of a row (code or generated number)
    bool generatedKey;        // auto-number key (warehouses, bank accounts, fee items)
    QString codeColumn;       // the code shown and passed to edit/view (SpCode, CKName, ...)
    QString pageCaption;      // "商品资料管理"
    QString formName;         // TfrmZlSp: page object name and grid layout name
    QString dialogName;       // TfrmEditSp
    QString menuName;         // main-menu item object name that opens the page
    QString moduleKey;        // parent module name of the page's control rights
    ClassKind classKind;      // tree lists only
    bool hasClassTree;
    bool showRefresh;         // "刷新" shown (warehouses, fee items)
    bool hasImport;           // "导入" shown in place of "打印" (goods, partners, employees)
    QList<ColumnDef> columns;
    QList<TFieldObj> searchFields;
    QString orderBy;          // natural order of the list

    QString emptyText;        // "当前没有商品记录。" (edit, view, delete)
    QString deleteEmptyText;  // differs for fee items
    QList<InUseCheck> inUse;
    QString inUseText;
    QString deleteQuestion;

    QList<FieldDef> fields;
    QString firstEditFocus;   // control focused in edit mode (name box); empty: the code box
    QString firstAddFocus;    // control focused in add mode; empty: the code box
    bool codeEditableInEdit;  // warehouse name, account number, fee name may change
    QList<CheckStep> checks;
    QString inputDateColumn;  // set on insert
    QString lastDateColumn;   // set on every save (LastModDate, LastDate), or empty
    QStringList zeroOnInsert; // columns set to 0 on insert and never written by the dialog
    QString stateColumn;      // SpState/CusState/EmpState, or empty
    QString activeState;      // "启用"/"在职"
};

const MasterKindInfo& kindInfo(MasterKind k);
QList<MasterKind> allMasterKinds();
const FieldDef* findField(const MasterKindInfo& info, const QString& column);
// What the save demands of a column, in the texts its checks refuse with (required,
// unique), one a line; empty when the column may stay empty. The dialog shows it where
// the value is typed.
QString inputRule(const MasterKindInfo& info, const QString& column);
bool isRequired(const MasterKindInfo& info, const QString& column);
// The placeholder of an empty field the save requires.
inline const QString kRequiredPlaceholder = QStringLiteral("必填");

struct ValueListInfo
{
    ValueListKind kind;
    QString table;
    QString column;
    QString caption;        // window caption
    QString addPrompt;
    QString changePrompt;
    QString menuName;
};
const ValueListInfo& valueListInfo(ValueListKind k);
QList<ValueListKind> allValueListKinds();

struct ClassKindInfo
{
    ClassKind kind;
    QString table;           // ZlSpClass
    QString masterTable;     // ZlSpInfo
    QString pageCaption;     // "商品资料分类管理"
    QString formName;        // TfrmZlSpInfoClass
    QString menuName;        // mmSpClass
};
const ClassKindInfo& classKindInfo(ClassKind k);
QList<ClassKind> allClassKinds();

inline const QString kRootClassText = QStringLiteral("所有类别");

}
