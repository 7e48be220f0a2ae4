#pragma once

#include "basedata/OpeningBalances.h"
#include "bills/SettlementLines.h"
#include "core/BillFixture.h"

namespace nv::test {

// Receipts, payments and opening balances on a fresh account set: partners C01 and C02, a
// bank account (its iID in m_bank) with an opening balance of 1000.
class MoneyTest : public BillTest
{
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState) VALUES ('C01', '东方贸易', '启用')"));
        exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState) VALUES ('C02', '西城商行', '启用')"));
        exec(QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankInitMoney, BankMoney) VALUES ('工行', '6222', 1000, 0)"));
        m_bank = scalar(QStringLiteral("SELECT MAX(iID) FROM ZlBank")).toLongLong();
    }

    QVariant scalar(const QString& sql, const QString& text = QString())
    {
        SqlQuery q(db(), sql);
        if (!text.isNull())
            q.bindText(QStringLiteral(":p"), text);
        EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.errorText().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    Money moneyOf(const QString& sql, const QString& text = QString())
    {
        return Money::fromVariant(scalar(sql, text));
    }
    Money bankMoney() { return moneyOf(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID=%1").arg(m_bank)); }
    Money settledOf(const QString& table, const QString& code)
    {
        return moneyOf(QStringLiteral("SELECT GetedMoney FROM %1 WHERE BillCode=:p").arg(table), code);
    }

    // An audited (or not) trade bill of one goods line for a partner; returns its number.
    QString tradeBill(BillKind kind, const char* amount, bool audit = true, const char* partner = "C01")
    {
        Bill b = goodsBill(kind, 1, {{"A01", "1", amount}});
        b.header.unitCode = QString::fromLatin1(partner);
        const QString code = save(b);
        if (audit) {
            EXPECT_TRUE(auditBill(db(), kind, code, test::auditor(QStringLiteral("admin"))).ok());
        }
        return code;
    }

    QString opening(OpeningSide side, const char* amount, const char* partner = "C01")
    {
        OpeningBalance b;
        b.side = side;
        b.date = QDate(2026, 1, 1);
        b.inMan = QStringLiteral("张三");
        b.unitCode = QString::fromLatin1(partner);
        b.theUnit = QStringLiteral("东方贸易");
        b.billMoney = M(amount);
        const OpeningResult r = OpeningBalanceStore(db(), side).insert(b, QStringLiteral("admin"));
        EXPECT_TRUE(r.ok) << r.text.toStdString();
        return r.code;
    }

    struct Settle { QString item; const char* amount; };
    // A receipt (SXSK) or payment (JHFK) settling the items, saved unaudited.
    QString receipt(BillKind kind, const QList<Settle>& lines, const char* partner = "C01")
    {
        Bill b;
        b.kind = kind;
        b.header.date = QDate(2026, 3, 5);
        b.header.handler = QStringLiteral("张三");
        b.header.unitCode = QString::fromLatin1(partner);
        b.header.theUnit = QStringLiteral("东方贸易");
        b.header.bankId = m_bank;
        b.header.bankName = QStringLiteral("工行");
        b.header.bankCode = QStringLiteral("6222");
        for (const Settle& s : lines) {
            BillLine l;
            l.busBillCode = s.item;
            const SettlementItem* item = settlementItemOf(billKind(kind), s.item);
            l.billType = item ? item->typeText : QStringLiteral("其它");
            l.thisGet = M(s.amount);
            b.lines << l;
        }
        return save(b);
    }

    // The open items the picker lists for a partner: number -> open amount.
    QMap<QString, QString> openItems(BillKind kind, const QString& partner = QStringLiteral("C01"))
    {
        const OpenItemsQuery oq = openItemsQuery(billKind(kind), db().dialect(), partner);
        SqlQuery q(db(), oq.sql);
        for (const auto& b : oq.binds)
            q.bind(b.first, b.second);
        EXPECT_TRUE(q.exec()) << q.errorText().toStdString();
        QMap<QString, QString> r;
        while (q.next())
            r.insert(q.text(QStringLiteral("单据编号")), q.money(QStringLiteral("未结金额")).toDecimalText());
        return r;
    }

    qint64 m_bank = 0;
};

}
