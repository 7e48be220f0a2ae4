#pragma once

#include <QStyle>
#include <QWidget>
#include <functional>

class QToolBar;
class QToolButton;

namespace nv {

class DataGrid;
class SqlListModel;

inline const QString kExportNoDataText = QStringLiteral("没有数据可导出。");
inline const QString kExportExistsText = QStringLiteral("文件已经存在，请输入其它的文件名。");
inline const QString kExportFailedText = QStringLiteral("导出文件失败，请您重新试一下。");
inline const QString kExportOpenQuestion = QStringLiteral("文件已经成功导出，是否现在打开该文件？");
inline const QString kExportDialogTitle = QStringLiteral("Norvale软件数据导出程序 https://www.norvale.cn");
inline const QString kExportFilter = QStringLiteral("Excel文件类型 (*.xlsx)");

// The base of every list and query page (ManagerPage): a work page in a tab of the
// main window, closed through close() (the host removes its tab and frees it), with the
// spreadsheet export. The page's object name is its form name; it is also the name of its
// saved grid layout.
class ManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit ManagerPage(QWidget* parent = nullptr);

    // ToExcel: asks for a file name, writes every row and the visible columns of the grid
    // as an .xlsx workbook (cells are values, never formulas) and offers to open it with
    // the desktop's program. A file of the final name (after ".xlsx" is added) is never
    // overwritten. Returns the written file, or an empty text.
    virtual QString ToExcel(DataGrid* grid, const QString& sheetName);

    // A tool bar button is shown or hidden through its place on the bar. Menu items and
    // shortcuts of a page act only while their button is usable: enabled (rights) and shown.
    static void showButton(QToolButton* button, bool shown);
    static bool isButtonShown(const QToolButton* button);
    static bool isButtonUsable(const QToolButton* button);

protected:
    // A tool button with its caption under its icon and its hint.
    QToolButton* addToolButton(QToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                               QStyle::StandardPixmap icon);
    QToolBar* makeToolBar();
    // The grid whose layout is kept per form name (loaded on show, saved on close).
    void setLayoutGrid(DataGrid* grid) { m_layoutGrid = grid; }
    // The kept layout of the grid or, until the user keeps one, widths fitted to the content.
    void restoreLayout();
    // Hides the columns the list model marks hidden (after each reset of its columns).
    static void hideModelColumns(DataGrid* grid, const SqlListModel* model);
    void closeEvent(QCloseEvent* event) override;

private:
    DataGrid* m_layoutGrid = nullptr;
};

}
