#pragma once
// The two-row panel views (RWS-32 and MFL-32 are one design): the panel's
// two sets side by side, each one setup page of sixteen keys (keys 9-16 over
// 1-8) with an R button per key, a page selector, a page map "..." menu and
// a page lock; above them the panel selectors, the connection lamp and, by
// panel, the physical panel selector. ONLINE the shown panel is read again
// about every five seconds; keys take drops by modifier, and the panel's
// record goes to the clipboard.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QPointer>

#include "panels/TwoRowPanelRules.h"
#include "panels/gui/PanelFamilyView.h"
#include "panels/gui/TwoRowAssnEdit.h"

class CAssignmentPanel;
class CZunCheckBox;
class CZunComboBoxEx;
class QAction;
class QGroupBox;
class QLabel;
class QPushButton;

// The control ids of one family's form.
struct TwoRowControlIds {
    int panelGroup, numberCombo, nameCombo;
    std::array<int, 2> setGroup, pageCombo, pageStatic, mapButton, pageLock; // set 1, set 2
};

class CTwoRowPanelView : public CPanelFamilyView, public TwoRowKeyOwner {
    Q_OBJECT
public:
    static constexpr int kFirstRestrictId = 2000, kFirstKeyId = 2032;
    static constexpr int kLampId = 2200, kPhysicalGroupId = 2379, kPhysicalComboId = 2934;

    ~CTwoRowPanelView() override;

    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    using CPanelFamilyView::OnUpdate;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    void FocusSecondaryControl() override;
    int64_t MapHelpId(int64_t helpId) override;
    int GetTitleStringId() const override { return m_family.titleId; }
    bool ClaimsCommand(int commandId) const override;
    CommandState UpdateCommand(int commandId) override;
    bool OnCommand(int commandId) override;
    void AddViewMenuItems() override;

    // Clipboard: the family's format, the panel's 1108-byte record.
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    int CopyToBuffer(int formatIndex, std::span<uint8_t> buffer) override;
    bool CanPaste(int formatIndex) override;
    bool PasteFromClipboard(int formatIndex, std::span<const uint8_t> data) override;
    // The family's setup page report over every panel.
    void PrintView(QPrinter& printer) override;

    // TwoRowKeyOwner
    const TwoRowFamily& Family() const override { return m_family; }
    CTwoRowAssnEdit* TwoRowKeyEdit(bool firstSet, int key) const override;
    void OnTwoRowKeyCommitted() override { UpdatePanelSelectors(); }
    bool TwoRowHasUnsentChanges() const override { return IsPanelChanged(m_panel); }
    CKeyAssnGrid* TwoRowPalette() const override { return Palette(); }

    // What the operator does.
    void ChoosePhysicalPanel(int index);
    void ChoosePage(bool firstSet, uint32_t itemData);
    void OnPageMap(bool firstSet);
    void OnPageLockClicked(bool firstSet);
    void OnRestrictClicked(bool firstSet, int key, Qt::KeyboardModifiers modifiers);
    void ToggleSelectedRestrict();
    void ChooseSelectedKey();
    void SwitchMode();
    void CancelChanges() override;

    void RefreshScreen() override;
    bool IsPanelChanged(int panel) const override;

    // The page map menu's choice among its items (a pop-up at the "..."
    // button by default); 0 for none.
    using PageMapChooser = std::function<int(const std::vector<PageMapItem>&)>;
    void SetPageMapChooser(PageMapChooser chooser) { m_pageMapChooser = std::move(chooser); }

    // For the frame and tests.
    int PhysicalPanel() const { return m_physicalPanel; }
    int ShownPage(bool firstSet) const { return m_page[firstSet ? 0 : 1]; }
    bool IsByPanel() const { return ByPanel(); }
    CTwoRowAssnEdit* SelectedKey() const { return static_cast<CTwoRowAssnEdit*>(m_selectedKey); }
    CZunCheckBox* RestrictButton(bool firstSet, int key) const { return m_restrict[SetIndex(firstSet)][size_t(key)]; }
    CZunCheckBox* PageLockBox(bool firstSet) const { return m_pageLock[SetIndex(firstSet)]; }
    CZunComboBoxEx* PageCombo(bool firstSet) const { return m_pageCombo[SetIndex(firstSet)]; }
    QLabel* PageStatic(bool firstSet) const { return m_pageStatic[SetIndex(firstSet)]; }
    QPushButton* PageMapButton(bool firstSet) const { return m_mapButton[SetIndex(firstSet)]; }
    CZunComboBoxEx* PhysicalCombo() const { return m_physicalCombo; }
    QAction* ModeMenuItem() const { return m_menuItem; }
    TwoRowLocks Locks() const;
    // The key edit under a point of the view; null for none.
    CTwoRowAssnEdit* KeyEditAt(const QPoint& point) const { return static_cast<CTwoRowAssnEdit*>(KeyAt(point)); }

protected:
    CTwoRowPanelView(const TwoRowFamily& family, const TwoRowControlIds& ids, CMEROeditDoc& doc,
                     ResourceViewLink link, std::function<CKeyAssnGrid*()> palette, QWidget* parent);
    // Each family makes its own key edits.
    virtual CTwoRowAssnEdit* MakeKeyEdit(QWidget* parent, int controlId) = 0;
    // The mode flag of the family, shared by its views for the whole run.
    virtual bool& ByPanel() const = 0;
    void BuildControls();

    void QueuePanelReads(CMEROComm& comm) override;
    std::string PanelName(int panel, int count, int frames, bool withFrames) const override;
    void ClearPanelChanges(int panel) override;
    void MoveByArrow(CPanelAssnEdit* from, int direction) override;
    void RecordKeySelection(CPanelAssnEdit* edit) override;
    bool KeepsSelectedKey() const override { return false; }
    bool AcceptsDrop(const QMimeData* mime, CPanelAssnEdit* target, KeyAssn& dragged) const override;
    void DropOnKey(int effect, CPanelAssnEdit& target, const KeyAssn& dragged) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static size_t SetIndex(bool firstSet) { return firstSet ? 0 : 1; }
    CAssignmentPanel* PanelObject(int panel) const;
    std::array<uint32_t, 4> PanelPages(bool firstSet) const;
    void SetPanelPage(bool firstSet, int index, uint32_t page);
    void ShowModeControls();
    void FillPageCombo(bool firstSet);
    void RefreshSet(bool firstSet, const TwoRowLocks& locks);
    bool IsMainPageKey(bool firstSet, int key) const;
    void StepPage(bool forwards);
    bool IsAnyComboDroppedDown() const;
    int ChooseFromPageMap(bool firstSet, const std::vector<PageMapItem>& items);

    const TwoRowFamily& m_family;
    TwoRowControlIds m_ids;
    PageMapChooser m_pageMapChooser;
    int m_physicalPanel = 0;
    std::array<int, 2> m_page{0, 0};
    Qt::KeyboardModifiers m_clickModifiers;
    std::array<std::array<CTwoRowAssnEdit*, 16>, 2> m_keys{};
    std::array<std::array<CZunCheckBox*, 16>, 2> m_restrict{};
    std::array<QGroupBox*, 2> m_setGroup{};
    std::array<CZunComboBoxEx*, 2> m_pageCombo{};
    std::array<QLabel*, 2> m_pageStatic{};
    std::array<QPushButton*, 2> m_mapButton{};
    std::array<CZunCheckBox*, 2> m_pageLock{};
    QGroupBox* m_physicalGroup = nullptr;
    CZunComboBoxEx* m_physicalCombo = nullptr;
    QPointer<QAction> m_menuItem;
    QPointer<QAction> m_menuSeparator;
};
