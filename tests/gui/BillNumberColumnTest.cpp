#include "gui/GuiTest.h"

#include "base/Clock.h"
#include "basedata/ui/OpeningBalancePage.h"
#include "bills/ui/BillListPage.h"
#include "bills/ui/OpenItemPicker.h"
#include "framework/GridLayoutStore.h"
#include "framework/ui/DataGrid.h"

#include <QHeaderView>
#include <QTableView>

namespace nv {

// Bill numbers are shown whole in every grid that lists them: the bill lists (even under a
// layout saved narrower), the opening-balance lists and the settlement picker.
class BillNumberColumnTest : public test::GuiTest
{
    Q_OBJECT
public:
    using GuiTest::GuiTest;

private slots:
    void init()
    {
        openAccountSet();
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)));   // the lists open on this month
    }
    void cleanup()
    {
        Clock::setFixed(QDateTime());
        closeAccountSet();
    }

    void numbersAreNeverCut()
    {
        exec(QStringLiteral("INSERT INTO CKJH (BillCode, dDate, UnitCode, TheUnit, JhMan, BillMoney, GetedMoney, IsSH) "
                            "VALUES ('JH.20260305-00001', '2026-03-05', 'C01', '东方', '张三', 10, 0, false)"));
        exec(QStringLiteral("INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, SXMan, BillMoney, GetedMoney, IsSH) "
                            "VALUES ('SX.20260301-00001', '2026-03-01', 'C01', '东方', '张三', 1000, 0, true)"));
        exec(QStringLiteral("INSERT INTO ZlInitMoney (BillCode, BillType, dDate, UnitCode, TheUnit, InMan, BillMoney, "
                            "GetedMoney, IsSH) VALUES ('YS.20260101-00001', 1, '2026-01-01', 'C01', '东方', '李四', 500, 0, false)"));
        QVERIFY(GridLayoutStore().save(QStringLiteral("TfrmCKJH"), {{QStringLiteral("BillCode"), 40}}));

        BillListPage bills(db(), BillKind::CKJH);
        bills.showPage();
        OpeningBalancePage openings(db(), OpeningSide::Receivable);
        openings.showPage();
        OpenItemPicker picker(db(), BillKind::SXSK, QStringLiteral("C01"));
        QVERIFY(picker.load());

        const QList<QPair<DataGrid*, QString>> cases = {{bills.grid(), QStringLiteral("JH.20260305-00001")},
                                                        {openings.grid(), QStringLiteral("YS.20260101-00001")},
                                                        {picker.grid(), QStringLiteral("SX.20260301-00001")}};
        for (const auto& [grid, number] : cases) {
            int column = -1;
            for (int c = 0; c < grid->model()->columnCount() && column < 0; ++c)
                if (grid->displayText(0, c) == number)
                    column = c;
            QVERIFY2(column >= 0, qPrintable(number));
            // The cell's text margins included (a few pixels each side).
            const int needed = grid->view()->fontMetrics().horizontalAdvance(number) + 8;
            QVERIFY2(grid->view()->columnWidth(column) >= needed,
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(number).arg(grid->view()->columnWidth(column)).arg(needed)));
            // Narrowed by hand, the column still keeps the whole number.
            grid->view()->horizontalHeader()->resizeSection(column, 30);
            QVERIFY(grid->view()->columnWidth(column) >= needed);
        }
    }
};

NV_GUI_DB_TEST(BillNumberColumnTest)

}

#include "BillNumberColumnTest.moc"
