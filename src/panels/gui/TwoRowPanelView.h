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

#include "model/MEROeditDoc.h"
#include "panels/TwoRowPanelRules.h"
#include "panels/gui/TwoRowAssnEdit.h"
#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ZunFormView.h"

class CAssignmentPanel;
class CKeyAssnGrid;
class CZBMSingle;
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

class CTwoRowPanelView : public CZunFormView, public TwoRowKeyOwner, public DocumentObserver {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 5000;
    static constexpr int kFirstRestrictId = 2000, kFirstKeyId = 2032;
    static constexpr int kLampId = 2200, kPhysicalGroupId = 2379, kPhysicalComboId = 2934;

    ~CTwoRowPanelView() override;

    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    void OnUpdate(DocumentObserver* sender, int hint, void* hintObject) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    void FocusMainControl() override;
    void FocusSecondaryControl() override;
    CContext* GetViewContext() override;
    int GetSelectedResource(int listIndex, const CContext& place) override;
    int64_t MapHelpId(int64_t helpId) override;
    int GetTitleStringId() const override { return m_family.titleId; }
    bool ClaimsCommand(int commandId) const override;
    CommandState UpdateCommand(int commandId) override;
    bool OnCommand(int commandId) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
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
    CKeyAssnGrid* TwoRowPalette() const override { return m_palette ? m_palette() : nullptr; }

    // What the operator does.
    void SelectPanel(int panel);
    void ChoosePhysicalPanel(int index);
    void ChoosePage(bool firstSet, uint32_t itemData);
    void OnPageMap(bool firstSet);
    void OnPageLockClicked(bool firstSet);
    void OnRestrictClicked(bool firstSet, int key, Qt::KeyboardModifiers modifiers);
    void ToggleSelectedRestrict();
    void ChooseSelectedKey();
    void SwitchMode();
    void CancelChanges();

    void RequestPanelData();
    void RefreshScreen();
    void FillPanelList();
    void UpdatePanelSelectors();
    bool IsPanelChanged(int panel) const;

    // The page map menu's choice among its items (a pop-up at the "..."
    // button by default); 0 for none.
    using PageMapChooser = std::function<int(const std::vector<PageMapItem>&)>;
    void SetPageMapChooser(PageMapChooser chooser) { m_pageMapChooser = std::move(chooser); }

    // For the frame and tests.
    int PanelNumber() const { return m_panel; }
    int PhysicalPanel() const { return m_physicalPanel; }
    int ShownPage(bool firstSet) const { return m_page[firstSet ? 0 : 1]; }
    bool IsByPanel() const { return ByPanel(); }
    bool IsLampOn() const { return m_lampOn; }
    CTwoRowAssnEdit* SelectedKey() const { return m_selectedKey; }
    CZunCheckBox* RestrictButton(bool firstSet, int key) const { return m_restrict[SetIndex(firstSet)][size_t(key)]; }
    CZunCheckBox* PageLockBox(bool firstSet) const { return m_pageLock[SetIndex(firstSet)]; }
    CZunComboBoxEx* PageCombo(bool firstSet) const { return m_pageCombo[SetIndex(firstSet)]; }
    QLabel* PageStatic(bool firstSet) const { return m_pageStatic[SetIndex(firstSet)]; }
    QPushButton* PageMapButton(bool firstSet) const { return m_mapButton[SetIndex(firstSet)]; }
    CZunComboBoxEx* PanelNumberCombo() const { return m_panelNumberCombo; }
    CZunComboBoxEx* PanelNameCombo() const { return m_panelNameCombo; }
    CZunComboBoxEx* PhysicalCombo() const { return m_physicalCombo; }
    QAction* ModeMenuItem() const { return m_menuItem; }
    TwoRowLocks Locks() const;
    // The key edit under a point of the view; null for none.
    CTwoRowAssnEdit* KeyEditAt(const QPoint& point) const;

protected:
    CTwoRowPanelView(const TwoRowFamily& family, const TwoRowControlIds& ids, CMEROeditDoc& doc,
                     ResourceViewLink link, std::function<CKeyAssnGrid*()> palette, QWidget* parent);
    // Each family makes its own key edits.
    virtual CTwoRowAssnEdit* MakeKeyEdit(QWidget* parent, int controlId) = 0;
    // The mode flag of the family, shared by its views for the whole run.
    virtual bool& ByPanel() const = 0;
    void BuildControls();
    CMEROeditDoc& Doc() const { return m_doc; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static size_t SetIndex(bool firstSet) { return firstSet ? 0 : 1; }
    CAssignmentPanel* PanelObject(int panel) const;
    int PanelCount() const;
    std::array<uint32_t, 4> PanelPages(bool firstSet) const;
    void SetPanelPage(bool firstSet, int index, uint32_t page);
    void ShowModeControls();
    void FillPageCombo(bool firstSet);
    void RefreshSet(bool firstSet, const TwoRowLocks& locks);
    bool IsMainPageKey(bool firstSet, int key) const;
    void StepPage(bool forwards);
    void StepPanel(bool forwards);
    bool IsTypingHeld() const;
    bool IsAnyComboDroppedDown() const;
    bool AcceptsDrop(const QMimeData* mime, CTwoRowAssnEdit* target, KeyAssn& dragged) const;
    int ChooseFromPageMap(bool firstSet, const std::vector<PageMapItem>& items);
    void MoveByArrow(CTwoRowAssnEdit* from, int direction);

    const TwoRowFamily& m_family;
    TwoRowControlIds m_ids;
    CMEROeditDoc& m_doc;
    ResourceViewLink m_link;
    std::function<CKeyAssnGrid*()> m_palette;
    PageMapChooser m_pageMapChooser;
    int m_panel = 1;
    int m_physicalPanel = 0;
    std::array<int, 2> m_page{0, 0};
    int m_timerId = 0;
    bool m_lampOn = false;
    Qt::KeyboardModifiers m_clickModifiers;
    CTwoRowAssnEdit* m_selectedKey = nullptr;
    std::array<std::array<CTwoRowAssnEdit*, 16>, 2> m_keys{};
    std::array<std::array<CZunCheckBox*, 16>, 2> m_restrict{};
    std::array<QGroupBox*, 2> m_setGroup{};
    std::array<CZunComboBoxEx*, 2> m_pageCombo{};
    std::array<QLabel*, 2> m_pageStatic{};
    std::array<QPushButton*, 2> m_mapButton{};
    std::array<CZunCheckBox*, 2> m_pageLock{};
    QGroupBox* m_panelGroup = nullptr;
    CZunComboBoxEx* m_panelNumberCombo = nullptr;
    CZunComboBoxEx* m_panelNameCombo = nullptr;
    CZBMSingle* m_lamp = nullptr;
    QGroupBox* m_physicalGroup = nullptr;
    CZunComboBoxEx* m_physicalCombo = nullptr;
    QPointer<QAction> m_menuItem;
    QPointer<QAction> m_menuSeparator;
    int m_keyWidth = 40;
    int m_keyHeight = 22;
};
