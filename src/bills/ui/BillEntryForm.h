#pragma once

#include "base/Money.h"
#include "framework/ui/FrmBase.h"
#include "basedata/PickerKinds.h"
#include "bills/BillStore.h"

#include <QHash>
#include <functional>

class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace nv {

class BillLinesModel;
class Database;
class PickList;

inline const QString kSaveFailedText = QStringLiteral("保存失败。");
inline const QString kAuditQuestion = QStringLiteral("本单据尚未（审核）将保存为草稿，是否现在（审核）该单据？");
inline const QString kDraftSavedText = QStringLiteral("单据已成功保存为草稿。");
inline const QString kFormAuditDoneText = QStringLiteral("单据（审核）成功！");
inline const QString kFormAuditFailText = QStringLiteral("单据（审核）失败！");
inline const QString kDeleteLineQuestion = QStringLiteral("是否真的要删除选中的信息行？删除后不能恢复。");
inline const QString kClearGridQuestion = QStringLiteral("确定要清除表格中的数据吗？");
inline const QString kOpenFormFailedText = QStringLiteral("打开窗体失败。");
inline const QString kSaveErrorPrefix = QStringLiteral("提示：");
inline const QString kDiscardChangesQuestion = QStringLiteral("本单据已修改但尚未保存，确定要放弃修改并关闭窗口吗？");

class BillEntryForm;

// What a family adds to the entry form beyond its kind rows. The goods families (trade,
// other in/out, transfer, stock count) come with the form; receipts, payments and vouchers
// register theirs with setEntryHooks at start. Every member is optional.
struct EntryHooks
{
    // The key column's picker ("增加信息", ">>", Enter or double-click in column 1): fill the
    // row (setCell by field) and return true when a line was filled.
    std::function<bool(BillEntryForm& form, int row)> pickKey;
    // Controls of kind Bank (or any other the form does not build): create the widget, write
    // it into the header and show the header's value.
    std::function<QWidget*(BillEntryForm& form, const EntryControl& control)> createControl;
    std::function<void(const BillEntryForm& form, const EntryControl& control, BillHeader& header)> readControl;
    std::function<void(BillEntryForm& form, const EntryControl& control, const BillHeader& header)> loadControl;
    // After a stored bill's lines are in the grid: cells that are not line fields (the
    // settled items' current amounts).
    std::function<void(BillEntryForm& form, const Bill& bill)> loadLines;
};
void setEntryHooks(BillFamily family, EntryHooks hooks);

// The entry form of every bill kind (TfrmCKJHBill, TfrmSPRKBill, TfrmCKDBBill, …), built from
// the kind's row: a modal dialog in one of three modes (FOpt 0 add, 1 edit, 2 view) with
//  - the header: number, date and handler, then the kind's entry controls (BillKindInfo::
//    entryControls: partner, warehouses, in/out type, text boxes, bank box), each writing its
//    header field;
//  - the grid of the kind's line columns (BillKindInfo::lineColumns), 50 line rows, cells
//    addressed by field; typed cells are the editable columns; the family's line function
//    (bills/LineArithmetic) computes the other cells and the total box after every edit;
//  - the key column's picker: the goods picker and lookup for the goods families (the stock
//    count reads the ledger quantity of the chosen warehouse), the family's pickKey hook
//    otherwise;
//  - the buttons "新增(&A)", "保存(&S)", "打印(&P)", "审核(&Y)", "关闭(&C)".
//
// A save first asks the core's bill draft (BillDraft::validate, the rules every writer obeys)
// and shows its first problem, moving the cursor to the control or cell it names. A new
// bill's number is provisional: the store issues the real one at save, and a clerk whose
// number another workstation took meanwhile is told the number the bill got.
//
// A kind plugs in with its row alone when its family is known: columns, Enter walk, header
// controls, texts, lookup kind, print kind. A new family adds its line function and
// LineFamilyInfo row in the core and, where it needs widgets of its own, EntryHooks.
//
// Lines removed from the grid ("删除选中行", "清除表格数据") leave the account set only when
// the bill is saved, inside the save's transaction; closing without saving changes nothing,
// and a form holding unsaved changes asks before it closes (Escape, "关闭(&C)", close box).
// New rows of a reopened bill are numbered after its highest line number. "审核(&Y)" saves
// pending changes first and then audits the stored bill, the same audit the list page runs.
class BillEntryForm : public FrmBase
{
public:
    static constexpr int kLineRows = 50;

    BillEntryForm(Database& db, BillKind kind, QWidget* parent = nullptr);
    const BillKindInfo& info() const { return m_info; }
    Database& database() const { return m_db; }
    int FOpt() const { return m_opt; }
    Money FJK() const { return m_jk; }

    // Prepare the form for a mode (the list then shows it modally).
    bool prepareAdd();
    bool prepareEdit(const QString& billCode);
    bool prepareView(const QString& billCode);
    // Prepare and show modally.
    void AddRecord();
    void EditRecord(const QString& billCode);
    void ViewRecord(const QString& billCode);

    // Hooks and actions.
    bool NewBill();
    bool CheckInput();
    bool SaveBill();          // SaveNewBill or SaveEditBill by the stored state
    bool AuditBill();         // saves pending changes first, then the one audit path
    void PrintBill();
    void save();              // "保存(&S)": the save-then-audit dialogue
    void newBill();           // "新增(&A)"
    void audit();             // "审核(&Y)"

    // Grid.
    void FillSpToGrid(const QString& spCode, const QString& kind);
    void FillSpToRow(int row, const QString& spCode);
    void SaveCusInfo(const QString& cusCode);
    void recompute();
    void deleteSelectedLine();    // after the question
    void addGridRow();            // "增加表格行"
    void clearGrid();             // "清除表格数据" after the question
    void copyGrid();              // "复制表格信息"
    void pickKey();               // ">>", "增加信息", double-click or Enter in the key column
    void pickGoods() { pickKey(); }
    void pickPartner();
    void pickHandler();
    // Enter in a grid column: walks to the next column, the next line, or saves.
    void gridEnter();

    // The line number shown in a grid row (0-based row).
    int lineNumber(int row) const;
    // Cells by row and field: what the cell shows; setCell writes it as typed (the line is
    // computed again and the form marked changed).
    QString cell(int row, const QString& field) const;
    void setCell(int row, const QString& field, const QString& text);
    int columnOf(const QString& field) const;
    // The grid's current cell.
    int currentRow() const;
    QString currentField() const;
    void setCurrentCell(int row, const QString& field);
    BillLinesModel* lines() const { return m_lines; }
    // The bill as the form shows it: the rows with a key, in grid order (`rows`, when given,
    // receives the grid row of each line); empty or unreadable cells of the family's
    // required fields are marked unset in their line.
    Bill billFromForm(QList<int>* rows = nullptr) const;
    Money total() const;
    bool isDirty() const { return m_dirty; }
    bool isStored() const { return m_stored; }
    // Marks the form changed (hooks that fill their own controls call it).
    void markDirty();

    // Controls by object name; null when the kind has no such control.
    QWidget* control(const QString& objectName) const { return m_controls.value(objectName); }
    QLineEdit* edit(const QString& objectName) const;
    PickList* pickList(const QString& objectName) const;
    // The warehouse id of a warehouse list (0 when none is chosen).
    qint64 warehouseOf(const QString& objectName) const;

    QLineEdit* edtCode() const { return m_code; }
    QDateEdit* dDate() const { return m_date; }
    QLineEdit* edtEmp() const { return m_emp; }
    QLineEdit* edtCus() const { return edit(QStringLiteral("edtCus")); }
    PickList* cbbCK() const;      // the first warehouse list of the kind
    QLineEdit* edtDBillCode() const { return edit(QStringLiteral("edtDBillCode")); }
    QLineEdit* edtFpCode() const { return edit(QStringLiteral("edtFpCode")); }
    QLineEdit* edtNote() const { return edit(QStringLiteral("edtNote")); }
    QLineEdit* edtRemark() const { return edit(QStringLiteral("edtRemark")); }
    QLineEdit* edtMoney() const { return m_money; }
    QTableView* strGrid() const { return m_grid; }
    QPushButton* btnAdd() const { return m_add; }
    QPushButton* btnSave() const { return m_save; }
    QPushButton* btnPrint() const { return m_print; }
    QPushButton* btnSh() const { return m_sh; }
    QPushButton* btnClose() const { return m_close; }
    QMenu* gridMenu() const { return m_menu; }

    // Replaces the pickers in tests: gets the picker kind, returns what was chosen.
    static void setPickerHook(std::function<PickerResult(PickerKind)> hook);
    // Runs a picker (or the test hook).
    PickerResult pick(PickerKind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool keepsEnter(QObject* watched) const override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildHeader(QGridLayout* g);
    QWidget* buildControl(const EntryControl& c);
    void buildGrid();
    void buildMenu();
    void resetGrid(int firstNumber);
    void fillWarehouses(PickList* list);
    void readHeader(BillHeader& h) const;
    void loadHeader(const BillHeader& h);
    void clearHeader();
    void loadBill(const Bill& bill);
    void showModal();
    void setButtonsForMode();
    void applyRights();
    bool fillGoodsRow(int row, const QString& spCode);
    void showTotal();
    // The partner code of the header ("C01)东方贸易" gives "C01"); empty when none.
    QString partnerCode() const;
    // F8 in the price cell: the history list; the row taken sets price and discount.
    void showPriceHistory(int row);
    // The stored bill, or nullopt after saying why the form cannot open.
    std::optional<Bill> loadStored(const QString& billCode);
    bool goodsAlreadyInGrid(const QString& code) const;
    bool refusedOutOfStock(const QString& code, const QString& name);
    void moveToCell(int row, int column, bool edit);
    // The header fields in the order Enter walks them: number, date, handler, then the
    // kind's entry controls.
    QList<QWidget*> headerWalk() const;
    // Enter in a header field: its picker or list first where it has one, then on.
    void enterInHeader(QWidget* field);
    // The focus to the header field after this one; after the last, the grid's first key cell.
    void moveOnFrom(QWidget* field);
    void placeKeyButton();
    bool fail(const QString& text, QWidget* focus);
    // Shows an input problem of the draft and moves the cursor to what it names.
    void showProblem(const DraftProblem& problem, const QList<int>& rows);
    bool confirmDiscard();
    const EntryHooks& hooks() const;

    Database& m_db;
    const BillKindInfo& m_info;
    const LineFamilyInfo& m_family;
    BillStore m_store;
    Bill m_loaded;              // the stored bill (edit token, stored line numbers)
    int m_opt = 0;
    Money m_jk = Money::fromInt(1);
    QString m_cusAddr, m_cusPhone, m_cusMan;
    bool m_dirty = false;
    bool m_stored = false;
    bool m_canAudit = true;
    bool m_loading = false;
    bool m_rightsApplied = false;
    bool m_closing = false;
    PickList* m_walkList = nullptr;   // the list Enter opened, whose choice moves on

    QLineEdit* m_code;
    QDateEdit* m_date;
    QLineEdit* m_emp;
    QPushButton* m_selectEmp;
    QHash<QString, QWidget*> m_controls;      // entry controls by object name
    QList<QPushButton*> m_controlButtons;     // their picker buttons
    QLineEdit* m_money = nullptr;
    BillLinesModel* m_lines;
    QTableView* m_grid;
    QPushButton* m_selectSp;
    QPushButton* m_add;
    QPushButton* m_save;
    QPushButton* m_print;
    QPushButton* m_sh;
    QPushButton* m_close;
    QMenu* m_menu;
    QAction* m_miAddInfo;
    QAction* m_miDeleteLine;
    QAction* m_miAddRow;
    QAction* m_miClear;
};

}
