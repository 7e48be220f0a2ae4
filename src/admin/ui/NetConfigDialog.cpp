/*
 * Edits the stored server settings and tries them at once. The constructor builds the form and
 * fills it from ServerConfig::read(), leaving the password empty. save() requires address, port
 * and user, stores the settings, then checks the server under a wait notice; when the server lacks
 * this program's databases it offers to create them. The dialog closes only when save() returns
 * true: settings stored and either the server reachable or the databases created.
 */
#include "admin/ui/NetConfigDialog.h"

#include "admin/ServerConfig.h"
#include "admin/ui/AdminUi.h"
#include "base/Prompt.h"
#include "base/WaitNotice.h"
#include "base/AppState.h"
#include "db/Connection.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace nv {

NetConfigDialog::NetConfigDialog(QWidget* parent) : FrmBase(parent)
{
    setObjectName(QStringLiteral("TfrmNetConfig"));
    setWindowTitle(QStringLiteral("服务器配置程序"));
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_local = new QRadioButton(QStringLiteral("登陆到本机"), this);
    m_local->setObjectName(QStringLiteral("btnLocal"));
    m_net = new QRadioButton(QStringLiteral("登陆到其它服务器"), this);
    m_net->setObjectName(QStringLiteral("btnNet"));
    m_ip = edit("edtIP");
    m_port = edit("edtPort");
    // The validator limits the port to 0..65535 but still allows an empty field, which save()
    // checks.
    m_port->setValidator(new QIntValidator(0, 65535, m_port));
    m_name = edit("edtName");
    m_pwd = edit("edtPwd");
    showStars(m_pwd);
    m_pwd->setPlaceholderText(QStringLiteral("不修改请留空"));

    auto* server = new QGroupBox(QStringLiteral("登陆服务器"), this);
    auto* way = new QHBoxLayout;
    way->addWidget(new QLabel(QStringLiteral("登陆方式："), server));
    way->addWidget(m_local);
    way->addWidget(m_net);
    auto* serverForm = new QFormLayout(server);
    serverForm->addRow(way);
    serverForm->addRow(QStringLiteral("服务器名或IP："), m_ip);
    serverForm->addRow(QStringLiteral("服务器端口号："), m_port);
    auto* database = new QGroupBox(QStringLiteral("登陆数据库"), this);
    auto* dbForm = new QFormLayout(database);
    dbForm->addRow(QStringLiteral("数据库用户名："), m_name);
    dbForm->addRow(QStringLiteral("用户密码："), m_pwd);

    auto* yes = new QPushButton(QStringLiteral("保存(&Y)"), this);
    yes->setObjectName(QStringLiteral("btnYes"));
    yes->setAutoDefault(false);
    auto* no = new QPushButton(QStringLiteral("取消(&C)"), this);
    no->setObjectName(QStringLiteral("btnNo"));
    no->setAutoDefault(false);
    connect(yes, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    // The local choice fills the loopback address and the other choice clears the field for
    // typing; neither touches the port.
    connect(m_local, &QRadioButton::clicked, this, [this] { m_ip->setText(QStringLiteral("127.0.0.1")); });
    connect(m_net, &QRadioButton::clicked, this, [this] { m_ip->clear(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("客户端登陆到服务器必须要正确配置此信息。"), this));
    layout->addWidget(new QLabel(QStringLiteral("服务器配置信息"), this));
    layout->addWidget(server);
    layout->addWidget(database);
    layout->addLayout(buttons);

    const ServerConfig::Settings s = ServerConfig::read();
    (s.linkFlag == 1 ? m_local : m_net)->setChecked(true);
    m_ip->setText(s.serverIP);
    m_port->setText(s.serverPort);
    m_name->setText(s.loginNetName);
}

bool NetConfigDialog::save()
{
    // Warns, puts the focus on the field and returns false, so each check is a single return.
    auto refuse = [](QLineEdit* field, const QString& text) {
        ShowWarning(text);
        field->setFocus();
        return false;
    };
    if (m_ip->text().trimmed().isEmpty())
        return refuse(m_ip, QStringLiteral("服务器名或IP地址不能为空。"));
    if (m_port->text().trimmed().isEmpty())
        return refuse(m_port, QStringLiteral("请输入服务器端口号。"));
    if (m_name->text().trimmed().isEmpty())
        return refuse(m_name, QStringLiteral("数据库用户名不能为空。默认为：sa"));
    ServerConfig::Settings s;
    // 1 for the local server, 2 for another, matching what the constructor reads.
    s.linkFlag = m_local->isChecked() ? 1 : 2;
    s.serverIP = m_ip->text().trimmed();
    s.serverPort = m_port->text().trimmed();
    s.loginNetName = m_name->text().trimmed();
    QString why;
    if (!ServerConfig::save(s, m_pwd->text().trimmed(), &why)) {
        ShowError(why);
        return false;
    }
    // Cleared once stored, so pressing save again after a failed check keeps the stored password
    // instead of writing it again.
    m_pwd->clear();
    // The server is tried at once, so whoever sets it up learns here what is missing.
    DbError problem;
    {
        WaitNotice wait;
        problem = ServerConfig::checkServer();
    }
    // Declining returns false: the settings stay saved, but the dialog stays open.
    if (problem.kind == DbErrorKind::NoDatabase) {
        if (!AskYesNo(QStringLiteral("服务器上还没有本程序的数据库（账套列表 %1 和默认账套“%2”）。现在就在服务器上建立吗？")
                          .arg(kRegistryDatabase, kDefaultAccountSet)))
            return false;
        QStringList created;
        bool ok;
        {
            WaitNotice wait;
            ok = ServerConfig::setUpServer(&created, &why);
        }
        if (!ok) {
            ShowError(QStringLiteral("在服务器上建立数据库失败。\r\n") + why);
            return false;
        }
        // The created names are joined with "、", and true closes the dialog.
        ShowInfo(QStringLiteral("已在服务器上建立：%1。\r\n服务器配置信息保存成功，请重新启动本软件。").arg(created.join(QStringLiteral("、"))));
        return true;
    }
    // Any other connection problem leaves the settings saved but keeps the dialog open so they can
    // be corrected.
    if (!problem.ok()) {
        ShowWarning(QStringLiteral("服务器配置信息已保存，但是连接不到服务器：\r\n")
                    + problem.connectMessage());
        return false;
    }
    ShowInfo(QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    return true;
}

}
