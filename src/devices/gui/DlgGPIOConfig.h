#pragma once
// "PXB-16 Configuration": reads the network settings of one PXB-16 unit
// (found by browsing, or by its typed address), lets the operator change its
// description, address, mask, gateway, Ethernet mode and master controllers,
// and sends the changes in one set-configuration request whose answer it
// awaits for 5 seconds. The dialog is in one of four states: no unit, unit
// read, changed (the address is fixed until the changes are sent or
// dropped) and waiting for the unit's answer. In VIEW or SERVER state units
// are read and shown, never changed.

#include <cstdint>

#include "devices/NetDeviceSocket.h"
#include "devices/gui/PXB16Host.h"
#include "ui/gui/WndTimer.h"
#include "ui/gui/ZunDialog.h"

class CNumEdit;
class CZunComboBoxEx;
class QPushButton;

class CDlgGPIOConfig : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 515;
    static constexpr int kIdRead = 2212;
    static constexpr int kIdBrowse = 2211;
    static constexpr int kIdOwnControllers = 2981;
    static constexpr int kIdSearchMaster = 2980;
    static constexpr int kIdApply = 1;
    static constexpr int kIdClose = 2;
    static constexpr int kIdAddress = 3020;
    static constexpr int kIdMac = 3007;
    static constexpr int kIdDescription = 3001;
    static constexpr int kIdNewAddress = 3002;
    static constexpr int kIdMask = 3003;
    static constexpr int kIdGateway = 3004;
    static constexpr int kIdMode = 2470;
    static constexpr int kIdCurrentSettings = 3008;
    static constexpr int kIdPrimary = 3005;
    static constexpr int kIdBackup = 3006;
    // How long Apply waits for the unit's answer.
    static constexpr int kReplyWaitMs = 5000;

    explicit CDlgGPIOConfig(PXB16FrameServices services, QWidget* parent = nullptr);
    ~CDlgGPIOConfig() override;

    // The edit of a control id (3001 to 3008, 3020); null for others.
    CNumEdit* Edit(int id) const;
    CZunComboBoxEx* ModeCombo() const { return m_mode; }
    QPushButton* Button(int id) const;
    CWndTimer& ReplyTimer() { return m_timer; }
    const CNetDevice& Current() const { return m_current; }
    bool IsChanged() const { return m_bChanged; }
    bool IsAwaitingReply() const { return m_bAwaitingReply; }

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // Enter and the Apply button apply; Escape and the close button cancel.
    void accept() override { OnApply(); }
    void reject() override { OnCancel(); }

protected:
    void OnInitDialog() override;

private:
    CNumEdit* MakeEdit(int id, int limit);
    void FillModeCombo();
    void ShowDevice(bool withAddress);
    void UpdateControls();
    void ClearChangeMarks();
    void OnAddressChange();
    void OnFieldChange(CNumEdit* edit);
    void OnModeChosen();
    void OnModeCancelled();
    void OnRead();
    void OnBrowse();
    void OnSearchMaster();
    void OnOwnControllers();
    void OnApply();
    void OnTimer();
    void OnCancel();
    void OnDeviceReply();
    // The typed unit address; kInvalidIPAddress when the text is not one.
    uint32_t TypedAddress() const;
    // A changed address field's value into out; false after the warning.
    bool TakeAddressField(CNumEdit* edit, const char* invalidText, uint32_t& out);

    PXB16FrameServices m_services;
    CNumEdit* m_address;
    CNumEdit* m_mac;
    CNumEdit* m_description;
    CNumEdit* m_newAddress;
    CNumEdit* m_netMask;
    CNumEdit* m_gateway;
    CZunComboBoxEx* m_mode;
    CNumEdit* m_currentSettings;
    CNumEdit* m_primary;
    CNumEdit* m_backup;
    QPushButton* m_read;
    QPushButton* m_browse;
    QPushButton* m_own;
    QPushButton* m_search;
    QPushButton* m_apply;
    QPushButton* m_close;

    int m_modeSelection = 0;  // 0 to 4
    uint8_t m_modeState = 0;  // the mode byte as reported
    bool m_modeChanged = false;
    bool m_bChanged = false;
    bool m_bSettingAddress = false;
    bool m_bAwaitingReply = false;
    CWndTimer m_timer;
    CNetDevice m_current; // the unit last read; invalid when none
    CNetDevice m_pending; // what the last Apply sent
    WidgetMessageTarget m_target;
    CNetDeviceSocket m_socket; // after m_target: closed before the target goes
};
