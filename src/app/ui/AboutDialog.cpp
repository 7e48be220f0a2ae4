#include "app/ui/AboutDialog.h"

#include "base/AppState.h"
#include "base/VersionInfo.h"
#include "app/ui/HelpTipDialog.h"
#include "ui_AboutDialog.h"

namespace nv {

AboutDialog::AboutDialog(QWidget* parent) : FrmBase(parent), ui(std::make_unique<Ui::AboutDialog>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAbout"));
    ui->lblProduct->setText(QStringLiteral("Norvale进销存普及版 ") + GetVersionMajorMinor());
    QFont big = ui->lblProduct->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    ui->lblProduct->setFont(big);
    ui->lblVersion->setText(QStringLiteral("详细版本号：") + GetFileVersionText());
    ui->lblEdition->setText(appState().DBType == kEditionNetwork ? QStringLiteral("网络版（PostgreSQL 数据库服务器）")
                                                                 : QStringLiteral("单机版（本机 SQLite 账套文件）"));
    ui->imgLogo->setPixmap(productPicture(88));
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(sizeHint().expandedTo(QSize(440, 240)));
}

AboutDialog::~AboutDialog() = default;

}
