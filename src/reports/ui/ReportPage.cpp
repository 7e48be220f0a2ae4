#include "reports/ui/ReportPage.h"

#include "basedata/ui/ChoiceBox.h"
#include "base/AppState.h"
#include "base/Clock.h"
#include "base/Prompt.h"
#include "base/TextUtil.h"
#include "base/WaitNotice.h"
#include "basedata/ui/Pickers.h"
#include "bills/print/PrintData.h"
#include "bills/print/ui/ReportWindow.h"
#include "bills/ui/BillEntryForm.h"
#include "db/Database.h"
#include "framework/ui/DataGrid.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/PickList.h"
#include "reports/ui/ReportChart.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nv {

namespace {

std::function<PickerResult(PickerKind)>& pickerHook()
{
    static std::function<PickerResult(PickerKind)> h;
    return h;
}
std::function<void(BillKind, const QString&)>& viewHook()
{
    static std::function<void(BillKind, const QString&)> h;
    return h;
}
std::function<void(TBillType, const ReportData&)>& printHook()
{
    static std::function<void(TBillType, const ReportData&)> h;
    return h;
}

// A box whose list is a picker: opening it asks the owner instead of showing items.
class PickerBox : public QComboBox
{
public:
    explicit PickerBox(std::function<void()> onOpen, QWidget* parent = nullptr) : QComboBox(parent), m_open(std::move(onOpen)) {}
    void showPopup() override { m_open(); }

private:
    std::function<void()> m_open;
};

constexpr int kChartBars = 40;

}

// The grid's view of the report: the report's cells, red for the rows the stock page marks.
class ReportViewModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    std::function<bool(int)> marked;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ForegroundRole && marked && marked(index.row()))
            return QColor(Qt::red);
        return QIdentityProxyModel::data(index, role);
    }
    void repaint() { emit dataChanged(index(0, 0), index(qMax(0, rowCount() - 1), qMax(0, columnCount() - 1))); }
};

void ReportPage::setPickerHook(std::function<PickerResult(PickerKind)> hook) { pickerHook() = std::move(hook); }
void ReportPage::setViewHook(std::function<void(BillKind, const QString&)> hook) { viewHook() = std::move(hook); }
void ReportPage::setPrintHook(std::function<void(TBillType, const ReportData&)> hook) { printHook() = std::move(hook); }

ReportPage::ReportPage(Database& db, const ReportKindInfo& kind, QWidget* parent)
    : QueryLeftPage(parent), m_db(db), m_kind(kind)
{
    setObjectName(kind.form);
    setWindowTitle(kind.caption);
    m_model = new ReportModel(db, kind, this);
    m_view = new ReportViewModel(this);
    m_view->setSourceModel(m_model);
    grid()->setModel(m_view);
    connect(grid(), &DataGrid::sortRequested, this, [this](int column, Qt::SortOrder order) {
        m_model->sort(column, order);
        showFooter();
    });

    QToolButton* view = button(QStringLiteral("btnView"));
    showButton(view, kind.viewButton);
    view->setEnabled(kind.viewButton);
    if (kind.refreshPadded)
        button(QStringLiteral("btnRefresh"))->setText(QStringLiteral("    刷新    "));

    // Labels of the two dates differ on the month and year pages.
    const QList<QLabel*> labels = leftArea()->findChildren<QLabel*>();
    for (QLabel* l : labels) {
        if (l->buddy() == dDate1() || l->text() == QStringLiteral("开始日期 "))
            l->setText(kind.dateLabels.value(0));
        else if (l->buddy() == dDate2() || l->text() == QStringLiteral("结束日期 "))
            l->setText(kind.dateLabels.value(1));
    }
    const ReportParams p = ReportParams::defaults(kind, Clock::today());
    dDate1()->setDate(p.from);
    dDate2()->setDate(p.to);

    if (kind.family == ReportFamily::Stock) {
        buildStockBar();
    } else if (kind.shape == PageShape::BankLedger) {
        buildBankBar();
    } else if (kind.shape == PageShape::Plain) {
        leftArea()->hide();
    } else {
        buildChoices();
        buildFilters();
    }
    if (kind.chart != ChartKind::None) {
        m_chart = new ReportChart(this);
        addBesideGrid(m_chart, 3, 2);
    }
}

void ReportPage::buildFilters()
{
    for (int i = 0; i < m_kind.filters.size(); ++i) {
        const ReportFilter& f = m_kind.filters[i];
        auto* box = new QCheckBox(f.label);
        QComboBox* value;
        if (f.kind == FilterKind::AuditState) {
            value = new PickList;
            value->addItems({QStringLiteral("未审核"), QStringLiteral("已审核")});
            value->setCurrentIndex(-1);
        } else if (f.kind == FilterKind::FeeItem) {
            auto* list = new PickList;
            connect(list, &PickList::aboutToShowPopup, this, [this, list] { refillChoices(list, m_db, ChoiceList::FeeItems); });
            value = list;
        } else {
            value = new PickerBox([this, i] { onPick(i); });
        }
        value->setEnabled(false);
        connect(box, &QCheckBox::toggled, value, &QWidget::setEnabled);
        m_filterBoxes << box;
        m_filterValues << value;
        auto* row = new QWidget;
        auto* l = new QVBoxLayout(row);
        l->setContentsMargins(0, 2, 0, 2);
        l->addWidget(box);
        l->addWidget(value);
        addFilterWidget(row);
    }
}

void ReportPage::buildChoices()
{
    for (int i = 0; i < m_kind.choices.size(); ++i) {
        const ReportChoice& c = m_kind.choices[i];
        if (c.role == ChoiceRole::MonthPeriod || c.role == ChoiceRole::YearPeriod) {
            m_period = new PickList;
            m_period->setObjectName(QStringLiteral("cbbPeriod"));
            m_period->addItems(c.options);
            m_period->setCurrentIndex(c.preset);
            connect(m_period, &QComboBox::activated, this, [this](int index) {
                QDate from, to;
                if (periodRange(m_period->itemText(index), Clock::today(), dDate2()->date(), &from, &to)) {
                    dDate1()->setDate(from);
                    dDate2()->setDate(to);
                }
            });
            m_optionLists.insert(i, m_period);
            addFilterRow(c.caption, m_period);
            continue;
        }
        auto* group = new QGroupBox(c.caption);
        auto* l = new QVBoxLayout(group);
        auto* buttons = new QButtonGroup(group);
        for (int o = 0; o < c.options.size(); ++o) {
            auto* b = new QRadioButton(c.options[o]);
            b->setChecked(o == c.preset);
            buttons->addButton(b, o);
            l->addWidget(b);
            m_optionButtons[i] << b;
        }
        // The audit options rerun the report at once; a report type waits for "生成报表".
        if (c.role == ChoiceRole::AuditOption)
            connect(buttons, &QButtonGroup::idClicked, this, [this] { RefreshRecord(); });
        addFilterWidget(group);
    }
}

void ReportPage::buildStockBar()
{
    leftArea()->hide();
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlSearch"));
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(2, 2, 2, 2);
    auto* stock = new PickList(bar);
    stock->setObjectName(QStringLiteral("cbbStock"));
    connect(stock, &PickList::aboutToShowPopup, this, [this, stock] { refillChoices(stock, m_db, ChoiceList::Warehouses); });
    connect(stock, &QComboBox::activated, this, &ReportPage::chooseWarehouse);
    auto* field = new PickList(bar);
    field->setObjectName(QStringLiteral("cbbField"));
    for (const StockSearchField& f : stockSearchFields())
        field->addItem(f.caption);
    field->setCurrentIndex(-1);
    m_optionLists.insert(m_kind.choiceIndex(ChoiceRole::Variant), field);
    m_key = new QLineEdit(bar);
    m_key->setObjectName(QStringLiteral("edtKey"));
    auto* exact = new QCheckBox(QStringLiteral("精确查询"), bar);
    exact->setObjectName(QStringLiteral("cbxLike"));
    m_optionButtons[m_kind.choiceIndex(ChoiceRole::Toggle)] << exact;
    auto* search = new QPushButton(QStringLiteral("查询(&S)"), bar);
    search->setObjectName(QStringLiteral("btnSearch"));
    connect(search, &QPushButton::clicked, this, &ReportPage::searchStock);
    connect(m_key, &QLineEdit::returnPressed, this, &ReportPage::searchStock);
    m_mark = new QCheckBox(QStringLiteral("启用库存报警，当库存数量小于"), bar);
    m_mark->setObjectName(QStringLiteral("btnCheckCount"));
    m_count = new QLineEdit(bar);
    m_count->setObjectName(QStringLiteral("edtCount"));
    m_count->setMaximumWidth(80);
    // Digits and a decimal point only.
    m_count->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), m_count));
    l->addWidget(new QLabel(QStringLiteral("按仓库查"), bar));
    l->addWidget(stock);
    l->addWidget(new QLabel(QStringLiteral("查询字段 "), bar));
    l->addWidget(field);
    l->addWidget(new QLabel(QStringLiteral("查询内容"), bar));
    l->addWidget(m_key, 1);
    l->addWidget(exact);
    l->addWidget(search);
    l->addSpacing(12);
    l->addWidget(m_mark);
    l->addWidget(m_count);
    l->addWidget(new QLabel(QStringLiteral("时用红色来显示该记录"), bar));
    addTopBar(bar);
    m_filterValues = {nullptr, stock, nullptr};
    m_filterBoxes = {nullptr, nullptr, nullptr};
    m_view->marked = [this](int row) { return isMarkedRow(row); };
    connect(m_mark, &QCheckBox::toggled, this, [this] { m_view->repaint(); });
    connect(m_count, &QLineEdit::textEdited, this, [this] { m_view->repaint(); });

    // The goods class tree at the left: the root lists every row, a class its own items.
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("tvSpClass"));
    m_tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(m_tree, {QStringLiteral("所有类别")});
    root->setData(0, Qt::UserRole, -1);
    QHash<qint64, QTreeWidgetItem*> items;
    QList<QPair<qint64, qint64>> parents;
    SqlQuery q(m_db, QStringLiteral("SELECT MainID, ParentID, ClassName FROM ZlSpClass ORDER BY MainID"));
    if (q.exec())
        while (q.next()) {
            auto* it = new QTreeWidgetItem({q.text(QStringLiteral("ClassName"))});
            const qint64 id = q.intValue(QStringLiteral("MainID"));
            it->setData(0, Qt::UserRole, id);
            items.insert(id, it);
            parents.append({id, q.intValue(QStringLiteral("ParentID"))});
        }
    for (const auto& p : parents)
        (items.contains(p.second) && p.second != p.first ? items[p.second] : root)->addChild(items[p.first]);
    m_tree->expandAll();
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it) { chooseClass(it->data(0, Qt::UserRole).toLongLong()); });
    m_tree->setMaximumWidth(220);
    leftArea()->show();
    leftArea()->setFixedWidth(200);
    if (auto* tabs = leftArea()->findChild<QTabWidget*>())
        tabs->hide();
    leftArea()->layout()->addWidget(m_tree);
}

void ReportPage::buildBankBar()
{
    leftArea()->hide();
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlSearch"));
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(2, 2, 2, 2);
    auto* bank = new PickList(bar);
    bank->setObjectName(QStringLiteral("cbbBank"));
    bank->setMinimumWidth(220);
    connect(bank, &PickList::aboutToShowPopup, this, [this, bank] { refillChoices(bank, m_db, ChoiceList::Banks); });
    auto* search = new QPushButton(QStringLiteral("查询(&S)"), bar);
    search->setObjectName(QStringLiteral("btnSearch"));
    connect(search, &QPushButton::clicked, this, [this] { runWith(currentParams()); });
    l->addWidget(new QLabel(m_kind.dateLabels.value(0), bar));
    l->addWidget(dDate1());
    l->addWidget(new QLabel(m_kind.dateLabels.value(1), bar));
    l->addWidget(dDate2());
    l->addWidget(new QLabel(QStringLiteral("银行帐户 "), bar));
    l->addWidget(bank);
    l->addWidget(search);
    l->addStretch(1);
    addTopBar(bar);
    m_filterValues = {bank};
    m_filterBoxes = {nullptr};
}

void ReportPage::onPick(int filter)
{
    const ReportFilter& f = m_kind.filters[filter];
    PickerKind picker = PickerKind::Goods;
    if (f.kind == FilterKind::Partner)
        picker = PickerKind::Partner;
    else if (f.kind == FilterKind::Handler)
        picker = PickerKind::Employee;
    const PickerResult r = pickerHook() ? pickerHook()(picker) : runPicker(m_db, picker, this);
    if (r.isEmpty())
        return;
    // Errors while reading the name or 规格 leave the box as it was.
    pickFilter(f.label, f.kind == FilterKind::Partner ? r.text : r.text.trimmed());
}

bool ReportPage::pickFilter(const QString& label, const QString& key)
{
    const int i = m_kind.filterIndex(label);
    if (i < 0 || !m_filterValues.value(i))
        return false;
    FilterValue v;
    QString message;
    if (!resolveFilter(m_db, m_kind.filters[i], key, &v, &message))
        return false;
    QComboBox* box = m_filterValues[i];
    box->clear();
    box->addItem(v.display);
    box->setCurrentIndex(0);
    return true;
}

QCheckBox* ReportPage::filterBox(const QString& label) const
{
    const int i = m_kind.filterIndex(label);
    return i < 0 ? nullptr : m_filterBoxes.value(i);
}

QComboBox* ReportPage::filterValue(const QString& label) const
{
    const int i = m_kind.filterIndex(label);
    return i < 0 ? nullptr : m_filterValues.value(i);
}

QAbstractButton* ReportPage::optionButton(const QString& caption) const
{
    for (const auto& list : m_optionButtons)
        for (QAbstractButton* b : list)
            if (b->text() == caption)
                return b;
    return nullptr;
}

ReportParams ReportPage::currentParams() const
{
    ReportParams p = ReportParams::defaults(m_kind, Clock::today());
    p.from = dDate1()->date();
    p.to = dDate2()->date();
    for (auto it = m_optionButtons.cbegin(); it != m_optionButtons.cend(); ++it) {
        if (m_kind.choices.value(it.key()).role == ChoiceRole::Toggle) {
            p.chosen[it.key()] = it.value().value(0) && it.value().first()->isChecked() ? 1 : 0;
            continue;
        }
        for (int o = 0; o < it.value().size(); ++o)
            if (it.value()[o]->isChecked())
                p.chosen[it.key()] = o;
    }
    for (auto it = m_optionLists.cbegin(); it != m_optionLists.cend(); ++it)
        p.chosen[it.key()] = it.value()->currentIndex();
    for (int i = 0; i < m_kind.filters.size(); ++i) {
        QComboBox* value = m_filterValues.value(i);
        QCheckBox* box = m_filterBoxes.value(i);
        if (!value || (box && !box->isChecked()))
            continue;
        const QString text = value->currentText().trimmed();
        if (text.isEmpty())
            continue;   // a ticked box without a value adds no condition
        switch (m_kind.filters[i].kind) {
        case FilterKind::Partner: p.filters[i] = text.contains(QLatin1Char(')')) ? TextBefore(text, QStringLiteral(")")) : text; break;
        case FilterKind::AuditState: p.filters[i] = text == QStringLiteral("已审核"); break;
        case FilterKind::Warehouse:
        case FilterKind::BankAccount:
        case FilterKind::GoodsClass:
            if (KeyOf(text) >= 0)
                p.filters[i] = KeyOf(text);
            break;
        default: p.filters[i] = text; break;
        }
    }
    if (m_key) {
        const int search = m_kind.filterIndex(QStringLiteral("查询内容"));
        if (!m_key->text().trimmed().isEmpty())
            p.filters[search] = m_key->text().trimmed();
    }
    return p;
}

bool ReportPage::runWith(const ReportParams& params)
{
    QString error;
    bool ok;
    {
        WaitNotice wait;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = m_model->run(params, &error);
        QApplication::restoreOverrideCursor();
    }
    if (!ok) {
        ShowMessage(m_kind.errorKind, m_kind.errorPrefix + error);
    }
    showFooter();
    FitColumnWidths(grid());
    hideModelColumns(grid(), m_model);
    updateChart();
    return ok;
}

void ReportPage::showFooter()
{
    QStringList titles;
    for (const QString& f : m_kind.sumFields())
        titles << m_kind.titleOf(f);
    DBGridEhSum(grid(), titles.join(QLatin1Char(',')));
    grid()->clearFooterValues();
    QMap<QString, QString> sums;
    if (!m_model->isOpen() || !m_model->footerSums(&sums))
        return;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const int c = m_model->columnOf(it.key());
        if (c >= 0)
            grid()->setFooterValue(c, it.value());
    }
}

void ReportPage::updateChart()
{
    if (!m_chart)
        return;
    while (m_model->canFetchMore())
        m_model->fetchMore();
    const int value = m_model->columnOf(m_kind.chartValue);
    const int label = m_kind.chart == ChartKind::RankingBars ? 1 : 0;
    QList<QPair<QString, double>> bars;
    for (int r = 0; r < m_model->rowCount() && value >= 0; ++r)
        bars.append({m_model->cellText(r, label), Money::fromVariant(m_model->rawValue(r, m_kind.chartValue)).toDouble()});
    QString title = m_kind.titleOf(m_kind.chartValue);
    if (m_kind.chart == ChartKind::RankingBars) {
        std::stable_sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        if (bars.size() > kChartBars) {
            bars = bars.mid(0, kChartBars);
            title += QStringLiteral("（前%1名）").arg(kChartBars);
        }
    } else {
        std::stable_sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (bars.size() > kChartBars) {
            bars = bars.mid(bars.size() - kChartBars);
            title += QStringLiteral("（最近%1项）").arg(kChartBars);
        }
    }
    QStringList labels;
    QList<double> values;
    for (const auto& b : bars) {
        labels << b.first;
        values << b.second;
    }
    m_chart->setBars(title, labels, values);
}

void ReportPage::RefreshRecord()
{
    // "刷新" on the stock page lists every row whatever the filters show.
    if (m_kind.family == ReportFamily::Stock || m_kind.shape == PageShape::BankLedger) {
        ReportParams p = ReportParams::defaults(m_kind, Clock::today());
        p.from = dDate1()->date();
        p.to = dDate2()->date();
        runWith(p);
        return;
    }
    runWith(currentParams());
}

void ReportPage::searchStock()
{
    ReportParams p = currentParams();
    p.filters.remove(m_kind.filterIndex(QStringLiteral("商品类别")));
    runWith(p);
}

void ReportPage::chooseWarehouse(int index)
{
    ReportParams p = ReportParams::defaults(m_kind, Clock::today());
    const int key = KeyOf(m_filterValues.value(1) ? m_filterValues[1]->itemText(index) : QString());
    if (key >= 0)
        p.filters[m_kind.filterIndex(QStringLiteral("仓库"))] = key;
    runWith(p);
}

void ReportPage::chooseClass(qint64 classId)
{
    ReportParams p = ReportParams::defaults(m_kind, Clock::today());
    if (classId >= 0)
        p.filters[m_kind.filterIndex(QStringLiteral("商品类别"))] = classId;
    runWith(p);
}

bool ReportPage::isMarkedRow(int row) const
{
    if (!m_mark || !m_mark->isChecked() || m_model->isEmpty())
        return false;
    const auto limit = Money::parse(m_count->text().trimmed());
    if (!limit)
        return false;
    return Money::fromVariant(m_model->rawValue(row, QStringLiteral("SpCount"))) < *limit;
}

QString ReportPage::currentBillCode() const
{
    const QModelIndex i = grid()->view()->currentIndex();
    const int row = i.isValid() ? i.row() : 0;
    const QString field = m_kind.columns.first().field;
    return m_model->rawValue(row, field).toString().trimmed();
}

void ReportPage::ViewRecord()
{
    if (m_model->isEmpty()) {
        ShowWarning(m_kind.noRowsToView.isEmpty() ? kNothingToViewText : m_kind.noRowsToView);
        return;
    }
    const QString code = currentBillCode();
    std::optional<BillKind> kind;
    if (m_kind.view == ViewTarget::BillOfKind) {
        kind = m_kind.bill;
    } else if (m_kind.view == ViewTarget::BillByNumber) {
        // The open-items statements open the trade bills of their side, the partner ledger
        // any bill it lists; opening balances open nothing.
        kind = billKindOfNumber(code);
        if (m_kind.family == ReportFamily::Statement) {
            const BillKind a = m_kind.variant == QLatin1String("sales") ? BillKind::SXCH : BillKind::CKJH;
            const BillKind b = m_kind.variant == QLatin1String("sales") ? BillKind::SXTH : BillKind::CKTH;
            if (kind && *kind != a && *kind != b)
                kind.reset();
        }
    }
    if (!kind || code.isEmpty())
        return;
    if (viewHook()) {
        viewHook()(*kind, code);
        return;
    }
    BillEntryForm form(m_db, *kind, this);
    if (form.prepareView(code))
        form.exec();
}

void ReportPage::PrintRecord()
{
    if (m_model->isEmpty()) {
        ShowWarning(kNothingToPrintText);
        return;
    }
    while (m_model->canFetchMore())
        m_model->fetchMore();
    GridPrintRequest request;
    request.model = m_view;
    request.columns = grid()->visibleColumns();
    request.title = m_kind.caption;
    for (const QString& f : m_kind.sumFields())
        request.sumTitles << m_kind.titleOf(f);
    const QList<ColumnDef> averaged = averagedColumnsOf(m_kind.columns);
    QMap<QString, QString> footers;
    if (!averaged.isEmpty() && m_model->footerSums(&footers))
        for (const ColumnDef& c : averaged)
            request.footerTexts.insert(c.shownTitle(), footers.value(c.field));
    const QModelIndex current = grid()->view()->currentIndex();
    request.currentRow = current.isValid() ? current.row() : 0;
    ReportData report = gridReport(m_kind.caption, request);
    report.parameters = describeParams(m_kind, m_model->params());
    if (m_chart && m_chart->barCount() > 0) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        m_chart->image(QSize(900, 380)).save(&buffer, "PNG");
        report.chartImage = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    }
    if (printHook()) {
        printHook()(m_kind.printKind, report);
        return;
    }
    ReportWindow frm(this);
    frm.setDesignTarget(reportsFolder(appState().ProgramDir) + printKindInfo(m_kind.printKind).templateFile);
    if (frm.prepare(findReportTemplate(m_kind.printKind, appState().ProgramDir), std::move(report)))
        frm.exec();
}

void ReportPage::showEvent(QShowEvent* event)
{
    QueryLeftPage::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (desktopSeams().applyFormRights)
        desktopSeams().applyFormRights(m_kind.key, this);
    RefreshRecord();
    restoreLayout();
}

}
