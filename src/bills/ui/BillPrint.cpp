/*
 * Looks up a print kind's name in the printKinds() table and passes the matching bill type to
 * PrintRecord or PrintBill. A name that is not found returns false and prints nothing.
 */
#include "bills/ui/BillPrint.h"

#include "bills/print/PrintKind.h"
#include "bills/print/ui/Print.h"

#include <optional>

namespace nv {

namespace {
// This is a linear search: the first entry with an equal name wins, and no match gives nullopt.
std::optional<TBillType> printKindByName(const QString& name)
{
    for (const PrintKindInfo& p : printKinds())
        if (p.name == name)
            return p.kind;
    return std::nullopt;
}
}

bool printStoredBill(Database& db, const QString& printKindName, const QString& billCode, QWidget* parent)
{
    const auto kind = printKindByName(printKindName);
    // Because of the short-circuit, PrintRecord is called only when the name was found.
    return kind && PrintRecord(db, *kind, billCode, parent);
}

bool printFormBill(Database& db, const QString& printKindName, const QString& billCode, QWidget* parent)
{
    const auto kind = printKindByName(printKindName);
    return kind && PrintBill(db, *kind, billCode, parent);
}

}
