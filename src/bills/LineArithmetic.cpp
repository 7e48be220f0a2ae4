#include "bills/LineArithmetic.h"

#include "bills/Bill.h"

namespace nv {

TradeLineAmounts tradeLineAmounts(Money qty, Money price, Money discount, int priceDecimals, int moneyDecimals)
{
    TradeLineAmounts r;
    r.jkPrice = (price * discount).rounded(priceDecimals);
    r.amount = (qty * r.jkPrice).rounded(moneyDecimals);
    return r;
}

Money inOutLineAmount(Money qty, Money price, int priceDecimals)
{
    return (qty * price).rounded(priceDecimals);
}

Money countDifference(Money counted, Money ledger)
{
    return counted - ledger;
}

void computeTradeLine(BillLine& l, const LineRounding& r)
{
    const TradeLineAmounts a = tradeLineAmounts(l.qty, l.price, l.jk, r.price, r.money);
    l.jkPrice = a.jkPrice;
    l.amount = a.amount;
}

void computeInOutLine(BillLine& l, const LineRounding& r) { l.amount = inOutLineAmount(l.qty, l.price, r.price); }

void computeTransferLine(BillLine&, const LineRounding&) {}

void computeCountLine(BillLine& l, const LineRounding&) { l.qty = countDifference(l.pdQty, l.sysQty); }

void computeFeeLine(BillLine&, const LineRounding&) {}

void computeSettlementLine(BillLine&, const LineRounding&) {}

const LineFamilyInfo& lineFamily(BillFamily family)
{
    static const QList<LineFamilyInfo> families = [] {
        const QString code = QStringLiteral("SpCode"), name = QStringLiteral("SpName");
        return QList<LineFamilyInfo>{
            {BillFamily::Trade, computeTradeLine, code, {code, QStringLiteral("SpQty"), QStringLiteral("SpPrice"), QStringLiteral("JK")},
             {name, QStringLiteral("SpQty"), QStringLiteral("SpPrice"), QStringLiteral("JK"), QStringLiteral("JKPrice"), QStringLiteral("SpMoney")},
             {QStringLiteral("JKPrice"), QStringLiteral("SpMoney")}, QStringLiteral("SpMoney"), true},
            {BillFamily::OtherInOut, computeInOutLine, code, {code, name, QStringLiteral("SpQty"), QStringLiteral("SpPrice")},
             {name, QStringLiteral("SpQty"), QStringLiteral("SpPrice"), QStringLiteral("SpMoney")}, {QStringLiteral("SpMoney")},
             QStringLiteral("SpMoney"), true},
            {BillFamily::Transfer, computeTransferLine, code, {}, {name, QStringLiteral("SpQty")}, {}, QString(), true},
            {BillFamily::StockCount, computeCountLine, code, {code, name, QStringLiteral("SpPDQty"), QStringLiteral("SpSysQty")},
             {name, QStringLiteral("SpPDQty"), QStringLiteral("SpSysQty"), QStringLiteral("SpQty")}, {QStringLiteral("SpQty")},
             QString(), true},
            // An item counts once its type, open amount and settled amount are shown; a line
            // whose item is gone (empty amounts) must be deleted before the bill is saved.
            {BillFamily::Settlement, computeSettlementLine, QStringLiteral("BusBillCode"),
             {QStringLiteral("BillType"), QStringLiteral("NotGetMoney"), QStringLiteral("ThisGet")},
             {QStringLiteral("BillType"), QStringLiteral("BillMoney"), QStringLiteral("GetedMoney"),
              QStringLiteral("NotGetMoney"), QStringLiteral("ThisGet")},
             {}, QStringLiteral("ThisGet"), false},
            {BillFamily::Voucher, computeFeeLine, QStringLiteral("FeeName"), {}, {QStringLiteral("FeeMoney")}, {},
             QStringLiteral("FeeMoney"), false},
        };
    }();
    for (const LineFamilyInfo& f : families)
        if (f.family == family)
            return f;
    Q_ASSERT_X(false, "lineFamily", "every family has a row");
    return families.first();
}

void computeLine(const BillKindInfo& kind, BillLine& line, const LineRounding& r) { lineFamily(kind.family).compute(line, r); }

Money billTotal(const BillKindInfo& kind, const QList<BillLine>& lines)
{
    Money total;
    if (kind.totalColumn.isEmpty())
        return total;
    const QString amount = lineFamily(kind.family).amountField;
    for (const BillLine& l : lines)
        if (!l.key(kind).isEmpty())
            total += lineValue(l, amount);
    return total;
}

namespace {

struct FieldAccess
{
    const char* name;
    QString BillLine::*text;
    Money BillLine::*number;
};

const QList<FieldAccess>& fieldAccess()
{
    static const QList<FieldAccess> t = {
        {"SpCode", &BillLine::spCode, nullptr},     {"SpName", &BillLine::spName, nullptr},
        {"SpKg", &BillLine::spKg, nullptr},         {"SpDw", &BillLine::spDw, nullptr},
        {"SpColor", &BillLine::spColor, nullptr},   {"SpNote", &BillLine::spNote, nullptr},
        {"SpQty", nullptr, &BillLine::qty},         {"SpPrice", nullptr, &BillLine::price},
        {"JK", nullptr, &BillLine::jk},             {"JKPrice", nullptr, &BillLine::jkPrice},
        {"SpMoney", nullptr, &BillLine::amount},    {"SpPDQty", nullptr, &BillLine::pdQty},
        {"SpSysQty", nullptr, &BillLine::sysQty},   {"BusBillCode", &BillLine::busBillCode, nullptr},
        {"BillType", &BillLine::billType, nullptr}, {"ThisGet", nullptr, &BillLine::thisGet},
        {"GetNote", &BillLine::getNote, nullptr},   {"FeeName", &BillLine::feeName, nullptr},
        {"FeeMoney", nullptr, &BillLine::feeMoney}, {"FeeNote", &BillLine::feeNote, nullptr},
    };
    return t;
}

const FieldAccess* accessOf(const QString& field)
{
    for (const FieldAccess& a : fieldAccess())
        if (field.compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

}

bool isNumberLineField(const QString& field)
{
    const FieldAccess* a = accessOf(field);
    return a && a->number;
}

bool isLineField(const QString& field) { return accessOf(field) != nullptr; }

QString lineText(const BillLine& line, const QString& field)
{
    const FieldAccess* a = accessOf(field);
    return a && a->text ? line.*(a->text) : QString();
}

Money lineValue(const BillLine& line, const QString& field)
{
    const FieldAccess* a = accessOf(field);
    return a && a->number ? line.*(a->number) : Money();
}

void setLineText(BillLine& line, const QString& field, const QString& text)
{
    if (const FieldAccess* a = accessOf(field); a && a->text)
        line.*(a->text) = text;
}

void setLineValue(BillLine& line, const QString& field, Money value)
{
    if (const FieldAccess* a = accessOf(field); a && a->number)
        line.*(a->number) = value;
}

}
