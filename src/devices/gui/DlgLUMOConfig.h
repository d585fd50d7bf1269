#pragma once
// "LUMO Configuration": the network settings of the intercom's network
// audio cards, edited in place in each card's configuration record with a
// change flag per changed field; Apply sends the changed cards through the
// link with a progress dialog, Cancel drops every card's change flags.

#include <array>

#include "diagnostics/LUMOConfigEdit.h"
#include "ui/gui/ZunDialog.h"

class CMEROeditDoc;
class CZunCheckBox;
class CZunComboBoxEx;
class CZunIPAddressCtrl;
class NetCardSender;
class QPushButton;

// What the dialog needs of the frame: the sender of card configurations and
// the registration of the window that takes their acknowledgements.
class LUMOConfigHost {
public:
    virtual ~LUMOConfigHost() = default;
    virtual NetCardSender& CardSender() = 0;
    // null unregisters.
    virtual void SetProgressWindow(QWidget* window) = 0;
};

class CDlgLUMOConfig : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 475;
    static constexpr int kIdCard = 2470, kIdAddress = 2565, kIdMask = 2566, kIdGateway = 2567, kIdTarget = 2569,
                         kIdBaud = 2478, kIdChannel = 2475, kIdDeviceAddress = 2568, kIdDeviceType = 2471,
                         kIdDeviceChannel = 2476, kIdCodec = 2472, kIdPacket = 2473, kIdVad = 1036, kIdApply = 12321,
                         kIdCancel = 2;
    static constexpr int kStrSendingTitle = 4999;
    static constexpr int kStrSendingText = 5000;

    // cardSlotIndex 0-based (a slot without a network audio card keeps the
    // card of the last opening); ignoreTrunkLock: Shift was held.
    CDlgLUMOConfig(CMEROeditDoc& doc, LUMOConfigHost& host, int cardSlotIndex, int channel, bool ignoreTrunkLock,
                   QWidget* parent = nullptr);

    // Kept from one opening to the next.
    static int CurrentCard();
    static int CurrentChannel();
    static void ForgetCurrent(); // tests

    bool PendingChanges() const { return m_pendingChanges; }
    CZunComboBoxEx* Combo(int controlId) const;
    CZunIPAddressCtrl* AddressControl(int controlId) const;
    CZunCheckBox* VadBox() const { return m_vad; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* CancelButton() const { return m_cancel; }

    void reject() override;

protected:
    void OnInitDialog() override;

private:
    enum Address { CardAddress, NetMask, Gateway, Target, DeviceAddress, AddressCount };

    void FillCardCombo();
    void FillChannelCombo();
    void FillDeviceChannelCombo();
    void FillPacketCombo();
    void LoadCardValues();
    void StoreCardValues();
    void ShowRateChoice();
    void UpdateRateIndex();
    void RefreshChangeMarks();
    void UpdateApplyButton();
    void ApplyReadOnlyState();
    void UpdateEnabledControls();
    void OnApply();
    void OnChoice(int controlId);
    void OnAddressEdited(int which);
    uint32_t& AddressValue(int which);

    CMEROeditDoc& m_doc;
    LUMOConfigHost& m_host;
    bool m_ignoreTrunkLock;
    LUMOWorkingValues m_values;
    LUMORateChoice m_rate;
    bool m_pendingChanges = false;
    bool m_restoring = false; // an address is being put back
    CZunComboBoxEx *m_card, *m_baud, *m_channel, *m_deviceType, *m_deviceChannel, *m_codec, *m_packet;
    std::array<CZunIPAddressCtrl*, AddressCount> m_addresses{};
    CZunCheckBox* m_vad;
    QPushButton* m_apply;
    QPushButton* m_cancel;
};
