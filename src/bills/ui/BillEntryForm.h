#pragma once

#include "base/Money.h"
#include "framework/ui/FrmBase.h"
#include "basedata/PickerKinds.h"
#include "bills/BillStore.h"

#include <functional>

class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace nv {

class Database;
class PickList;

inline const QString kSaveFailedText = QStringLiteral("保存失改。");
inline const QString kAuditQuestion = QStringLiteral("本单据尚未（审核）将保存为草稿，是否现在（审核）该单据？");
inline const QString kDraftSavedText = QStringLiteral("单据已成功保存为草稿。");
inline const QString kFormAuditDoneText = QStringLiteral("单据（审核）成功！");
inline const QString kFormAuditFailText = QStringLiteral("单据（审核）失败！");
inline const QString kSameGoodsText = QStringLiteral("表格中已存在相同的行信息，请重新选择。");
inline const QString kDeleteLineQuestion = QStringLiteral("是否真的要删除选中的信息行？删除后不能恢复。");
inline const QString kClearGridQuestion = QStringLiteral("确定要清除表格中的数据吗？");
inline const QString kEmptyNumberText = QStringLiteral("单据编号不能为空。");
inline const QString kChooseHandlerText = QStringLiteral("请选择经手人。");
inline const QString kAlreadySavedText = QStringLiteral("本单据已经保存，请新增另一张单据。");
inline const QString kOpenFormFailedText = QStringLiteral("打开窗体失败。");
inline const QString kSaveErrorPrefix = QStringLiteral("提示：");

// The entry form of a trade bill (TfrmCKJHBill, TfrmCKTHBill, TfrmSXCHBill, TfrmSXTHBill),
// built from the kind's row: a modal dialog in one of three modes (FOpt 0 add, 1 edit,
// 2 view) with the header fields, the 50-line grid and the buttons "新增(&A)", "保存(&S)",
// "打印(&P)", "审核(&Y)", "关闭(&C)".
//
// Lines removed from the grid ("删除选中行", "清除表格数据") leave the account set only when
// the bill is saved, inside the save's transaction; closing without saving changes
// nothing. New rows of a reopened bill are numbered after its highest line number.
// "审核(&Y)" saves pending changes first and then audits the stored bill, the same audit
// the list page runs.
class BillEntryForm : public FrmBase
{
public:
    static constexpr int kLineRows = 50;

    BillEntryForm(Database& db, BillKind kind, QWidget* parent = nullptr);
    const BillKindInfo& info() const { return m_info; }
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
    void pickGoods();             // ">>", double-click or Enter in the goods column
    void pickPartner();
    void pickHandler();
    // Enter in a grid column: walks to the next column, the next line, or saves.
    void gridEnter();

    // The line number shown in a grid row (0-based row).
    int lineNumber(int row) const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    // The bill as the form shows it.
    Bill billFromForm(bool* readable = nullptr) const;
    Money total() const { return m_total; }
    bool isDirty() const { return m_dirty; }
    bool isStored() const { return m_stored; }

    QLineEdit* edtCode() const { return m_code; }
    QDateEdit* dDate() const { return m_date; }
    QLineEdit* edtEmp() const { return m_emp; }
    QLineEdit* edtCus() const { return m_cus; }
    PickList* cbbCK() const { return m_ck; }
    QLineEdit* edtDBillCode() const { return m_order; }
    QLineEdit* edtFpCode() const { return m_fp; }
    QLineEdit* edtRemark() const { return m_remark; }
    QLineEdit* edtMoney() const { return m_money; }
    QTableWidget* strGrid() const { return m_grid; }
    QPushButton* btnAdd() const { return m_add; }
    QPushButton* btnSave() const { return m_save; }
    QPushButton* btnPrint() const { return m_print; }
    QPushButton* btnSh() const { return m_sh; }
    QPushButton* btnClose() const { return m_close; }
    QMenu* gridMenu() const { return m_menu; }

    // Replaces the pickers in tests: gets the picker kind, returns what was chosen.
    static void setPickerHook(std::function<PickerResult(PickerKind)> hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool keepsEnter(QObject* watched) const override;
    void showEvent(QShowEvent* event) override;

private:
    void buildHeader(QGridLayout* g);
    void buildGrid();
    void buildMenu();
    void resetGrid(int firstNumber);
    void fillWarehouses();
    void loadBill(const Bill& bill);
    void showModal();
    void setButtonsForMode();
    void applyRights();
    PickerResult pick(PickerKind kind);
    int gridRowCount() const;
    void placeGoodsButton();
    void moveToCell(int row, int column, bool edit);
    bool fail(const QString& text, QWidget* focus);
    int priceDecimals() const;
    int moneyDecimals() const;

    Database& m_db;
    const BillKindInfo& m_info;
    BillStore m_store;
    Bill m_loaded;              // the stored bill (edit token, stored line numbers)
    int m_opt = 0;
    Money m_jk = Money::fromInt(1);
    QString m_cusAddr, m_cusPhone, m_cusMan;
    Money m_total;
    bool m_dirty = false;
    bool m_stored = false;
    bool m_canAudit = true;
    bool m_loading = false;
    bool m_rightsApplied = false;

    QLineEdit* m_code;
    QDateEdit* m_date;
    QLineEdit* m_emp;
    QPushButton* m_selectEmp;
    QLineEdit* m_cus;
    QPushButton* m_selectCus;
    PickList* m_ck;
    QLineEdit* m_order;
    QLineEdit* m_fp;
    QLineEdit* m_remark;
    QLineEdit* m_money;
    QTableWidget* m_grid;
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
