#pragma once
// The level views: one list of the items that carry a level, a level combo
// with Set and Reset, spinners that step the levels of the selected rows,
// and a " Show Non-Unity Only" filter. CVolumeView is the common part;
// CPortVolView lists the levels at which the browsed port listens to every
// port (crosspoint gains, kind 38) or every party line (kind 39), as
// indexes into the crosspoint gain table, where a lower index is louder.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ItemView.h"

class CContextMenu;
class ContextMenuOwner;
class CZunCheckBox;
class CZunComboBox;
class CZunGroupBox;
class CZunSpinner;
class QLabel;
class QPushButton;

class CVolumeView : public CItemView {
    Q_OBJECT
public:
    // Controls and commands.
    static constexpr int kLevelCombo = 1739;
    static constexpr int kNonUnityOnly = 1727;
    static constexpr int kSpinner1 = 1795;
    static constexpr int kSpinner2 = 1796;
    static constexpr int kResetFirst = 4959;
    static constexpr int kSetFirst = 4960;
    static constexpr int kSetSecond = 4961;
    static constexpr int kResetSecond = 4962;
    static constexpr int kGainLabel = 1738;
    static constexpr int kMaxSelected = 1024;
    // The left column is never narrower than this.
    static constexpr int kMinColumnWidth = 200;

    CVolumeView(uint32_t viewId, CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    // ---- The level operations (which: 1 the first value, 0 the second) ----
    virtual void SetLevel(int which, int value, bool relative);
    // The level cells of the item, without the trailing tab; false when the
    // filter hides the row.
    virtual bool GetLevelText(int item, std::string& text) = 0;
    virtual int GetLevel(int item, int which) = 0;
    virtual bool HasLevelChange(int item) = 0;
    virtual void FillLevelCombo() = 0;
    virtual void StoreLevel(int item, int level, int which) = 0;

    // ---- CItemView ----
    void OnInitialUpdate() override;
    bool GetRowText(int item, std::string& text) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    int BrowseColumnWidth() const override;
    // The derived view's menu over an owner that quotes the level combo.
    QMenu* CreateContextMenu() override;

    // ---- State the tests read ----
    CZunComboBox* LevelCombo() const { return m_levelCombo; }
    CZunCheckBox* NonUnityBox() const { return m_nonUnityBox; }
    CZunSpinner* Spinner(int controlId) const { return controlId == kSpinner2 ? m_spinner2 : m_spinner1; }
    QPushButton* Button(int controlId) const;
    bool ShowsNonUnityOnly() const { return m_nonUnityOnly; }
    CZunListCtrl* TheList() const { return List(); }

protected:
    // The right-click menu of the view's kind; none by default.
    virtual std::unique_ptr<CContextMenu> NewContextMenu(const ContextMenuOwner& owner);
    // The undo entry a change records (one per command).
    virtual void RecordUndo();
    // The view locked as a whole for the user (every row locked).
    virtual bool IsViewLocked() { return false; }
    // The process-wide filter flag of the view's kind.
    virtual bool& NonUnityFlag() = 0;
    // Runs a spinner press of control id.
    void OnSpinner(int controlId);
    // The combo entry's level in the first (which 1) or second value's terms.
    int ComboLevel(int which) const;
    void AddLevelButton(QPushButton* button, int controlId);
    void RebuildRow(int item);

    ResourceViewLink m_link;
    CZunComboBox* m_levelCombo = nullptr;
    CZunCheckBox* m_nonUnityBox = nullptr;
    CZunSpinner* m_spinner1 = nullptr;
    CZunSpinner* m_spinner2 = nullptr;
    CZunGroupBox* m_gainGroup = nullptr;
    CZunGroupBox* m_optionsGroup = nullptr;
    QLabel* m_gainLabel = nullptr;
    bool m_nonUnityOnly = false;
    // A spinner half equal to the sense steps by -1, the other by +1.
    int m_spinnerSense = 0;
    int m_unity1 = 0;
    int m_unity2 = 0;
    int m_comboUnity = 0;
    int m_max = 255;
    int m_min = 0;
    bool m_hasBrowse = true;
    // Shown right under the browse frame (the browsed port's description).
    QWidget* m_underBrowse = nullptr;

private:
    std::vector<std::pair<int, QPushButton*>> m_levelButtons;
};

class CPortVolView : public CVolumeView {
    Q_OBJECT
public:
    static constexpr uint32_t kViewId = 250;
    static constexpr int kDescription = 1741;
    static constexpr int kRefreshTimerId = 23;
    static constexpr int kRefreshPeriodMs = 10000;

    CPortVolView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    // ---- CVolumeView ----
    bool GetLevelText(int item, std::string& text) override;
    int GetLevel(int item, int which) override;
    bool HasLevelChange(int item) override;
    void FillLevelCombo() override;
    void StoreLevel(int item, int level, int which) override;
    void SetLevel(int which, int value, bool relative) override;

    // ---- CItemView ----
    void OnInitialUpdate() override;
    CContext* GetViewContext() override { return CurrentContext(); }
    int GetItemCount() override;
    int GetItemType(int item) override;
    bool IsItemLocked(int item) override;
    bool AreSelectedLocked() override;
    bool IsItemModified(int item) override;
    void SetBrowsedItem(int item) override;
    void RequestBrowsedItem(int item) override;
    void AfterBrowseReload(void* hint) override;
    int GetCancelChangesStringId(int which) override;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    // The view shows another kind than its place names: an undo restore
    // builds it again.
    bool HasItemChanged() const override;

    // The filter shared by the crosspoint and party line gain views.
    static bool& SharedNonUnityFlag();

protected:
    bool& NonUnityFlag() override { return SharedNonUnityFlag(); }
    // The crosspoint or party line gains menu; none for another kind.
    std::unique_ptr<CContextMenu> NewContextMenu(const ContextMenuOwner& owner) override;

private:
    bool IsPartyLines() const { return m_itemKind == 39; }
    QLabel* m_description = nullptr;
};
