#include "gui/GuiTest.h"

#include "base/Clock.h"
#include "base/Prompt.h"
#include "basedata/ui/FeePicker.h"
#include "bills/Audit.h"
#include "bills/BillStore.h"
#include "bills/ui/BillEntryForm.h"
#include "bills/ui/MoneyEntryHooks.h"
#include "bills/ui/OpenItemPicker.h"
#include "framework/ui/PickList.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace nv {

// A clerk enters one bill of every line family by keys alone: Enter from the first header
// field through every header field in order (a picker field opens its picker, an empty list
// opens and its choice moves on), into the grid, along each row's walk and on to the next
// row, and on the last row Enter saves.
class BillWalkTest : public test::GuiTest
{
    Q_OBJECT
public:
    using GuiTest::GuiTest;

private:
    QStringList m_keys;       // what the key column's picker answers, in order
    qint64 m_ck1 = 0, m_ck2 = 0;

    // The header field or grid that holds the focus (an inner editor counts as its owner).
    static QString focused(BillEntryForm& f)
    {
        for (QWidget* w = f.focusWidget(); w && w != &f; w = w->parentWidget())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
                return w->objectName();
        return QString();
    }
    static void key(BillEntryForm& f, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(f.focusWidget(), Qt::Key(k), m);
    }

private slots:
    void init()
    {
        openAccountSet();
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)));
        exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES ('主仓库')"));
        m_ck1 = scalar(QStringLiteral("SELECT MAX(ID) FROM ZlCKInfo"));
        exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES ('二号库')"));
        m_ck2 = scalar(QStringLiteral("SELECT MAX(ID) FROM ZlCKInfo"));
        exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusPrice) VALUES ('C01', '东方贸易', 1)"));
        exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpDw, SpPrice, SpOutPrice) VALUES ('G1', '扳手', '把', 10, 15)"));
        exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpDw, SpPrice, SpOutPrice) VALUES ('G2', '螺丝', '个', 2.5, 4)"));
        exec(QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankInitMoney, BankMoney) VALUES ('工行', '6222', 0, 0)"));
        exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('房租')"));
        exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('水电')"));
        exec(QStringLiteral("DELETE FROM ZlInOutType"));
        exec(QStringLiteral("INSERT INTO ZlInOutType (ClassName) VALUES ('赠品入库')"));
        installMoneyEntryHooks();
        m_keys.clear();
        BillEntryForm::setPickerHook([this](PickerKind kind) {
            PickerResult r;
            if (kind == PickerKind::Employee)
                r.text = QStringLiteral("张三");
            else if (kind == PickerKind::Partner)
                r.text = QStringLiteral("C01)东方贸易");
            else if (!m_keys.isEmpty())
                r.text = m_keys.takeFirst();
            r.code = r.text;
            return r;
        });
        auto next = [this] { return m_keys.isEmpty() ? QString() : m_keys.takeFirst(); };
        setOpenItemPickerStandIn([next](BillKind, const QString&) { return next(); });
        setFeePickerStandIn(next);
    }

    void cleanup()
    {
        BillEntryForm::setPickerHook({});
        setOpenItemPickerStandIn({});
        setFeePickerStandIn({});
        Clock::setFixed(QDateTime());
        closeAccountSet();
    }

    void everyFamilyByKeysAlone_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("header");   // the fields Enter visits, in order
        QTest::addColumn<QStringList>("picks");    // key column picks, one per line
        QTest::addColumn<QStringList>("typed");    // per line: the text typed at each stop after the key ("" keeps)
        QTest::addColumn<QStringList>("stored");   // per line: the stored line as "field=value ..."

        const QString goods = QStringLiteral("G1,G2");
        QTest::newRow("trade lines") << int(BillKind::CKJH)
            << QStringList{"dDate", "edtEmp", "cbbCK", "edtCus", "edtDBillCode", "edtFpCode", "edtRemark"}
            << goods.split(',') << QStringList{"3||0.5|first", "2|4||"}
            << QStringList{"G1 3 10 0.5 15", "G2 2 4 1 8"};
        QTest::newRow("other stock-in") << int(BillKind::SPRK)
            << QStringList{"dDate", "edtEmp", "cbbInStock", "cbbRkType", "edtNote", "edtRemark"}
            << goods.split(',') << QStringList{"4|2.5", "1|"} << QStringList{"G1 4 2.5 10", "G2 1 2.5 2.5"};
        QTest::newRow("transfer") << int(BillKind::CKDB)
            << QStringList{"dDate", "edtEmp", "cbbOutCK", "cbbInCK", "edtRemark"}
            << goods.split(',') << QStringList{"6|ok", "2|"} << QStringList{"G1 6", "G2 2"};
        QTest::newRow("stock count") << int(BillKind::KCPD)
            << QStringList{"dDate", "edtEmp", "cbbInStock", "edtNote", "edtRemark"}
            << goods.split(',') << QStringList{"7|", "0|lost"} << QStringList{"G1 7 5 2", "G2 0 5 -5"};
        QTest::newRow("settlement lines") << int(BillKind::SXSK)
            << QStringList{"dDate", "edtEmp", "edtCus", "cbbBank", "edtRemark"}
            << QStringList{} << QStringList{"40|part", "|"} << QStringList{};
        QTest::newRow("fee items") << int(BillKind::SRDJ)
            << QStringList{"dDate", "edtEmp", "cbbBank", "edtNote", "edtRemark"}
            << QStringList{"房租", "水电"} << QStringList{"100|", "20.5|x"} << QStringList{"房租 100", "水电 20.5"};
    }

    void everyFamilyByKeysAlone()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, header);
        QFETCH(QStringList, picks);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, stored);
        const BillKindInfo& k = billKind(BillKind(kind));

        // Stock for the count (5 of each in the first warehouse) and two open sales to settle.
        QStringList sales;
        for (const char* code : {"G1", "G2"}) {
            Bill b;
            b.kind = k.family == BillFamily::Settlement ? BillKind::SXCH : BillKind::SPRK;
            b.header.date = QDate(2026, 3, 1);
            b.header.handler = QStringLiteral("李四");
            b.header.unitCode = QStringLiteral("C01");
            b.header.theUnit = QStringLiteral("东方贸易");
            b.header.ckId = m_ck1;
            b.header.inOutType = QStringLiteral("赠品入库");
            BillLine l;
            l.spCode = QString::fromLatin1(code);
            l.spName = QStringLiteral("货");
            l.qty = Money::fromInt(5);
            l.price = l.jkPrice = Money::fromInt(20);
            l.jk = Money::fromInt(1);
            l.amount = Money::fromInt(100);
            b.lines << l;
            const StoreResult r = BillStore(db()).saveNew(b, Actor::of(QStringLiteral("admin"), QStringLiteral("admin")));
            QVERIFY2(r.ok, qPrintable(r.message));
            QVERIFY(auditBill(db(), b.kind, r.code, Actor::of(QStringLiteral("admin"), QString())).ok());
            sales << r.code;
        }
        if (k.family == BillFamily::Settlement) {
            picks = sales;
            stored = {sales[0] + QStringLiteral(" 40"), sales[1] + QStringLiteral(" 100")};
        }
        m_keys = picks;

        BillEntryForm f(db(), k.kind);
        QVERIFY(f.prepareAdd());
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));

        // The header: Enter walks every field in order; lists are chosen from by keys.
        for (const QString& field : header) {
            QCOMPARE(focused(f), field);
            if (field == QLatin1String("edtRemark"))
                QTest::keyClicks(f.focusWidget(), QStringLiteral("by keys"));
            auto* list = qobject_cast<PickList*>(f.focusWidget());
            key(f, Qt::Key_Return);
            if (list) {
                // Nothing chosen yet: Enter opened the list; the receiving warehouse of a
                // transfer is the second entry.
                QAbstractItemView* popup = list->view();
                QVERIFY(popup->isVisible());
                const int wanted = field == QLatin1String("cbbInCK") ? 1 : 0;
                while (popup->currentIndex().row() < wanted)
                    QTest::keyClick(popup, Qt::Key_Down);
                QTest::keyClick(popup, Qt::Key_Return);
                QCOMPARE(list->currentIndex(), wanted);
            }
        }
        QCOMPARE(focused(f), QStringLiteral("strGrid"));
        QCOMPARE(f.currentRow(), 0);
        QCOMPARE(f.currentField(), lineFamily(k.family).keyField);

        // The grid: key → picker → each stop of the row → the next row's key cell.
        for (int row = 0; row < typed.size(); ++row) {
            QCOMPARE(f.currentRow(), row);
            QCOMPARE(f.currentField(), lineFamily(k.family).keyField);
            key(f, Qt::Key_Return);
            const QStringList stops = typed[row].split(QLatin1Char('|'));
            for (qsizetype s = 0; s < stops.size(); ++s) {
                QCOMPARE(f.currentField(), k.enterWalk[s].second);
                if (!stops[s].isEmpty())
                    QTest::keyClicks(f.focusWidget(), stops[s]);
                key(f, Qt::Key_Return);
            }
        }
        QCOMPARE(f.currentRow(), typed.size());
        QCOMPARE(f.currentField(), lineFamily(k.family).keyField);
        QVERIFY2(prompt().shown.isEmpty(), qPrintable(prompt().lastText()));

        // The last row: its last stop saves (and the question's 是 audits).
        key(f, Qt::Key_End, Qt::ControlModifier);
        key(f, Qt::Key_Home);
        for (int c = f.columnOf(k.enterWalk.last().first); c > 0; --c)
            key(f, Qt::Key_Right);
        QCOMPARE(f.currentRow(), BillEntryForm::kLineRows - 1);
        prompt().yesNoAnswers = {true};
        key(f, Qt::Key_Return);
        QCOMPARE(prompt().lastText(), kFormAuditDoneText);

        const std::optional<Bill> b = BillStore(db()).load(k.kind, f.edtCode()->text());
        QVERIFY(b);
        QCOMPARE(b->header.handler, QStringLiteral("张三"));
        QCOMPARE(b->header.date, QDate(2026, 3, 5));
        QCOMPARE(b->header.remark.isEmpty() ? b->header.note : b->header.remark, QStringLiteral("by keys"));
        if (k.hasHeader(HeaderField::UnitCode))
            QCOMPARE(b->header.unitCode, QStringLiteral("C01"));
        if (k.hasHeader(HeaderField::CKid))
            QCOMPARE(b->header.ckId, m_ck1);
        if (k.hasHeader(HeaderField::OutCK))
            QCOMPARE(QList<qint64>({b->header.outCk, b->header.inCk}), QList<qint64>({m_ck1, m_ck2}));
        if (k.hasHeader(HeaderField::InOutType))
            QCOMPARE(b->header.inOutType, QStringLiteral("赠品入库"));
        if (k.hasHeader(HeaderField::BankID))
            QVERIFY(b->header.bankId > 0);
        QStringList lines;
        for (const BillLine& l : b->lines) {
            QStringList parts;
            auto n = [](Money m) {
                QString t = m.toDecimalText();
                while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
                    t.chop(1);
                return t;
            };
            switch (k.family) {
            case BillFamily::Trade: parts << l.spCode << n(l.qty) << n(l.price) << n(l.jk) << n(l.amount); break;
            case BillFamily::OtherInOut: parts << l.spCode << n(l.qty) << n(l.price) << n(l.amount); break;
            case BillFamily::Transfer: parts << l.spCode << n(l.qty); break;
            case BillFamily::StockCount: parts << l.spCode << n(l.pdQty) << n(l.sysQty) << n(l.qty); break;
            case BillFamily::Settlement: parts << l.busBillCode << n(l.thisGet); break;
            case BillFamily::Voucher: parts << l.feeName << n(l.feeMoney); break;
            }
            lines << parts.join(QLatin1Char(' '));
        }
        QCOMPARE(lines, stored);
    }
};

NV_GUI_DB_TEST(BillWalkTest)

}

#include "BillWalkTest.moc"
