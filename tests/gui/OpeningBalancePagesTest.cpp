#include "gui/GuiTest.h"

#include "base/AppState.h"
#include "base/Clock.h"
#include "base/Prompt.h"
#include "basedata/ui/OpeningBalanceDialog.h"
#include "basedata/ui/OpeningBalancePage.h"
#include "basedata/ui/Pickers.h"
#include "core/TestDb.h"
#include "framework/SqlListModel.h"
#include "framework/ui/DataGrid.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace nv {

class OpeningBalancePagesTest : public test::GuiTest
{
    Q_OBJECT
public:
    using GuiTest::GuiTest;

private:
    QList<PickerResult> m_picks;


    QStringList column(SqlListModel* m, const QString& field)
    {
        QStringList r;
        for (int i = 0; i < m->rowCount(); ++i)
            r << m->rawValue(i, field).toString().trimmed();
        return r;
    }

    static PickerResult partner(const QString& code, const QString& name)
    {
        PickerResult r;
        r.code = code;
        r.name = name;
        r.text = code + QStringLiteral(")") + name;
        return r;
    }
    static PickerResult employee(const QString& name)
    {
        PickerResult r;
        r.code = r.name = r.text = name;
        return r;
    }

    // Fills a prepared add dialog through its pickers and boxes and saves it.
    void enter(OpeningBalanceDialog* d, const QString& code, const QString& name, const QString& amount)
    {
        m_picks = {partner(code, name), employee(QStringLiteral("张三"))};
        d->pickPartner();
        d->pickHandler();
        d->edtMoney()->clear();
        QTest::keyClicks(d->edtMoney(), amount);
        d->btnSave()->click();
    }

private slots:
    void init()
    {
        openAccountSet();
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        setPickerStandIn([this](PickerKind) { return m_picks.isEmpty() ? PickerResult{} : m_picks.takeFirst(); });
    }

    void cleanup()
    {
        OpeningBalancePage::setDialogHook({});
        setPickerStandIn({});
        Clock::setFixed(QDateTime());
        closeAccountSet();
    }

    // Two balances entered in a row get consecutive numbers; the same partner is refused
    // a second one; a minus sign cannot be typed; the list shows what was stored.
    void entryInARowAndOnePerPartner()
    {
        OpeningBalancePage page(db(), OpeningSide::Receivable);
        page.showPage();
        QCOMPARE(page.objectName(), QStringLiteral("TfrmYsMoney"));
        QCOMPARE(page.windowTitle(), QStringLiteral("应收账款期初管理"));
        OpeningBalancePage::setDialogHook([&](OpeningBalanceDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("TfrmEditInitMoney"));
            QCOMPARE(d->windowTitle(), QStringLiteral("新增记录"));
            QCOMPARE(d->iBillType(), 1);
            QCOMPARE(d->edtCode()->text(), QStringLiteral("YS.20260305-00001"));
            QVERIFY(!d->btnAdd()->isEnabled());
            QVERIFY(d->edtUnit()->isReadOnly());
            // What the save demands is said on each field.
            QCOMPARE(d->edtUnit()->toolTip(), QStringLiteral("往来单位名称不能为空。"));
            QCOMPARE(d->edtUnit()->placeholderText(), QStringLiteral("必填"));
            QCOMPARE(d->edtMoney()->toolTip(), QStringLiteral("期初金额不能为空。"));

            enter(d, QStringLiteral("C01"), QStringLiteral("东方贸易"), QStringLiteral("-500"));
            QCOMPARE(prompt().lastText(), kSavedContinueText);
            QCOMPARE(d->edtCode()->text(), QStringLiteral("YS.20260305-00002"));
            QVERIFY(d->edtUnit()->text().isEmpty());

            enter(d, QStringLiteral("C02"), QStringLiteral("西城商行"), QStringLiteral("20.5"));
            QCOMPARE(prompt().lastText(), kSavedContinueText);

            enter(d, QStringLiteral("C01"), QStringLiteral("东方贸易"), QStringLiteral("1"));
            QCOMPARE(prompt().lastText(), kOpeningPartnerTakenText);
            QCOMPARE(prompt().lastCaption(), kCaptionWarning);
            QCOMPARE(d->edtUnit()->text(), QStringLiteral("C01)东方贸易"));   // the input stays

            d->edtMoney()->setText(QStringLiteral("0"));
            d->btnSave()->click();
            QCOMPARE(prompt().lastText(), QStringLiteral("请输入期初金额。"));
        });
        page.AddRecord();
        QCOMPARE(column(page.model(), "BillCode"), (QStringList{"YS.20260305-00001", "YS.20260305-00002"}));
        QCOMPARE(column(page.model(), "UnitCode"), (QStringList{"C01", "C02"}));
        QCOMPARE(page.model()->rawValue(0, "BillMoney").toDouble(), 500.0);   // the minus was never typed
        page.grid()->refreshFooter();
        QCOMPARE(page.grid()->footerText(page.grid()->columnOfTitle(QStringLiteral("期初应收金额"))),
                 Money::fromUnits(5205000).format(appState().MoneyFormat));

        // The payables page lists only its own side.
        OpeningBalancePage yf(db(), OpeningSide::Payable);
        yf.showPage();
        QCOMPARE(yf.objectName(), QStringLiteral("TfrmYfMoney"));
        QCOMPARE(yf.model()->rowCount(), 0);
        yf.EditRecord();
        QCOMPARE(prompt().lastText(), QStringLiteral("当前没有期初账款管理记录。"));
    }

    // Edit and delete are refused while a receipt line names the balance, audited or not;
    // without the line the balance is edited (partner changed) and deleted.
    void editAndDeleteFollowTheReceiptLines()
    {
        exec(QStringLiteral("INSERT INTO ZlInitMoney (BillCode, BillType, dDate, UnitCode, TheUnit, InMan, BillMoney, "
                            "GetedMoney, IsSH) VALUES ('YS.20260101-00001', 1, '2026-01-01', 'C01', '东方贸易', '张三', 500, 0, true)"));
        exec(QStringLiteral("INSERT INTO SXSK_2 (BillCode, SH, BusBillCode, BillType, ThisGet) "
                            "VALUES ('SK.20260305-00001', 1, 'YS.20260101-00001', '期初应收款', 200)"));
        OpeningBalancePage page(db(), OpeningSide::Receivable);
        page.showPage();
        int dialogs = 0;
        OpeningBalancePage::setDialogHook([&](OpeningBalanceDialog* d) {
            ++dialogs;
            if (d->FOpt() == 2) {
                QVERIFY(!d->btnSave()->isEnabled());
                QCOMPARE(d->edtMoney()->text(), QStringLiteral("500"));
                return;
            }
            QCOMPARE(d->windowTitle(), QStringLiteral("修改记录"));
            QCOMPARE(d->edtUnit()->text(), QStringLiteral("C01)东方贸易"));
            QCOMPARE(d->dDate()->date(), QDate(2026, 1, 1));
            m_picks = {partner(QStringLiteral("C02"), QStringLiteral("西城商行"))};
            d->pickPartner();
            d->edtMoney()->setText(QStringLiteral("450"));
            d->btnSave()->click();
            QCOMPARE(prompt().lastText(), kSavedClosingText);
        });

        page.EditRecord();
        QCOMPARE(prompt().lastText(), QStringLiteral("不能修改，原因：在销售收款单管理中已有本单据的收款记录"));
        page.DelRecord();
        QCOMPARE(prompt().lastText(), QStringLiteral("不能删除，原因：在销售收款单管理中已有本单据的收款记录"));
        page.ViewRecord();
        QCOMPARE(dialogs, 1);

        exec(QStringLiteral("DELETE FROM SXSK_2"));
        page.EditRecord();
        QCOMPARE(dialogs, 2);
        QCOMPARE(page.model()->rawValue(0, "UnitCode").toString(), QStringLiteral("C02"));
        QCOMPARE(page.model()->rawValue(0, "BillMoney").toDouble(), 450.0);

        prompt().yesNoAnswers = {false, true};
        page.DelRecord();
        QCOMPARE(prompt().lastText(), QStringLiteral("是否真的要删除当前选中的期初账款信息。"));
        QCOMPARE(page.model()->rowCount(), 1);
        page.DelRecord();
        QCOMPARE(prompt().lastText(), QStringLiteral("删除成功。"));
        QCOMPARE(page.model()->rowCount(), 0);
    }
};

NV_GUI_DB_TEST(OpeningBalancePagesTest)

}

#include "OpeningBalancePagesTest.moc"
