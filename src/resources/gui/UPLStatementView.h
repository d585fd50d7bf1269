#pragma once
// "User Programmable Logic Statements": one row per UPL statement with its
// enabled state (or the duplicate-output error), inputs, operator, output,
// the state the intercom reports and the comment. Enter opens the statement
// editor; Enable/Disable (20057) flips the current row's statement.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/BitArray.h"
#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ListView.h"

struct UPLTextSource;

// The names the statement texts use: the document's alphas at width, the
// gain table's level texts.
UPLTextSource UPLTextSourceOf(const CMEROeditDoc& doc, int width);

// The frame-wide first-pass flag the statement view shares with the
// duplicate-output warning: set when a view is built, tested and cleared by
// its first poll.
struct UPLViewFirstPass {
    std::function<void()> arm;
    std::function<bool()> isArmed;
    std::function<void()> clear;
    // Shows the duplicate-output warning (posted, so it comes after the poll).
    std::function<void()> warn;
};

class CUPLStatementView : public CListView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 26;
    static constexpr uint32_t kFormId = 373;
    static constexpr uint32_t kHelpViewId = 278;
    static constexpr int kRefreshTimerId = 26;
    static constexpr int kRefreshPeriodMs = 2000;
    // Control request 20 (code 170) is queued every this many cycles.
    static constexpr int kListQueryEvery = 5;

    CUPLStatementView(CMEROeditDoc& doc, ResourceViewLink link, UPLViewFirstPass firstPass,
                      QWidget* parent = nullptr);

    // ---- CListView ----
    void OnInitialUpdate() override;
    CContext* GetViewContext() override { return CurrentContext(); }
    uint32_t GetViewId() const override { return kHelpViewId; }
    bool GetRowText(int item, std::string& text) override;
    void LoadItems() override;
    void RequestItemRefresh(int item) override;
    void OpenItemEditor(int item) override;
    int GetCancelChangesStringId(int which) override;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    QMenu* CreateContextMenu() override;
    bool IsItemLocked(int item) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;

    // Whether the statement's output names a target the user may not use.
    bool IsOutputTargetRestricted(int item);
    // The flipped enabled state of the current row's statement.
    void ToggleEnabled();
    // The names the compact and sentence texts use.
    UPLTextSource TextSource() const;

    CZunListCtrl* TheList() const { return List(); }
    int Countdown() const { return m_countdown; }

private:
    ResourceViewLink m_link;
    UPLViewFirstPass m_firstPass;
    int m_countdown = 1;
    // The duplicate-output marks the rows were last built with: an answer
    // that changes other statements' marks rebuilds their rows too.
    CBitArray m_shownMarks;
};
