#pragma once

#include "bills/BillKinds.h"
#include "db/SqlDialect.h"
#include "framework/SqlCondition.h"
#include "framework/SqlListModel.h"

#include <QDate>
#include <QString>

namespace nv {

class Database;

// Which bills a list shows (TBillState; bsOver and bsNotOver are never chosen).
enum class TBillState { bsComfir, bsCancel, bsAll, bsOver, bsNotOver };

// The search state of a bill list (TSearchObj): the day range, the field filter and the
// audit state.
struct TSearchObj
{
    QDate FBeginDate;
    QDate FEndDate;
    QString FFieldName;
    QString FFieldValue;
    bool FLike = false;
    TBillState FBs = TBillState::bsAll;

    // The state of a new page: the current month (by the system clock), no field filter,
    // all bills.
    static TSearchObj initial();
};

// The condition of a bill list: the day range, then the field filter (only when both the
// field and the value are non-empty after trimming; containment taken literally, or
// equality), then the audit state. Every value is bound; the field comes from the kind's
// search fields only (anything else adds no filter).
SqlCondition billListCondition(const SqlDialect& dialect, const BillKindInfo& kind, const TSearchObj& search);

// Ranges of the year and month lists. Y is the year of the range shown, N today's year.
// Year items: "今年", "去年", "前年", "上一年", "下一年"; month items "1月份" … "12月份",
// "全年", "上半年", "下半年" (July 1 to December 31). False for an unknown item.
bool yearRange(const QString& item, int shownYear, int currentYear, QDate* begin, QDate* end);
bool monthRange(const QString& item, int shownYear, QDate* begin, QDate* end);

// The list model of a bill kind: the header table's declared list columns, read lazily,
// sorted by re-query, ordered by date and number until a title is clicked; flags read
// "是"/"否" in the grid and the export.
class BillListModel : public SqlListModel
{
public:
    BillListModel(Database& db, const BillKindInfo& kind, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_flags;
};

}
