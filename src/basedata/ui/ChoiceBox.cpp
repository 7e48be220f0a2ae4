#include "basedata/ui/ChoiceBox.h"

#include "framework/ui/PickList.h"

#include <QSignalBlocker>

namespace nv {

void refillChoices(PickList* box, Database& db, ChoiceList list, bool keepMissing)
{
    if (!box)
        return;
    const QString kept = box->currentText();
    const QSignalBlocker quiet(box);
    box->clear();
    for (const Choice& c : readChoices(db, list))
        box->addItem(c.text, c.key ? QVariant(c.key) : QVariant());
    if (keepMissing && !kept.isEmpty())
        box->setCurrentValue(kept);
    else
        box->setCurrentIndex(kept.isEmpty() ? -1 : box->findText(kept));
}

}
