#include "framework/ui/QueryPage.h"

#include "base/Clock.h"
#include "base/Prompt.h"
#include "base/TextUtil.h"
#include "framework/ui/DataGrid.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

QueryPage::QueryPage(QWidget* parent) : ManagerPage(parent)
{
    auto* bar = makeToolBar();
    auto* view = addToolButton(bar, QStringLiteral("btnView"), QStringLiteral("    查看     "), QStringLiteral("查看当前记录"),
                               QStyle::SP_FileDialogContentsView);
    auto* refresh = addToolButton(bar, QStringLiteral("btnRefresh"), QStringLiteral("刷新"), QStringLiteral("刷新当前数据列表"),
                                  QStyle::SP_BrowserReload);
    auto* excel = addToolButton(bar, QStringLiteral("btnExcel"), QStringLiteral("导出"),
                                QStringLiteral("把当前数据列表中的所有记录导出到EXCEL文件"), QStyle::SP_DialogSaveButton);
    auto* print = addToolButton(bar, QStringLiteral("btnPrint"), QStringLiteral("打印"),
                                QStringLiteral("打印当前数据列表中的所有记录"), QStyle::SP_FileIcon);
    bar->addSeparator();
    auto* closeButton = addToolButton(bar, QStringLiteral("btnClose"), QStringLiteral("退出"), QStringLiteral("退出当前窗体"),
                                      QStyle::SP_DialogCloseButton);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("dbgrdQuery"));
    setLayoutGrid(m_grid);
    m_left = new QWidget(this);
    m_left->setObjectName(QStringLiteral("pnlLeft"));
    m_left->hide();

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_left);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(m_grid);
    body->addWidget(m_split, 1);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->addWidget(bar);
    m_layout->addLayout(body, 1);

    connect(view, &QToolButton::clicked, this, [this] { guarded(kNothingToViewText, [this] { ViewRecord(); }); });
    connect(refresh, &QToolButton::clicked, this, [this] { RefreshRecord(); });
    connect(excel, &QToolButton::clicked, this,
            [this] { guarded(kExportNoDataText, [this] { ToExcel(m_grid, windowTitle()); }); });
    connect(print, &QToolButton::clicked, this, [this] { guarded(kNothingToPrintText, [this] { PrintRecord(); }); });
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
}

void QueryPage::addTopBar(QWidget* bar) { m_layout->insertWidget(1, bar); }

void QueryPage::addBesideGrid(QWidget* widget, int gridShare, int widgetShare)
{
    m_split->addWidget(widget);
    m_split->setStretchFactor(0, gridShare);
    m_split->setStretchFactor(1, widgetShare);
}

QToolButton* QueryPage::button(const QString& name) const { return findChild<QToolButton*>(name); }

bool QueryPage::hasRows() const { return m_grid->model() && m_grid->model()->rowCount() > 0; }

void QueryPage::guarded(const QString& refusal, const std::function<void()>& action)
{
    if (!hasRows()) {
        ShowWarning(refusal);
        return;
    }
    action();
}

QueryLeftPage::QueryLeftPage(QWidget* parent) : QueryPage(parent)
{
    auto* tabs = new QTabWidget(leftArea());
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("查询信息"));
    auto* form = new QFormLayout;
    m_date1 = new QDateEdit(page);
    m_date1->setObjectName(QStringLiteral("dDate1"));
    m_date2 = new QDateEdit(page);
    m_date2->setObjectName(QStringLiteral("dDate2"));
    for (QDateEdit* d : {m_date1, m_date2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    const QDate today = Clock::today();
    m_date1->setDate(FirstDayOfMonth(today));
    m_date2->setDate(LastDayOfMonth(today));
    form->addRow(QStringLiteral("开始日期 "), m_date1);
    form->addRow(QStringLiteral("结束日期 "), m_date2);
    m_count = new QPushButton(QStringLiteral("生成报表"), page);
    m_count->setObjectName(QStringLiteral("btnCount"));
    m_filters = new QVBoxLayout;
    auto* v = new QVBoxLayout(page);
    v->addLayout(form);
    v->addLayout(m_filters);
    v->addWidget(m_count);
    v->addStretch(1);
    auto* outer = new QVBoxLayout(leftArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(tabs);
    leftArea()->setFixedWidth(210);
    leftArea()->show();
    connect(m_count, &QPushButton::clicked, this, [this] { RefreshRecord(); });
}

void QueryLeftPage::addFilterWidget(QWidget* control) { m_filters->addWidget(control); }

void QueryLeftPage::addFilterRow(const QString& label, QWidget* control)
{
    auto* l = new QLabel(label);
    m_filters->addWidget(l);
    m_filters->addWidget(control);
}

}
