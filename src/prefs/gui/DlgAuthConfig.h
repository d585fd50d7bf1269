#pragma once
// Edits a copy of the intercom's authentication table: authentication on or
// off, the kinds of session that need a login, up to 20 users. Apply sends
// the copy to the intercom and reads it back; Load and Save use ".qxa" files.

#include <array>
#include <functional>
#include <string>

#include "setup/AuthFile.h"
#include "prefs/AuthTable.h"
#include "ui/gui/ZunDialog.h"

class CMEROComm;
class CZunCheckBox;
class CZunListCtrl;
class QPushButton;

class CDlgAuthConfig : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 501;
    static constexpr int kEnableId = 1036;
    static constexpr int kJ9Id = 1037;
    static constexpr int kJ10Id = 1038;
    static constexpr int kEthernetId = 1614;
    static constexpr int kUsbId = 1615;
    static constexpr int kUsersId = 2979;
    static constexpr int kAddId = 2980;
    static constexpr int kEditId = 2981;
    static constexpr int kDeleteId = 2982;
    static constexpr int kLoadId = 2211;
    static constexpr int kSaveId = 2212;
    static constexpr int kApplyId = 2983;
    // Control requests that send (code 259) and read back (code 258) the table.
    static constexpr int kSendTableSlot = 31;
    static constexpr int kReadTableSlot = 30;
    // How long Apply waits for each answer.
    static constexpr int kApplyWaitSeconds = 5;

    // table: the program's table, copied; link may be null (no link open);
    // appMode answers the application mode word (0 ONLINE).
    CDlgAuthConfig(const CAuthTable& table, CMEROComm* link, std::function<int()> appMode,
                   QWidget* parent = nullptr);

    // Queues a control request and pumps until it is answered; false on
    // time-out. The frame passes its send-and-wait (which holds back the
    // commands that would replace the document meanwhile); without one the
    // dialog waits on the link itself.
    using RequestWaiter = std::function<bool(int slot, int timeoutSeconds)>;
    void SetRequestWaiter(RequestWaiter waiter) { m_waiter = std::move(waiter); }

    // Where Load and Save ask for a file (tests answer themselves): save
    // false to open; answers the path, empty when cancelled; saveDirectory
    // tells that "Save Directory" was ticked.
    using FileChooser = std::function<std::string(QWidget* parent, bool save, bool& saveDirectory)>;
    static void SetFileChooserForTest(FileChooser chooser);

    bool LoadFile(const std::string& path, std::string& error);
    bool SaveFile(const std::string& path, std::string& error);

    // The refreshes after every change; RefreshAll runs the four.
    void RefreshAll();
    void ShowFlags();
    void FillUserList();
    void UpdateEditButtons();
    void UpdateApplyButton();

    // The buttons' handlers.
    void OnSessionBox(AuthSessionBoxes::Box box);
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnApply();
    void OnLoad();
    void OnSave();

    const CAuthTable& Table() const { return m_table; }
    CZunCheckBox* SessionBox(AuthSessionBoxes::Box box) const { return m_boxes[size_t(box)]; }
    CZunListCtrl* Users() const { return m_users; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* CancelButton() const { return m_cancel; }

    // Enter does not close the dialog.
    void accept() override {}

protected:
    void OnInitDialog() override;

private:
    int AppMode() const;
    // The picker's path (empty: cancelled); remembers its folder when asked.
    std::string ChooseFile(bool save);
    bool WaitForRequest(int slot, int timeoutSeconds);
    int SelectedUser() const;

    CAuthTable m_table;
    CMEROComm* m_link;
    std::function<int()> m_appMode;
    RequestWaiter m_waiter;
    std::array<CZunCheckBox*, AuthSessionBoxes::kBoxCount> m_boxes{};
    CZunListCtrl* m_users = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
};
