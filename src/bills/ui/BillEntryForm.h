#pragma once

#include "base/Money.h"
#include "basedata/PickerKinds.h"
#include "bills/BillStore.h"
#include "bills/ui/EntryHooks.h"
#include "framework/ui/FrmBase.h"

#include <functional>
#include <memory>

class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace nv {

class BillEntrySession;
class BillGrid;
class BillLinesModel;
class Database;
class EntryHeader;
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

// The entry form of every bill kind (TfrmCKJHBill, TfrmSPRKBill, TfrmCKDBBill, …), built from
// the kind's row: a modal dialog in one of three modes (FOpt 0 add, 1 edit, 2 view) with
//  - the header (EntryHeader): number, date and handler, then the kind's entry controls,
//    each bound to its header field;
//  - the grid (BillGrid) over the bill's lines (BillLinesModel): the kind's line columns,
//    50 line rows, cells addressed by field; an edit computes its line by the family's line
//    function and the total box follows;
//  - the key column's picker, from the family's EntryHooks (the goods lookups come with the
//    form; receipts, payments and vouchers register theirs);
//  - the buttons "新增(&A)", "保存(&S)", "打印(&P)", "审核(&Y)", "关闭(&C)".
//
// Enter walks the header fields in order (a picker field opens its picker, an empty list
// opens and the choice taken moves on), then each grid row along the kind's enterWalk, the
// next row's key cell, and on the last row saves.
//
// A save first asks the core's bill draft (BillDraft::validate, the rules every writer obeys)
// and shows its first problem, moving the cursor to the control or cell it names; the store
// checks the operator's right and the same rules again. A new bill's number is provisional:
// the store issues the real one at save, and a clerk whose number another workstation took
// meanwhile is told the number the bill got.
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
    ~BillEntryForm() override;
    const BillKindInfo& info() const { return m_info; }
    Database& database() const { return m_db; }
    EntryHeader& header() const { return *m_header; }
    int FOpt() const { return m_opt; }
    // The discount proposed for new lines: the partner's, 1 without one.
    Money FJK() const;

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
    bool SaveBill();          // a new bill or the changes of a stored one
    bool AuditBill();         // saves pending changes first, then the one audit path
    void PrintBill();
    void save();              // "保存(&S)": the save-then-audit dialogue
    void newBill();           // "新增(&A)"
    void audit();             // "审核(&Y)"

    // Grid.
    void recompute();             // shows the total of the lines
    void deleteSelectedLine();    // after the question
    void addGridRow();            // "增加表格行"
    void clearGrid();             // "清除表格数据" after the question
    void copyGrid();              // "复制表格信息"
    void pickKey();               // ">>", "增加信息", double-click or Enter in the key column
    void pickGoods() { pickKey(); }
    void pickPartner();
    void pickHandler();
    // The goods item spCode into the current row, when `kind` is the kind's lookup kind.
    void FillSpToGrid(const QString& spCode, const QString& kind);
    // The partner's details and discount into the form (kept when it is not found).
    void SaveCusInfo(const QString& cusCode);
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
    BillLinesModel* lines() const;
    // The bill as the form shows it: the rows with a key, in grid order (`rows`, when given,
    // receives the grid row of each line); empty or unreadable cells of the family's
    // required fields are marked unset in their line.
    Bill billFromForm(QList<int>* rows = nullptr) const;
    Money total() const;
    bool isDirty() const { return m_dirty; }
    bool isStored() const;
    // Marks the form changed (hooks that fill their own controls call it).
    void markDirty();

    // Header controls by object name; null when the kind has no such control.
    QWidget* control(const QString& objectName) const;
    QLineEdit* edit(const QString& objectName) const;
    PickList* pickList(const QString& objectName) const;
    QLineEdit* edtCode() const;
    QDateEdit* dDate() const;
    QLineEdit* edtEmp() const;
    QLineEdit* edtCus() const { return edit(QStringLiteral("edtCus")); }
    PickList* cbbCK() const;      // the first warehouse list of the kind
    QLineEdit* edtDBillCode() const { return edit(QStringLiteral("edtDBillCode")); }
    QLineEdit* edtFpCode() const { return edit(QStringLiteral("edtFpCode")); }
    QLineEdit* edtNote() const { return edit(QStringLiteral("edtNote")); }
    QLineEdit* edtRemark() const { return edit(QStringLiteral("edtRemark")); }
    QLineEdit* edtMoney() const { return m_money; }
    QTableView* strGrid() const;
    QPushButton* btnAdd() const { return m_add; }
    QPushButton* btnSave() const { return m_save; }
    QPushButton* btnPrint() const { return m_print; }
    QPushButton* btnSh() const { return m_sh; }
    QPushButton* btnClose() const { return m_close; }
    QMenu* gridMenu() const;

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
    // A mode: a new bill (0) or the stored bill billCode to edit (1) or look at (2).
    bool prepare(int opt, const QString& billCode);
    void resetGrid(int firstNumber);
    // Opens the stored bill (after saying why it cannot) with the family's cells.
    bool loadBill(const QString& billCode);
    void setButtonsForMode();
    void applyRights();
    // Enter in a header field: its picker or list first where it has one, then on.
    void enterInHeader(QWidget* field);
    // The focus to the header field after this one; after the last, the grid's first key cell.
    void moveOnFrom(QWidget* field);
    bool fail(const QString& text, QWidget* focus);
    // Shows an input problem of the draft and moves the cursor to what it names.
    void showProblem(const DraftProblem& problem, const QList<int>& rows);
    void afterSave(bool audited);
    bool confirmDiscard();
    const EntryHooks& hooks() const { return entryHooks(m_info.family); }

    Database& m_db;
    const BillKindInfo& m_info;
    std::unique_ptr<BillEntrySession> m_session;
    int m_opt = 0;
    bool m_dirty = false;
    bool m_canAudit = true;
    bool m_loading = false;
    bool m_rightsApplied = false;
    bool m_closing = false;
    PickList* m_walkList = nullptr;   // the list Enter opened, whose choice moves on

    EntryHeader* m_header;
    BillGrid* m_grid;
    QLineEdit* m_money = nullptr;
    QPushButton* m_add;
    QPushButton* m_save;
    QPushButton* m_print;
    QPushButton* m_sh;
    QPushButton* m_close;
};

}
