#pragma once

#include "framework/ui/FrmBase.h"

class QPushButton;
class QVBoxLayout;

namespace nv {

inline const QString kSavedContinueText = QStringLiteral("保存成功，可继续录入下笔记录。");
inline const QString kSavedClosingText = QStringLiteral("保存成功，即将关闭该窗口。");
inline const QString kSaveWrongModeText = QStringLiteral("保存失败，不是新增或修改状态。");
inline const QString kSaveFailedPrefix = QStringLiteral("保存失败，错误信息：");
inline const QString kEditFailedPrefix = QStringLiteral("修改失败，错误信息：");
inline const QString kDiscardInputQuestion = QStringLiteral("录入的信息尚未保存，确定要放弃吗？");

// The modal input dialog (InputDialog): a fixed-size dialog with a close box only, the
// buttons "新增(&A)", "保存(&S)" and "关闭(&C)" along the bottom, and the subclass's controls
// above them. Enter moves the focus to the next control.
class InputDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit InputDialog(QWidget* parent = nullptr);
    QPushButton* btnAdd() const { return m_add; }
    QPushButton* btnSave() const { return m_save; }
    QPushButton* btnClose() const { return m_close; }

protected:
    // Where the subclass puts its controls.
    QVBoxLayout* contentLayout() const { return m_content; }

private:
    QPushButton* m_add;
    QPushButton* m_save;
    QPushButton* m_close;
    QVBoxLayout* m_content;
};

// The master-data input dialog (RecordInputDialog) with its three modes (FOpt 0 add,
// 1 edit, 2 view) and its save flow:
//   CheckInput (a failed check has shown its message and focused its control) ->
//   add: SaveNewRecord, "保存成功，可继续录入下笔记录。", then ready for the next record;
//   edit: SaveEditRecord, "保存成功，即将关闭该窗口。", close;
//   view: "保存失败，不是新增或修改状态。".
// The save hooks report their own failures and return false, which keeps the dialog
// open with the input. "新增(&A)", "关闭(&C)", Esc and the close box ask before they drop
// input typed since the record was started or loaded.
class RecordInputDialog : public InputDialog
{
    Q_OBJECT
public:
    explicit RecordInputDialog(QWidget* parent = nullptr);
    int FOpt() const { return m_opt; }

    virtual bool SaveNewRecord() { return true; }
    virtual bool SaveEditRecord() { return true; }
    // False stops the save (its message was shown).
    virtual bool CheckInput() { return true; }

    // The modes; the concrete dialogs fill their controls after calling these.
    virtual void AddRecord();
    virtual void EditRecord(const QString& code);
    virtual void ViewRecord(const QString& code);

    // "新增(&A)" and "保存(&S)".
    void newRecord();
    void save();
    // Something was typed since the record was started or loaded (never in view mode).
    bool inputChanged() const;
    void reject() override;

protected:
    // Takes the shown input as the record's unchanged state; dialogs that fill their
    // controls after EditRecord call it once they are filled.
    void markUnchanged();
    // The code box (edtCode), focused when a new record starts.
    virtual QWidget* codeBox() const;
    // Clears the inputs for a new record (ClearInputs; drop-downs keep their values).
    virtual void clearForNew();

private:
    void startNew();
    QStringList inputState() const;

    int m_opt = 0;
    QStringList m_unchanged;
};

}
