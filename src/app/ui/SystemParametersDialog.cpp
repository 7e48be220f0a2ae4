#include "app/ui/SystemParametersDialog.h"

#include "admin/PeriodLock.h"
#include "admin/Rights.h"
#include "app/SystemParameters.h"
#include "base/Clock.h"
#include "base/Prompt.h"
#include "ui_SystemParametersDialog.h"

#include <QCheckBox>

namespace nv {

using namespace SystemParameters;

namespace {
const QString kCompanyTab = QStringLiteral("企业信息设置");
const QString kDecimalTab = QStringLiteral("小数点设置");
const QString kSystemTab = QStringLiteral("系统参数");
const QString kLockTab = QStringLiteral("期间结账");
}

SystemParametersDialog::SystemParametersDialog(Database& db, QWidget* parent) : FrmBase(parent), ui(std::make_unique<Ui::SystemParametersDialog>()), m_db(db)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSysSet"));
    setFixedSize(size());
    for (QComboBox* box : {ui->cbbPrice, ui->cbbCnt, ui->cbbMoney}) {
        for (int i = 0; i <= kMaxDecimals; ++i)
            box->addItem(QString::number(i));
    }
    const Decimals initial;
    ui->cbbPrice->setCurrentIndex(initial.price);
    ui->cbbCnt->setCurrentIndex(initial.count);
    ui->cbbMoney->setCurrentIndex(initial.money);

    connect(ui->btnSave, &QPushButton::clicked, this, &SystemParametersDialog::saveShownTab);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    ui->PageControl1->setCurrentIndex(0);
    loadShownTab(&m_openError);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] { loadShownTab(); });
}

SystemParametersDialog::~SystemParametersDialog() = default;

QString SystemParametersDialog::shownTab() const
{
    return ui->PageControl1->tabText(ui->PageControl1->currentIndex()).trimmed();
}

bool SystemParametersDialog::loadShownTab(QString* error)
{
    const QString tab = shownTab();
    if (tab == kCompanyTab) {
        CompanyInfo c;
        QString why;
        const bool ok = loadCompany(m_db, &c, &why);
        const QList<QPair<QLineEdit*, QString>> fields = {
            {ui->edtName, c.name},   {ui->edtAddr, c.addr},   {ui->edtMan, c.man},
            {ui->edtPhone, c.phone}, {ui->edtFax, c.fax},     {ui->edtEmail, c.email},
            {ui->edtYB, c.postCode}, {ui->edtURL, c.url},     {ui->edtNote, c.note},
        };
        for (const auto& [edit, text] : fields)
            edit->setText(text);
        if (!ok) {
            if (error)
                *error = why;
            else
                ShowError(QStringLiteral("读取企业信息失败，错误信息：") + why);
        }
        return ok;
    }
    if (tab == kDecimalTab) {
        const Decimals d = readDecimals();
        ui->cbbPrice->setCurrentIndex(d.price);
        ui->cbbCnt->setCurrentIndex(d.count);
        ui->cbbMoney->setCurrentIndex(d.money);
        return true;
    }
    if (tab == kSystemTab) {
        const QList<bool> values = readFlags();
        const QList<FlagRow>& rows = flagRows();
        for (int i = 0; i < rows.size(); ++i) {
            if (auto* box = findChild<QCheckBox*>(QLatin1String(rows[i].objectName)))
                box->setChecked(values.value(i));
        }
    }
    if (tab == kLockTab) {
        QDate lock;
        QString why;
        const bool ok = PeriodLock::read(m_db, &lock, &why);
        ui->cbxLock->setChecked(lock.isValid());
        ui->edtLockDate->setDate(lock.isValid() ? lock : Clock::today());
        // Only an operator with the right may move it; the core checks again on save.
        const bool allowed = Rights::refusal(m_db, currentActor(), PeriodLock::kModule, PeriodLock::kControl).isEmpty();
        ui->cbxLock->setEnabled(allowed);
        ui->edtLockDate->setEnabled(allowed);
        if (!ok) {
            if (error)
                *error = why;
            else
                ShowError(QStringLiteral("读取结账日期失败，错误信息：") + why);
        }
        return ok;
    }
    return true;
}

void SystemParametersDialog::saveShownTab()
{
    const QString tab = shownTab();
    QString error;
    if (tab == kCompanyTab) {
        const CompanyInfo c{ui->edtName->text(), ui->edtAddr->text(), ui->edtMan->text(),
                            ui->edtPhone->text(), ui->edtFax->text(), ui->edtEmail->text(),
                            ui->edtYB->text(), ui->edtURL->text(), ui->edtNote->text()};
        switch (saveCompany(m_db, c, &error)) {
        case SaveResult::NameMissing:
            ShowWarning(kCompanyNameMissingText);
            ui->edtName->setFocus();
            return;
        case SaveResult::Failed:
            ShowError(kSaveFailedText + error);
            return;
        case SaveResult::Saved:
            ShowInfo(QStringLiteral("保存成功。"));
            return;
        }
        return;
    }
    if (tab == kLockTab) {
        Notice notice;
        PeriodLock::set(m_db, currentActor(), ui->cbxLock->isChecked() ? ui->edtLockDate->date() : QDate(), &notice);
        ShowNotice(notice);
        return;
    }
    bool ok = true;
    if (tab == kDecimalTab) {
        ok = writeDecimals({ui->cbbPrice->currentIndex(), ui->cbbCnt->currentIndex(), ui->cbbMoney->currentIndex()}, &error);
    } else if (tab == kSystemTab) {
        QList<bool> values;
        for (const FlagRow& r : flagRows()) {
            auto* box = findChild<QCheckBox*>(QLatin1String(r.objectName));
            values << (box && box->isChecked());
        }
        ok = writeFlags(values, &error);
    }
    if (ok)
        ShowInfo(QStringLiteral("保存成功"));
    else
        ShowError(kSaveFailedText + error);
}

}
