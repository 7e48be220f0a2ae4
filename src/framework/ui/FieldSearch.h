#pragma once

#include "framework/Columns.h"

#include <QObject>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace nv {

class PickList;

inline const QString kChooseSearchFieldText = QStringLiteral("请选择查询字段。");

// The field search of the list pages: the field drop-down cbbField (refilled from the page's
// fields each time it opens; it cannot be typed into), the search text edtKey, the exact-match
// box and the search button. The page lays the controls out; searching without a field
// says "请选择查询字段。" and opens the drop-down.
class FieldSearch : public QObject
{
    Q_OBJECT
public:
    struct Texts
    {
        const char* exactName;      // cbxExact, cbxLike
        const char* exactCaption;   // "精确查询"
        const char* buttonCaption;  // "查询(&S)", "查找(&S)"
    };
    using Fields = std::function<QList<TFieldObj>()>;
    // Runs the search: the chosen field (its column name trimmed), the text trimmed, exact.
    using Run = std::function<void(const TFieldObj& field, const QString& key, bool exact)>;

    FieldSearch(QWidget* parent, const Texts& texts, Fields fields, Run run);

    PickList* field() const { return m_field; }
    QLineEdit* key() const { return m_key; }
    QCheckBox* exact() const { return m_exact; }
    QPushButton* button() const { return m_button; }

    // The search button's action.
    void search();

private:
    Fields m_fields;
    Run m_run;
    QList<TFieldObj> m_shown;
    PickList* m_field;
    QLineEdit* m_key;
    QCheckBox* m_exact;
    QPushButton* m_button;
};

}
