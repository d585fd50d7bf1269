#pragma once
// "Trunk Inspection": the operator picks one trunk port of the connected
// intercom and sees what runs over it: the trunk using it, the intercom and
// port at each end, a cascaded trunk, and on each side up to eight key
// assignments with their talk and listen lamps.

#include <array>
#include <functional>
#include <string>

#include "icom/KeyAssn.h"
#include "ui/gui/ListView.h"

class CMEROComm;
class CTrunkInspectResult;
class CZBMTLStatus;
class QGroupBox;
class QLabel;

class CTrunkInspectView : public CListView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 32;
    static constexpr uint32_t kFormId = 334;
    static constexpr int kRefreshTimerId = 31;
    static constexpr int kRefreshPeriodMs = 5000;
    static constexpr int kCapTrunkInspect = 47;
    // Control slots of the trunk port set (code 197) and the inspection (198).
    static constexpr int kControlTrunkPorts = 21;
    static constexpr int kControlInspect = 22;
    static constexpr int kRows = 8;
    // Controls the view shows the result in.
    static constexpr int kIdHeader = 2291, kIdCascade = 2292, kIdStartList = 2293, kIdEndList = 2294;
    static constexpr int kIdStartIntercom = 2311, kIdStartPort = 2312, kIdEndIntercom = 2313, kIdEndPort = 2314;
    static constexpr int kIdCascadeStartIntercom = 2315, kIdCascadeStartPort = 2316;
    static constexpr int kIdCascadeEndIntercom = 2317, kIdCascadeEndPort = 2318;
    static constexpr int kIdFirstStartRow = 2295, kIdFirstEndRow = 2303;
    static constexpr int kIdStartLamps = 2289, kIdEndLamps = 2290;

    CTrunkInspectView(CMEROeditDoc& doc, std::function<CMEROComm*()> link, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    CContext* GetViewContext() override { return CurrentContext(); }
    bool GetRowText(int item, std::string& text) override;
    void LoadItems() override;
    void RequestItemRefresh(int) override {}
    void OpenItemEditor(int) override {}
    void ClearItemChanged(int) override {}
    int GetCancelChangesStringId(int) override { return 0; }
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    // The port list's menu.
    QMenu* CreateContextMenu() override;
    // A start-side row holding an assignment gets the trunk port menu;
    // elsewhere the default menu.
    void ShowContextMenu(QWidget* window, int x, int y) override;

    // Shows the result the link holds.
    void ShowResult();

    CZunListCtrl* TheList() const { return List(); }
    QLabel* Label(int controlId) const;
    QGroupBox* Group(int controlId) const;
    QLabel* StartRow(int row) const { return m_startRows[size_t(row)]; }
    QLabel* EndRow(int row) const { return m_endRows[size_t(row)]; }
    CZBMTLStatus* StartLamps() const { return m_startLamps; }
    CZBMTLStatus* EndLamps() const { return m_endLamps; }
    const KeyAssn& CurrentEntry() const { return m_currentEntry; }

private:
    CMEROComm* Link() const { return m_link ? m_link() : nullptr; }
    bool IsOnline() const;
    std::string IntercomName(uint32_t intercom) const;
    std::string PortLine(uint32_t intercom, uint32_t port) const;
    std::string EntryText(const KeyAssn& entry) const;
    void GoToTrunkPort(int viewKind);
    void ReloadKeepingPort(bool rebuild);
    // Shows the trunk ports that arrived once no item edit is running.
    void ReloadTrunkPortsWhenFree();

    std::function<CMEROComm*()> m_link;
    std::array<KeyAssn, kRows> m_entryCopies{};
    KeyAssn m_currentEntry{};
    QWidget* m_panel;
    QGroupBox* m_header;
    QGroupBox* m_cascade;
    QGroupBox* m_startList;
    QGroupBox* m_endList;
    std::array<QLabel*, kRows> m_startRows{};
    std::array<QLabel*, kRows> m_endRows{};
    CZBMTLStatus* m_startLamps;
    CZBMTLStatus* m_endLamps;
    bool m_trunkPortsArrived = false; // a trunk-port set not shown yet
};
