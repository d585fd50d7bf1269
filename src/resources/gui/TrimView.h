#pragma once
// "Input/Output Gains": every port with its input and output trim, set from
// the combo, stepped by half a dB with the spinners, or reset to unity,
// either as pending changes or, where the intercom takes them, as
// real-time changes sent at once. Trims are read and written only through
// the document's locked accessors: the link's worker reads them too.

#include "resources/gui/VolumeView.h"

class CTrimView : public CVolumeView {
    Q_OBJECT
public:
    static constexpr uint32_t kViewId = 247;
    static constexpr int kRealTime = 1726;
    static constexpr int kRefreshTimerId = 21;
    static constexpr int kRefreshPeriodMs = 10000;

    CTrimView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    // ---- CVolumeView ----
    bool GetLevelText(int item, std::string& text) override;
    int GetLevel(int item, int which) override;
    bool HasLevelChange(int item) override;
    void FillLevelCombo() override;
    void StoreLevel(int item, int level, int which) override;

    // ---- CItemView ----
    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    using CItemView::OnUpdate;
    CContext* GetViewContext() override { return CurrentContext(); }
    void LoadItems() override;
    void RequestItemRefresh(int item) override;
    void SetBrowsedItem(int) override {}
    void RequestBrowsedItem(int) override {}
    // There is no browsed item to type.
    bool GetNumberFieldRange(int, int&, int&, int&) override { return false; }
    bool IsItemModified(int item) override;
    // The view browses nothing: only the user's right and the rows' ports lock.
    bool AreSelectedLocked() override { return IsViewLocked() || CListView::AreSelectedLocked(); }
    void ReloadCurrentItem(bool all) override;
    int GetCancelChangesStringId(int which) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // The run's " Real-Time Changes" flag.
    static bool& RealTimeFlag();
    CZunCheckBox* RealTimeBox() const { return m_realTimeBox; }
    int FirstUnity() const { return m_unity1; }
    int SecondUnity() const { return m_unity2; }

protected:
    void RecordUndo() override;
    bool IsViewLocked() override;
    bool& NonUnityFlag() override;
    std::unique_ptr<CContextMenu> NewContextMenu(const ContextMenuOwner& owner) override;

private:
    // Real-time changes on and in force now (ONLINE).
    bool SendsAtOnce();
    void UpdateRealTimeBox();
    void OnRealTime();
    std::vector<int> SelectedPorts() const;

    CZunCheckBox* m_realTimeBox = nullptr;
};
