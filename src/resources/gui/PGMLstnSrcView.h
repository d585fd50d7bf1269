#pragma once
// "PGM Listen Sources": one row per programmed listen input (the first for
// no input, then one per port) with the port heard from it. The operator
// picks a source port and gives it, none or "no change" to the selected
// rows.

#include <cstdint>
#include <string>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ItemView.h"

class CNumEdit;
class CPgmLstnSrc;
class CZunComboBoxEx;
class CZunGroupBox;
class QLabel;

class CPGMLstnSrcView : public CItemView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 41;
    static constexpr uint32_t kFormId = 519;
    static constexpr int kRefreshTimerId = 27;
    static constexpr int kRefreshPeriodMs = 5000;
    static constexpr int kPortEdit = 3001;
    static constexpr int kPortCombo = 2470;
    static constexpr int kDescription = 2891;
    static constexpr int kSetSource = 3042;
    static constexpr int kNone = 3040;
    static constexpr int kNoChange = 3041;
    // The value "No &Change" gives.
    static constexpr uint16_t kNoChangeValue = 0xFFFF;

    CPGMLstnSrcView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    CZunListCtrl* TheList() const { return List(); }
    CNumEdit* PortEdit() const { return m_portEdit; }
    CZunComboBoxEx* PortCombo() const { return m_portCombo; }
    int ChosenPort() const { return m_chosenPort; }

    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    using CItemView::OnUpdate;
    CContext* GetViewContext() override { return CurrentContext(); }
    QMenu* CreateContextMenu() override;
    bool GetRowText(int item, std::string& text) override;
    int GetItemCount() override;
    void LoadItems() override;
    bool IsMembershipLocked() override;
    bool IsItemModified(int item) override;
    void RequestItemRefresh(int item) override;
    void SetBrowsedItem(int) override {}
    void RequestBrowsedItem(int) override {}
    bool GetNumberFieldRange(int controlId, int& min, int& max, int& value) override;
    void ReloadCurrentItem(bool all) override;
    int GetCancelChangesStringId(int which) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CPgmLstnSrc* EntryOf(int item) const;
    // Gives value to the selected rows, last first, as one undo entry.
    void GiveSelected(uint16_t value);
    void AppendPortCells(int port, std::string& text) const;
    void OnPortTyped();
    void OnComboChosen();
    void ShowChosenPort();

    ResourceViewLink m_link;
    CZunGroupBox* m_sourceGroup = nullptr;
    CNumEdit* m_portEdit = nullptr;
    CZunComboBoxEx* m_portCombo = nullptr;
    QLabel* m_description = nullptr;
    int m_chosenPort = 1;
    bool m_validating = false;
};
