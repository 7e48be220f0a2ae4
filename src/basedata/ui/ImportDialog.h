#pragma once

#include "basedata/Importer.h"
#include "framework/ui/FrmBase.h"

#include <QHash>
#include <functional>
#include <optional>

class QComboBox;
class QPushButton;

namespace nv {

class DataGrid;
class ImportTableModel;
class PickList;

// The import dialog of goods items, partners and employees (TfrmExcelToSp,
// TfrmExcelToCustom, TfrmExceltoEmp), built from the kind's row: the file and worksheet,
// a read-only preview, one drop-down per target field holding the worksheet's column
// titles, the values chosen once (class, state, sex), and the template, help and import
// buttons. The import itself is the core's Importer; this dialog collects the choices and
// shows the outcome.
class ImportDialog : public FrmBase
{
    Q_OBJECT
public:
    ImportDialog(Database& db, ImportKind kind, QWidget* parent = nullptr);
    ~ImportDialog() override;
    const ImportKindInfo& info() const { return m_importer.info(); }

    // Shows the dialog modally (or hands it to the test hook instead).
    void run();
    static void setRunHook(std::function<void(ImportDialog*)> hook);

    // The steps behind the buttons.
    bool openFile(const QString& fileName);   // "打开要导入的EXCEL文件" after the file dialog
    void chooseFile();
    void openTemplate();
    void showHelp();
    void startImport();
    void selectSheet(const QString& name);

    QString templatePath() const;
    ImportOptions options() const;
    PickList* pickList(const QString& objectName) const;
    QComboBox* sheetBox() const { return m_sheet; }
    DataGrid* preview() const { return m_preview; }
    int importedRows() const { return m_imported; }

private:
    void fillColumns(PickList* box);
    void fillClasses(PickList* box);

    Database& m_db;
    Importer m_importer;
    std::optional<ImportWorkbook> m_book;
    const ImportSheet* m_current = nullptr;
    QComboBox* m_sheet;
    DataGrid* m_preview;
    ImportTableModel* m_model = nullptr;
    QHash<QString, PickList*> m_boxes;   // by target column
    int m_imported = 0;
};

}
