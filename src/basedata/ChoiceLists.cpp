/*
 * Runs one fixed query per list and turns each row into the text a box shows plus its key.
 */
#include "basedata/ChoiceLists.h"

#include "base/TextUtil.h"

namespace nv {

QList<Choice> readChoices(Database& db, ChoiceList list)
{
    // These statements must stay in ChoiceList's order, since sql[int(list)] picks one.
    static const char* const sql[] = {
        "SELECT ID AS k, CKName AS n FROM ZlCKInfo ORDER BY ID",
        "SELECT iID AS k, BankName AS n, BankCode AS c FROM ZlBank ORDER BY iID",
        "SELECT FeeName AS n FROM ZlFeeClass ORDER BY ID",
        "SELECT ClassName AS n FROM ZlInOutType",
    };
    QList<Choice> out;
    SqlQuery q(db, QString::fromLatin1(sql[int(list)]));
    // A failed query gives an empty list, not an error.
    if (!q.exec())
        return out;
    while (q.next()) {
        const QString name = q.text(QStringLiteral("n"));
        switch (list) {
        case ChoiceList::Warehouses: {
            const qint64 id = q.intValue(QStringLiteral("k"));
            // KeyAndName trims the name.
            out.append({KeyAndName(id, name), id});
            break;
        }
        case ChoiceList::Banks: {
            const qint64 id = q.intValue(QStringLiteral("k"));
            out.append({QStringLiteral("%1)%2)%3").arg(id).arg(name, q.text(QStringLiteral("c"))), id});
            break;
        }
        case ChoiceList::FeeItems:
        // These lists have no key column, so the key stays 0.
        case ChoiceList::InOutTypes: out.append({name, 0}); break;
        }
    }
    return out;
}

}
