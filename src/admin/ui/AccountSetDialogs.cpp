#include "admin/ui/AccountSetDialogs.h"

#include "admin/ui/AdminUi.h"
#include "base/AppState.h"
#include "base/Paths.h"
#include "base/Prompt.h"
#include "base/WaitNotice.h"
#include "framework/ui/DesktopSeams.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

namespace {

const QString kPasswordCaption = QStringLiteral("账套密码");

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Password prompts hide what is typed; cancelling gives an empty text.
QString askPassword(const QString& label)
{
    QString value;
    if (!Prompt::instance().inputText(kPasswordCaption, label, &value, true))
        return {};
    return value;
}

}

SelectDbDialog::SelectDbDialog(QWidget* parent) : FrmBase(parent)
{
    setObjectName(QStringLiteral("TfrmSelectDB"));
    setWindowTitle(QStringLiteral("账套文件管理"));
    m_network = appState().DBType == kEditionNetwork;

    auto* heading = new QLabel(QStringLiteral("请在列表中选择一个账套进入系统"), this);
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("dbgDB"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("账套名称"), QStringLiteral("建立时间"), QStringLiteral("账套说明")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setWordWrap(false);
    m_grid->setColumnWidth(0, 80);
    m_grid->setColumnWidth(1, 110);
    m_grid->setColumnWidth(2, 260);
    m_grid->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: rgb(244, 245, 252); color: black; }"));
    m_grid->setMinimumSize(470, 220);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { enterSelected(); });

    auto* in = button(this, "btnIn", QStringLiteral("进入当前账套"));
    auto* add = button(this, "btnNew", QStringLiteral("建立新的账套"));
    auto* del = button(this, "btnDel", QStringLiteral("删除选中账套"));
    auto* mod = button(this, "btnMod", QStringLiteral("修改账套密码"));
    auto* close = button(this, "btnClose", QStringLiteral("退出系统"));
    auto* refresh = button(this, "btnRefresh", QStringLiteral("刷新列表(&R)"));
    connect(refresh, &QPushButton::clicked, this, &SelectDbDialog::reload);
    connect(in, &QPushButton::clicked, this, &SelectDbDialog::enterSelected);
    connect(add, &QPushButton::clicked, this, &SelectDbDialog::createSet);
    connect(del, &QPushButton::clicked, this, &SelectDbDialog::deleteSelected);
    connect(mod, &QPushButton::clicked, this, &SelectDbDialog::changePassword);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Other workstations add and remove account sets on a shared server.
    refresh->setVisible(m_network);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {in, add, del, mod, refresh, close})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(body);
}

SelectDbDialog::~SelectDbDialog()
{
    m_admin.reset();
    m_registry.reset();
}

bool SelectDbDialog::run()
{
    if (!loadRegistry())
        return false;
    exec();
    m_admin.reset();
    m_registry.reset();   // the registry is closed with the window
    return m_canLogin;
}

bool SelectDbDialog::loadRegistry()
{
    QString why;
    const QString programDir = programFolder();
    {
        std::unique_ptr<WaitNotice> wait(m_network ? new WaitNotice : nullptr);
        m_registry = AccountSetAdmin::openRegistry(appState().DBType, programDir, &why);
    }
    if (!m_registry) {
        ShowWarning(why);
        if (m_network && desktopSeams().serverSettings)
            desktopSeams().serverSettings();
        return false;
    }
    m_admin = std::make_unique<AccountSetAdmin>(*m_registry, appState().DBType, programDir);
    reload();
    return true;
}

void SelectDbDialog::reload()
{
    m_grid->setRowCount(0);
    if (!m_admin)
        return;
    QList<accountsets::RegistryRow> rows;
    QString why;
    if (!m_admin->list(&rows, &why)) {
        ShowError(why);
        return;
    }
    for (const auto& r : rows) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        m_grid->setItem(row, 0, new QTableWidgetItem(r.name));
        m_grid->setItem(row, 1, new QTableWidgetItem(r.created));
        m_grid->setItem(row, 2, new QTableWidgetItem(r.note));
    }
    // A creation time is read whole: widen its column to the longest one shown.
    m_grid->resizeColumnToContents(1);
    m_grid->setColumnWidth(1, std::max(m_grid->columnWidth(1), 110));
    if (m_grid->rowCount() > 0)
        m_grid->selectRow(0);
}

bool SelectDbDialog::listEmpty() const { return !m_admin || m_grid->rowCount() == 0; }

QString SelectDbDialog::selectedName() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && m_grid->item(row, 0) ? m_grid->item(row, 0)->text().trimmed() : QString();
}

void SelectDbDialog::enterSelected()
{
    bool demo = false;
    const Outcome r = m_admin ? m_admin->enter(selectedName(), listEmpty(), appState().MultiDB, &demo)
                              : Outcome::failed(QStringLiteral("当前没有账套信息，不能进入系统。"));
    if (!r.ok()) {
        ShowNotice(r.notice);
        return;
    }
    appState().AccountSetName = selectedName();
    if (demo)
        ShowWarning(QStringLiteral("当前账套为系统默认的演示账套，仅供学习演示使用，如要新开帐请新建一个公司账套。"));
    m_canLogin = true;
    accept();
}

void SelectDbDialog::createSet()
{
    if (!m_admin)
        return;
    AddDbDialog dlg(*m_admin, this);
    dlg.exec();
    reload();
}

QString SelectDbDialog::existingSelection(const QString& noSelectionText, const QString& missingText)
{
    if (!m_admin)
        return {};
    if (listEmpty()) {
        ShowWarning(QStringLiteral("当前没有账套信息。"));
        return {};
    }
    const QString name = selectedName();
    if (name.isEmpty()) {
        ShowWarning(noSelectionText);
        return {};
    }
    if (!m_admin->setExists(name)) {
        ShowError(missingText);
        return {};
    }
    return name;
}

void SelectDbDialog::deleteSelected()
{
    const QString name = existingSelection(QStringLiteral("请在列表中选择一个账套。"),
                                           QStringLiteral("当前选中的账套文件不存在，删除失败。"));
    if (name.isEmpty())
        return;
    if (!AskDestructive(QStringLiteral("是否真的要删除当前选中的账套文件：[ %1 ]").arg(name)))
        return;
    const QString password = askPassword(QStringLiteral("输入账套密码:(默认为 qr-w.x7z)"));
    ShowNotice(m_admin->remove(name, password).notice);
    reload();
}

void SelectDbDialog::changePassword()
{
    const QString name = existingSelection(QStringLiteral("请选择一个账套。"), QStringLiteral("当前选中的账套文件不存在。"));
    if (name.isEmpty())
        return;
    const QString oldPassword = askPassword(QStringLiteral("请输入旧密码：(默认为 qr-w.x7z)"));
    const QString newPassword = askPassword(QStringLiteral("请输入新密码："));
    const QString repeated = askPassword(QStringLiteral("请再次输入新密码："));
    ShowNotice(m_admin->changePassword(name, oldPassword, newPassword, repeated).notice);
}

AddDbDialog::AddDbDialog(AccountSetAdmin& admin, QWidget* parent) : FrmBase(parent), m_admin(admin)
{
    setObjectName(QStringLiteral("TfrmAddDB"));
    setWindowTitle(QStringLiteral("新建账套"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtName"));
    m_name->setMaxLength(64);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtPWD"));
    showStars(m_password);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("mmNote"));
    m_note->setFixedHeight(70);
    auto* pwdRow = new QHBoxLayout;
    pwdRow->addWidget(m_password, 1);
    pwdRow->addWidget(new QLabel(QStringLiteral("(默认密码：qr-w.x7z)"), this));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("账套名称："), m_name);
    form->addRow(QStringLiteral("账套密码："), pwdRow);
    form->addRow(QStringLiteral("账套说明："), m_note);
    auto* ok = button(this, "btnOK", QStringLiteral("确定(&Y)"));
    auto* cancel = button(this, "btnCancel", QStringLiteral("取消(&C)"));
    connect(ok, &QPushButton::clicked, this, &AddDbDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(row);
}

void AddDbDialog::confirm()
{
    const QString name = m_name->text().trimmed();
    const Outcome r = m_admin.create(name, m_password->text(), m_note->toPlainText());
    ShowNotice(r.notice);
    if (r.status == Outcome::Status::Refused) {
        // A name problem: the dialog stays open with the name to correct.
        m_name->setFocus();
        m_name->selectAll();
        return;
    }
    accept();
}


}
