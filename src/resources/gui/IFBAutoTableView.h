#pragma once
// "IFB Listen Destinations": for every port, the output port its IFB
// listening goes to (the port itself by default). The operator picks an
// output port and sets it on the selected ports, or resets them.

#include <cstdint>
#include <string>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ItemView.h"

class CNumEdit;
class CPort;
class CZunComboBoxEx;
class CZunGroupBox;
class QLabel;

class CIFBAutoTableView : public CItemView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 28;
    static constexpr uint32_t kFormId = 323;
    static constexpr int kRefreshTimerId = 27;
    static constexpr int kRefreshPeriodMs = 5000;
    static constexpr int kPortEdit = 2268;
    static constexpr int kPortCombo = 2269;
    static constexpr int kDescription = 1741;
    static constexpr int kSetOutput = 2265;
    static constexpr int kReset = 1551;

    CIFBAutoTableView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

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
    void LoadItems() override;
    bool IsRowRestricted(int item) override;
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
    CPort* PortOf(int port) const;
    // Sets value (0: each port itself) on the selected ports, last first,
    // as one undo entry.
    void SetListenDestination(int value);
    void OnPortTyped();
    void OnComboChosen();
    void ShowChosenPort();

    ResourceViewLink m_link;
    CZunGroupBox* m_group = nullptr;
    CNumEdit* m_portEdit = nullptr;
    CZunComboBoxEx* m_portCombo = nullptr;
    QLabel* m_description = nullptr;
    int m_chosenPort = 1;
    bool m_validating = false;
};
