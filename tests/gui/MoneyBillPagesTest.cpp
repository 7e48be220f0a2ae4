#include "gui/GuiTest.h"

#include "base/MoneyText.h"
#include "base/AppState.h"
#include "base/Clock.h"
#include "base/Prompt.h"
#include "basedata/OpeningBalances.h"
#include "basedata/ui/FeePicker.h"
#include "bills/Audit.h"
#include "bills/BillStore.h"
#include "bills/ui/BillEntryForm.h"
#include "bills/ui/BillListPage.h"
#include "bills/ui/MoneyEntryHooks.h"
#include "bills/ui/OpenItemPicker.h"
#include "core/TestDb.h"
#include "framework/ui/PickList.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace nv {

class MoneyBillPagesTest : public test::GuiTest
{
    Q_OBJECT
public:
    using GuiTest::GuiTest;

private:
    QList<PickerResult> m_picks;
    QStringList m_items;     // what the open-item or fee picker will answer
    qint64 m_bank = 0;

    QString amount(const QString& sql)
    {
        SqlQuery q(db(), sql);
        return q.exec() && q.next() ? plainMoneyText(Money::fromVariant(q.value(0))) : QStringLiteral("?");
    }
    void willPick(const QString& text)
    {
        PickerResult r;
        r.code = r.text = text;
        m_picks << r;
    }
    // An audited trade bill of the partner C01 with the given total.
    QString tradeBill(BillKind kind, const char* amount)
    {
        Bill b;
        b.kind = kind;
        b.header.date = QDate(2026, 3, 1);
        b.header.handler = QStringLiteral("张三");
        b.header.unitCode = QStringLiteral("C01");
        b.header.theUnit = QStringLiteral("东方贸易");
        b.header.ckId = 1;
        BillLine l;
        l.spCode = QStringLiteral("G1");
        l.spName = QStringLiteral("扳手");
        l.qty = Money::fromInt(1);
        l.price = l.jkPrice = l.amount = *Money::parse(QString::fromLatin1(amount));
        l.jk = Money::fromInt(1);
        b.lines << l;
        const StoreResult r = BillStore(db()).saveNew(b, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        if (!r.ok)
            qWarning("%s", qPrintable(r.message));
        auditBill(db(), kind, r.code, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
        return r.code;
    }
    void fillHeader(BillEntryForm& f, bool partner = true)
    {
        willPick(QStringLiteral("张三"));
        f.pickHandler();
        if (partner) {
            willPick(QStringLiteral("C01)东方贸易"));
            f.pickPartner();
        }
        f.pickList(QStringLiteral("cbbBank"))->setCurrentValue(QStringLiteral("%1)工行)6222").arg(m_bank));
    }
    void pickInto(BillEntryForm& f, int row, const QString& number)
    {
        f.setCurrentCell(row, lineFamily(f.info().family).keyField);
        m_items = {number};
        f.pickKey();
    }

private slots:
    void init()
    {
        openAccountSet();
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)));
        exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES ('主仓库')"));
        exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES ('C01', '东方贸易')"));
        exec(QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankInitMoney, BankMoney) VALUES ('工行', '6222', 1000, 0)"));
        SqlQuery q(db(), QStringLiteral("SELECT MAX(iID) FROM ZlBank"));
        QVERIFY(q.exec() && q.next());
        m_bank = q.value(0).toLongLong();
        installMoneyEntryHooks();
        m_picks.clear();
        BillEntryForm::setPickerHook([this](PickerKind) { return m_picks.isEmpty() ? PickerResult{} : m_picks.takeFirst(); });
        setOpenItemPickerStandIn([this](BillKind, const QString&) { return m_items.isEmpty() ? QString() : m_items.takeFirst(); });
        setFeePickerStandIn([this] { return m_items.isEmpty() ? QString() : m_items.takeFirst(); });
    }

    void cleanup()
    {
        BillEntryForm::setPickerHook({});
        BillListPage::setFormHook({});
        setOpenItemPickerStandIn({});
        setFeePickerStandIn({});
        Clock::setFixed(QDateTime());
        closeAccountSet();
    }

    // A receipt settling a delivery, a return at its negative open amount and an opening
    // balance: entered through the picker, saved and audited; the bank moves by the total;
    // the list un-audits it and everything returns; reopened, each line shows its item now.
    void receiptThroughThePickerToAuditAndBack()
    {
        const QString delivery = tradeBill(BillKind::SXCH, "1000");
        const QString ret = tradeBill(BillKind::SXTH, "200");
        OpeningBalance ob;
        ob.unitCode = QStringLiteral("C01");
        ob.theUnit = QStringLiteral("东方贸易");
        ob.billMoney = Money::fromInt(500);
        const QString ys = OpeningBalanceStore(db(), OpeningSide::Receivable).insert(ob, QStringLiteral("admin")).code;

        BillListPage page(db(), BillKind::SXSK);
        page.showPage();
        QCOMPARE(page.objectName(), QStringLiteral("TfrmSXSK"));
        QCOMPARE(page.windowTitle(), QStringLiteral("收款单据管理"));
        QString stored;
        BillListPage::setFormHook([&](BillEntryForm* f) {
            QCOMPARE(f->objectName(), QStringLiteral("TfrmSXSKBill"));
            QCOMPARE(f->windowTitle(), QStringLiteral("新建收款单"));
            fillHeader(*f, false);
            pickInto(*f, 0, delivery);
            QCOMPARE(prompt().lastText(), kChoosePartnerText);
            QVERIFY(f->cell(0, QStringLiteral("BusBillCode")).isEmpty());

            willPick(QStringLiteral("C01)东方贸易"));
            f->pickPartner();
            pickInto(*f, 0, delivery);
            QCOMPARE(f->cell(0, QStringLiteral("BillType")), QStringLiteral("销售出货单"));
            QCOMPARE(f->cell(0, QStringLiteral("BillMoney")), QStringLiteral("1000"));
            QCOMPARE(f->cell(0, QStringLiteral("NotGetMoney")), QStringLiteral("1000"));
            QCOMPARE(f->cell(0, QStringLiteral("ThisGet")), QStringLiteral("1000"));
            pickInto(*f, 1, delivery);
            QCOMPARE(prompt().lastText(), itemAlreadyListedText(delivery));
            pickInto(*f, 1, ret);
            QCOMPARE(f->cell(1, QStringLiteral("BillMoney")), QStringLiteral("-200"));
            QCOMPARE(f->cell(1, QStringLiteral("ThisGet")), QStringLiteral("-200"));
            pickInto(*f, 2, ys);
            f->setCell(2, QStringLiteral("ThisGet"), QStringLiteral("300"));
            QCOMPARE(plainMoneyText(f->total()), QStringLiteral("1100"));

            prompt().yesNoAnswers = {true};
            f->save();
            QCOMPARE(prompt().lastText(), kFormAuditDoneText);
            stored = f->edtCode()->text();
        });
        page.AddRecord();
        QVERIFY(stored.startsWith(QStringLiteral("SK.20260305-")));
        QCOMPARE(amount(QStringLiteral("SELECT BankMoney FROM ZlBank")), QStringLiteral("1100"));
        QCOMPARE(amount(QStringLiteral("SELECT GetedMoney FROM SXCH")), QStringLiteral("1000"));
        QCOMPARE(amount(QStringLiteral("SELECT GetedMoney FROM SXTH")), QStringLiteral("200"));
        QCOMPARE(amount(QStringLiteral("SELECT GetedMoney FROM ZlInitMoney")), QStringLiteral("300"));

        // Viewed again, each line shows its item as it stands now.
        BillEntryForm view(db(), BillKind::SXSK);
        QVERIFY(view.prepareView(stored));
        QCOMPARE(view.cell(0, QStringLiteral("GetedMoney")), QStringLiteral("1000"));
        QCOMPARE(view.cell(0, QStringLiteral("NotGetMoney")), QStringLiteral("0"));
        QCOMPARE(view.cell(2, QStringLiteral("NotGetMoney")), QStringLiteral("200"));

        page.RefreshRecord();
        page.selectKey(stored);
        page.CancelRecord();
        QCOMPARE(prompt().lastText(), QStringLiteral("单据去审已成功。"));
        QCOMPARE(amount(QStringLiteral("SELECT BankMoney FROM ZlBank")), QStringLiteral("0"));
        QCOMPARE(amount(QStringLiteral("SELECT GetedMoney FROM SXCH")), QStringLiteral("0"));
        QCOMPARE(amount(QStringLiteral("SELECT GetedMoney FROM ZlInitMoney")), QStringLiteral("0"));
    }

    // A voucher's fee lines: each fee item once, single amounts may be negative, the total
    // must be positive; the audit moves the bank by it.
    void voucherNeedsAPositiveTotal()
    {
        exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('房租')"));
        exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('水电')"));
        BillEntryForm f(db(), BillKind::ZCDJ);
        QVERIFY(f.prepareAdd());
        QCOMPARE(f.windowTitle(), QStringLiteral("新建支出单据"));
        fillHeader(f);
        pickInto(f, 0, QStringLiteral("房租"));
        pickInto(f, 1, QStringLiteral("房租"));
        QCOMPARE(prompt().lastText(), kSameGoodsText);
        pickInto(f, 1, QStringLiteral("水电"));
        f.setCell(0, QStringLiteral("FeeMoney"), QStringLiteral("30"));
        f.setCell(1, QStringLiteral("FeeMoney"), QStringLiteral("-30"));
        QVERIFY(!f.CheckInput());
        QCOMPARE(prompt().lastText(), QStringLiteral("本次发生的单据金额为0,请您认真填写好商品的单价或数量。"));
        f.setCell(0, QStringLiteral("FeeMoney"), QStringLiteral("100"));
        QVERIFY(f.CheckInput());
        prompt().yesNoAnswers = {true};
        f.save();
        QCOMPARE(prompt().lastText(), kFormAuditDoneText);
        QCOMPARE(amount(QStringLiteral("SELECT BankMoney FROM ZlBank")), QStringLiteral("-70"));
    }
};

NV_GUI_DB_TEST(MoneyBillPagesTest)

}

#include "MoneyBillPagesTest.moc"
