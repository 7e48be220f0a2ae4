#pragma once

#include "framework/SqlCondition.h"
#include "framework/ui/FrmBase.h"

class QLabel;
class QPushButton;

namespace nv {

class Database;
class DataGrid;
class SqlListModel;

// A modal picker over one query: a read-only grid with whole-row selection, a choose
// button, a close button and a hint line. A double-click or Enter in the grid chooses like
// the choose button; the subclass decides what a choice needs (choose()). The rows are read
// when the picker is first shown (or by load()); with a layout name the grid's column
// layout is restored then and saved when the picker closes.
class ListPicker : public FrmBase
{
    Q_OBJECT
public:
    ListPicker(Database& db, const QString& chooseCaption, const QString& closeCaption, const QString& hint,
               QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    SqlListModel* model() const { return m_model; }
    QPushButton* btnSelect() const { return m_select; }
    QPushButton* btnClose() const { return m_close; }
    QLabel* lblHint() const { return m_hint; }

    // Reads the rows (done on the first show); false when the query failed (failed() was told).
    bool load();
    // The choose button, a double-click and Enter in the grid.
    virtual void choose() = 0;
    // The value of a column of the current row; an empty value when there is none.
    QVariant currentValue(const QString& field) const;
    bool hasCurrentRow() const;

protected:
    void setStatement(const QString& sql, const SqlCondition& condition = {});
    void setLayoutName(const QString& name) { m_layoutName = name; }
    // How a failed query is reported.
    virtual void failed(const QString& error);
    void showEvent(QShowEvent* event) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool keepsEnter(QObject* watched) const override;

private:
    // Null until built: the dialog's event filter sees its children while they are created.
    DataGrid* m_grid = nullptr;
    SqlListModel* m_model = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_hint = nullptr;
    SqlCondition m_condition;
    QString m_layoutName;
    bool m_loaded = false;
};

}
