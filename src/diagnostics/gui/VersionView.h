#pragma once
// "... Version Information": the software version of every device of one
// kind. Master controllers, I/O cards, keypanels and bus expanders report
// theirs over the link into the document's version texts; PXB-16 units are
// asked directly over the device protocol, and a unit's text is blanked
// once its last answer is 20 seconds old. For keypanel ports that are
// channels of network audio cards the view can show the versions of the
// LUMO-1 devices behind them instead, which it asks itself over the cards'
// management port; a receiver thread queues their replies for the window
// thread, which stores them.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <QPointer>

#include "devices/NetDeviceSocket.h"
#include "devices/PXB16Units.h"
#include "diagnostics/LUMOStatusReceiver.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "ui/gui/MultiListView.h"

class CMEROComm;
class QAction;
class QCheckBox;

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
    static constexpr int kCapLUMOCards = 63;
    // LUMO-1 versions: the command, the key kind of their texts, and the
    // polls a device may leave unanswered before its text goes.
    static constexpr int kCmdLumoVersions = 32914;
    static constexpr uint32_t kLumoKeyKind = 13;
    static constexpr int kPollsBeforeBlank = 3;
    // The frame's menu the command is added to (the fourth).
    static constexpr int kLumoMenuIndex = 3;

    // Where the LUMO-1 version requests go; tests use a fake card's port.
    static uint16_t& LumoPort();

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
    // One row: its status and version; for an I/O card its card type and,
    // on a network audio card, the card's record.
    void RequestItemRefresh(int item) override;
    // The first pass asks for every row; later passes only for the rows
    // on screen.
    bool UsesBulkLoad() override { return true; }
    void RequestAllItems() override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // The version menu: port info and the downloads the selection takes.
    QMenu* CreateContextMenu() override;
    void LoadItems() override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    CommandState UpdateCommand(int commandId) override;
    void AddViewMenuItems() override;

    bool ShowsLumoVersions() const { return m_showLumoVersions; }
    QCheckBox* LumoBox() const { return m_lumoBox; }
    // The receiver's local port (0 without one).
    uint16_t LumoLocalPort() const { return m_lumo ? m_lumo->LocalPort() : 0; }

    CZunListCtrl* TheList() const { return List(); }
    const PXB16NameCache& PXB16Versions() const { return m_pxb16Versions; }

private:
    // A row of a later pass: as one item, and a PXB-16 unit asked again
    // directly, its text blanked once its last answer is too old.
    void RequestShownItem(int item);
    uint32_t UnitAddress(int item) const;
    void OnDeviceReply();
    void RedrawRowsOf(uint32_t address);
    CMEROComm* Link() const { return m_link ? m_link() : nullptr; }
    bool OffersLumoVersions() const;
    void ToggleLumoVersions();
    std::string LumoMenuText() const;
    // The channel device address of port item; 0 when it is none.
    uint32_t LumoDeviceAddress(int item) const;
    void PollLumoVersions();
    void OnLumoReplies();
    void RemoveMenuItems();

    // Set when a version view is made; the first request pass clears it.
    static bool s_firstRefresh;

    bool m_hasSecondColumn = false;
    std::function<CMEROComm*()> m_link;
    NetDeviceEndpoints m_endpoints;
    PXB16NameCache m_pxb16Versions;
    WidgetMessageTarget m_target;
    CNetDeviceSocket m_socket; // after m_target: closed before the target goes
    bool m_showLumoVersions = false;
    std::array<uint8_t, 1024> m_unansweredPolls{}; // by item - 1; window thread
    QCheckBox* m_lumoBox = nullptr;
    QPointer<QAction> m_menuSeparator;
    QPointer<QAction> m_menuItem;
    std::unique_ptr<CLUMOStatusReceiver> m_lumo; // after m_target: stopped before the target goes
};
