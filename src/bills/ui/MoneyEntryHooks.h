#pragma once

#include <QString>

namespace nv {

// The entry-form hooks of receipts and payments (the open-item picker, the bank box, the
// settled items' current state on load) and of income and expense vouchers (the fee picker,
// the bank box). Installed at start with the bill pages.
void installMoneyEntryHooks();

inline const QString kChoosePartnerText = QStringLiteral("请选择往来单位。");

}
