#pragma once
// What the list views need of the main frame and the link driver: which view
// is active, the frame's places and history, undo, the status bar item, the
// requested-items mark and the link's polled page. The frame registers one;
// until it does a list view works alone (nothing is requested, pushed or
// shown) and counts as the active view in FILE mode.

#include <memory>
#include <string>

#include "icom/KeyAssn.h"

class CContext;
class CUndoEntry;
class UndoFrame;

class ListViewFrame {
public:
    virtual ~ListViewFrame() = default;

    // view: the asking view's address; only the frame's active view reacts
    // to refreshes and updates.
    virtual bool IsActiveView(const void* view) const { return view != nullptr; }
    // The application mode word (0 ONLINE, 1 FILE, ...).
    virtual int AppMode() const { return 1; }
    virtual int CurrentViewKind() const { return 0; }
    // The frame's place of a view kind; null when there is none.
    virtual CContext* ViewContext(int viewKind) { (void)viewKind; return nullptr; }

    // Items of the current view already requested since the last view
    // switch, and requests held back: either makes LoadItems do nothing.
    virtual bool AreItemsRequested() const { return false; }
    virtual bool AreRequestsSuspended() const { return false; }
    virtual void SetItemsRequested() {}
    // Waits for an update of the frame's data in progress to end.
    virtual void WaitForDataUpdates() {}

    // Undo: the record goes to the frame's undo stack.
    virtual void PushUndoRecord(std::unique_ptr<CUndoEntry> record) { (void)record; }
    virtual UndoFrame* GetUndoFrame() { return nullptr; }

    // Navigation.
    virtual void PushHistory(const CContext& place) { (void)place; }
    virtual void SwitchView(int item, int viewKind) { (void)item; (void)viewKind; }
    virtual void OpenView(int viewKind, int item) { (void)viewKind; (void)item; }
    // Posts a menu command to the main window.
    virtual void PostCommand(int commandId) { (void)commandId; }
    // Whether the frame's enabling rules offer the command now (a context
    // menu greys what they do not).
    virtual bool IsCommandEnabled(int commandId) const { (void)commandId; return true; }
    // The selection carry before (on, the list index) and after a context menu.
    virtual void CarrySelection(bool on, int listIndex) { (void)on; (void)listIndex; }

    // The status bar's item pane; class -1, number -1, intercom 255 clears it.
    virtual void ShowItemStatus(const KeyAssn& assn) { (void)assn; }
    // Hands a key assignment to the frame's key-assignment search.
    virtual void SetSearchItem(const KeyAssn& assn) { (void)assn; }
    // The alpha dialog closed: lists of alphas outside the views (the key
    // assignment palette) read them again.
    virtual void AlphasEdited() {}
    // The application's error report (kind, text).
    virtual void ReportError(int kind, const std::string& text) { (void)kind; (void)text; }

    // The link driver's status polling: the kind of multi-page view shown
    // and the page it polls.
    virtual void SetStatusPort(int viewKind) { (void)viewKind; }
    virtual void SetPolledPage(int page) { (void)page; }
};

// The registered frame (a do-nothing one until the frame registers itself).
ListViewFrame& CurrentListViewFrame();
// Registers frame (nullptr: none); returns the previous one.
ListViewFrame* SetListViewFrame(ListViewFrame* frame);
