#pragma once

#include "framework/ui/FrmBase.h"

namespace nv {

class Database;
class DataGrid;
class SqlListModel;

// The stock warning list (TfrmShowStockWarning, "库存警报"): every ledger row whose quantity
// lies outside its goods item's limits in that warehouse, over a note on how to switch the
// window off and the button "知道了". The grid layout is loaded when shown and kept when
// closed.
class StockWarningDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit StockWarningDialog(Database& db, QWidget* parent = nullptr);
    DataGrid* grid() const { return m_grid; }
    SqlListModel* model() const { return m_model; }

protected:
    void done(int r) override;

private:
    DataGrid* m_grid;
    SqlListModel* m_model;
};

}
