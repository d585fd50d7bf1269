#pragma once
// "Party Lines": one party line at a time with, per port, whether it talks
// and listens on it and, online, whether the port's party line key is
// active; and the party line's local and trunk tally options.

#include <cstdint>
#include <string>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ItemView.h"

class CPartyLine;
class CZunCheckBox;
class CZunGroupBox;
class QLabel;

class CPartyLineView : public CItemView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 1;
    static constexpr uint32_t kViewId = 131;
    static constexpr int kRefreshTimerId = 5;
    static constexpr int kRefreshPeriodMs = 5000;
    static constexpr int kDescription = 1741;
    static constexpr int kTallyGroup = ItemViewIds::kTallyGroup;
    static constexpr int kLocalTallyBox = 2217;
    static constexpr int kTrunkTallyBox = 2203;

    CPartyLineView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    // ---- CItemView ----
    void OnInitialUpdate() override;
    CContext* GetViewContext() override { return CurrentContext(); }
    bool GetRowText(int item, std::string& text) override;
    void SetBrowsedItem(int item) override;
    void RequestBrowsedItem(int item) override;
    void AfterBrowseReload(void* hint) override;
    int GetCancelChangesStringId(int which) override;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    QMenu* CreateContextMenu() override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    int BrowseColumnWidth() const override;

    // ---- State the tests read ----
    CZunCheckBox* LocalTallyBox() const { return m_localTally; }
    CZunCheckBox* TrunkTallyBox() const { return m_trunkTally; }
    CZunGroupBox* TallyGroup() const { return m_tallyGroup; }
    QLabel* Description() const { return m_description; }
    CZunListCtrl* TheList() const { return List(); }

private:
    CPartyLine* BrowsedPartyLine() const;
    // The tally boxes from the browsed party line.
    void RefreshTallyBoxes();
    // A click of " Local" (local true) or " Trunk".
    void ToggleTally(bool local);

    ResourceViewLink m_link;
    QLabel* m_description = nullptr;
    CZunGroupBox* m_tallyGroup = nullptr;
    CZunCheckBox* m_localTally = nullptr;
    CZunCheckBox* m_trunkTally = nullptr;
};
