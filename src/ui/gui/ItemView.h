#pragma once
// The base of the membership views: one browsed item of the view's kind at
// the top (chosen by number, by pick list or by Ctrl+Page Up/Down) and below
// it the candidate members with a Yes/No column. It owns the membership
// commands (make member, remove, invert) with one undo record each, the
// three scroll-enable boxes of assignable items, the member row texts, the
// browse history and the refresh answers. The decisions are in
// ui/ItemBrowseRules and ui/EditDialogRules.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/gui/ListView.h"

class CNumEdit;
class CZunCheckBox;
class CZunComboBoxEx;
class CZunGroupBox;
class QLabel;
class QPushButton;

// Control ids of the membership view templates.
namespace ItemViewIds {
constexpr int kNumber = 1401;
constexpr int kBrowseCombo = 1682;
constexpr int kProgramBox = 1468;
constexpr int kLocalBox = 1466;
constexpr int kTrunkBox = 1467;
constexpr int kScrollGroup = 1780;
constexpr int kSelectAll = 1428;
constexpr int kDeselectAll = 1429;
constexpr int kInvertSelections = 1430;
constexpr int kBrowseFrame = 2362;
constexpr int kCaption = 2381;
constexpr int kTallyGroup = 2225; // the party line view's tallies
} // namespace ItemViewIds

// Commands of the membership views.
namespace ItemViewCmd {
constexpr int kMakeFirst = 1496;
constexpr int kMakeSecond = 1498;
constexpr int kRemoveFirst = 1497;
constexpr int kRemoveSecond = 1499;
constexpr int kInvertFirst = 20025;
constexpr int kInvertSecond = 20026;
constexpr int kNextItem = 32895;      // Ctrl+Page Down
constexpr int kNextItemOther = 32938; // Ctrl+Shift+Page Down
constexpr int kPrevItem = 32896;      // Ctrl+Page Up
constexpr int kPrevItemOther = 32939; // Ctrl+Shift+Page Up
constexpr int kSearchBrowsed = 20045;
constexpr int kSearchMenu = 32773;
constexpr int kAfterInitialUpdate = 32874; // posted to the frame
} // namespace ItemViewCmd

namespace ItemViewMsg {
constexpr uint32_t kAlphaEdited = 0x8518; // refill the browse list
} // namespace ItemViewMsg

class CItemView : public CListView {
    Q_OBJECT
public:
    CItemView(uint32_t viewId, CMEROeditDoc& doc, QWidget* parent = nullptr);

    // ---- CListView ----
    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    using CListView::OnUpdate;
    bool PasteFromClipboard(int formatIndex, std::span<const uint8_t> data) override;
    int CopyToBuffer(int formatIndex, std::span<uint8_t> buffer) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    int GetSelectedResource(int listIndex, const CContext& place) override;
    void SelectResource(int itemNumber) override;
    void FocusMainControl() override;
    int64_t MapHelpId(int64_t helpId) override;
    bool GetRowText(int item, std::string& text) override;
    int GetItemCount() override;
    void LoadItems() override;
    bool ForEachSelected() override;
    bool AreSelectedLocked() override;
    // The user may not assign the row's item.
    bool ProcessItem(int item) override;
    bool IsItemLocked(int item) override;
    void PrintPageHeader(QPainter& painter, int page) override;
    void ClearItemChanged(int) override {}
    void OpenItemEditor(int) override {}
    int GetItemType(int) override { return m_memberKind; }
    // The view requests only its browsed item (RequestBrowsedItem).
    void RequestItemRefresh(int) override {}
    void ReloadCurrentItem(bool all) override;
    int GetPasteSourceItem() override { return m_browsedItem; }
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    CommandState UpdateCommand(int commandId) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // ---- The membership view's operations ----
    // The derived view takes a new browsed item (its controls, its place).
    virtual void SetBrowsedItem(int item) = 0;
    // The derived view queues the requests that read the item.
    virtual void RequestBrowsedItem(int item) = 0;
    virtual void DiscardItemEdits(int item);
    // operation 0 make member, 1 remove, 2 invert; set 0 the first
    // membership set, 1 the second. Answers 1 when the command did nothing
    // because of the selection or the lock, else 0.
    virtual int ApplyToSelection(int operation, int set);
    virtual int GetBrowseItemCount();
    virtual void RefreshBrowseCombo();
    virtual bool IsMembershipLocked();
    virtual bool IsItemModified(int item);
    virtual void MarkBrowseComboEntries();
    virtual bool IsBrowsedItemModified();
    virtual bool GetNumberFieldRange(int controlId, int& min, int& max, int& value);
    virtual void AfterBrowseReload(void* hint) { (void)hint; }
    // The width the derived view's own controls need in the column under
    // the browse frame, at the view's font; the frame is at least as wide.
    virtual int BrowseColumnWidth() const { return 0; }
    virtual void RefreshMemberControls();
    virtual void RefillBrowseCombo();
    virtual void AlignNumberEdit();
    // A new browsed number from the number edit (1401); false for other controls.
    virtual bool OnBrowseItemChanged(bool dataExchange, int controlId, int value);

    void BrowseNext();
    void BrowsePrev();
    void BrowseNextInList();
    void BrowsePrevInList();
    void ShowBrowsedItem();

    // ---- State the tests and the derived views read ----
    int BrowsedItem() const { return m_browsedItem; }
    bool IsBrowsedItemRestricted() const { return m_browsedRestricted; }
    bool IsNumberTyped() const { return m_numberTyped; }
    CNumEdit* NumberEdit() const { return m_numberEdit; }
    CZunComboBoxEx* BrowseCombo() const { return m_browseCombo; }
    CZunCheckBox* ScrollBoxOf(int controlId) const;
    QPushButton* SelectAllButton() const { return m_selectAll; }
    QPushButton* DeselectAllButton() const { return m_deselectAll; }
    QLabel* CaptionLabel() const { return m_captionLabel; }

protected:
    // The browse controls' frame (2362) and the place for derived controls
    // such as action buttons (created as children of the view).
    CZunGroupBox* BrowseFrame() const { return m_browseFrame; }
    // Registers an action button of the button column (1496 ... 1499 ...).
    void AddActionButton(QPushButton* button, int controlId);
    void RefreshNumberHighlight();
    void RecomputeRestricted();
    void RecordBrowseTime() { m_firstSortStamp = Now(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The caption over the member lists (control 2381, such as "Is
    // &Talking To..."); its mnemonic focuses the list. A view without one
    // shows none.
    void SetCaption(const std::string& caption);
    // A member list is never narrower than this many pixels per point of
    // the view's font size (none while the view keeps its template's font).
    static constexpr int kMinListWidthPerPoint = 20;
    int MinimumListWidth() const;
    // The caption's top edge in the view.
    static constexpr int kCaptionTop = 8;
    // The browse frame is never narrower than this.
    static constexpr int kMinBrowseWidth = 160;

    int m_browsedItem = 1;
    bool m_browsedRestricted = false;
    int m_memberKind = 0;
    // Member lists side by side: 1, or 2 in the crosspoint table view,
    // whose GetListCtrl answers its second list for index 0.
    int m_memberLists = 1;
    std::string m_caption;

private:
    void OnNumberEnter(int controlId);
    void OnNumberEscape(int controlId);
    void OnComboChosen();
    void OnComboClosed();
    void ToggleScrollBox(int controlId);
    // Select all, none or the others in the current list (1428, 1429, 1430).
    void ChangeListSelection(int controlId);
    void BrowseTo(int item, bool fromCombo);
    void SelectBrowsedEntry();
    void OnItemRefresh(uintptr_t code, intptr_t lParam);

    bool m_numberTyped = false;
    bool m_validating = false;
    CNumEdit* m_numberEdit = nullptr;
    CZunComboBoxEx* m_browseCombo = nullptr;
    CZunGroupBox* m_browseFrame = nullptr;
    QLabel* m_captionLabel = nullptr;
    CZunGroupBox* m_scrollGroup = nullptr;
    CZunCheckBox* m_programBox = nullptr;
    CZunCheckBox* m_localBox = nullptr;
    CZunCheckBox* m_trunkBox = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_deselectAll = nullptr;
    QPushButton* m_invertSelections = nullptr;
    std::vector<QPushButton*> m_actionButtons;
};
