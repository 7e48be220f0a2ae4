#pragma once

#include "bills/BillKinds.h"

#include <QTableView>

class QAction;
class QMenu;
class QPushButton;

namespace nv {

class BillLinesModel;

// The line grid of a bill entry form ("strGrid"): a table view over the bill's lines
// (BillLinesModel), its columns, titles, widths and alignment from the kind's line columns;
// typed number cells take digits and one decimal point (and a minus sign where the family
// allows one). The key column carries the picker button ">>" while it is current; its
// context menu ("pmGrid") offers "增加信息", "打印单据", "删除选中行", "复制表格信息",
// "增加表格行" and "清除表格数据", which the form connects.
class BillGrid : public QTableView
{
    Q_OBJECT
public:
    BillGrid(const BillKindInfo& kind, QWidget* parent);

    BillLinesModel* lines() const { return m_lines; }
    QMenu* menu() const { return m_menu; }
    QAction* addInfo() const { return m_addInfo; }
    QAction* print() const { return m_print; }
    QAction* deleteLine() const { return m_deleteLine; }
    QAction* copy() const { return m_copy; }
    QAction* addRow() const { return m_addRow; }
    QAction* clear() const { return m_clear; }

    int currentRow() const { return currentIndex().row(); }
    QString currentField() const;
    void setCurrentCell(int row, const QString& field);
    // The focus to a cell; `openEditor` opens a typed cell with its text selected, so what the
    // clerk types replaces the proposed value.
    void moveTo(int row, int column, bool openEditor);
    // A bill only looked at: no cell opens, no picker button, no row changes.
    void setViewOnly(bool view);
    // The grid's lines with a key as text: the titles, then a tab-separated row per line.
    QString copyText() const;

signals:
    // ">>" or a double-click in the key column.
    void keyPickWanted();

private:
    void placeKeyButton();

    const BillKindInfo& m_kind;
    BillLinesModel* m_lines;
    QPushButton* m_keyButton;
    QMenu* m_menu;
    QAction* m_addInfo;
    QAction* m_print;
    QAction* m_deleteLine;
    QAction* m_copy;
    QAction* m_addRow;
    QAction* m_clear;
    bool m_view = false;
};

}
