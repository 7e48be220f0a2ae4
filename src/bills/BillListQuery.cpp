/*
 * Builds the bill list and its search. BillListModel selects the kind's declared list columns from
 * its header table, ordered by date and bill code by default, and shows Flag columns as "是" or
 * "否". billListCondition turns a TSearchObj into a condition whose values are all bound. yearRange
 * and monthRange turn the year and month list items into a first and last day.
 */
#include "bills/BillListQuery.h"

#include "base/Clock.h"
#include "base/TextUtil.h"
#include "framework/SearchCondition.h"

#include <QSqlRecord>

namespace nv {


BillListModel::BillListModel(Database& db, const BillKindInfo& kind, QObject* parent) : SqlListModel(db, parent)
{
    QStringList fields;
    for (const ColumnDef& c : kind.listColumns) {
        fields << c.field;
        if (c.format == FormatKind::Flag)
            m_flags << c.field.toLower();
    }
    // The SELECT lists exactly the list columns' fields, in order, so column i of the result is
    // listColumns[i].
    setBaseStatement(QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                     + kind.headerTable);
    setColumns(kind.listColumns);
    setDefaultOrder(QStringLiteral("dDate, BillCode"));
}

QVariant BillListModel::data(const QModelIndex& index, int role) const
{
    // Only DisplayRole of a Flag column is rewritten. The raw value is read through EditRole, a
    // null shows as empty text, and any other value is read as a boolean by the dialect.
    if (role == Qt::DisplayRole && m_flags.contains(record().fieldName(index.column()).toLower())) {
        const QVariant v = SqlListModel::data(index, Qt::EditRole);
        return v.isNull() ? QString() : (SqlDialect::toBool(v) ? QStringLiteral("是") : QStringLiteral("否"));
    }
    return SqlListModel::data(index, role);
}

TSearchObj TSearchObj::initial()
{
    TSearchObj s;
    const QDate today = Clock::today();
    // The first to the last day of the clock's current month.
    s.FBeginDate = FirstDayOfMonth(today);
    s.FEndDate = LastDayOfMonth(today);
    return s;
}

SqlCondition billListCondition(const SqlDialect& dialect, const BillKindInfo& kind, const TSearchObj& search)
{
    SqlCondition c;
    // Both ends are bound through the dialect's date value, and the range test itself comes from
    // the dialect.
    c.andAlso(dialect.dayRange(QStringLiteral("dDate"), QStringLiteral(":dBegin"), QStringLiteral(":dEnd")),
              {{QStringLiteral(":dBegin"), dialect.dateValue(search.FBeginDate)},
               {QStringLiteral(":dEnd"), dialect.dateValue(search.FEndDate)}});
    const QString field = search.FFieldName.trimmed();
    const QString value = search.FFieldValue.trimmed();
    if (!field.isEmpty() && !value.isEmpty()) {
        // The column name is taken from the kind's own list, never from the caller's text.
        QString column;
        // Compared case-insensitively, but the kind's own spelling is used. When nothing matches,
        // column stays empty and no field filter is added.
        for (const TFieldObj& f : kind.searchFields)
            if (f.FEnName.compare(field, Qt::CaseInsensitive) == 0)
                column = f.FEnName;
        if (!column.isEmpty()) {
            // FLike gives a containment test with the pattern built by containsPattern. Otherwise
            // the trimmed value must equal the column exactly.
            if (search.FLike)
                c.andAlso(containsClause(column, FormatKind::Text, QStringLiteral(":sKey")),
                          {{QStringLiteral(":sKey"), containsPattern(value)}});
            else
                c.andAlso(column + QStringLiteral(" = :sKey"), {{QStringLiteral(":sKey"), value}});
        }
    }
    // Only the two audit states add a condition: bsComfir binds true and bsCancel binds false.
    // Every other state leaves IsSH unfiltered.
    if (search.FBs == TBillState::bsComfir || search.FBs == TBillState::bsCancel)
        c.andAlso(QStringLiteral("IsSH = :bSH"),
                  {{QStringLiteral(":bSH"), dialect.boolValue(search.FBs == TBillState::bsComfir)}});
    return c;
}

bool yearRange(const QString& item, int shownYear, int currentYear, QDate* begin, QDate* end)
{
    int y;
    // "今年", "去年" and "前年" count back from currentYear. "上一年" and "下一年" step from shownYear, so
    // they move relative to the range already shown.
    if (item == QStringLiteral("今年"))
        y = currentYear;
    else if (item == QStringLiteral("去年"))
        y = currentYear - 1;
    else if (item == QStringLiteral("前年"))
        y = currentYear - 2;
    else if (item == QStringLiteral("上一年"))
        y = shownYear - 1;
    else if (item == QStringLiteral("下一年"))
        y = shownYear + 1;
    else
        return false;
    *begin = QDate(y, 1, 1);
    *end = QDate(y, 12, 31);
    return true;
}

bool monthRange(const QString& item, int shownYear, QDate* begin, QDate* end)
{
    // Every month item is taken within shownYear.
    const int y = shownYear;
    if (item == QStringLiteral("全年")) {
        *begin = QDate(y, 1, 1);
        *end = QDate(y, 12, 31);
    } else if (item == QStringLiteral("上半年")) {
        *begin = QDate(y, 1, 1);
        *end = QDate(y, 6, 30);
    } else if (item == QStringLiteral("下半年")) {
        *begin = QDate(y, 7, 1);
        *end = QDate(y, 12, 31);
    } else if (item.endsWith(QStringLiteral("月份"))) {
        bool ok = false;
        // chopped(2) drops the two-character suffix, so "3月份" reads as 3 and gives March's first
        // day up to the last day of that month.
        const int m = item.chopped(2).toInt(&ok);
        // A non-numeric month, or one outside 1 to 12, returns false and leaves begin and end
        // untouched.
        if (!ok || m < 1 || m > 12)
            return false;
        *begin = QDate(y, m, 1);
        *end = LastDayOfMonth(*begin);
    } else {
        // Any other item returns false with the outputs unchanged.
        return false;
    }
    return true;
}

}
