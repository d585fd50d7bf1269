#pragma once
// "... Version Information": the software version of every device of one
// kind. Master controllers, I/O cards, keypanels and bus expanders report
// theirs over the link into the document's version texts; PXB-16 units are
// asked directly over the device protocol, and a unit's text is blanked
// once its last answer is 20 seconds old.

#include <functional>
#include <string>

#include "devices/NetDeviceSocket.h"
#include "devices/PXB16Units.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "ui/gui/MultiListView.h"

class CMEROComm;

class CVersionView : public CMultiListView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 19;
    static constexpr uint32_t kFormId = 243;
    static constexpr int kRefreshTimerId = 15;
    static constexpr int kRefreshPeriodMs = 2000;
    // Request manager slots of the machine status (35) and versions (38),
    // and of the card types (214).
    static constexpr int kSlotStatus = 245;
    static constexpr int kSlotVersion = 246;
    static constexpr int kSlotCardTypes = 263;
    static constexpr int kCapFramesAsControllers = 65;
    static constexpr int kCapCardTypes = 64;
    static constexpr int kCapPXB16 = 99;

    // statusKind: 0 controllers, 1 I/O cards, 2 keypanels, 9 PXB-16 units,
    // 11 bus expanders.
    // endpoints: where the PXB-16 version queries go (the frame's device
    // protocol address and port).
    CVersionView(CMEROeditDoc& doc, int statusKind, std::function<CMEROComm*()> link, NetDeviceEndpoints endpoints,
                 QWidget* parent = nullptr);
    ~CVersionView() override;

    void OnInitialUpdate() override;
    void OnDestroy() override;
    CContext* GetViewContext() override { return CurrentContext(); }
    bool GetRowText(int item, std::string& text) override;
    int GetItemCount() override;
    void RequestItemRefresh(int item) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // The version menu: port info and the downloads the selection takes.
    QMenu* CreateContextMenu() override;

    CZunListCtrl* TheList() const { return List(); }
    const PXB16NameCache& PXB16Versions() const { return m_pxb16Versions; }

private:
    uint32_t UnitAddress(int item) const;
    void OnDeviceReply();
    void RedrawRowsOf(uint32_t address);
    CMEROComm* Link() const { return m_link ? m_link() : nullptr; }

    bool m_hasSecondColumn = false;
    std::function<CMEROComm*()> m_link;
    NetDeviceEndpoints m_endpoints;
    PXB16NameCache m_pxb16Versions;
    WidgetMessageTarget m_target;
    CNetDeviceSocket m_socket; // after m_target: closed before the target goes
};
