#pragma once
// "Vox Settings": every port with its VOX support, state, threshold, hold
// time and live audio, and the commands that enable, disable, set and step
// them for the selected ports, as pending changes or as real-time changes
// sent at once.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ItemView.h"

class CVoxSettings;
class CZunCheckBox;
class CZunGroupBox;
class CZunSpinner;
class QLabel;
class QPushButton;
class QSlider;

class CVoxView : public CItemView {
    Q_OBJECT
public:
    static constexpr uint32_t kViewId = 499;
    static constexpr int kThresholdSpinner = 2965;
    static constexpr int kHoldSpinner = 2966;
    static constexpr int kThresholdSet = 2970;
    static constexpr int kHoldSet = 2971;
    static constexpr int kEnabledOnly = 2973;
    static constexpr int kThresholdSlider = 2974;
    static constexpr int kHoldSlider = 2975;
    static constexpr int kThresholdText = 2976;
    static constexpr int kHoldText = 2977;
    // The left column is never narrower than this.
    static constexpr int kMinColumnWidth = 220;
    static constexpr int kRealTime = 1726;
    static constexpr int kEnable = 1496;
    static constexpr int kDisable = 1497;
    static constexpr int kResetThreshold = 4959;
    static constexpr int kResetHold = 4962;
    static constexpr int kRefreshTimerId = 35;
    static constexpr int kRefreshPeriodMs = 2000;
    static constexpr int kMaxSelected = 1024;
    // One load in six also reads the settings; the others only the activity.
    static constexpr int kFullReadEvery = 6;

    CVoxView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    // ---- The view's own operations ----
    // Changes each selected, unlocked port's settings under one undo entry.
    void ChangeSelected(const std::function<void(CVoxSettings&)>& change);
    void SetThreshold(int value, bool relative);
    void SetHoldTime(int value, bool relative);
    bool HasVoxChange(int port);
    void UpdateThresholdText();
    void UpdateHoldTimeText();

    // ---- CItemView ----
    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    using CItemView::OnUpdate;
    CContext* GetViewContext() override { return CurrentContext(); }
    QMenu* CreateContextMenu() override;
    bool GetRowText(int item, std::string& text) override;
    bool IsItemLocked(int item) override;
    bool AreSelectedLocked() override;
    void LoadItems() override;
    void RequestItemRefresh(int item) override;
    void SetBrowsedItem(int) override {}
    void RequestBrowsedItem(int) override {}
    // There is no browsed item to type.
    bool GetNumberFieldRange(int, int&, int&, int&) override { return false; }
    int ApplyToSelection(int operation, int set) override;
    bool IsItemModified(int item) override { return HasVoxChange(item); }
    void ReloadCurrentItem(bool all) override;
    int GetCancelChangesStringId(int which) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    int BrowseColumnWidth() const override;

    // The run's flags and load counter.
    static bool& RealTimeFlag();
    static bool& EnabledOnlyFlag();
    static int& LoadCounter();

    // ---- State the tests read ----
    CZunListCtrl* TheList() const { return List(); }
    QSlider* Slider(int controlId) const { return controlId == kHoldSlider ? m_holdSlider : m_thresholdSlider; }
    QLabel* ValueText(int controlId) const { return controlId == kHoldText ? m_holdText : m_thresholdText; }
    CZunSpinner* Spinner(int controlId) const { return controlId == kHoldSpinner ? m_holdSpinner : m_thresholdSpinner; }
    CZunCheckBox* RealTimeBox() const { return m_realTimeBox; }
    CZunCheckBox* EnabledOnlyBox() const { return m_enabledOnlyBox; }
    QPushButton* Button(int controlId) const;

private:
    bool IsViewLocked() const;
    std::vector<int> SelectedPorts(bool lastFirst) const;
    // Real-time changes on and in force now (ONLINE).
    bool SendsAtOnce();
    void RecordUndo(bool any);
    // Stores the port's new settings: pending, or sent at once in real time.
    void Commit(int port);
    void RebuildRow(int port);
    void OnRealTime();
    void OnSpinner(int controlId);

    ResourceViewLink m_link;
    CZunGroupBox* m_thresholdGroup = nullptr;
    CZunGroupBox* m_holdGroup = nullptr;
    CZunGroupBox* m_optionsGroup = nullptr;
    CZunSpinner* m_thresholdSpinner = nullptr;
    CZunSpinner* m_holdSpinner = nullptr;
    QLabel* m_thresholdText = nullptr;
    QLabel* m_holdText = nullptr;
    QSlider* m_thresholdSlider = nullptr;
    QSlider* m_holdSlider = nullptr;
    CZunCheckBox* m_enabledOnlyBox = nullptr;
    CZunCheckBox* m_realTimeBox = nullptr;
    std::vector<std::pair<int, QPushButton*>> m_buttons;
};
