#pragma once

#include "basedata/MasterKinds.h"
#include "db/SqlDialect.h"
#include "framework/SqlCondition.h"

#include <QVariantMap>

namespace nv {

// The goods, partner and employee pickers share one layout and one way of working; they
// differ in the data of these rows.
enum class PickerKind { Goods, Partner, Employee };
inline constexpr int kPickerKindCount = 3;

struct PickerKindInfo
{
    PickerKind kind;
    MasterKind master;
    QString caption;          // "商品选择"
    QString formName;         // GoodsPicker: object name and grid layout name
    QString fieldLabel;       // "查询字段" / "查询字段： "
    QString hint;             // "双击可选中商品信息"
    QString table;
    QList<ColumnDef> columns; // the listed columns with their titles
    QList<TFieldObj> searchFields;
    QString stateColumn;
    QString activeState;
    bool treeAppliesState;    // the partner and employee trees list only active rows
    QString addCaption;       // "增加(&A)" / "增加员工"
    QString returnCaption;    // "返回(&E)" / "返回(&C)"
    QString nothingText;      // "没有商品信息。"
};

const PickerKindInfo& pickerInfo(PickerKind k);
QList<PickerKind> allPickerKinds();

// What a picker hands back: the code, the name and the result text the caller stores
// (goods: SpCode; partner: CusCode + ")" + CusName; employee: EmpName), all trimmed, and
// the chosen row's listed columns.
struct PickerResult
{
    QString code;
    QString name;
    QString text;
    QVariantMap row;
    bool isEmpty() const { return text.isEmpty(); }
};

// "SELECT <columns> FROM <table>".
QString pickerStatement(const PickerKindInfo& info);
// The tree's condition: the root lists everything (partners and employees: the active
// ones), a class only its own rows.
SqlCondition pickerTreeCondition(const PickerKindInfo& info, int classId);
// The keyword search: active rows whose column contains the key, taken literally.
SqlCondition pickerSearchCondition(const PickerKindInfo& info, const QString& column, const QString& key);
PickerResult pickerResultOf(const PickerKindInfo& info, const QVariantMap& row);

inline const QString kPickerChooseFieldText = QStringLiteral("请选择一个查询字段。");
inline const QString kPickerKeyEmptyText = QStringLiteral("请输入查询关键字。");

}
