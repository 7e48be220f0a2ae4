#include "bills/Bill.h"

namespace nv {

QString BillLine::key(const BillKindInfo& k) const
{
    switch (k.family) {
    case BillFamily::Settlement: return busBillCode.trimmed();
    case BillFamily::Voucher: return feeName.trimmed();
    default: return spCode.trimmed();
    }
}

}
