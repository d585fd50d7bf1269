#pragma once
// Asks for the preferences password, and optionally a new one. The caller
// checks the answer; the dialog only collects it.

#include <string>

#include "ui/gui/ZunDialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class CDlgPrefPass : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 511;
    static constexpr int kIdPassword = 3001;
    static constexpr int kIdNewPassword = 3002;
    static constexpr int kIdChange = 1036;

    explicit CDlgPrefPass(QWidget* parent = nullptr);

    void accept() override;

    QLineEdit* PasswordEdit() const { return m_password; }
    QLineEdit* NewPasswordEdit() const { return m_newPassword; }
    QCheckBox* ChangeBox() const { return m_change; }
    QPushButton* OkButton() const { return m_ok; }

    std::string password;
    std::string newPassword;
    bool change = false;

protected:
    void OnInitDialog() override;

private:
    void ReadControls();
    void UpdateControls();

    QLineEdit* m_password;
    QLineEdit* m_newPassword;
    QCheckBox* m_change;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
