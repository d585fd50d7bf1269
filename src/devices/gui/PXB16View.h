#pragma once
// "PXB-16s": one row per PXB-16 unit of the intercom with whether it is
// reached over Ethernet and its address, and beside them the description
// each unit reports over the device protocol. Descriptions are kept per
// address; one that no answer renewed for 20 seconds is blanked at the
// unit's next refresh.

#include <cstdint>
#include <string>

#include "devices/NetDeviceSocket.h"
#include "devices/PXB16Units.h"
#include "devices/gui/PXB16Host.h"
#include "ui/gui/ListView.h"

class CPXB16View : public CListView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 40;
    // The view's form (its help id).
    static constexpr uint32_t kFormId = 518;
    static constexpr int kRefreshTimerId = 37;
    static constexpr int kRefreshPeriodMs = 5000;
    // The capability of intercoms with PXB-16 units.
    static constexpr int kCapabilityPXB16 = 99;
    enum Column { kColumnUnit, kColumnEthernet, kColumnAddress, kColumnDescription, kColumnCount };

    CPXB16View(CMEROeditDoc& doc, PXB16FrameServices services, QWidget* parent = nullptr);
    ~CPXB16View() override;

    void OnInitialUpdate() override;
    void OnDestroy() override;
    bool GetRowText(int item, std::string& text) override;
    void RequestItemRefresh(int item) override;
    void OpenItemEditor(int item) override;
    int GetCancelChangesStringId(int which) override;
    CContext* GetViewContext() override { return CurrentContext(); }
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    const PXB16NameCache& Names() const { return m_names; }
    // Access kinds 0 to 2 of the PXB-16 resources, one bit each.
    int AccessMask() const { return m_accessMask; }
    CZunListCtrl* TheList() const { return List(); }

private:
    void OnDeviceReply();
    uint32_t UnitAddress(int item) const;
    void RedrawRowsOf(uint32_t address);

    PXB16FrameServices m_services;
    int m_accessMask = 0;
    PXB16NameCache m_names;
    WidgetMessageTarget m_target;
    CNetDeviceSocket m_socket; // after m_target: closed before the target goes
};
