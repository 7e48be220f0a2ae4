#pragma once

#include <QString>

namespace nv {

// Edition codes: stored in SysSet.ini as DBType, and reused as the values of the
// MultiDB switch (929 means "offer the account-set list at start").
inline constexpr int kEditionSingle = 326;   // SQLite file per account set
inline constexpr int kEditionNetwork = 929;  // PostgreSQL server

inline const QString kDefaultAccountSet = QStringLiteral("默认账套");
inline const QString kApplicationTitle = QStringLiteral("Norvale进销存普及版");

// The process-wide application state. Plain values written at the points the start-up
// sequence, the login and InitVar name, and read freely everywhere else.
struct AppState
{
    QString ProgramDir;              // always ends in "/"
    QString HelpFile;
    QString AccountSetName = kDefaultAccountSet;
    int DBType = kEditionSingle;
    int MultiDB = kEditionSingle;

    QString CurrentUserCode;
    QString CurrentUserName;
    // The login keeps no password in memory; the password change verifies the stored hash.

    QString CompanyName, CompanyAddr, CompanyPhone, CompanyFax, CompanyMan, CompanyEmail;

    QString PriceFormat = QStringLiteral("0.00");
    QString CountFormat = QStringLiteral("0.00");
    QString MoneyFormat = QStringLiteral("0.00");

    int OutIfTip = 0;
    int IfZeroStock = 0;
    int NoOutStock = 0;
    int StartWarning = 0;
    int IfLogin = 0;
    int AutoBackup = 0;
    QString LastLoginUser = QStringLiteral("admin");
    int FirstRun = 0;
    int HelpTip = 0;

    bool isNetwork() const { return DBType == kEditionNetwork; }
};

AppState& appState();
// Restores every field to its initial value (tests start each case from a clean state).
void resetAppState();

// Number of decimal places of a display pattern "0." followed by N zeros: the length of
// the pattern minus the position (from 1) of its first "."; no "." counts the whole length.
int decimalsOfPattern(const QString& pattern);
// The display pattern for a number of decimals (0 gives "0.").
QString patternForDecimals(int decimals);

}
