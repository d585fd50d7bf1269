#pragma once
// "Add User": the name of a new user and the intercom profile and user whose
// settings it starts with. The dialog writes nothing to the settings itself.

#include <string>

#include "ui/gui/ZunDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class CDlgAddUser : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 508;
    static constexpr int kIdName = 3001;
    static constexpr int kIdIntercom = 2470;
    static constexpr int kIdUser = 2471;
    static constexpr int kMaxNameLength = 24;
    // The entry that copies nothing.
    static constexpr const char* kNone = "<none>";

    CDlgAddUser(const std::string& intercom, const std::string& user, QWidget* parent = nullptr);

    std::string GetUserName() const;
    std::string GetSourceIntercom() const { return m_sourceIntercom; }
    std::string GetSourceUser() const { return m_sourceUser; }

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QComboBox* IntercomCombo() const { return m_intercoms; }
    QComboBox* UserCombo() const { return m_users; }
    QPushButton* OkButton() const { return m_ok; }

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void FillIntercoms();
    void FillUsers(const std::string& intercom);
    void UpdateButtons();

    QLineEdit* m_nameEdit;
    QComboBox* m_intercoms;
    QComboBox* m_users;
    QPushButton* m_ok;
    std::string m_name;
    std::string m_sourceIntercom;
    std::string m_sourceUser;
};
