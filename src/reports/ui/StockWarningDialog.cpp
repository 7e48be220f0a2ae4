#include "reports/ui/StockWarningDialog.h"

#include "db/DataServices.h"
#include "framework/GridLayoutStore.h"
#include "framework/SqlListModel.h"
#include "framework/ui/DataGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv {

namespace {
const QString kLayoutName = QStringLiteral("TfrmShowStockWarning");
}

StockWarningDialog::StockWarningDialog(Database& db, QWidget* parent) : FrmBase(parent)
{
    setObjectName(QStringLiteral("TfrmShowStockWarning"));
    setWindowTitle(QStringLiteral("库存警报"));
    resize(860, 420);
    auto* note = new QLabel(QStringLiteral("提示：在【系统管理】-【系统参数设置】中可以取消该窗口的显示 "), this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("dbgrdWarning"));
    m_model = new SqlListModel(db, this);
    m_model->setBaseStatement(kStockWarningSql);
    m_model->setDefaultOrder(QStringLiteral("StockID, SpCode"));
    using F = FormatKind;
    const QList<ColumnDef> columns = {
        {QStringLiteral("StockID"), QStringLiteral("仓库ID"), F::Integer}, {QStringLiteral("SpCode"), QStringLiteral("商品编码")},
        {QStringLiteral("SpName"), QStringLiteral("商品名称")},            {QStringLiteral("SpKg"), QStringLiteral("规格型号")},
        {QStringLiteral("SpDW"), QStringLiteral("计量单位")},              {QStringLiteral("SpColor"), QStringLiteral("颜色")},
        {QStringLiteral("SpPinPai"), QStringLiteral("品牌")},              {QStringLiteral("SpLow"), QStringLiteral("库存下限"), F::Count},
        {QStringLiteral("SpHi"), QStringLiteral("库存上限"), F::Count},    {QStringLiteral("SpCount"), QStringLiteral("库存数量"), F::Count}};
    m_model->setColumns(columns);
    m_model->refresh(SqlCondition());
    // The result columns in the list's order: the statement selects them in another.
    m_grid->setModel(m_model);
    QHeaderView* header = m_grid->view()->horizontalHeader();
    const int widths[] = {45, 92, 146, 125, 57, 69, 92, 69, 72, 73};
    for (int i = 0; i < columns.size(); ++i) {
        const int c = m_model->columnOf(columns[i].field);
        if (c < 0)
            continue;
        header->moveSection(header->visualIndex(c), i);
        header->resizeSection(c, widths[i]);
    }
    if (!GridLayoutStore().load(kLayoutName).isEmpty())
        GetDBGridCol(kLayoutName, m_grid);
    auto* ok = new QPushButton(QStringLiteral("知道了"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* l = new QVBoxLayout(this);
    l->addWidget(note);
    l->addWidget(m_grid, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    l->addLayout(row);
}

void StockWarningDialog::done(int r)
{
    SaveDBGridCol(kLayoutName, m_grid);   // a layout that cannot be kept is no reason to stay open
    FrmBase::done(r);
}

}
