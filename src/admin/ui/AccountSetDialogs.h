#pragma once

#include "admin/AccountSetAdmin.h"
#include "framework/ui/FrmBase.h"

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace nv {

// The account-set list (TfrmSelectDB, "账套文件管理") shown at start when the firm keeps
// several account sets or uses the network edition. It has its own registry connection,
// closed with the window. Creating, deleting and re-passwording are offered in the
// single-user edition only.
class SelectDbDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit SelectDbDialog(QWidget* parent = nullptr);
    ~SelectDbDialog() override;

    // Opens the registry and shows the window modally; false when it could not be opened
    // (after the warning, and for the network edition the server settings) or when the
    // user left without entering. On true AppState::AccountSetName holds the choice.
    bool run();
    // Opens the registry and loads the list (run() does it before showing the window);
    // false after the warning when it cannot be opened.
    bool loadRegistry();
    bool canLogin() const { return m_canLogin; }
    QString selectedName() const;
    void reload();

    void enterSelected();
    void createSet();
    // The selected account set for an action on it; "" (after saying why) when there is
    // none, or its file is gone.
    QString existingSelection(const QString& noSelectionText, const QString& missingText);
    void deleteSelected();
    void changePassword();

private:
    bool listEmpty() const;

    std::unique_ptr<Database> m_registry;
    std::unique_ptr<AccountSetAdmin> m_admin;
    QTableWidget* m_grid = nullptr;
    bool m_canLogin = false;
    bool m_network = false;
};

// The new-account-set dialog (TfrmAddDB, "新建账套").
class AddDbDialog : public FrmBase
{
    Q_OBJECT
public:
    explicit AddDbDialog(AccountSetAdmin& admin, QWidget* parent = nullptr);

private:
    void confirm();
    AccountSetAdmin& m_admin;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QPlainTextEdit* m_note = nullptr;
};

}
