#pragma once

#include "base/Actor.h"
#include "db/Outcome.h"
#include "db/BookkeepingRules.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace nv {

// The settings edited by the system-parameters dialog: the firm's own data, its bookkeeping
// rules and its lock date (the one row of ZlCompany, shared by every workstation of the
// account set) and this workstation's display precision and start/exit switches
// (SysSet.ini). What is saved here reaches the application state only at the next start.
namespace SystemParameters {

// The firm's data as the dialog shows it, every text trimmed.
struct CompanyInfo
{
    QString name, addr, man, phone, fax, email, postCode, url, note;
    bool operator==(const CompanyInfo&) const = default;
};

// Reads the first ZlCompany row; an empty table gives empty texts. False with the
// database's text on a failed query.
bool loadCompany(Database& db, CompanyInfo* info, QString* error);

enum class SaveResult { Saved, NameMissing, Failed };
// Trims every text, refuses an empty name (nothing is written), then updates the one row
// of ZlCompany in one transaction, inserting it when the table is empty. A table that
// holds several rows is refused and left unchanged, since the row meant is not known.
// Failed sets *error to the database's text.
SaveResult saveCompany(Database& db, const CompanyInfo& info, QString* error);

inline const QString kCompanyNameMissingText =
    QStringLiteral("企业名称不能为空，这里将作为所有报表的标题信息打印。");
inline const QString kSaveFailedText = QStringLiteral("保存失败，错误信息：");

// Decimal places of unit prices, quantities and amounts (0 to 8), stored as the display
// patterns PriceSet, CountSet and MoneySet of section FloatSet ("0." plus one "0" per place).
struct Decimals
{
    int price = 2;
    int count = 0;
    int money = 2;
    bool operator==(const Decimals&) const = default;
};
inline constexpr int kMaxDecimals = BookkeepingRules::kMaxDecimals;

// Missing keys read as "0.00", "0." and "0.00"; values outside 0..8 are clamped.
Decimals readDecimals();
// Writes the three patterns in one save of SysSet.ini; false with the platform's text.
bool writeDecimals(const Decimals& d, QString* error);

// The start/exit switches of section SysSet, stored as 0 or 1, with the object name and
// caption of the check box that edits each one.
struct FlagRow
{
    const char* objectName;
    const char* key;
    QString caption;
    int defaultValue = 0;   // what a missing key reads as
};
const QList<FlagRow>& flagRows();

// One value per row of flagRows(), in that order; a missing key reads as its row's default.
QList<bool> readFlags();
bool writeFlags(const QList<bool>& values, QString* error);

// Everything the dialog shows, read in one go and saved in one go.
//  - decimals: price and money are the account set's rounding decimals (and this
//    workstation's display patterns), count is this workstation's display pattern only;
//  - flags: in flagRows() order; "不允许负库存" and "当商品库存小于等于零时不允许出库" are the
//    account set's stock switches, the others this workstation's;
//  - lockDate: the account set's, invalid when none.
struct Settings
{
    CompanyInfo company;
    Decimals decimals;
    QList<bool> flags;
    QDate lockDate;
    bool operator==(const Settings&) const = default;
};

// The account set's bookkeeping rules as the settings hold them.
BookkeepingRules rulesOf(const Settings& s);

// Reads the company row, the rules and the lock date from the set and the rest from
// SysSet.ini. False with the text naming what could not be read.
bool load(Database& db, Settings* settings, QString* error);

// Where the focus goes after a refused save.
enum class SettingsField { None, CompanyName, LockDate };

// Saves all that `shown` holds on behalf of actor, `loaded` being what the dialog read:
//  1. an empty firm name is refused (nothing written);
//  2. the account set's part (firm, rules and, when it changed, the lock date) needs the
//     right of "系统参数设置" and, for the lock date, that of "结账日期": a refusal writes
//     nothing;
//  3. that part is written in one transaction, then this workstation's patterns and
//     switches (SysSet.ini, the two stock switches and the rounding decimals kept in step
//     with the set);
//  4. "保存成功" only when everything was stored; a failure names the part that failed.
FieldOutcome<SettingsField> save(Database& db, const Actor& actor, const Settings& shown, const Settings& loaded);

inline const QString kSavedText = QStringLiteral("保存成功");
inline const QString kModule = QStringLiteral("mmSysSet");

}

}
