#pragma once
// One user's name, password and flags: adding or editing a user of the
// intercom's authentication table, changing the operator's own password,
// and the login. Passwords are typed into masked fields; a stored password
// is shown only to the login (from the remembered record), never when a
// user of the table is edited.

#include <string>

#include "icom/LoginCredentials.h"
#include "prefs/UserEditRules.h"
#include "ui/gui/ZunDialog.h"

class CAuthTable;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CDlgEditUser : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 505;
    static constexpr int kIdUserName = 3001;
    static constexpr int kIdPassword = 3002;
    static constexpr int kIdAdministrator = 1036;
    static constexpr int kIdRequiresRestrictions = 1037;
    static constexpr int kIdRememberPassword = 1038;

    // mode: 0 add, 1 edit, 2 password, 3 login. table: the table whose names
    // must stay unique (add and edit); userIndex: the edited user.
    CDlgEditUser(int mode, const CAuthTable* table, int userIndex, QWidget* parent = nullptr);

    void LoadUser(const CLoginCredentials& record);
    void StoreUser(CLoginCredentials& record) const;
    // The same on the operator's login record, with the remember flag.
    void LoadCurrentUser();
    void StoreCurrentUser() const;

    void accept() override;

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QCheckBox* AdministratorBox() const { return m_administrator; }
    QCheckBox* RestrictionsBox() const { return m_restrictions; }
    QCheckBox* RememberBox() const { return m_remember; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    std::string userName;
    std::string password;
    bool administrator = false;
    bool requiresRestrictions = true;
    bool rememberPassword = false;

protected:
    void OnInitDialog() override;

private:
    void ReadControls();
    void WriteControls();
    void OnNameChanged();
    bool ShowsStoredPassword() const { return m_mode == int(UserEditMode::Login); }

    int m_mode;
    const CAuthTable* m_table;
    int m_userIndex;
    // The record loaded: an untouched password field keeps its password.
    CLoginCredentials m_loaded;
    bool m_passwordEdited = false;

    QLineEdit* m_name;
    QLineEdit* m_password;
    QCheckBox* m_administrator;
    QCheckBox* m_restrictions;
    QCheckBox* m_remember;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
