#include "gui/GuiTest.h"

#include "base/AppState.h"
#include "base/Clock.h"
#include "framework/ui/DataGrid.h"
#include "framework/ui/FormUtil.h"
#include "core/TestDb.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace nv {

namespace {

// Bills: number, amount, paid amount, quantity.
QStandardItemModel* billModel(QObject* parent)
{
    auto* m = new QStandardItemModel(0, 4, parent);
    m->setHorizontalHeaderLabels({QStringLiteral("单据编号"), QStringLiteral("单据金额"), QStringLiteral("已付金额"),
                                  QStringLiteral("Qty")});
    const QList<QStringList> rows = {
        {QStringLiteral("JH.20120305-00002"), QStringLiteral("1.005"), QStringLiteral("0.1"), QStringLiteral("2.5")},
        {QStringLiteral("JH.20120305-00001"), QStringLiteral("1.005"), QStringLiteral("0.2"), QStringLiteral("-1")},
        {QStringLiteral("JH.20120305-00003"), QStringLiteral("100"), QString(), QStringLiteral("0.125")},
    };
    for (const QStringList& r : rows) {
        QList<QStandardItem*> items;
        for (const QString& t : r)
            items << new QStandardItem(t);
        m->appendRow(items);
    }
    return m;
}

// Hands out its rows in batches, as database models do.
class LazyModel : public QAbstractTableModel
{
public:
    QList<int> values;
    int shown = 0;
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : shown; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(values[i.row()]) : QVariant();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return s == 0 ? QStringLiteral("编号") : QStringLiteral("金额");
    }
    bool canFetchMore(const QModelIndex& p) const override { return !p.isValid() && shown < values.size(); }
    void fetchMore(const QModelIndex& p) override
    {
        if (p.isValid())
            return;
        const int n = qMin(2, int(values.size()) - shown);
        beginInsertRows({}, shown, shown + n - 1);
        shown += n;
        endInsertRows();
    }
};

}

class DataGridTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetAppState(); }

    void footerSumsByTitle()
    {
        DataGrid grid;
        auto* m = billModel(&grid);
        grid.setModel(m);
        grid.setColumnFormat(3, FormatKind::Count);
        appState().CountFormat = QStringLiteral("0.000");
        DBGridEhSum(&grid, QStringLiteral("单据金额,已付金额,qty,,不存在"));
        QVERIFY(grid.isFooterVisible());
        QCOMPARE(grid.sumColumns(), QList<int>({1, 2, 3}));
        QCOMPARE(grid.footerText(0), QStringLiteral("合计"));
        QCOMPARE(grid.footerText(1), QStringLiteral("102.01"));   // exact: 1.005 + 1.005 + 100
        QCOMPARE(grid.footerText(2), QStringLiteral("0.30"));
        QCOMPARE(grid.footerText(3), QStringLiteral("1.625"));

        // Rows change: the footer follows.
        m->setItem(2, 1, new QStandardItem(QStringLiteral("-2.01")));
        QCOMPARE(grid.footerText(1), QStringLiteral("0.00"));
        m->removeRow(0);
        QCOMPARE(grid.footerText(2), QStringLiteral("0.20"));

        // A page's aggregate wins over the rows.
        grid.setFooterValue(1, QStringLiteral("9,999.00"));
        QCOMPARE(grid.footerText(1), QStringLiteral("9,999.00"));
        grid.clearFooterValues();
        QCOMPARE(grid.footerText(1), QStringLiteral("-1.01"));   // -1.005 rounds away from zero
    }

    // Pages name their sums by the field a column shows: a retitled column keeps its sum.
    void footerSumsByField()
    {
        DataGrid grid;
        auto* m = billModel(&grid);
        const QStringList fields = {"BillCode", "BillMoney", "GetedMoney", "SpQty"};
        for (int c = 0; c < fields.size(); ++c)
            m->setHeaderData(c, Qt::Horizontal, fields[c], ColumnFieldRole);
        grid.setModel(m);
        grid.setFooterVisible(true);
        grid.setSumFields({QStringLiteral("billmoney"), QStringLiteral("SpQty"), QStringLiteral("Missing")});
        QCOMPARE(grid.sumColumns(), QList<int>({1, 3}));
        m->setHeaderData(1, Qt::Horizontal, QStringLiteral("合计金额"));
        QCOMPARE(grid.footerText(1), QStringLiteral("102.01"));
    }

    void footerWaitsForEveryRow()
    {
        DataGrid grid;
        LazyModel m;
        m.values = {1, 2, 3, 4, 5};
        m.fetchMore({});
        grid.setModel(&m);
        DBGridEhSum(&grid, QStringLiteral("金额"));
        QCOMPARE(grid.footerText(1), QString());   // 1 + 2 of 15 would mislead
        while (m.canFetchMore({}))
            m.fetchMore({});
        QCOMPARE(grid.footerText(1), QStringLiteral("15.00"));
    }

    void footerStaysAlignedWithColumns()
    {
        DataGrid grid;
        grid.resize(300, 200);
        grid.setModel(billModel(&grid));
        DBGridEhSum(&grid, QStringLiteral("单据金额"));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* h = grid.view()->horizontalHeader();
        QHeaderView* fh = grid.footerView()->horizontalHeader();
        h->resizeSection(0, 160);
        h->moveSection(h->visualIndex(2), 0);
        grid.view()->setColumnHidden(3, true);
        QCoreApplication::processEvents();
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(fh->isSectionHidden(c), h->isSectionHidden(c));
            QCOMPARE(fh->visualIndex(c), h->visualIndex(c));
            if (!h->isSectionHidden(c))
                QCOMPARE(fh->sectionSize(c), h->sectionSize(c));
        }
        // "合计" goes under the first column shown.
        QCOMPARE(grid.footerText(2), QStringLiteral("合计"));
        grid.view()->horizontalScrollBar()->setValue(grid.view()->horizontalScrollBar()->maximum());
        QVERIFY(grid.view()->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(fh->offset(), h->offset());
    }

    void titleClickSorts()
    {
        DataGrid grid;
        auto* m = billModel(&grid);
        grid.setModel(m);
        QHeaderView* h = grid.view()->horizontalHeader();
        // Nobody listens: the grid sorts the model, ascending first, then descending.
        emit h->sectionClicked(0);
        QCOMPARE(m->item(0, 0)->text(), QStringLiteral("JH.20120305-00001"));
        emit h->sectionClicked(0);
        QCOMPARE(m->item(0, 0)->text(), QStringLiteral("JH.20120305-00003"));
        QCOMPARE(grid.sortOrder(), Qt::DescendingOrder);

        // A page listens: it re-queries, the grid leaves the model alone.
        DataGrid paged;
        auto* m2 = billModel(&paged);
        paged.setModel(m2);
        QList<QPair<int, Qt::SortOrder>> asked;
        connect(&paged, &DataGrid::sortRequested, &paged, [&](int c, Qt::SortOrder o) { asked << qMakePair(c, o); });
        emit paged.view()->horizontalHeader()->sectionClicked(1);
        emit paged.view()->horizontalHeader()->sectionClicked(0);
        QCOMPARE(asked, (QList<QPair<int, Qt::SortOrder>>{{1, Qt::AscendingOrder}, {0, Qt::AscendingOrder}}));
        QCOMPARE(m2->item(0, 0)->text(), QStringLiteral("JH.20120305-00002"));
    }

    void layoutRoundTrip()
    {
        test::TestHome home;
        DataGrid grid;
        grid.setModel(billModel(&grid));
        grid.view()->setColumnWidth(0, 37);
        GetDBGridCol(QStringLiteral("TfrmCKJH"), &grid);   // first opening: every column 100 wide,
        for (int c = 1; c < 4; ++c)                        // but the bill numbers show whole
            QCOMPARE(grid.view()->columnWidth(c), 100);
        const int whole = grid.view()->columnWidth(0);
        QVERIFY(whole >= grid.view()->fontMetrics().horizontalAdvance(QStringLiteral("JH.20120305-00001")) + 8);

        QHeaderView* h = grid.view()->horizontalHeader();
        h->moveSection(h->visualIndex(3), 0);
        h->resizeSection(3, 55);
        h->resizeSection(1, 140);
        QString err;
        QVERIFY2(SaveDBGridCol(QStringLiteral("TfrmCKJH"), &grid, &err), qPrintable(err));
        QVERIFY(QFile::exists(home.path() + QStringLiteral("GridDB/TfrmCKJH.db")));

        DataGrid again;
        again.setModel(billModel(&again));
        GetDBGridCol(QStringLiteral("TfrmCKJH"), &again);
        QHeaderView* h2 = again.view()->horizontalHeader();
        QCOMPARE(again.visibleColumns(), QList<int>({3, 0, 1, 2}));
        QCOMPARE(h2->sectionSize(3), 55);
        QCOMPARE(h2->sectionSize(1), 140);
        QCOMPARE(h2->sectionSize(0), whole);

        DataGrid empty;   // no model: nothing saved, nothing restored
        QVERIFY(SaveDBGridCol(QStringLiteral("Other"), &empty));
        QVERIFY(!QFile::exists(home.path() + QStringLiteral("GridDB/Other.db")));
    }

    void fitColumnWidthsFromContent()
    {
        DataGrid grid;
        auto* m = new QStandardItemModel(0, 3, &grid);
        m->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("很长很长很长的标题"), QStringLiteral("名称")});
        m->appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("x")),
                      new QStandardItem(QStringLiteral("  北京市海淀区某某商贸有限公司  "))});
        m->appendRow({new QStandardItem(QStringLiteral("22")), new QStandardItem(), new QStandardItem(QStringLiteral("a"))});
        grid.setModel(m);
        FitColumnWidths(&grid);
        const int unit = grid.view()->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        QCOMPARE(grid.view()->columnWidth(0), (4 + 2) * unit);     // title "编号" (4 bytes), values shorter
        QCOMPARE(grid.view()->columnWidth(1), (18 + 2) * unit);    // the title's 18 bytes
        QCOMPARE(grid.view()->columnWidth(2), (28 + 2) * unit);    // the longest trimmed value

        DataGrid none;
        auto* e = new QStandardItemModel(0, 1, &none);
        e->setHorizontalHeaderLabels({QStringLiteral("很长很长很长的标题")});
        none.setModel(e);
        FitColumnWidths(&none);
        QCOMPARE(none.view()->columnWidth(0), (10 + 2) * unit);   // no current row: starts at 10
    }

    void viewOnlyAndClear()
    {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto add = [&](QWidget* w, const char* name) { w->setObjectName(QString::fromLatin1(name)); layout->addWidget(w); return w; };
        auto* edt = static_cast<QLineEdit*>(add(new QLineEdit(QStringLiteral("x")), "edtCode"));
        auto* date = static_cast<QDateEdit*>(add(new QDateEdit(QDate(2000, 1, 1)), "dDate"));
        auto* save = add(new QPushButton(QStringLiteral("保存")), "btnSave");
        auto* close = add(new QPushButton(QStringLiteral("关闭")), "btnClose");
        auto* print = add(new QPushButton(QStringLiteral("打印")), "BTNPRINT");
        auto* lines = static_cast<QTableView*>(add(new QTableView, "sgLines"));

        Clock::setFixed(QDateTime(QDate(2012, 3, 5), QTime(9, 0)));
        ClearInputs(&form);
        Clock::setFixed(QDateTime());
        QCOMPARE(edt->text(), QString());
        QCOMPARE(date->date(), QDate(2012, 3, 5));

        SetViewOnly(&form);
        QVERIFY(!edt->isEnabled());
        QVERIFY(!date->isEnabled());
        QVERIFY(!save->isEnabled());
        QVERIFY(close->isEnabled());
        QVERIFY(print->isEnabled());
        QVERIFY(lines->isEnabled());   // the lines can still be scrolled ...
        QCOMPARE(lines->editTriggers(), QAbstractItemView::NoEditTriggers);   // ... but not edited
    }
};

NV_GUI_TEST(DataGridTest)

}

#include "DataGridTest.moc"
