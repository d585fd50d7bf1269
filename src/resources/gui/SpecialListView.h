#pragma once
// "Special Lists": one special list at a time with its port members and the
// four GPI outputs (relays) of its function, each typed by number or chosen
// by alpha. Copy and paste carry the list with or without its relays.

#include <array>
#include <cstdint>
#include <string>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ItemView.h"

class CNumEdit;
class CZunComboBoxEx;
class QLabel;

class CSpecialListView : public CItemView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 4;
    static constexpr uint32_t kViewId = 151;
    static constexpr int kRefreshTimerId = 6;
    static constexpr int kRefreshPeriodMs = 5000;
    static constexpr int kRelaySlots = 4;
    // The relay number edits are at least this wide.
    static constexpr int kRelayEditWidth = 48;
    // Relay number edits 1411..1414 and their alpha combos 1415..1418.
    static constexpr int kFirstRelayEdit = 1411;
    static constexpr int kFirstRelayCombo = 1415;
    static constexpr int kDescription = 1741;

    CSpecialListView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    // ---- CItemView ----
    void OnInitialUpdate() override;
    CContext* GetViewContext() override { return CurrentContext(); }
    void SetBrowsedItem(int item) override;
    void RequestBrowsedItem(int item) override;
    void AfterBrowseReload(void* hint) override;
    bool IsItemModified(int item) override;
    void DiscardItemEdits(int item) override;
    int ApplyToSelection(int operation, int set) override;
    int GetCancelChangesStringId(int which) override;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    int CopyToBuffer(int formatIndex, std::span<uint8_t> buffer) override;
    bool PasteFromClipboard(int formatIndex, std::span<const uint8_t> data) override;
    QMenu* CreateContextMenu() override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    int BrowseColumnWidth() const override;
    int64_t MapHelpId(int64_t helpId) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // ---- State the tests read ----
    CNumEdit* RelayEdit(int slot) const { return m_relayEdits[size_t(slot)]; }
    CZunComboBoxEx* RelayCombo(int slot) const { return m_relayCombos[size_t(slot)]; }
    int ShownRelay(int slot) const { return m_shownRelays[size_t(slot)]; }
    QLabel* Description() const { return m_description; }
    CZunListCtrl* TheList() const { return List(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The relay rows from the browsed list's function.
    void RefreshRelayRows();
    bool AreRelaysLocked() const;
    // A typed relay number of slot, committed on Enter or on leaving the edit.
    void CommitTypedRelay(int slot);
    void OnRelayChosen(int slot);
    // Tells the operator the relays run from 0 to the GPI output count.
    void ShowRelayRange();
    // True (and the operator told the range) for a relay the user may not
    // use, chosen for a slot that does not hold it, typed or picked alike.
    bool RefuseRestrictedRelay(int slot, int relay);
    // Asks about a relay another slot holds; true when it may be stored.
    bool AcceptDuplicate(int slot, int relay);
    void StoreRelay(int slot, int relay);
    void RestoreRelayEdit(int slot, bool keepFocus);

    ResourceViewLink m_link;
    QLabel* m_description = nullptr;
    QLabel* m_relayHeading = nullptr;
    QLabel* m_alphaHeading = nullptr;
    std::array<CNumEdit*, kRelaySlots> m_relayEdits{};
    std::array<CZunComboBoxEx*, kRelaySlots> m_relayCombos{};
    std::array<int, kRelaySlots> m_shownRelays{};
    std::array<bool, kRelaySlots> m_typed{};
    bool m_committing = false;
};
