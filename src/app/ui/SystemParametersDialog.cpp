#include "app/ui/SystemParametersDialog.h"

#include "admin/PeriodLock.h"
#include "admin/Rights.h"
#include "base/Clock.h"
#include "base/Prompt.h"
#include "ui_SystemParametersDialog.h"

#include <QCheckBox>

namespace nv {

using namespace SystemParameters;

SystemParametersDialog::SystemParametersDialog(Database& db, QWidget* parent) : FrmBase(parent), ui(std::make_unique<Ui::SystemParametersDialog>()), m_db(db)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSysSet"));
    setFixedSize(size());
    for (QComboBox* box : {ui->cbbPrice, ui->cbbCnt, ui->cbbMoney}) {
        for (int i = 0; i <= kMaxDecimals; ++i)
            box->addItem(QString::number(i));
    }
    connect(ui->btnSave, &QPushButton::clicked, this, &SystemParametersDialog::saveAll);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    ui->PageControl1->setCurrentIndex(0);

    // Only an operator with the right may move the lock date; the core checks again on save.
    const bool lockAllowed = Rights::refusal(m_db, currentActor(), PeriodLock::kModule, PeriodLock::kControl).isEmpty();
    ui->cbxLock->setEnabled(lockAllowed);
    ui->edtLockDate->setEnabled(lockAllowed);

    if (!load(m_db, &m_loaded, &m_openError)) {
        m_loaded = Settings{};
        m_loaded.decimals = readDecimals();
        m_loaded.flags = readFlags();
    }
    display(m_loaded);
}

SystemParametersDialog::~SystemParametersDialog() = default;

namespace {

QList<QPair<QLineEdit*, QString CompanyInfo::*>> companyFields(Ui::SystemParametersDialog& ui)
{
    return {
        {ui.edtName, &CompanyInfo::name},       {ui.edtAddr, &CompanyInfo::addr},   {ui.edtMan, &CompanyInfo::man},
        {ui.edtPhone, &CompanyInfo::phone},     {ui.edtFax, &CompanyInfo::fax},     {ui.edtEmail, &CompanyInfo::email},
        {ui.edtYB, &CompanyInfo::postCode},     {ui.edtURL, &CompanyInfo::url},     {ui.edtNote, &CompanyInfo::note},
    };
}

}

void SystemParametersDialog::display(const Settings& s)
{
    for (const auto& [edit, field] : companyFields(*ui))
        edit->setText(s.company.*field);
    ui->cbbPrice->setCurrentIndex(s.decimals.price);
    ui->cbbCnt->setCurrentIndex(s.decimals.count);
    ui->cbbMoney->setCurrentIndex(s.decimals.money);
    const QList<FlagRow>& rows = flagRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (auto* box = findChild<QCheckBox*>(QLatin1String(rows[i].objectName)))
            box->setChecked(s.flags.value(i));
    }
    ui->cbxLock->setChecked(s.lockDate.isValid());
    ui->edtLockDate->setDate(s.lockDate.isValid() ? s.lockDate : Clock::today());
}

Settings SystemParametersDialog::shown() const
{
    Settings s;
    for (const auto& [edit, field] : companyFields(*ui))
        s.company.*field = edit->text();
    s.decimals = {ui->cbbPrice->currentIndex(), ui->cbbCnt->currentIndex(), ui->cbbMoney->currentIndex()};
    for (const FlagRow& r : flagRows()) {
        auto* box = findChild<QCheckBox*>(QLatin1String(r.objectName));
        s.flags << (box && box->isChecked());
    }
    s.lockDate = ui->cbxLock->isChecked() ? ui->edtLockDate->date() : QDate();
    return s;
}

void SystemParametersDialog::saveAll()
{
    const Settings s = shown();
    const FieldOutcome<SettingsField> r = save(m_db, currentActor(), s, m_loaded);
    ShowNotice(r.notice);
    if (r.ok()) {
        m_loaded = s;
        return;
    }
    // The typed values stay; the cursor goes where the refusal points.
    QWidget* focus = r.focus == SettingsField::CompanyName ? static_cast<QWidget*>(ui->edtName)
                   : r.focus == SettingsField::LockDate    ? static_cast<QWidget*>(ui->edtLockDate)
                                                            : nullptr;
    if (focus) {
        ui->PageControl1->setCurrentWidget(focus->parentWidget());
        focus->setFocus();
    }
}

}
