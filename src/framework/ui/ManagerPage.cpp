#include "framework/ui/ManagerPage.h"

#include "base/Prompt.h"
#include "framework/GridLayoutStore.h"
#include "framework/SqlListModel.h"
#include "framework/XlsxExport.h"
#include "framework/ui/DataGrid.h"
#include "framework/ui/DesktopSeams.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace nv {

ManagerPage::ManagerPage(QWidget* parent) : QWidget(parent) {}

QToolBar* ManagerPage::makeToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    bar->setMovable(false);
    return bar;
}

QToolButton* ManagerPage::addToolButton(QToolBar* bar, const QString& name, const QString& caption,
                                            const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    QAction* holder = bar->addWidget(b);
    holder->setObjectName(name + QStringLiteral("Action"));
    b->setProperty("nvBarAction", QVariant::fromValue<QObject*>(holder));
    return b;
}

void ManagerPage::showButton(QToolButton* button, bool shown)
{
    if (auto* a = qobject_cast<QAction*>(button->property("nvBarAction").value<QObject*>()))
        a->setVisible(shown);
    else
        button->setVisible(shown);
}

bool ManagerPage::isButtonShown(const QToolButton* button)
{
    if (auto* a = qobject_cast<QAction*>(button->property("nvBarAction").value<QObject*>()))
        return a->isVisible();
    return !button->isHidden();
}

bool ManagerPage::isButtonUsable(const QToolButton* button)
{
    return button && button->isEnabled() && isButtonShown(button);
}

QString ManagerPage::ToExcel(DataGrid* grid, const QString& sheetName)
{
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model || model->rowCount() == 0) {
        ShowWarning(kExportNoDataText);
        return {};
    }
    const QString chosen = Prompt::instance().saveFileName(kExportDialogTitle, QString(), kExportFilter).trimmed();
    if (chosen.isEmpty())
        return {};
    // The name that will be written, ".xlsx" added: an existing file is never replaced.
    const QString target = exportFileName(chosen);
    if (QFileInfo::exists(target)) {
        ShowWarning(kExportExistsText);
        return {};
    }
    QString error;
    QString written;
    // A year's list takes a while: the rows written show, the window stays alive and the
    // export can be cancelled (nothing is written then).
    auto* list = qobject_cast<SqlListModel*>(model);
    const qint64 total = list ? list->totalRows() : model->rowCount();
    QProgressDialog progress(QStringLiteral("正在导出数据..."), QStringLiteral("取消"), 0, int(qBound<qint64>(0, total, qint64(INT_MAX))), this);
    progress.setWindowTitle(kExportDialogTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool cancelled = false;
    const bool ok = ExportGridToXls(*model, grid->visibleColumns(), sheetName.trimmed(), target, &error, &written,
                                    [&](int rows) {
                                        progress.setValue(qMin(rows, progress.maximum()));
                                        QCoreApplication::processEvents();
                                        cancelled = progress.wasCanceled();
                                        return !cancelled;
                                    });
    QApplication::restoreOverrideCursor();
    progress.reset();
    if (!ok) {
        if (cancelled)
            ShowInfo(kExportCancelledText);
        else
            ShowError(kExportFailedText);
        return {};
    }
    if (written.isEmpty())
        written = target;
    if (AskYesNo(kExportOpenQuestion))
        openFileWithDesktop(written);
    return written;
}

void ManagerPage::restoreLayout()
{
    if (!m_layoutGrid || !m_layoutGrid->model())
        return;
    if (GridLayoutStore().load(objectName()).isEmpty())
        FitColumnWidths(m_layoutGrid);
    else
        GetDBGridCol(objectName(), m_layoutGrid);
}

void ManagerPage::hideModelColumns(DataGrid* grid, const SqlListModel* model)
{
    for (int c = 0; c < model->columnCount(); ++c)
        grid->view()->setColumnHidden(c, model->isHiddenColumn(c));
}

void ManagerPage::closeEvent(QCloseEvent* event)
{
    if (m_layoutGrid && m_layoutGrid->model())
        SaveDBGridCol(objectName(), m_layoutGrid);   // a layout that cannot be saved is no reason to stay open
    QWidget::closeEvent(event);
}

}
