#include "basedata/ui/ImportDialog.h"

#include "base/AppState.h"
#include "base/Paths.h"
#include "base/Prompt.h"
#include "base/TextUtil.h"
#include "basedata/ImportTemplates.h"
#include "framework/ClassStore.h"
#include "framework/ui/DataGrid.h"
#include "framework/ui/DesktopSeams.h"
#include "framework/ui/PickList.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace nv {

namespace {

std::function<void(ImportDialog*)>& runHook()
{
    static std::function<void(ImportDialog*)> hook;
    return hook;
}

// Files of this many rows or more show a progress window while they import.
constexpr int kProgressRows = 300;

QPushButton* button(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}

}

void ImportDialog::setRunHook(std::function<void(ImportDialog*)> hook) { runHook() = std::move(hook); }

ImportDialog::ImportDialog(Database& db, ImportKind kind, QWidget* parent)
    : FrmBase(parent), m_db(db), m_importer(db, kind, currentActor())
{
    setObjectName(info().formName);
    setWindowTitle(info().caption);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    QPushButton* open = button(QStringLiteral("btnOpenFile"), QStringLiteral("打开要导入的EXCEL文件"), this);
    connect(open, &QPushButton::clicked, this, &ImportDialog::chooseFile);
    top->addWidget(open);
    top->addWidget(new QLabel(QStringLiteral("工作表"), this));
    auto* sheet = new PickList(this);
    sheet->setObjectName(QStringLiteral("cbbSheet"));
    sheet->setMinimumContentsLength(16);
    connect(sheet, &QComboBox::textActivated, this, &ImportDialog::selectSheet);
    m_sheet = sheet;
    top->addWidget(sheet);
    top->addStretch();
    layout->addLayout(top);

    layout->addWidget(new QLabel(QStringLiteral("EXCEL数据表格"), this));
    m_preview = new DataGrid(this);
    m_preview->setObjectName(QStringLiteral("grdExcel"));
    m_preview->setFooterVisible(false);
    m_preview->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_preview, 1);

    auto* group = new QGroupBox(info().groupTitle, this);
    auto* grid = new QGridLayout(group);
    int at = 0;
    auto place = [&](const QString& label, PickList* box) {
        const int row = at / 3, col = (at % 3) * 2;
        grid->addWidget(new QLabel(label, group), row, col);
        grid->addWidget(box, row, col + 1);
        ++at;
    };
    for (const ImportField& f : info().fields) {
        auto* box = new PickList(group);
        box->setObjectName(f.control);
        box->setMinimumContentsLength(10);
        connect(box, &PickList::aboutToShowPopup, this, [this, box] { fillColumns(box); });
        m_boxes.insert(f.column, box);
        place(f.label, box);
    }
    for (const ImportChoice& c : info().choices) {
        auto* box = new PickList(group);
        box->setObjectName(c.control);
        box->setMinimumContentsLength(10);
        if (c.isClass) {
            connect(box, &PickList::aboutToShowPopup, this, [this, box] { fillClasses(box); });
            fillClasses(box);
            box->setCurrentIndex(-1);
        } else {
            box->addItems(c.items);
            box->setCurrentValue(c.preset);
        }
        m_boxes.insert(c.column, box);
        place(c.label, box);
    }
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* tmpl = button(QStringLiteral("btnTemplate"), QStringLiteral("打开导入模板"), this);
    QPushButton* start = button(QStringLiteral("btnImport"), QStringLiteral("开始导入"), this);
    QPushButton* help = button(QStringLiteral("btnHelp"), QStringLiteral("导入帮助"), this);
    QPushButton* exit = button(QStringLiteral("btnExit"), QStringLiteral("退出"), this);
    connect(tmpl, &QPushButton::clicked, this, &ImportDialog::openTemplate);
    connect(start, &QPushButton::clicked, this, &ImportDialog::startImport);
    connect(help, &QPushButton::clicked, this, &ImportDialog::showHelp);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {tmpl, start, help, exit})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(900, 620);
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::run()
{
    if (runHook())
        runHook()(this);
    else
        exec();
}

PickList* ImportDialog::pickList(const QString& objectName) const { return findChild<PickList*>(objectName); }

QString ImportDialog::templatePath() const { return resourceFile(info().templateFile, appState().ProgramDir); }

void ImportDialog::chooseFile()
{
    const QString file = Prompt::instance()
                             .openFileName(QStringLiteral("打开要导入的EXCEL文件"), QString(),
                                           QStringLiteral("EXCEL文件 (*.xls *.xlsx *.ods)"))
                             .trimmed();
    if (!file.isEmpty())
        openFile(file);
}

bool ImportDialog::openFile(const QString& fileName)
{
    QString error;
    auto book = ImportWorkbook::read(fileName.trimmed(), &error);
    if (!book) {
        ShowError(kImportOpenFailedText + error);
        return false;
    }
    m_book = std::move(book);
    m_current = nullptr;
    m_sheet->clear();
    m_sheet->addItems(m_book->sheetNames());
    m_sheet->setCurrentIndex(0);
    selectSheet(m_sheet->currentText());
    return true;
}

void ImportDialog::selectSheet(const QString& name)
{
    if (!m_book)
        return;
    m_current = m_book->sheet(name);
    if (!m_current)
        return;
    auto* model = new ImportTableModel(m_current->columns, m_current->rows, this);
    m_preview->setModel(model);
    delete m_model;
    m_model = model;
    FitColumnWidths(m_preview);
    // Fields not mapped yet take the column of the same title; mapped names stay, as
    // chosen, also when the new worksheet lacks them.
    for (const ImportField& f : info().fields) {
        PickList* box = m_boxes.value(f.column);
        if (box->currentText().trimmed().isEmpty() && m_current->columnOf(f.label) >= 0)
            box->setCurrentValue(f.label);
    }
}

void ImportDialog::fillColumns(PickList* box)
{
    if (!m_current)
        return;
    const QString chosen = box->currentText();
    box->clear();
    box->addItem(QString());   // not mapped
    box->addItems(m_current->columns);
    box->setCurrentValue(chosen);
}

void ImportDialog::fillClasses(PickList* box)
{
    const QString chosen = box->currentText();
    QList<ClassRow> rows;
    QString error;
    const QString table = classKindInfo(kindInfo(info().master).classKind).table;
    if (!LoadClassRows(m_db, table, &rows, &error)) {
        ShowError(error);
        return;
    }
    box->clear();
    for (const ClassRow& r : rows)
        box->addItem(KeyAndName(r.id, r.name));
    const int i = box->findText(chosen);
    box->setCurrentIndex(i);
}

ImportOptions ImportDialog::options() const
{
    ImportOptions o;
    for (const ImportField& f : info().fields)
        o.mapping.insert(f.column, m_boxes.value(f.column)->currentText().trimmed());
    for (const ImportChoice& c : info().choices)
        o.choices.insert(c.column, m_boxes.value(c.column)->currentText().trimmed());
    return o;
}

void ImportDialog::openTemplate()
{
    const QString file = templatePath();
    if (!QFileInfo::exists(file)) {
        ShowWarning(QStringLiteral("导入模板文件不存在：") + file);
        return;
    }
    if (!openWithDesktop(QUrl::fromLocalFile(file)))
        ShowWarning(QStringLiteral("不能打开导入模板：") + file);
}

void ImportDialog::showHelp() { ShowInfo(info().helpLines.join(QLatin1Char('\n'))); }

void ImportDialog::startImport()
{
    const ImportOptions o = options();
    ImportResult r = m_importer.checkChoices(o);
    if (r.ok() && !m_current) {
        ShowWarning(QStringLiteral("请先打开要导入的EXCEL文件。"));
        return;
    }
    if (r.ok()) {
        std::unique_ptr<QProgressDialog> progress;
        if (m_current->rows.size() >= kProgressRows) {
            progress = std::make_unique<QProgressDialog>(info().caption, QString(), 0, int(m_current->rows.size()), this);
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            progress->setValue(0);
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = m_importer.run(*m_current, o, [&progress](int done, int) {
            if (progress)
                progress->setValue(done);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        QApplication::restoreOverrideCursor();
    }
    switch (r.outcome) {
    case ImportResult::Imported:
        m_imported = r.rows;
        ShowInfo(r.summary());
        accept();
        return;
    case ImportResult::Refused:
    case ImportResult::Busy:
        ShowWarning(r.message);
        if (PickList* box = pickList(r.control)) {
            box->setFocus();
            box->showPopup();
        }
        return;
    case ImportResult::Failed:
        ShowError(r.message);
        return;
    }
}

}
