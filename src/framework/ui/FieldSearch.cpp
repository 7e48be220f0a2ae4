#include "framework/ui/FieldSearch.h"

#include "base/Prompt.h"
#include "framework/ui/PickList.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace nv {

FieldSearch::FieldSearch(QWidget* parent, const Texts& texts, Fields fields, Run run)
    : QObject(parent), m_fields(std::move(fields)), m_run(std::move(run))
{
    m_field = new PickList(parent);
    m_field->setObjectName(QStringLiteral("cbbField"));
    m_key = new QLineEdit(parent);
    m_key->setObjectName(QStringLiteral("edtKey"));
    m_exact = new QCheckBox(QString::fromUtf8(texts.exactCaption), parent);
    m_exact->setObjectName(QString::fromLatin1(texts.exactName));
    m_button = new QPushButton(QString::fromUtf8(texts.buttonCaption), parent);
    m_button->setObjectName(QStringLiteral("btnSearch"));
    m_button->setAutoDefault(false);

    connect(m_field, &PickList::aboutToShowPopup, this, [this] {
        m_shown = m_fields();
        const QString keep = m_field->currentText();
        m_field->clear();
        for (const TFieldObj& f : m_shown)
            m_field->addItem(f.FChName);
        m_field->setCurrentIndex(m_field->findText(keep));
    });
    connect(m_button, &QPushButton::clicked, this, &FieldSearch::search);
}

void FieldSearch::search()
{
    if (m_field->currentText().trimmed().isEmpty() || m_field->currentIndex() < 0) {
        ShowInfo(kChooseSearchFieldText);
        m_field->showPopup();
        return;
    }
    if (m_shown.isEmpty())
        m_shown = m_fields();
    const int i = m_field->currentIndex();
    TFieldObj f = i < m_shown.size() ? m_shown[i] : TFieldObj{};
    f.FEnName = f.FEnName.trimmed();
    m_run(f, m_key->text().trimmed(), m_exact->isChecked());
}

}
