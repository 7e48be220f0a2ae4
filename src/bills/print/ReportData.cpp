#include "bills/print/ReportData.h"

#include "base/Clock.h"
#include "framework/ColumnFormat.h"
#include "db/Database.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QSqlRecord>

namespace nv {

namespace {

const QHash<QString, FormatKind>& knownColumns()
{
    static const QHash<QString, FormatKind> table = [] {
        QHash<QString, FormatKind> t;
        auto add = [&t](FormatKind f, std::initializer_list<const char*> names) {
            for (const char* n : names)
                t.insert(QString::fromUtf8(n).toLower(), f);
        };
        add(FormatKind::Price, {"单价", "折后价", "折扣", "SpPrice", "JKPrice", "JK", "SpOutPrice", "SpInPrice",
                                 "SpAgvPrice", "进价", "售价", "平均进价", "成本价", "成本单价"});
        add(FormatKind::Count, {"数量", "实际库存", "系统库存", "损溢数量", "库存数量", "SpQty", "SpCount", "SpPDQty",
                                 "SpSysQty", "SpCosQty", "SpLow", "SpHI"});
        add(FormatKind::Money, {"金额", "收入金额", "支出金额", "单据金额", "已收金额", "未收金额", "本次收款", "已付金额",
                                 "未付金额", "本次付款", "收支金额", "BillMoney", "GetedMoney", "NotGetMoney", "SKMoney",
                                 "FKMoney", "SpMoney", "FeeMoney", "ThisGet", "BankMoney", "BankInitMoney"});
        add(FormatKind::Date, {"dDate", "业务日期"});
        add(FormatKind::Stamp, {"InputDate", "LastDate", "LastModDate", "录入时间", "最后修改时间"});
        add(FormatKind::Flag, {"IsSH", "IsPrint", "IsOver", "IsFp"});
        return t;
    }();
    return table;
}

QString numberText(double d)
{
    QString s = QString::number(d, 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QDateTime readStamp(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz",
                          "yyyy-MM-ddThh:mm:ss.zzz", "yyyy-MM-dd"}) {
        const QDateTime t = QDateTime::fromString(s, QString::fromLatin1(f));
        if (t.isValid())
            return t;
    }
    return QDateTime();
}

int decimalsOfText(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : qMin(4, int(t.size() - dot - 1));
}

QString flagText(bool b) { return b ? QStringLiteral("是") : QStringLiteral("否"); }

}

FormatKind formatOfColumn(const QString& name)
{
    return knownColumns().value(name.trimmed().toLower(), FormatKind::Text);
}

bool parseFormatKind(const QString& name, FormatKind* out)
{
    static const QHash<QString, FormatKind> names = {
        {QStringLiteral("text"), FormatKind::Text},   {QStringLiteral("price"), FormatKind::Price},
        {QStringLiteral("count"), FormatKind::Count}, {QStringLiteral("money"), FormatKind::Money},
        {QStringLiteral("date"), FormatKind::Date},   {QStringLiteral("datetime"), FormatKind::Stamp},
        {QStringLiteral("flag"), FormatKind::Flag},
    };
    const auto it = names.constFind(name.trimmed().toLower());
    if (it == names.constEnd())
        return false;
    *out = *it;
    return true;
}

QString formatReportValue(const QVariant& value, FormatKind format, const AppState& state)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (format) {
    case FormatKind::Price:
    case FormatKind::Count:
    case FormatKind::Money: {
        if (value.toString().trimmed().isEmpty())
            return QString();
        bool ok = true;
        const Money m = Money::fromVariant(value, &ok);
        if (!ok)
            return value.toString();
        const QString& pattern = format == FormatKind::Price   ? state.PriceFormat
                                 : format == FormatKind::Count ? state.CountFormat
                                                                : state.MoneyFormat;
        return m.format(pattern);
    }
    case FormatKind::Date: {
        const QDateTime t = readStamp(value);
        return t.isValid() ? t.date().toString(QStringLiteral("yyyy-MM-dd")) : value.toString();
    }
    case FormatKind::Stamp: {
        const QDateTime t = readStamp(value);
        return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : value.toString();
    }
    case FormatKind::Flag:
        return flagText(isTruthy(value));
    case FormatKind::Integer:
    case FormatKind::Text:
        break;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return flagText(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().toDecimalText();
        return value.toString();
    }
}

bool isTruthy(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0.0;
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Money>())
        return !value.value<Money>().isZero();
    const QString s = value.toString().trimmed();
    if (s.isEmpty() || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto m = Money::parse(s))
        return !m->isZero();
    return true;
}

int ReportTable::indexOf(const QString& name) const
{
    const QString n = name.trimmed();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ReportTable::value(int row, int column) const
{
    if (row < 0 || row >= rows.size())
        return QVariant();
    const QVariantList& r = rows[row];
    return column >= 0 && column < r.size() ? r[column] : QVariant();
}

QList<int> ReportTable::visibleColumns() const
{
    QList<int> out;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].visible)
            out.append(i);
    return out;
}

Money ReportTable::sum(int column) const
{
    Money total;
    for (int r = 0; r < rows.size(); ++r) {
        const QVariant v = value(r, column);
        if (displayTexts) {
            if (const auto m = Money::parse(v.toString()))
                total += *m;
        } else {
            total += Money::fromVariant(v);
        }
    }
    return total;
}

QString ReportTable::footerText(int column, const AppState& state) const
{
    if (column < 0 || column >= columns.size())
        return QString();
    if (!columns[column].footer.isEmpty())
        return columns[column].footer;
    if (!columns[column].sum)
        return QString();
    return sumText(column, state);
}

QString ReportTable::sumText(int column, const AppState& state) const
{
    if (column < 0 || column >= columns.size())
        return QString();
    const Money total = sum(column);
    if (displayTexts) {
        int decimals = 0;
        for (int r = 0; r < rows.size(); ++r)
            decimals = qMax(decimals, decimalsOfText(value(r, column).toString()));
        return total.toString(decimals);
    }
    const FormatKind f = columns[column].format;
    const bool numeric = f == FormatKind::Price || f == FormatKind::Count || f == FormatKind::Money;
    return formatReportValue(QVariant::fromValue(total.toDecimalText()), numeric ? f : FormatKind::Money, state);
}

bool ReportTable::hasFooter() const
{
    for (const ReportColumn& c : columns)
        if ((c.sum || !c.footer.isEmpty()) && c.visible)
            return true;
    return false;
}

void ReportData::rebuildVariables(const AppState& state)
{
    variables.clear();
    auto sys = [this](const char* name, const QVariant& v) {
        variables.append({kCategorySystem, QString::fromLatin1(name), v});
    };
    auto company = [this](const char* name, const QString& v) {
        variables.append({kCategoryCompany, QString::fromLatin1(name), v});
    };
    sys("SumRow", 10);
    sys("RecordCount", detail.rowCount());
    sys("Title", title);
    sys("Operator", state.CurrentUserName);
    sys("PrintDate", Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    sys("PrintTime", Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    sys("Parameters", parameters);
    sys("Chart", chartImage);
    company("CompanyName", state.CompanyName);
    company("CompanyPhone", state.CompanyPhone);
    company("CompanyFax", state.CompanyFax);
    company("CompanyMan", state.CompanyMan);
    company("CompanyEmail", state.CompanyEmail);
    company("CompanyAddress", state.CompanyAddr);
}

const ReportVariable* ReportData::variable(const QString& name) const
{
    const QString n = name.trimmed();
    for (const ReportVariable& v : variables) {
        if (v.name.compare(n, Qt::CaseInsensitive) == 0)
            return &v;
        if (n.size() == v.category.size() + 1 + v.name.size() && n.startsWith(v.category, Qt::CaseInsensitive)
            && n.at(v.category.size()) == QLatin1Char('.') && n.endsWith(v.name, Qt::CaseInsensitive))
            return &v;
    }
    return nullptr;
}

ReportTable tableFromQuery(SqlQuery& query)
{
    ReportTable t;
    const QSqlRecord rec = query.raw().record();
    for (int i = 0; i < rec.count(); ++i) {
        ReportColumn c;
        c.name = rec.fieldName(i);
        c.title = c.name;
        c.format = formatOfColumn(c.name);
        c.rightAligned = c.format == FormatKind::Price || c.format == FormatKind::Count || c.format == FormatKind::Money;
        t.columns.append(c);
    }
    while (query.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row.append(query.value(i));
        t.rows.append(row);
    }
    return t;
}

ReportTable tableFromModel(const GridPrintRequest& request)
{
    ReportTable t;
    t.displayTexts = true;
    const QAbstractItemModel* m = request.model;
    if (!m)
        return t;
    QList<int> cols = request.columns;
    if (cols.isEmpty())
        for (int c = 0; c < m->columnCount(); ++c)
            cols.append(c);
    QStringList sums;
    for (const QString& s : request.sumTitles)
        for (const QString& piece : s.split(QLatin1Char(',')))
            if (!piece.trimmed().isEmpty())
                sums.append(piece.trimmed());
    for (int c : cols) {
        ReportColumn col;
        col.title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        col.name = col.title;
        col.sum = sums.contains(col.title, Qt::CaseInsensitive);
        col.footer = request.footerTexts.value(col.title);
        const QVariant kind = m->headerData(c, Qt::Horizontal, ColumnFormatRole);
        const QVariant align = m->rowCount() > 0 ? m->data(m->index(0, c), Qt::TextAlignmentRole) : QVariant();
        col.rightAligned = col.sum || (kind.isValid() && isNumericKind(FormatKind(kind.toInt())))
                           || (align.isValid() && (align.toInt() & Qt::AlignRight));
        t.columns.append(col);
    }
    const int rowCount = m->rowCount();
    t.rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QVariantList row;
        row.reserve(cols.size());
        for (int c : cols)
            row.append(m->data(m->index(r, c), Qt::DisplayRole).toString());
        t.rows.append(row);
    }
    return t;
}

}
