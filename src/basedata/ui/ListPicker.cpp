#include "basedata/ui/ListPicker.h"

#include "base/Prompt.h"
#include "framework/SqlListModel.h"
#include "framework/ui/DataGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace nv {

ListPicker::ListPicker(Database& db, const QString& chooseCaption, const QString& closeCaption, const QString& hint,
                       QWidget* parent)
    : FrmBase(parent)
{
    m_model = new SqlListModel(db, this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("dbgrdSelect"));
    m_grid->setModel(m_model);
    m_grid->setFooterVisible(false);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->view()->installEventFilter(this);

    m_select = new QPushButton(chooseCaption, this);
    m_select->setObjectName(QStringLiteral("btnSelect"));
    m_close = new QPushButton(closeCaption, this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_hint = new QLabel(hint, this);
    m_hint->setObjectName(QStringLiteral("lblHint"));
    m_hint->setStyleSheet(QStringLiteral("color: #1f5fa8"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_hint, 1);
    for (QPushButton* b : {m_select, m_close}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_select, &QPushButton::clicked, this, &ListPicker::choose);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid->view(), &QTableView::doubleClicked, this, &ListPicker::choose);
    connect(m_grid, &DataGrid::sortRequested, this, [this](int column, Qt::SortOrder order) { m_model->sort(column, order); });
}

void ListPicker::setStatement(const QString& sql, const SqlCondition& condition)
{
    m_model->setBaseStatement(sql);
    m_condition = condition;
}

bool ListPicker::load()
{
    if (m_loaded)
        return true;
    m_loaded = true;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_model->refresh(m_condition, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        failed(error);
        return false;
    }
    if (m_model->rowCount() > 0)
        m_grid->view()->setCurrentIndex(m_model->index(0, 0));
    if (!m_layoutName.isEmpty())
        GetDBGridCol(m_layoutName, m_grid);
    return true;
}

void ListPicker::failed(const QString& error) { ShowError(error); }

bool ListPicker::hasCurrentRow() const
{
    return !m_model->isEmpty() && m_grid->view()->currentIndex().isValid();
}

QVariant ListPicker::currentValue(const QString& field) const
{
    return hasCurrentRow() ? m_model->rawValue(m_grid->view()->currentIndex().row(), field) : QVariant();
}

void ListPicker::showEvent(QShowEvent* event)
{
    FrmBase::showEvent(event);
    load();
    m_grid->view()->setFocus();
}

void ListPicker::done(int r)
{
    if (!m_layoutName.isEmpty() && m_model->isOpen())
        SaveDBGridCol(m_layoutName, m_grid);
    FrmBase::done(r);
}

bool ListPicker::keepsEnter(QObject* watched) const
{
    return (m_grid && watched == m_grid->view()) || FrmBase::keepsEnter(watched);
}

bool ListPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (m_grid && watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return FrmBase::eventFilter(watched, event);
}

}
