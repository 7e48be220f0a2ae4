#include "gui/GuiTest.h"

#include "base/AppState.h"
#include "base/Clock.h"
#include "base/Prompt.h"
#include "base/SysSet.h"
#include "framework/ui/DataGrid.h"
#include "basedata/MasterKinds.h"
#include "bills/Audit.h"
#include "bills/BillDraft.h"
#include "bills/BillStore.h"
#include "bills/StockLedger.h"
#include "bills/GoodsLookup.h"
#include "bills/BillLinesModel.h"
#include "bills/ui/BillEntryForm.h"
#include "bills/ui/BillListPage.h"
#include "bills/ui/PriceHistoryDialog.h"
#include "bills/print/PrintKind.h"
#include "core/TestDb.h"
#include "framework/SqlListModel.h"
#include "framework/ui/PickList.h"

#include <QAction>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace nv {

class BillPagesTest : public test::GuiTest
{
    Q_OBJECT

public:
    using GuiTest::GuiTest;

private:
    ScriptedPrompt* m_prompt = nullptr;
    QList<PickerResult> m_picks;   // what the pickers give, in order
    qint64 m_ck = 0;

    void willPick(const QString& text) { m_picks << PickerResult{text, QString(), text, {}}; }

    QString ledger(const char* code)
    {
        const auto r = StockLedger::row(db(), m_ck, QString::fromLatin1(code));
        return r ? r->count.toDecimalText() + QLatin1Char('/') + r->money.toDecimalText() : QStringLiteral("none");
    }

    // Fills the header of a fresh form: handler, partner (rate 0.9) and the warehouse.
    void fillHeader(BillEntryForm& f)
    {
        willPick(QStringLiteral("张三"));
        f.pickHandler();
        willPick(QStringLiteral("C01)东方贸易"));
        f.pickPartner();
        f.cbbCK()->setCurrentIndex(0);
    }

    // Picks a goods item into a grid row and types the quantity and, when given, the discount.
    void enterLine(BillEntryForm& f, int row, const char* code, const char* qty, const char* jk = nullptr)
    {
        f.setCurrentCell(row, QStringLiteral("SpCode"));
        willPick(QString::fromLatin1(code));
        f.pickGoods();
        f.setCell(row, QStringLiteral("SpQty"), QString::fromLatin1(qty));
        if (jk)
            f.setCell(row, QStringLiteral("JK"), QString::fromLatin1(jk));
    }

    QList<int> storedLineNumbers(const QString& code)
    {
        QList<int> r;
        SqlQuery q(db(), QStringLiteral("SELECT SH FROM CKJH_2 WHERE BillCode=:c ORDER BY SH"));
        q.bindText(QStringLiteral(":c"), code);
        if (q.exec())
            while (q.next())
                r << int(q.intValue(QStringLiteral("SH")));
        return r;
    }

private slots:
    void init()
    {
        openAccountSet();
        m_prompt = &prompt();
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)));
        exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES ('主仓库')"));
        m_ck = scalar(QStringLiteral("SELECT MAX(ID) FROM ZlCKInfo"));
        exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusAddr, CusPrice) VALUES ('C01', '东方贸易', '东街1号', 0.9)"));
        exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpDw, SpPrice, SpOutPrice) VALUES ('G1', '扳手', '把', 10, 15)"));
        exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpDw, SpPrice, SpOutPrice) VALUES ('G2', '螺丝', '个', 2.5, 4)"));
        exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpDw, SpPrice, SpOutPrice) VALUES ('G3', '钳子', '把', 8, 12)"));
        m_picks.clear();
        BillEntryForm::setPickerHook([this](PickerKind) { return m_picks.isEmpty() ? PickerResult{} : m_picks.takeFirst(); });
    }

    void cleanup()
    {
        BillEntryForm::setPickerHook({});
        BillListPage::setFormHook({});
        Clock::setFixed(QDateTime());
        closeAccountSet();
    }

    // The road of a purchase receipt: entered with two lines in the form, saved and audited
    // from the question, found in the list by month and state, un-audited from the list
    // (the ledger moves and comes back), then deleted with its lines.
    void receiptFromEntryToListAndBack()
    {
        BillListPage page(db(), BillKind::CKJH);
        page.showPage();
        QCOMPARE(page.objectName(), QStringLiteral("TfrmCKJH"));
        QCOMPARE(page.windowTitle(), QStringLiteral("采购入库单管理"));
        QVERIFY(page.model()->isEmpty());

        QString stored;
        BillListPage::setFormHook([&](BillEntryForm* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("新建采购入库单"));
            QVERIFY(f->edtCode()->text().startsWith(QStringLiteral("JH.20260305-")));
            fillHeader(*f);
            QCOMPARE(f->FJK().toDecimalText(), QStringLiteral("0.9000"));
            enterLine(*f, 0, "G1", "3");
            QCOMPARE(f->cell(0, QStringLiteral("SpPrice")), QStringLiteral("10.00"));
            QCOMPARE(f->cell(0, QStringLiteral("JK")), QStringLiteral("0.9"));
            QCOMPARE(f->cell(0, QStringLiteral("JKPrice")), QStringLiteral("9.00"));
            QCOMPARE(f->cell(0, QStringLiteral("SpMoney")), QStringLiteral("27.00"));
            enterLine(*f, 1, "G2", "2", "0.95");   // 2.375 shows as 2.38; the amount uses 2.38
            QCOMPARE(f->cell(1, QStringLiteral("JKPrice")), QStringLiteral("2.38"));
            QCOMPARE(f->cell(1, QStringLiteral("SpMoney")), QStringLiteral("4.76"));
            QCOMPARE(f->edtMoney()->text(), QStringLiteral("31.76"));

            // The same goods item twice is refused and the row stays empty.
            enterLine(*f, 2, "G1", "");
            QCOMPARE(m_prompt->lastText(), kSameGoodsText);
            QVERIFY(f->cell(2, QStringLiteral("SpCode")).isEmpty());

            m_prompt->yesNoAnswers = {true};
            f->save();
            QCOMPARE(m_prompt->lastText(), kFormAuditDoneText);
            QVERIFY(m_prompt->anyTextContains(kAuditQuestion));
            QVERIFY(!f->btnSave()->isEnabled());
            QVERIFY(!f->btnSh()->isEnabled());
            QVERIFY(f->btnAdd()->isEnabled());
            stored = f->edtCode()->text();
        });
        page.AddRecord();
        QVERIFY(!stored.isEmpty());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CKJH_2")), 2);
        QCOMPARE(ledger("G1"), QStringLiteral("3.0000/27.0000"));
        QCOMPARE(ledger("G2"), QStringLiteral("2.0000/4.7600"));

        // The list shows it in March, not in February; by state only among the audited.
        QCOMPARE(page.model()->rowCount(), 1);
        QCOMPARE(page.currentCode(), stored);
        QCOMPARE(page.grid()->footerText(page.model()->columnOf(QStringLiteral("BillMoney"))), QStringLiteral("31.76"));
        page.monthChosen(QStringLiteral("2月份"));
        QCOMPARE(page.model()->rowCount(), 0);
        page.monthChosen(QStringLiteral("3月份"));
        QCOMPARE(page.model()->rowCount(), 1);
        page.stateChosen(TBillState::bsCancel);
        QCOMPARE(page.model()->rowCount(), 0);
        page.stateChosen(TBillState::bsComfir);
        QCOMPARE(page.model()->rowCount(), 1);

        // An audited bill is neither edited nor deleted; un-audit restores the ledger.
        page.EditRecord();
        QCOMPARE(m_prompt->lastText(), billKind(BillKind::CKJH).texts.editAudited);
        page.ConfirRecord();
        QCOMPARE(m_prompt->lastText(), billKind(BillKind::CKJH).texts.auditAlready);
        page.stateChosen(TBillState::bsAll);
        page.CancelRecord();
        QCOMPARE(m_prompt->lastText(), QStringLiteral("单据去审成功。"));
        QCOMPARE(ledger("G1"), QStringLiteral("0.0000/0.0000"));
        QCOMPARE(ledger("G2"), QStringLiteral("0.0000/0.0000"));
        QCOMPARE(page.currentCode(), stored);
        QVERIFY(!page.currentAudited());

        // Delete asks, then removes the header and its lines.
        m_prompt->yesNoAnswers = {true};
        page.DelRecord();
        QCOMPARE(m_prompt->lastText(), kDeleteDoneText);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CKJH")), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CKJH_2")), 0);
        QVERIFY(page.model()->isEmpty());
        page.EditRecord();
        QCOMPARE(m_prompt->lastText(), billKind(BillKind::CKJH).texts.editNoRow);
    }

    // Each failed check shows the kind's warning and writes nothing.
    void checkInputRefusesIncompleteBills()
    {
        struct Case { const char* name; std::function<void(BillEntryForm&)> spoil; QString text; };
        const BillTexts& t = billKind(BillKind::CKJH).texts;
        const QList<Case> cases = {
            {"no partner", [](BillEntryForm& f) { f.edtCus()->clear(); }, t.checkParty},
            {"no warehouse", [](BillEntryForm& f) { f.cbbCK()->setCurrentIndex(-1); }, t.checkWarehouse},
            {"empty grid", [](BillEntryForm& f) { f.clearGrid(); }, t.checkGrid},
            {"unreadable number", [](BillEntryForm& f) { f.setCell(0, QStringLiteral("SpQty"), QStringLiteral("3x")); }, t.checkGrid},
            {"no price", [](BillEntryForm& f) { f.setCell(0, QStringLiteral("SpPrice"), QString()); }, t.checkGrid},
        };
        for (const Case& c : cases) {
            BillEntryForm f(db(), BillKind::CKJH);
            QVERIFY(f.prepareAdd());
            fillHeader(f);
            enterLine(f, 0, "G1", "3");
            c.spoil(f);
            m_prompt->clear();
            f.save();
            QVERIFY2(!m_prompt->shown.isEmpty(), c.name);
            QCOMPARE(m_prompt->shown.first().text, c.text);
            QCOMPARE(m_prompt->shown.first().caption, kCaptionWarning);
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CKJH")), 0);
        }
    }

    // A new bill's number is provisional: when another workstation stored a bill under it
    // meanwhile, the save goes through under the next number, says which, and keeps the lines.
    void takenProvisionalNumberSavesUnderTheNext()
    {
        BillEntryForm f(db(), BillKind::CKJH);
        QVERIFY(f.prepareAdd());
        // The fields the save requires say so, in the words of its check.
        QCOMPARE(f.findChild<QLineEdit*>(QStringLiteral("edtEmp"))->placeholderText(), kRequiredPlaceholder);
        QCOMPARE(f.findChild<QLineEdit*>(QStringLiteral("edtEmp"))->toolTip(), kChooseHandlerText);
        for (const EntryControl& c : billKind(BillKind::CKJH).entryControls)
            QCOMPARE(f.control(c.objectName)->toolTip(), c.check);
        const QString shown = f.edtCode()->text();
        fillHeader(f);
        enterLine(f, 0, "G1", "3");
        enterLine(f, 1, "G2", "2");

        Bill other;
        other.kind = BillKind::CKJH;
        other.header.date = QDate(2026, 3, 5);
        other.header.handler = QStringLiteral("李四");
        other.header.unitCode = QStringLiteral("C01");
        other.header.ckId = m_ck;
        BillLine l;
        l.spCode = QStringLiteral("G3");
        l.spName = QStringLiteral("钳子");
        other.lines << l;
        const StoreResult taken = BillStore(db()).saveNew(other, Actor::of(QStringLiteral("admin"), QStringLiteral("李四")));
        QVERIFY2(taken.ok, qPrintable(taken.message));
        QCOMPARE(taken.code, shown);

        m_prompt->clear();
        m_prompt->yesNoAnswers = {false};
        f.save();
        const QString given = f.edtCode()->text();
        QVERIFY(given != shown);
        QCOMPARE(m_prompt->shown.first().text, renumberedText(given));
        QVERIFY(m_prompt->shown.first().kind == Prompt::Kind::Info);
        QCOMPARE(m_prompt->lastText(), kDraftSavedText);
        QCOMPARE(storedLineNumbers(given), (QList<int>{1, 2}));
        QCOMPARE(storedLineNumbers(shown), (QList<int>{1}));
    }

    // A reopened bill: the partner's rate for new lines (1 once the partner is gone), a
    // deleted line leaves only at save, new rows number after the highest stored line, and
    // "审核(&Y)" saves pending changes before it audits.
    void editedBillKeepsLineNumbersAndAuditsWhatItShows()
    {
        QString code;
        {
            BillEntryForm f(db(), BillKind::CKJH);
            QVERIFY(f.prepareAdd());
            fillHeader(f);
            enterLine(f, 0, "G1", "1");
            enterLine(f, 1, "G2", "1");
            enterLine(f, 2, "G3", "1");
            m_prompt->yesNoAnswers = {false};
            f.save();
            QCOMPARE(m_prompt->lastText(), kDraftSavedText);
            code = f.edtCode()->text();
        }
        QCOMPARE(storedLineNumbers(code), (QList<int>{1, 2, 3}));

        BillEntryForm f(db(), BillKind::CKJH);
        QVERIFY(f.prepareEdit(code));
        QCOMPARE(f.windowTitle(), QStringLiteral("编辑采购入库单"));
        QCOMPARE(f.FJK().toDecimalText(), QStringLiteral("0.9000"));
        QCOMPARE(f.edtCus()->text(), QStringLiteral("C01)东方贸易"));
        QCOMPARE(f.cbbCK()->currentData().toLongLong(), m_ck);
        QCOMPARE(f.lineNumber(3), 4);

        f.setCurrentCell(1, QStringLiteral("SpCode"));
        f.deleteSelectedLine();
        QCOMPARE(f.lineNumber(1), 3);
        QCOMPARE(storedLineNumbers(code), (QList<int>{1, 2, 3}));   // not before the save
        f.addGridRow();
        QCOMPARE(f.lineNumber(f.lines()->rowCount() - 1), 51);
        enterLine(f, 2, "G2", "5");
        QCOMPARE(f.lineNumber(2), 4);
        f.setCell(0, QStringLiteral("SpQty"), QStringLiteral("7"));
        QVERIFY(f.isDirty());

        f.audit();
        QCOMPARE(m_prompt->lastText(), kFormAuditDoneText);
        QCOMPARE(storedLineNumbers(code), (QList<int>{1, 3, 4}));
        QCOMPARE(ledger("G1"), QStringLiteral("7.0000/63.0000"));   // 10 x 0.9 = 9.00
        QCOMPARE(ledger("G2"), QStringLiteral("5.0000/11.2500"));   // 2.5 x 0.9 = 2.25
        QVERIFY(!f.btnSh()->isEnabled());
        QVERIFY(!f.btnSave()->isEnabled());

        exec(QStringLiteral("DELETE FROM ZlCustom"));
        BillEntryForm again(db(), BillKind::CKJH);
        QVERIFY(again.prepareView(code));
        QVERIFY(again.btnSave()->isHidden());
        QCOMPARE(again.cell(0, QStringLiteral("SpMoney")), QStringLiteral("63.00"));
        BillEntryForm edit(db(), BillKind::CKJH);
        QVERIFY(edit.prepareEdit(code));
        QCOMPARE(edit.FJK().toDecimalText(), QStringLiteral("1.0000"));
    }

    // The ranges of the year and month lists, and the bound list condition.
    void listRangesAndCondition()
    {
        struct Case { QString item; bool month; int shown; QString begin, end; };
        const QList<Case> cases = {
            {"今年", false, 2012, "2026-01-01", "2026-12-31"},
            {"去年", false, 2012, "2025-01-01", "2025-12-31"},
            {"前年", false, 2012, "2024-01-01", "2024-12-31"},
            {"上一年", false, 2012, "2011-01-01", "2011-12-31"},
            {"下一年", false, 2012, "2013-01-01", "2013-12-31"},
            {"2月份", true, 2024, "2024-02-01", "2024-02-29"},
            {"2月份", true, 2025, "2025-02-01", "2025-02-28"},
            {"11月份", true, 2025, "2025-11-01", "2025-11-30"},
            {"上半年", true, 2025, "2025-01-01", "2025-06-30"},
            {"下半年", true, 2025, "2025-07-01", "2025-12-31"},
        };
        for (const Case& c : cases) {
            QDate b, e;
            QVERIFY(c.month ? monthRange(c.item, c.shown, &b, &e) : yearRange(c.item, c.shown, 2026, &b, &e));
            QCOMPARE(b.toString(Qt::ISODate), c.begin);
            QCOMPARE(e.toString(Qt::ISODate), c.end);
        }

        // A quote in the search text is a bound value; a field outside the kind's list adds nothing.
        exec(QStringLiteral("INSERT INTO CKJH (BillCode, dDate, TheUnit, IsSH) VALUES ('JH.20260305-00001', '2026-03-05', 'O''Neil', :p0)"), {false});
        exec(QStringLiteral("INSERT INTO CKJH (BillCode, dDate, TheUnit, IsSH) VALUES ('JH.20260305-00002', '2026-03-05', 'Other', :p0)"), {true});
        BillListPage page(db(), BillKind::CKJH);
        QCOMPARE(page.model()->rowCount(), 2);
        TSearchObj s = page.searchState();
        s.FFieldName = QStringLiteral("TheUnit");
        s.FFieldValue = QStringLiteral("o'n");
        s.FLike = true;
        page.SearchRecord(s);
        QCOMPARE(page.model()->rowCount(), 1);
        s.FLike = false;
        page.SearchRecord(s);
        QCOMPARE(page.model()->rowCount(), 0);
        s.FFieldValue = QStringLiteral("O'Neil");
        page.SearchRecord(s);
        QCOMPARE(page.model()->rowCount(), 1);
        s.FFieldName = QStringLiteral("1=1 OR TheUnit");
        page.SearchRecord(s);
        QCOMPARE(page.model()->rowCount(), 2);

        // "上一年" twice walks back from the year shown; "5月份" then applies to that year.
        page.yearChosen(QStringLiteral("上一年"));
        page.yearChosen(QStringLiteral("上一年"));
        page.monthChosen(QStringLiteral("5月份"));
        QCOMPARE(page.searchState().FBeginDate, QDate(2024, 5, 1));
        QCOMPARE(page.searchState().FEndDate, QDate(2024, 5, 31));
        page.RefreshRecord();
        QCOMPARE(page.searchState().FBeginDate, QDate(2026, 3, 1));
        QCOMPARE(page.searchState().FFieldName, QString());
        QCOMPARE(page.model()->rowCount(), 2);
    }

    // The warehouse bills on the one form: a stock-in priced by its lines, a stock-out, a
    // transfer between two warehouses and a count against the ledger, each saved and audited
    // from the question; the ledger follows.
    void warehouseBillsThroughTheForm()
    {
        exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES ('二号库')"));
        exec(QStringLiteral("INSERT INTO ZlInOutType (ClassName) VALUES ('赠品')"));
        auto choose = [](PickList* list, int index) {
            QVERIFY(list);
            list->showPopup();   // refills the list
            list->hidePopup();
            list->setCurrentIndex(index);
        };
        auto saveAndAudit = [this](BillEntryForm& f) {
            m_prompt->yesNoAnswers = {true};
            f.save();
            QCOMPARE(m_prompt->lastText(), kFormAuditDoneText);
        };
        {   // other stock-in: 10 at 2.5
            BillEntryForm f(db(), BillKind::SPRK);
            QVERIFY(f.prepareAdd());
            willPick(QStringLiteral("张三"));
            f.pickHandler();
            choose(f.pickList(QStringLiteral("cbbInStock")), 0);
            choose(f.pickList(QStringLiteral("cbbRkType")), 0);
            f.edtNote()->setText(QStringLiteral("盘盈入库"));
            f.setCurrentCell(0, QStringLiteral("SpCode"));
            willPick(QStringLiteral("G1"));
            f.pickKey();
            QCOMPARE(f.cell(0, QStringLiteral("SpPrice")), QStringLiteral("10.00"));   // purchase price
            QCOMPARE(f.currentField(), QStringLiteral("SpQty"));
            f.setCell(0, QStringLiteral("SpQty"), QStringLiteral("10"));
            f.setCell(0, QStringLiteral("SpPrice"), QStringLiteral("2.5"));
            QCOMPARE(f.cell(0, QStringLiteral("SpMoney")), QStringLiteral("25.00"));
            QCOMPARE(f.edtMoney()->text(), QStringLiteral("25.00"));
            saveAndAudit(f);
            QCOMPARE(ledger("G1"), QStringLiteral("10.0000/25.0000"));
            BillEntryForm again(db(), BillKind::SPRK);
            QVERIFY(again.prepareView(f.edtCode()->text()));
            QCOMPARE(again.edtNote()->text(), QStringLiteral("盘盈入库"));
            QCOMPARE(again.pickList(QStringLiteral("cbbRkType"))->currentText(), QStringLiteral("赠品"));
        }
        {   // other stock-out of 4: the quantity only; the switch refuses an item not in stock
            BookkeepingRules rules = BookkeepingRules::read(db());   // the account set's switch
            rules.noOutOfStock = true;
            QVERIFY(rules.write(db(), nullptr));
            BillEntryForm f(db(), BillKind::SPCK);
            QVERIFY(f.prepareAdd());
            willPick(QStringLiteral("张三"));
            f.pickHandler();
            choose(f.pickList(QStringLiteral("cbbInStock")), 0);
            choose(f.pickList(QStringLiteral("cbbCKType")), 0);
            f.setCurrentCell(0, QStringLiteral("SpCode"));
            willPick(QStringLiteral("G3"));
            f.pickKey();
            QVERIFY(m_prompt->lastText().startsWith(QStringLiteral("当商品库存小于等于零时不允许出库：商品【G3 钳子】")));
            QVERIFY(f.cell(0, QStringLiteral("SpCode")).isEmpty());
            willPick(QStringLiteral("G1"));
            f.pickKey();
            QCOMPARE(f.cell(0, QStringLiteral("SpPrice")), QStringLiteral("15.00"));   // sale price
            f.setCell(0, QStringLiteral("SpQty"), QStringLiteral("4"));
            saveAndAudit(f);
            QCOMPARE(ledger("G1"), QStringLiteral("6.0000/25.0000"));
            rules.noOutOfStock = false;
            QVERIFY(rules.write(db(), nullptr));

            // Printed from the form through its own template: the preview saves a PDF.
            QVERIFY(QDir().mkpath(home().path() + QStringLiteral("Reports")));
            const QString shipped = QStringLiteral(NV_FIXTURES_DIR "/../../resources/Reports/");
            const QString layout = QFileInfo(findBillTemplate(TBillType::btSPCK, shipped + QStringLiteral("../"))).fileName();
            QVERIFY(QFile::copy(shipped + layout, home().path() + QStringLiteral("Reports/") + layout));
            const QString pdf = home().path() + QStringLiteral("其它出库单");
            m_prompt->fileAnswers = {pdf};
            bool previewed = false;
            test::whenShown(QStringLiteral("frmReport"), [&](QWidget* w) {
                child<QRadioButton>(w, QStringLiteral("rbPreview"))->setChecked(true);
                test::whenShown(QStringLiteral("frmPrintPreview"), [&](QWidget* preview) {
                    previewed = true;
                    preview->findChild<QAction*>(QStringLiteral("actSavePdf"))->trigger();
                });
                child<QPushButton>(w, QStringLiteral("btnOK"))->click();
            });
            child<QPushButton>(&f, QStringLiteral("btnPrint"))->click();
            QVERIFY(previewed);
            QVERIFY2(test::isPdf(pdf + QStringLiteral(".pdf")), qPrintable(m_prompt->lastText()));
        }
        {   // transfer of 5 to the second warehouse; the same warehouse twice is refused
            BillEntryForm f(db(), BillKind::CKDB);
            QVERIFY(f.prepareAdd());
            willPick(QStringLiteral("张三"));
            f.pickHandler();
            choose(f.pickList(QStringLiteral("cbbOutCK")), 0);
            choose(f.pickList(QStringLiteral("cbbInCK")), 0);
            f.setCurrentCell(0, QStringLiteral("SpCode"));
            willPick(QStringLiteral("G1"));
            f.pickKey();
            QCOMPARE(f.cell(0, QStringLiteral("SpQty")), QStringLiteral("1"));
            f.setCell(0, QStringLiteral("SpQty"), QStringLiteral("5"));
            m_prompt->clear();
            f.save();
            QCOMPARE(m_prompt->lastText(), billKind(BillKind::CKDB).texts.checkSameWarehouse);
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CKDB")), 0);
            choose(f.pickList(QStringLiteral("cbbInCK")), 1);
            saveAndAudit(f);
            QCOMPARE(ledger("G1"), QStringLiteral("1.0000/25.0000"));
            const auto second = StockLedger::row(db(), m_ck + 1, QStringLiteral("G1"));
            QVERIFY(second && second->count.toDecimalText() == QStringLiteral("5.0000"));
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CKDB WHERE OutCKName='主仓库' AND InCKName='二号库'")), 1);
        }
        {   // count: the ledger quantity is read when the line is filled, the difference follows
            BillEntryForm f(db(), BillKind::KCPD);
            QVERIFY(f.prepareAdd());
            willPick(QStringLiteral("张三"));
            f.pickHandler();
            f.setCurrentCell(0, QStringLiteral("SpCode"));
            m_prompt->clear();
            f.pickKey();   // no warehouse yet
            QCOMPARE(m_prompt->lastText(), billKind(BillKind::KCPD).texts.checkWarehouse);
            choose(f.pickList(QStringLiteral("cbbInStock")), 0);
            willPick(QStringLiteral("G2"));
            f.pickKey();
            QCOMPARE(m_prompt->lastText(), kNoLedgerRowText);
            willPick(QStringLiteral("G1"));
            f.pickKey();
            QCOMPARE(f.cell(0, QStringLiteral("SpSysQty")), QStringLiteral("1"));
            QVERIFY(f.cell(0, QStringLiteral("SpQty")).isEmpty());
            f.setCell(0, QStringLiteral("SpPDQty"), QStringLiteral("0.5"));
            QCOMPARE(f.cell(0, QStringLiteral("SpQty")), Money::parse(QStringLiteral("-0.5"))->format(appState().CountFormat));
            saveAndAudit(f);
            QCOMPARE(ledger("G1"), QStringLiteral("0.5000/25.0000"));
        }
    }

    // A form holding unsaved changes asks before it closes; an untouched or saved one closes.
    void closingAsksWhileChangesAreUnsaved()
    {
        BillEntryForm f(db(), BillKind::CKJH);
        QVERIFY(f.prepareAdd());
        f.show();
        m_prompt->clear();
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(m_prompt->shown.isEmpty());
        QVERIFY(!f.isVisible());

        f.show();
        fillHeader(f);
        enterLine(f, 0, "G1", "3");
        m_prompt->yesNoAnswers = {false};
        QTest::keyClick(&f, Qt::Key_Escape);
        QCOMPARE(m_prompt->lastText(), kDiscardChangesQuestion);
        QVERIFY(f.isVisible());
        m_prompt->yesNoAnswers = {false};
        QVERIFY(!f.close());
        QVERIFY(f.isVisible());
        m_prompt->yesNoAnswers = {true};
        f.btnClose()->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CKJH")), 0);
    }

    // Questions whose 是 throws a bill away open on 否, so a stray Enter keeps the work;
    // the audit question after saving loses nothing and keeps 是.
    void destructiveQuestionsStartOnNo()
    {
        exec(QStringLiteral("INSERT INTO CKJH (BillCode, dDate, IsSH) VALUES ('JH.20260305-00001', '2026-03-05', :p0)"), {false});
        BillListPage page(db(), BillKind::CKJH);
        m_prompt->yesNoAnswers = {false};
        page.menuAction(QStringLiteral("btnDel"))->trigger();
        QCOMPARE(m_prompt->lastText(), billKind(BillKind::CKJH).texts.deleteQuestion);
        QVERIFY(m_prompt->shown.last().defaultNo);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CKJH")), 1);

        BillEntryForm f(db(), BillKind::CKJH);
        QVERIFY(f.prepareAdd());
        f.show();
        fillHeader(f);
        enterLine(f, 0, "G1", "3");
        m_prompt->yesNoAnswers = {false};
        QTest::keyClick(&f, Qt::Key_Escape);
        QCOMPARE(m_prompt->lastText(), kDiscardChangesQuestion);
        QVERIFY(m_prompt->shown.last().defaultNo);
        QVERIFY(f.isVisible());

        m_prompt->clear();
        m_prompt->yesNoAnswers = {false};
        f.save();
        const auto audit = std::find_if(m_prompt->shown.cbegin(), m_prompt->shown.cend(),
                                        [](const ScriptedPrompt::Shown& s) { return s.text == kAuditQuestion; });
        QVERIFY(audit != m_prompt->shown.cend());
        QVERIFY(!audit->defaultNo);
    }

    // Every goods kind opens its list over its own header table and numbers new bills.
    void everyGoodsKindOpens()
    {
        for (BillKind kind : {BillKind::CKJH, BillKind::CKTH, BillKind::SXCH, BillKind::SXTH, BillKind::SPRK,
                              BillKind::SPCK, BillKind::CKDB, BillKind::KCPD}) {
            const BillKindInfo& k = billKind(kind);
            BillListPage page(db(), kind);
            QVERIFY2(page.model()->isOpen(), qPrintable(k.code + QStringLiteral(": ") + page.model()->errorText()));
            QCOMPARE(page.windowTitle(), k.texts.listCaption);
            BillEntryForm f(db(), kind);
            QVERIFY(f.prepareAdd());
            QCOMPARE(f.objectName(), k.entryForm);
            QVERIFY(f.edtCode()->text().startsWith(k.prefix));
        }
    }

    // Price memory: a sale proposes what the customer last got on an audited delivery (not an
    // unaudited one, not another customer's); F8 in the price cell lists his last prices and
    // the keyboard takes an earlier one. The switch off gives the list price back.
    void priceMemoryProposesTheLastPriceAndF8TakesAnother()
    {
        exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES ('C02', '西城商行')"));
        auto sale = [&](const char* partner, const QDate& day, const char* price, bool audit) {
            Bill b;
            b.kind = BillKind::SXCH;
            b.header.date = day;
            b.header.handler = QStringLiteral("张三");
            b.header.unitCode = QString::fromLatin1(partner);
            b.header.theUnit = QStringLiteral("客户");
            b.header.ckId = m_ck;
            BillLine l;
            l.spCode = QStringLiteral("G1");
            l.spName = QStringLiteral("扳手");
            l.qty = *Money::parse(QStringLiteral("2"));
            l.price = l.jkPrice = *Money::parse(QString::fromLatin1(price));
            l.jk = Money::fromInt(1);
            l.amount = l.price * l.qty;
            b.lines << l;
            const StoreResult r = BillStore(db()).saveNew(b, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
            QVERIFY2(r.ok, qPrintable(r.message));
            if (audit)
                QVERIFY(auditBill(db(), BillKind::SXCH, r.code, Actor::of(QStringLiteral("admin"), QString())).ok());
        };
        sale("C01", QDate(2026, 3, 1), "13", true);
        sale("C01", QDate(2026, 3, 3), "14", true);
        sale("C01", QDate(2026, 3, 4), "16", false);
        sale("C02", QDate(2026, 3, 4), "20", true);

        BillEntryForm f(db(), BillKind::SXCH);
        QVERIFY(f.prepareAdd());
        fillHeader(f);
        enterLine(f, 0, "G1", "1");
        QCOMPARE(f.cell(0, QStringLiteral("SpPrice")), QStringLiteral("14.00"));
        QCOMPARE(f.cell(0, QStringLiteral("JK")), QStringLiteral("1"));

        QStringList listed;
        PriceHistoryDialog::setHook([&](PriceHistoryDialog* d) {
            auto* grid = d->findChild<QTableWidget*>(QStringLiteral("grdPriceHistory"));
            QVERIFY(grid);
            for (int r = 0; r < grid->rowCount(); ++r)
                listed << grid->item(r, 0)->text() + QLatin1Char(' ') + grid->item(r, 3)->text();
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        f.setCurrentCell(0, QStringLiteral("SpPrice"));
        QTest::keyClick(f.strGrid(), Qt::Key_F8);
        PriceHistoryDialog::setHook({});
        QCOMPARE(listed, (QStringList{QStringLiteral("2026-03-03 14.00"), QStringLiteral("2026-03-01 13.00")}));
        QCOMPARE(f.cell(0, QStringLiteral("SpPrice")), QStringLiteral("13.00"));

        QVERIFY(SysSet::writeInt("SysSet", "SelectPrice", 0));
        BillEntryForm off(db(), BillKind::SXCH);
        QVERIFY(off.prepareAdd());
        fillHeader(off);
        enterLine(off, 0, "G1", "1");
        QCOMPARE(off.cell(0, QStringLiteral("SpPrice")), QStringLiteral("15.00"));
        QCOMPARE(off.cell(0, QStringLiteral("JK")), QStringLiteral("0.9"));
    }

    // Menu items and shortcuts act only while their button is usable.
    void menuFollowsButtonRights()
    {
        exec(QStringLiteral("INSERT INTO CKJH (BillCode, dDate, IsSH) VALUES ('JH.20260305-00001', '2026-03-05', :p0)"), {false});
        BillListPage page(db(), BillKind::CKJH);
        page.button(QStringLiteral("btnDel"))->setEnabled(false);
        page.button(QStringLiteral("btnView"))->setEnabled(false);
        page.menuAction(QStringLiteral("btnDel"))->trigger();
        emit page.grid()->view()->doubleClicked(page.model()->index(0, 0));
        QVERIFY(m_prompt->shown.isEmpty());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CKJH")), 1);
        m_prompt->yesNoAnswers = {false};
        page.button(QStringLiteral("btnDel"))->setEnabled(true);
        page.menuAction(QStringLiteral("btnDel"))->trigger();
        QCOMPARE(m_prompt->lastText(), billKind(BillKind::CKJH).texts.deleteQuestion);
    }
};

NV_GUI_DB_TEST(BillPagesTest)

}

#include "BillPagesTest.moc"
