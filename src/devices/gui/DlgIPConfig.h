#pragma once
// "Ethernet Setup": DHCP, address, network mask and default gateway of the
// intercom's two master controllers, with their MAC addresses for
// information. It shows what the link's last controller read holds and
// sends the changed controllers' settings on Apply (never in VIEW or SERVER
// state, where it only shows them).

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "comm/ReplyDispatcher.h"
#include "devices/ControllerEthernet.h"
#include "ui/gui/ZunDialog.h"

class CMEROComm;
class CZunCheckBox;
class CZunIPAddressCtrl;
class QGroupBox;
class QLabel;
class QPushButton;

class CDlgIPConfig : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 171;
    static constexpr std::array<int, 2> kIdGroup = {2891, 2892};
    static constexpr std::array<int, 2> kIdDhcp = {2908, 2907};
    // Address, network mask, default gateway of each side.
    static constexpr std::array<std::array<int, 3>, 2> kIdAddress = {{{2565, 2566, 2567}, {2568, 2569, 2570}}};
    static constexpr std::array<int, 2> kIdMac = {2909, 2910};
    // The control request that writes the settings (message code 221).
    static constexpr int kWriteRequest = 27;
    static constexpr int kWriteWaitSeconds = 5;
    enum Field { Address = 0, Mask = 1, Gateway = 2 };

    // Queues a control request and waits for its answer; false on time-out.
    using RequestWaiter = std::function<bool(int slot, int timeoutSeconds)>;

    // activeController: the document's active-controller number.
    CDlgIPConfig(CMEROComm* link, int activeController, RequestWaiter waiter, QWidget* parent = nullptr);

    QGroupBox* Group(int side) const { return m_sides[size_t(side)].group; }
    CZunCheckBox* DhcpBox(int side) const { return m_sides[size_t(side)].dhcpBox; }
    CZunIPAddressCtrl* AddressCtrl(int side, Field field) const { return m_sides[size_t(side)].fields[field]; }
    QLabel* MacLabel(int side) const { return m_sides[size_t(side)].mac; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* CloseButton() const { return m_close; }
    bool IsChanged(int side) const { return m_sides[size_t(side)].changed; }

    void OnApply();
    // Enter is Apply; the dialog stays open.
    void accept() override { OnApply(); }

protected:
    void OnInitDialog() override;

private:
    struct Side {
        QGroupBox* group = nullptr;
        CZunCheckBox* dhcpBox = nullptr;
        std::array<CZunIPAddressCtrl*, 3> fields{};
        QLabel* mac = nullptr;
        bool changed = false;
        bool dhcp = true;
        std::array<uint32_t, 3> values{};
        std::string macText;
        uint16_t kept = 0; // sent back as last received
    };

    void BuildSide(int side);
    void EnableControls();
    void ShowValues();
    void MarkChanged(int side);
    void ClearMarks();
    void OnDhcpClicked(int side);
    void OnAddressEdited(int side, Field field);

    CMEROComm* m_link;
    int m_activeController;
    RequestWaiter m_waiter;
    EthernetLayout m_layout;
    uint32_t m_presence = 0;
    std::array<Side, 2> m_sides{};
    QPushButton* m_apply = nullptr;
    QPushButton* m_close = nullptr;
};
