#pragma once
// "... Status": the live state of the connected intercom's hardware items
// of one kind (controllers, I/O cards, ports, panels, trunk masters ...):
// address, communication state, type, four error counters (or, for ports,
// poll delay, requests, power ups and panel type) and description. The
// view polls the items it lists and clears their counters on request.

#include <functional>
#include <string>

#include <QPointer>

#include "ui/gui/MultiListView.h"

class CMEROComm;
class QAction;
class QCheckBox;
class QPushButton;

class CStatusView : public CMultiListView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 18;
    static constexpr uint32_t kFormId = 242;
    static constexpr int kRefreshTimerId = 14;
    static constexpr int kRefreshPeriodMs = 2000;
    static constexpr int kIdClear = 1113;
    static constexpr int kCmdRemoveTrunkPort = 1114;
    static constexpr int kCmdPortInfo = 32914;
    // The frame menu the port information command goes into (0-based).
    static constexpr int kPortInfoMenuIndex = 3;
    // The first column of kinds without a heading of their own.
    static constexpr const char* kOtherKindHeading = "Item";

    // statusKind: 0 controllers, 1 I/O cards, 2 ports, 3 RWS, 5 standby
    // controllers, 8 trunk masters, 9 KYB, 10 RWS and DMT, 12 crosspoint
    // controllers (others show as "Machine Status").
    CStatusView(CMEROeditDoc& doc, int statusKind, std::function<CMEROComm*()> link, QWidget* parent = nullptr);
    ~CStatusView() override;

    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    void OnDestroy() override;
    CContext* GetViewContext() override { return CurrentContext(); }
    bool GetRowText(int item, std::string& text) override;
    int GetItemCount() override;
    void RequestItemRefresh(int item) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    CommandState UpdateCommand(int commandId) override;
    void AddViewMenuItems() override;
    // The status menu: port lines, clears, downloads and the LUMO dialogs.
    QMenu* CreateContextMenu() override;

    // Queues the requests of every row (and the clears under way).
    void RequestAll();
    void ClearErrors();
    void RemoveTrunkPortStatus();
    void TogglePortInfo();

    CZunListCtrl* TheList() const { return List(); }
    QPushButton* ClearButton() const { return m_clearButton; }
    QCheckBox* PortInfoBox() const { return m_portInfoBox; }
    QAction* PortInfoMenuItem() const { return m_menuItem; }
    bool ShowsPortInfo() const { return m_showPortInfo; }
    int FirstCounterColumn() const { return m_firstCounterColumn; }
    std::string Title() const;

private:
    struct ClearState {
        bool clearing = false;
        bool clearAll = false;
        bool messageCounters = false;
        bool badCut = false;
        bool keyClosures = false;
        bool errorCounters = false;
        bool trunkPort = false;
    };

    CMEROComm* Link() const { return m_link ? m_link() : nullptr; }
    bool HasPortInfo() const;
    void SetCounterHeadings();
    void QueueClears(CMEROComm& link, int index);
    void QueueAllClears(CMEROComm& link, uint32_t count);
    std::vector<int> SelectedItems() const;
    void RemoveViewMenuItems();
    bool IsOnline() const;

    std::function<CMEROComm*()> m_link;
    bool m_showPortInfo = false;
    bool m_hasSecondColumn = false;
    bool m_portInfoFirstLoad = true;
    int m_firstCounterColumn = 0;
    int m_descriptionKind = -1; // item kind of the descriptions; -1 none
    ClearState m_clear;
    QPushButton* m_clearButton;
    QCheckBox* m_portInfoBox;
    QPointer<QAction> m_menuSeparator;
    QPointer<QAction> m_menuItem;
};
