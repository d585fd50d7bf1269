#pragma once
// "KLB Link Status" / "KLC Link Status": one row per bus expander card of the
// connected intercom with whether the card answers, whether it is the active
// or standby one of its pair, each link's state and reach, and the audio
// port ranges the links carry. The selected cards take firmware through the
// download dialog the multi-list base hands jobs to.

#include <functional>
#include <string>

#include "ui/gui/ListView.h"

class CMEROComm;

class CKLBLinkView : public CListView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 30;
    static constexpr uint32_t kFormId = 373;
    static constexpr int kRefreshTimerId = 29;
    static constexpr int kRefreshPeriodMs = 5000;
    // KLC cards with three links.
    static constexpr int kCapThreeLinks = 93;
    // The help topics of the two kinds of bus expander cards.
    static constexpr uint32_t kHelpIdKLB = 331;
    static constexpr uint32_t kHelpIdKLC = 332;
    // Card types a download names.
    static constexpr int kCardTypeKLB = 3;
    static constexpr int kCardTypeKLC = 7;
    // Request manager slots: card status (35) and bus expander links (196).
    static constexpr int kSlotCardStatus = 245;
    static constexpr int kSlotLinks = 258;
    static constexpr const char* kFirmwareFilter = "Hex files (*.hex)|*.hex|All files (*.*)|*.*||";

    CKLBLinkView(CMEROeditDoc& doc, std::function<CMEROComm*()> link, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    uint32_t GetViewId() const override;
    CContext* GetViewContext() override { return CurrentContext(); }
    bool GetRowText(int row, std::string& text) override;
    int GetItemCount() override;
    void LoadItems() override;
    void RequestItemRefresh(int row) override;
    void OpenItemEditor(int) override {}
    void ClearItemChanged(int) override {}
    int GetCancelChangesStringId(int) override { return 0; }
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    CommandState UpdateCommand(int commandId) override;
    // The firmware download alone; no menu when downloads are not allowed.
    QMenu* CreateContextMenu() override;

    CZunListCtrl* TheList() const { return List(); }
    bool HasThreeLinks() const { return m_threeLinks; }

private:
    // The I/O card index (0-based) of row (1-based); -1 outside the list.
    int CardIndexOfRow(int row) const;
    void StartFirmwareDownload();

    std::function<CMEROComm*()> m_link;
    bool m_threeLinks = false;
};
