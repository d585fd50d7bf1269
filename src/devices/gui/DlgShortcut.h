#pragma once
// "Create Desktop Shortcut": a launcher on the user's desktop that starts
// the program for a chosen intercom profile and user.

#include <string>

#include "ui/gui/ZunDialog.h"

class QCheckBox;
class QLineEdit;

class CDlgShortcut : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 497;
    static constexpr int kIdIntercom = 2984;
    static constexpr int kIdUser = 2985;
    static constexpr int kIdName = 2986;
    static constexpr int kIdDescription = 1022;
    static constexpr int kIdUseIntercom = 1036;
    static constexpr int kIdUseUser = 1037;

    explicit CDlgShortcut(QWidget* parent = nullptr);

    // The default name and description from the intercom and user flags.
    void BuildName();

    std::string m_strIntercom = "Default";
    std::string m_strUser = "Default";
    std::string m_strShortcutName = "Qorvix";
    std::string m_strDescription;
    bool m_bIntercom = true;
    bool m_bUser = true;

    // The program and the folder the launcher starts it in (tests put in
    // their own); by default this program's file and folder.
    void SetProgram(const std::string& program, const std::string& folder);
    // The launcher file OK wrote last; empty before.
    const std::string& SavedPath() const { return m_savedPath; }

    QLineEdit* Edit(int id) const;
    QCheckBox* Check(int id) const;

    void accept() override; // OnOK

protected:
    void OnInitDialog() override;

private:
    // Controls to members (true) or members to controls.
    void UpdateData(bool save);
    void OnCheckChanged();

    QCheckBox* m_useIntercom;
    QCheckBox* m_useUser;
    QLineEdit* m_intercom;
    QLineEdit* m_user;
    QLineEdit* m_name;
    QLineEdit* m_description;
    std::string m_program;
    std::string m_folder;
    std::string m_savedPath;
};
