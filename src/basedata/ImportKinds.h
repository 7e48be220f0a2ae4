#pragma once

#include "basedata/MasterKinds.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace nv {

// The three spreadsheet imports (goods items, partners, employees) are one design; each is
// a row of importKindInfo() read by one importer (Importer), one dialog and one command.
// The system's dialog names (TfrmExcelToSp, ...) are the rows' object names.
enum class ImportKind { Goods, Partner, Employee };
inline constexpr int kImportKindCount = 3;

// One target field the user maps to a worksheet column (or to nothing).
struct ImportField
{
    enum Value { Text, Money, Date };
    QString label;           // "商品编码": mapping label, template column title, --map name
    QString control;         // drop-down object name: cbbSpCode
    QString column;          // target column of the master table
    Value value = Text;
    bool required = false;
    QString missingText;     // required: no column chosen
    QString emptyCellText;   // required: a row's cell is empty
    QVariant example1;       // the template's two example rows
    QVariant example2;
};

// A value chosen once for every imported row: the class (from the class table) or a fixed
// list (state, sex). Checked in list order after the required fields.
struct ImportChoice
{
    QString label;
    QString control;
    QString column;
    bool isClass = false;
    QStringList items;       // fixed list
    QString preset;
    QString missingText;
};

struct ImportKindInfo
{
    ImportKind kind;
    MasterKind master;
    QString formName;        // TfrmExcelToSp
    QString caption;         // "商品资料导入"
    QString command;         // "goods": the word of `norvale import`
    QString templateFile;    // "Excel/商品资料模板.xlsx" below the program folder
    QString groupTitle;      // "请选择与系统商品表对应的字段"
    QString codeLabel;       // names the code in duplicate messages
    QList<ImportField> fields;
    QList<ImportChoice> choices;
    QStringList helpLines;
    QString successText;     // "导入商品资料成功。"
    QString failureText;     // "导入商品资料失败："
};

const ImportKindInfo& importKindInfo(ImportKind k);
QList<ImportKind> allImportKinds();
// The kind named by a command word ("goods", "partners", "employees"); false when none.
bool importKindForCommand(const QString& word, ImportKind* kind);
// The import of a master list ("导入" of goods, partners, employees); false for the others.
bool importKindForMaster(MasterKind master, ImportKind* kind);
const ImportField* findImportField(const ImportKindInfo& info, const QString& labelOrColumn);

inline const QString kImportBusyText = QStringLiteral("系统正在忙。。。请稍后再试。");
inline const QString kImportOpenFailedText = QStringLiteral("错误，是否安装excel2003:");

}
