#include "basedata/ui/MasterDialog.h"

#include "admin/Rights.h"
#include "base/Clock.h"
#include "base/Money.h"
#include "base/Prompt.h"
#include "framework/ui/FormUtil.h"
#include "basedata/ui/ValueListDialog.h"
#include "basedata/ui/Pickers.h"
#include "db/DataServices.h"
#include "framework/ui/ClassTree.h"
#include "framework/ui/PickList.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace nv {

namespace {

// A money or real value as a plain decimal number: 12.5, 0, -3.25.
QString plainNumber(const QVariant& v)
{
    if (v.isNull())
        return {};
    QString t = Money::fromVariant(v).toDecimalText();
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

QToolButton* smallButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setFocusPolicy(Qt::StrongFocus);   // reached by Tab, pressed with Enter or Space
    return b;
}

}

MasterDialog::MasterDialog(Database& db, MasterKind kind, QWidget* parent)
    : RecordInputDialog(parent), m_store(db, kind, currentActor())
{
    setObjectName(info().dialogName);
    build();
}

void MasterDialog::build()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const int fieldCount = int(info().fields.size());   // a dialog has a dozen fields at most
    const int perColumn = fieldCount > 8 ? (fieldCount + 1) / 2 : fieldCount;
    int index = 0;
    for (const FieldDef& f : info().fields) {
        const int row = index % perColumn;
        const int col = (index / perColumn) * 2;
        ++index;
        auto* label = new QLabel(f.label, this);
        QWidget* control = nullptr;
        QWidget* cell = nullptr;   // control plus its button
        switch (f.kind) {
        case FieldKind::Text:
        case FieldKind::Number: {
            auto* e = new QLineEdit(this);
            e->setMaxLength(f.maxLength);
            if (f.kind == FieldKind::Number) {
                // Digits and "." only (Backspace, Tab and Enter work as ever).
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
                e->setAlignment(Qt::AlignRight);
            }
            control = e;
            break;
        }
        case FieldKind::Memo: {
            auto* m = new QPlainTextEdit(this);
            m->setFixedHeight(64);
            m->setTabChangesFocus(true);
            control = m;
            break;
        }
        case FieldKind::FixedChoice: {
            auto* c = new PickList(this);
            c->addItems(f.items);
            c->setCurrentIndex(c->findText(f.preset));
            control = c;
            break;
        }
        case FieldKind::ValueList: {
            auto* c = new PickList(this);
            control = c;
            connect(c, &PickList::aboutToShowPopup, this, [this, f] { reloadValueList(f); });
            auto* plus = smallButton(QStringLiteral("btn") + f.control.mid(3), QStringLiteral("+"), this);
            plus->setToolTip(valueListInfo(f.list).caption);
            plus->setEnabled(Rights::refusal(m_store.db(), currentActor(), valueListInfo(f.list).menuName).isEmpty());
            connect(plus, &QToolButton::clicked, this, [this, f] { openValueList(f); });
            cell = new QWidget(this);
            auto* h = new QHBoxLayout(cell);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(c, 1);
            h->addWidget(plus);
            break;
        }
        case FieldKind::ClassBox:
        case FieldKind::EmployeeName: {
            auto* e = new QLineEdit(this);
            e->setMaxLength(f.maxLength);
            const bool isClass = f.kind == FieldKind::ClassBox;
            if (isClass) {
                e->setReadOnly(true);   // only the chooser fills it
                e->setProperty("classId", 0);
            }
            control = e;
            auto* more = smallButton(isClass ? QStringLiteral("btnClass") : QStringLiteral("btn") + f.control.mid(3),
                                     isClass ? QStringLiteral(">>") : QStringLiteral("..."), this);
            connect(more, &QToolButton::clicked, this, [this, e, isClass] { isClass ? chooseClass(e) : chooseEmployee(e); });
            cell = new QWidget(this);
            auto* h = new QHBoxLayout(cell);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(e, 1);
            h->addWidget(more);
            break;
        }
        case FieldKind::Date: {
            auto* d = new QDateEdit(this);
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->setDate(Clock::today());
            control = d;
            break;
        }
        }
        control->setObjectName(f.control);
        control->setMinimumWidth(200);
        // What the save demands of the field, said where it is typed.
        control->setToolTip(inputRule(info(), f.column));
        if (auto* e = qobject_cast<QLineEdit*>(control); e && isRequired(info(), f.column))
            e->setPlaceholderText(kRequiredPlaceholder);
        label->setBuddy(control);
        m_controls.insert(f.column, control);
        grid->addWidget(label, row, col);
        grid->addWidget(cell ? cell : control, row, col + 1);
    }
    contentLayout()->addLayout(grid);
}

QWidget* MasterDialog::control(const QString& column) const { return m_controls.value(column); }

void MasterDialog::reloadValueList(const FieldDef& f)
{
    auto* c = qobject_cast<PickList*>(control(f.column));
    QStringList values;
    QString error;
    if (!ValueListStore::values(m_store.db(), f.list, &values, &error)) {
        ShowError(error);
        return;
    }
    const QString keep = c->currentText();
    c->clear();
    c->addItems(values);
    c->setCurrentValue(keep);
}

void MasterDialog::openValueList(const FieldDef& f)
{
    ValueListDialog dialog(m_store.db(), this);
    dialog.ShowME(f.list);
    reloadValueList(f);
}

void MasterDialog::chooseClass(QLineEdit* box)
{
    ClassSelectDialog chooser(m_store.db(), this);
    chooser.ShowMe(classKindInfo(info().classKind).table);
    // A cancelled choice empties the box, as the chooser's result is taken as it is.
    setClass(chooser.classId(), chooser.GetClass());
    Q_UNUSED(box);
}

void MasterDialog::chooseEmployee(QLineEdit* box)
{
    EmployeePicker picker(m_store.db(), this);
    picker.exec();
    box->setText(picker.GetEmpCode());
}

void MasterDialog::setClass(int classId, const QString& keyAndName)
{
    auto* box = qobject_cast<QLineEdit*>(control(QStringLiteral("ClassID")));
    if (!box)
        return;
    box->setProperty("classId", classId > 0 ? classId : 0);
    box->setText(classId > 0 ? keyAndName : QString());
}

MasterRow MasterDialog::collect() const
{
    MasterRow row;
    for (const FieldDef& f : info().fields) {
        QWidget* w = control(f.column);
        QVariant v;
        switch (f.kind) {
        case FieldKind::Memo:
            v = static_cast<QPlainTextEdit*>(w)->toPlainText().trimmed();
            break;
        case FieldKind::FixedChoice:
        case FieldKind::ValueList:
            v = static_cast<PickList*>(w)->currentText().trimmed();
            break;
        case FieldKind::ClassBox:
            v = w->property("classId").toInt();
            break;
        case FieldKind::Date:
            v = static_cast<QDateEdit*>(w)->date();
            break;
        default:
            v = static_cast<QLineEdit*>(w)->text().trimmed();
            break;
        }
        row.insert(f.column, v);
    }
    return row;
}

void MasterDialog::fill(const MasterRow& row)
{
    for (const FieldDef& f : info().fields) {
        QWidget* w = control(f.column);
        const QVariant v = row.value(f.column);
        switch (f.kind) {
        case FieldKind::Memo:
            static_cast<QPlainTextEdit*>(w)->setPlainText(v.toString().trimmed());
            break;
        case FieldKind::FixedChoice:
        case FieldKind::ValueList:
            static_cast<PickList*>(w)->setCurrentValue(v.toString().trimmed());
            break;
        case FieldKind::ClassBox: {
            const int id = v.toInt();
            const QString text = id > 0 ? GetZlClassCodeAndName(m_store.db(), classKindInfo(info().classKind).table, id) : QString();
            // A class that no longer exists leaves the box empty, so the save asks for one.
            setClass(text.isEmpty() ? 0 : id, text);
            break;
        }
        case FieldKind::Date: {
            const QDate d = SqlDialect::toDate(v);
            static_cast<QDateEdit*>(w)->setDate(d.isValid() ? d : Clock::today());
            break;
        }
        case FieldKind::Number:
            static_cast<QLineEdit*>(w)->setText(plainNumber(v));
            break;
        default:
            static_cast<QLineEdit*>(w)->setText(v.toString().trimmed());
            break;
        }
    }
}

void MasterDialog::clearForNew()
{
    // The next item is usually of the same class: the class chosen (or proposed by the
    // list's tree) stays for it.
    auto* box = qobject_cast<QLineEdit*>(control(QStringLiteral("ClassID")));
    const int keepId = box ? box->property("classId").toInt() : 0;
    const QString keepText = box ? box->text() : QString();
    ClearInputs(this);
    setClass(keepId, keepText);
    for (QDateEdit* d : findChildren<QDateEdit*>())
        d->setDate(Clock::today());
}

void MasterDialog::proposeClass(int classId)
{
    if (classId <= 0 || !control(QStringLiteral("ClassID")))
        return;
    const QString text = GetZlClassCodeAndName(m_store.db(), classKindInfo(info().classKind).table, classId);
    if (!text.isEmpty())
        setClass(classId, text);
}

void MasterDialog::prepareAdd(int proposedClassId)
{
    m_key = QVariant();
    setClass(0, QString());
    proposeClass(proposedClassId);
    RecordInputDialog::AddRecord();
    const QString focus = info().firstAddFocus.isEmpty() ? QStringLiteral("edtCode") : info().firstAddFocus;
    if (auto* w = findChild<QWidget*>(focus))
        w->setFocus();
}

bool MasterDialog::load(const QString& key)
{
    QString error;
    const auto row = m_store.load(key, &error);
    if (!row) {
        ShowError(QStringLiteral("打开窗体失败。") + (error.isEmpty() ? info().emptyText : error));
        return false;
    }
    m_key = row->value(info().keyColumn);
    fill(*row);
    markUnchanged();
    return true;
}

bool MasterDialog::prepareEdit(const QString& key)
{
    RecordInputDialog::EditRecord(key);
    if (!load(key))
        return false;
    if (info().codeEditableInEdit) {
        if (QWidget* c = codeBox())
            c->setEnabled(true);
    }
    const QString focus = info().firstEditFocus.isEmpty() ? QStringLiteral("edtCode") : info().firstEditFocus;
    if (auto* w = findChild<QWidget*>(focus))
        w->setFocus();
    return true;
}

bool MasterDialog::prepareView(const QString& key)
{
    if (!load(key))
        return false;
    RecordInputDialog::ViewRecord(key);
    return true;
}

void MasterDialog::AddRecord()
{
    prepareAdd();
    exec();
}

void MasterDialog::EditRecord(const QString& key)
{
    if (prepareEdit(key))
        exec();
}

void MasterDialog::ViewRecord(const QString& key)
{
    if (prepareView(key))
        exec();
}

void MasterDialog::focusControl(const QString& column, bool selectAll, bool openDropDown)
{
    QWidget* w = control(column);
    if (!w)
        return;
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w); e && selectAll)
        e->selectAll();
    if (auto* c = qobject_cast<PickList*>(w); c && openDropDown && isVisible())
        c->showPopup();
}

bool MasterDialog::CheckInput()
{
    MasterRow values = collect();
    const MasterRow before = values;
    const CheckOutcome out = m_store.checkInput(InputMode(FOpt()), values, [](const QString& q) { return AskYesNo(q); });
    // Empty number boxes take their defaults ("0", "1") whatever comes next.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (before.value(it.key()) != it.value())
            if (auto* e = qobject_cast<QLineEdit*>(control(it.key())))
                e->setText(it.value().toString());
    }
    switch (out.status) {
    case CheckOutcome::Passed:
        return true;
    case CheckOutcome::Refused:
        ShowWarning(out.text);
        focusControl(out.column, out.selectAll, out.openDropDown);
        return false;
    case CheckOutcome::Declined:
        return false;
    case CheckOutcome::Error:
        ShowError((FOpt() == 0 ? kSaveFailedPrefix : kEditFailedPrefix) + out.text);
        return false;
    }
    return false;
}

bool MasterDialog::SaveNewRecord()
{
    QString error;
    QVariant key;
    if (!m_store.insert(collect(), &key, &error)) {
        ShowWarning(QStringLiteral("提示：") + error);
        return false;
    }
    m_savedKey = key;
    emit saved(key);
    return true;
}

bool MasterDialog::SaveEditRecord()
{
    QString error;
    MasterRow values = collect();
    if (!m_store.update(m_key, values, &error)) {
        ShowWarning(QStringLiteral("提示：") + error);
        return false;
    }
    m_savedKey = m_key;
    emit saved(m_savedKey);
    return true;
}

}
