#include "basedata/ui/Pickers.h"

#include "admin/Rights.h"
#include "base/Prompt.h"
#include "framework/ui/DataGrid.h"
#include "basedata/MasterStore.h"
#include "basedata/ui/MasterDialog.h"
#include "framework/SqlListModel.h"
#include "framework/ui/ClassTree.h"
#include "framework/ui/PickList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nv {

namespace {
std::function<void(QWidget*)>& addHook()
{
    static std::function<void(QWidget*)> hook;
    return hook;
}
}

void PickerDialog::setAddHook(std::function<void(QWidget*)> hook) { addHook() = std::move(hook); }

PickerDialog::PickerDialog(Database& db, PickerKind kind, QWidget* parent)
    : FrmBase(parent), m_db(db), m_info(pickerInfo(kind))
{
    setObjectName(m_info.formName);
    setWindowTitle(m_info.caption);
    setToolTip(m_info.hint);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(m_info.fieldLabel, this));
    m_field = new PickList(this);
    m_field->setObjectName(QStringLiteral("cbbField"));
    for (const auto& f : m_info.searchFields)
        m_field->addItem(f.FChName);
    m_field->setCurrentIndex(-1);
    m_field->setMinimumWidth(120);
    top->addWidget(m_field);
    top->addWidget(new QLabel(QStringLiteral("关键字"), this));
    m_key = new QLineEdit(this);
    m_key->setObjectName(QStringLiteral("edtKey"));
    m_key->setMinimumWidth(160);
    top->addWidget(m_key, 1);
    auto* find = new QPushButton(QStringLiteral("查询(&F)"), this);
    find->setObjectName(QStringLiteral("btnSearch"));
    auto* pick = new QPushButton(QStringLiteral("选中(&S)"), this);
    pick->setObjectName(QStringLiteral("btnSelect"));
    m_add = new QPushButton(m_info.addCaption, this);
    m_add->setObjectName(QStringLiteral("btnAdd"));
    auto* back = new QPushButton(m_info.returnCaption, this);
    back->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {find, pick, m_add, back}) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    // The add button opens the master list's entry: only with the right to that list.
    const MasterKindInfo& master = kindInfo(m_info.master);
    m_add->setEnabled(Rights::refusal(db, currentActor(), master.menuName).isEmpty());

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvClass"));
    m_tree->setHeaderHidden(true);
    m_model = new SqlListModel(db, this);
    m_model->setBaseStatement(pickerStatement(m_info));
    m_model->setColumns(m_info.columns);
    m_model->setDefaultOrder(master.orderBy);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("dbgrdSelect"));
    m_grid->setModel(m_model);
    m_grid->setFooterVisible(false);
    m_grid->view()->installEventFilter(this);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_tree);
    split->addWidget(m_grid);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 620});
    auto* hint = new QLabel(m_info.hint, this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setStyleSheet(QStringLiteral("color: #1f5fa8"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addWidget(hint);
    resize(860, 500);

    m_key->installEventFilter(this);
    m_field->installEventFilter(this);
    connect(find, &QPushButton::clicked, this, &PickerDialog::search);
    connect(pick, &QPushButton::clicked, this, &PickerDialog::choose);
    connect(back, &QPushButton::clicked, this, &PickerDialog::giveBack);
    connect(m_add, &QPushButton::clicked, this, &PickerDialog::addNew);
    connect(m_grid->view(), &QTableView::doubleClicked, this, &PickerDialog::choose);
    connect(m_grid, &DataGrid::sortRequested, this, [this](int column, Qt::SortOrder order) { m_model->sort(column, order); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            refresh(pickerTreeCondition(m_info, classIdOf(item)));
    });
}

void PickerDialog::showEvent(QShowEvent* event)
{
    FrmBase::showEvent(event);
    load();
    m_grid->view()->setFocus();
}

void PickerDialog::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    LoadClassTree(m_db, classKindInfo(kindInfo(m_info.master).classKind).table, m_tree);
    if (!m_model->isOpen())
        refresh(pickerTreeCondition(m_info, 0));
    GetDBGridCol(m_info.formName, m_grid);
}

void PickerDialog::refresh(const SqlCondition& c)
{
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_model->refresh(c, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowError(error);
        return;
    }
    if (m_model->rowCount() > 0)
        m_grid->view()->setCurrentIndex(m_model->index(0, 0));
}

void PickerDialog::search()
{
    const int i = m_field->currentIndex();
    if (i < 0 || i >= m_info.searchFields.size()) {
        ShowWarning(kPickerChooseFieldText);
        if (isVisible())
            m_field->showPopup();
        return;
    }
    if (m_key->text().trimmed().isEmpty()) {
        ShowWarning(kPickerKeyEmptyText);
        m_key->setFocus();
        return;
    }
    refresh(pickerSearchCondition(m_info, m_info.searchFields[i].FEnName, m_key->text()));
}

void PickerDialog::choose()
{
    const QModelIndex current = m_grid->view()->currentIndex();
    if (m_model->isEmpty() || !current.isValid()) {
        ShowWarning(m_info.nothingText);
        return;
    }
    QVariantMap row;
    for (const auto& c : m_info.columns)
        row.insert(c.field, m_model->rawValue(current.row(), c.field));
    m_result = pickerResultOf(m_info, row);
    accept();
}

void PickerDialog::giveBack()
{
    m_result = {};
    reject();
}

void PickerDialog::addNew()
{
    MasterDialog dialog(m_db, m_info.master, this);
    dialog.prepareAdd();
    if (addHook())
        addHook()(&dialog);
    else
        dialog.exec();
    // Every row of the table, whatever its state or class, the new one included.
    refresh({});
}

void PickerDialog::done(int r)
{
    if (m_model->isOpen())
        SaveDBGridCol(m_info.formName, m_grid);
    FrmBase::done(r);
}

bool PickerDialog::keepsEnter(QObject* watched) const
{
    return watched == m_key || watched == m_grid->view() || FrmBase::keepsEnter(watched);
}

bool PickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == m_key) {
            search();
            m_key->selectAll();
            m_key->setFocus();
            return true;
        }
        if (enter && watched == m_grid->view()) {
            choose();
            return true;
        }
        if (enter && watched == m_field) {
            m_key->setFocus();
            return true;
        }
    }
    return FrmBase::eventFilter(watched, event);
}

void PickerDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The partner picker also chooses on a double-click on the dialog itself.
    if (m_info.kind == PickerKind::Partner)
        choose();
    FrmBase::mouseDoubleClickEvent(event);
}

namespace {
std::function<PickerResult(PickerKind)>& pickerStandIn()
{
    static std::function<PickerResult(PickerKind)> standIn;
    return standIn;
}
}

void setPickerStandIn(std::function<PickerResult(PickerKind)> standIn) { pickerStandIn() = std::move(standIn); }

PickerResult runPicker(Database& db, PickerKind kind, QWidget* parent)
{
    if (pickerStandIn())
        return pickerStandIn()(kind);
    PickerDialog picker(db, kind, parent);
    picker.exec();
    return picker.result();
}

}
