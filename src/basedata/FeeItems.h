#pragma once

#include "db/Database.h"

#include <QString>
#include <optional>

namespace nv {

// Fee items (ZlFeeClass) as income and expense vouchers name them: by their name, each at
// most once per voucher.

// The fee picker's list: every fee item's name under the title "费用项目名称".
inline const QString kFeeItemsSql = QStringLiteral("SELECT FeeName AS 费用项目名称 FROM ZlFeeClass");

// The stored name of the fee item called `name` (trimmed); nullopt when there is none (error
// empty) or on a database error (*error set).
std::optional<QString> findFeeItem(Database& db, const QString& name, QString* error = nullptr);

}
