#pragma once
// The confirmation prompt of the factory reset: a box to tick and the
// operation's password. It only collects the two; the frame decides.

#include <string>

#include "ui/gui/ZunDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class CDlgFirstBirthday : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 283;
    static constexpr int kEntryId = 1955;
    static constexpr int kSureId = 1956;
    static constexpr int kIconId = 1957;

    explicit CDlgFirstBirthday(QWidget* parent = nullptr);

    bool m_confirmed = false;
    std::string m_entry;

    void accept() override;

    QCheckBox* SureBox() const;
    QLineEdit* PasswordEdit() const;

protected:
    void OnInitDialog() override;

private:
    QCheckBox* m_sure = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_icon = nullptr;
};
