#pragma once
// "Remote Intercom Status": the other intercoms of a trunked system with
// their names and whether each works, and the clearing of the assignments
// on this intercom's panels that refer to failed or now scroll restricted
// intercoms, for the selected one or for all.

#include <functional>
#include <string>

#include "ui/gui/ListView.h"

class CMEROComm;
class QLabel;
class QPushButton;
class QRadioButton;
class QGroupBox;

class CIcomStatusView : public CListView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 31;
    static constexpr uint32_t kFormId = 333;
    static constexpr int kRefreshTimerId = 30;
    static constexpr int kRefreshPeriodMs = 5000;
    static constexpr int kItemKindIntercoms = 7;
    static constexpr int kIdText = 2334, kIdClear = 2211;
    static constexpr int kIdOperation[4] = {1748, 1749, 2222, 2223};

    CIcomStatusView(CMEROeditDoc& doc, std::function<CMEROComm*()> link, QWidget* parent = nullptr);

    // Runs the clear dialog for intercom (0-based, -1 all); inaccessibleOnly
    // clears the assignments that are now scroll restricted. The frame
    // registers it; until it does "Clear" opens nothing.
    using ClearRunner = std::function<void(int intercom, bool inaccessibleOnly, QWidget* parent)>;
    static ClearRunner SetClearRunner(ClearRunner runner);

    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    CContext* GetViewContext() override { return CurrentContext(); }
    bool GetRowText(int item, std::string& text) override;
    int GetItemCount() override;
    void LoadItems() override;
    void AnnounceSelection() override;
    void RequestItemRefresh(int) override {}
    void OpenItemEditor(int) override {}
    void ClearItemChanged(int) override {}
    int GetCancelChangesStringId(int) override { return 0; }
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;

    void Clear();
    // Fills the operation texts and enables "Clear" as the selection and
    // the chosen operation allow.
    void UpdateOperationTexts();

    CZunListCtrl* TheList() const { return List(); }
    QLabel* Text() const { return m_text; }
    QRadioButton* Operation(int index) const { return m_operations[index]; }
    QPushButton* ClearButton() const { return m_clear; }
    int ChosenOperation() const;

private:
    // The intercom's name, trimmed; empty when it has none.
    std::string NameOf(int intercom) const;
    bool IsIntercomOk(int intercom) const;
    int SelectedKey() const;

    std::function<CMEROComm*()> m_link;
    QGroupBox* m_group;
    QLabel* m_text;
    QRadioButton* m_operations[4];
    QPushButton* m_clear;
};
