#include "basedata/ui/ValueListDialog.h"

#include "base/Prompt.h"
#include "basedata/MasterStore.h"
#include "framework/SqlListModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace nv {

ValueListDialog::ValueListDialog(Database& db, QWidget* parent) : FrmBase(parent), m_db(db)
{
    setObjectName(QStringLiteral("TfrmGroup"));
    m_model = new SqlListModel(db, this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("dbgrdGroup"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->setDefaultSectionSize(22);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setFixedWidth(225);
    struct Row { const char* name; const char* caption; void (ValueListDialog::*act)(); };
    auto* buttons = new QVBoxLayout;
    for (const Row& r : {Row{"btnAdd", "新增(&A)", &ValueListDialog::addValue}, Row{"btnMod", "修改(&M)", &ValueListDialog::changeValue},
                         Row{"btnDel", "删除(&D)", &ValueListDialog::deleteValue}}) {
        auto* b = new QPushButton(QString::fromUtf8(r.caption), this);
        b->setObjectName(QString::fromLatin1(r.name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, r.act);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* closeButton = new QPushButton(QStringLiteral("关闭(&C)"), this);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(closeButton);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    resize(340, 360);
}

void ValueListDialog::load(ValueListKind kind)
{
    m_kind = kind;
    const ValueListInfo& info = valueListInfo(kind);
    setWindowTitle(info.caption);
    m_model->setBaseStatement(QStringLiteral("SELECT %1 AS 名称 FROM %2").arg(info.column, info.table));
    reload();
}

int ValueListDialog::ShowME(ValueListKind kind)
{
    load(kind);
    const int r = exec();
    m_model->close();
    return r;
}

void ValueListDialog::reload()
{
    QString error;
    if (!m_model->refresh({}, &error))
        ShowError(error);
}

QString ValueListDialog::currentValue() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? m_model->rawValue(i.row(), QStringLiteral("名称")).toString().trimmed() : QString();
}

void ValueListDialog::addValue()
{
    const ValueListInfo& info = valueListInfo(m_kind);
    QString value;
    if (!Prompt::instance().inputText(QStringLiteral("新增记录"), info.addPrompt, &value) || value.trimmed().isEmpty())
        return;
    QString error;
    if (!ValueListStore::add(m_db, m_kind, value, &error))
        ShowError(error);
    reload();
}

void ValueListDialog::changeValue()
{
    const QModelIndex i = m_view->currentIndex();
    if (!i.isValid())
        return;
    const QString old = currentValue();
    QString value = old;
    if (!Prompt::instance().inputText(QStringLiteral("修改记录"), valueListInfo(m_kind).changePrompt, &value)
        || value.trimmed().isEmpty())
        return;
    QString error;
    if (!ValueListStore::rename(m_db, m_kind, old, value, &error))
        ShowError(error);
    reload();
}

void ValueListDialog::deleteValue()
{
    const QModelIndex i = m_view->currentIndex();
    if (!i.isValid())
        return;
    if (!AskDestructive(QStringLiteral("确定要删除吗？")))
        return;
    QString error;
    if (!ValueListStore::remove(m_db, m_kind, currentValue(), &error))
        ShowError(error);
    reload();
}

}
