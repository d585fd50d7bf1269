#pragma once
// What the list views use of the main frame: the active view, the mode, the
// places, the items-requested mark, undo, navigation, the status bar's item
// panes and the error report. Each call goes to the frame's own operation.
// The frame registers one at construction.

#include <memory>
#include <string>

#include "ui/ListViewFrame.h"

class CMainFrame;

class CFrameListViewServices : public ListViewFrame {
public:
    explicit CFrameListViewServices(CMainFrame& frame) : m_frame(frame) {}

    bool IsActiveView(const void* view) const override;
    int AppMode() const override;
    int CurrentViewKind() const override;
    CContext* ViewContext(int viewKind) override;

    bool AreItemsRequested() const override;
    void SetItemsRequested() override;
    void WaitForDataUpdates() override;

    void PushUndoRecord(std::unique_ptr<CUndoEntry> record) override;
    UndoFrame* GetUndoFrame() override;

    void PushHistory(const CContext& place) override;
    void SwitchView(int item, int viewKind) override;
    void OpenView(int viewKind, int item) override;
    void PostCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) const override;
    void CarrySelection(bool on, int listIndex) override;

    void ShowItemStatus(const KeyAssn& assn) override;
    void ReportError(int kind, const std::string& text) override;
    // The palette reads its cell texts again.
    void AlphasEdited() override;

    // The link polls the status entries of the kind the status view shows.
    void SetStatusPort(int viewKind) override;
    // The frame's "Search" window searches for the assignment.
    void SetSearchItem(const KeyAssn& assn) override;

private:
    CMainFrame& m_frame;
};
