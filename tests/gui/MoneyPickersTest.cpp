#include "gui/GuiTest.h"

#include "base/MoneyText.h"
#include "base/AppState.h"
#include "base/Prompt.h"
#include "basedata/ui/FeePicker.h"
#include "bills/ui/OpenItemPicker.h"
#include "core/TestDb.h"
#include "framework/SqlListModel.h"
#include "framework/ui/DataGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace nv {

class MoneyPickersTest : public test::GuiTest
{
    Q_OBJECT
public:
    using GuiTest::GuiTest;

private slots:
    void init()
    {
        openAccountSet();
    }

    void cleanup()
    {
        closeAccountSet();
    }

    // The picker lists the partner's open items of its side with their signs and returns
    // the number of the row chosen; with nothing to choose it says so and stays open.
    void openItemPickerListsAndChooses()
    {
        exec(QStringLiteral("INSERT INTO SXCH (BillCode, dDate, UnitCode, TheUnit, SXMan, BillMoney, GetedMoney, IsSH) "
                            "VALUES ('SX.20260301-00001', '2026-03-01', 'C01', '东方', '张三', 1000, 400, true), "
                            "('SX.20260301-00002', '2026-03-01', 'C01', '东方', '张三', 70, 0, false)"));
        exec(QStringLiteral("INSERT INTO SXTH (BillCode, dDate, UnitCode, TheUnit, SXMan, BillMoney, GetedMoney, IsSH) "
                            "VALUES ('ST.20260302-00001', '2026-03-02', 'C01', '东方', '张三', 200, 0, true)"));
        exec(QStringLiteral("INSERT INTO ZlInitMoney (BillCode, BillType, dDate, UnitCode, TheUnit, InMan, BillMoney, "
                            "GetedMoney, IsSH) VALUES ('YS.20260101-00001', 1, '2026-01-01', 'C01', '东方', '李四', 500, 0, false)"));

        OpenItemPicker picker(db(), BillKind::SXSK, QStringLiteral("C01"));
        QCOMPARE(picker.objectName(), QStringLiteral("TfrmSelectBill"));
        QCOMPARE(picker.windowTitle(), QStringLiteral("单据选择"));
        QCOMPARE(picker.FType(), QStringLiteral("OUT"));
        QCOMPARE(picker.btnSelect()->text(), QStringLiteral("选择单据(&S)"));
        QCOMPARE(picker.lblHint()->text(), QStringLiteral("提示：双击表格可选入当前选中的单据"));
        QVERIFY(picker.load());
        SqlListModel* m = picker.model();
        QCOMPARE(m->rowCount(), 3);
        QHash<QString, QString> open;
        for (int r = 0; r < m->rowCount(); ++r)
            open.insert(m->rawValue(r, QStringLiteral("单据编号")).toString(),
                        plainMoneyText(Money::fromVariant(m->rawValue(r, QStringLiteral("未结金额")))));
        QCOMPARE(open.value("SX.20260301-00001"), QStringLiteral("600"));
        QCOMPARE(open.value("ST.20260302-00001"), QStringLiteral("-200"));
        QCOMPARE(open.value("YS.20260101-00001"), QStringLiteral("500"));

        const int row = [&] {
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->rawValue(r, QStringLiteral("单据编号")).toString().startsWith(QStringLiteral("ST")))
                    return r;
            return -1;
        }();
        picker.grid()->view()->setCurrentIndex(m->index(row, 0));
        picker.btnSelect()->click();
        QCOMPARE(picker.GetBillCode(), QStringLiteral("ST.20260302-00001"));
        QCOMPARE(picker.result(), int(QDialog::Accepted));

        OpenItemPicker none(db(), BillKind::JHFK, QStringLiteral("C01"));
        QCOMPARE(none.FType(), QStringLiteral("IN"));
        QVERIFY(none.load());
        none.choose();
        QCOMPARE(prompt().lastText(), QStringLiteral("当前没有业务单据信息。"));
        QCOMPARE(prompt().lastCaption(), kCaptionInfo);
        QVERIFY(none.GetBillCode().isEmpty());
    }

    void feePickerNeedsARowWithAName()
    {
        FeePicker empty(db());
        QCOMPARE(empty.objectName(), QStringLiteral("TfrmSelectFee"));
        QCOMPARE(empty.windowTitle(), QStringLiteral("费用项目选择"));
        QVERIFY(empty.load());
        empty.choose();
        QCOMPARE(prompt().lastText(), QStringLiteral("当前没有费用项目，请在基础资料中新增。"));
        QCOMPARE(prompt().lastCaption(), kCaptionWarning);
        QVERIFY(empty.FstrFeeName().isEmpty());

        exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('   ')"));
        exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES (' 房租 ')"));
        FeePicker picker(db());
        QVERIFY(picker.load());
        QCOMPARE(picker.model()->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            picker.grid()->view()->setCurrentIndex(picker.model()->index(r, 0));
            picker.choose();
        }
        QVERIFY(prompt().anyTextContains(QStringLiteral("费用项目名称非法。")));
        QCOMPARE(picker.FstrFeeName(), QStringLiteral("房租"));
    }
};

NV_GUI_DB_TEST(MoneyPickersTest)

}

#include "MoneyPickersTest.moc"
