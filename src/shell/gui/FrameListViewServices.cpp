/*
 * Passes the list views' requests on to the main frame and keeps no state besides the frame
 * reference. Most calls run directly in the frame, while PostCommand and the clearing of a carried
 * selection go through its message target. Calls for the link or the search window do nothing when
 * that object is null.
 */
#include "shell/gui/FrameListViewServices.h"

#include <shared_mutex>

#include "comm/MEROComm.h"
#include "model/DocumentLock.h"
#include "keypanel/gui/SearchEx.h"
#include "shell/gui/MainFrame.h"
#include "ui/ControlMessages.h"
#include "ui/UndoObject.h"

bool CFrameListViewServices::IsActiveView(const void* view) const
{
    // Without the null test, a null view would count as active whenever the frame has no active
    // view. The comparison is by address, so the caller must pass the same base pointer that
    // ActiveView() gives.
    return view != nullptr && view == static_cast<const void*>(m_frame.ActiveView());
}

int CFrameListViewServices::AppMode() const { return m_frame.AppMode(); }

int CFrameListViewServices::CurrentViewKind() const { return m_frame.CurrentViewKind(); }

CContext* CFrameListViewServices::ViewContext(int viewKind) { return m_frame.Contexts().Of(viewKind); }

bool CFrameListViewServices::AreItemsRequested() const { return m_frame.AreItemsRequested(); }

void CFrameListViewServices::SetItemsRequested() { m_frame.SetItemsRequested(); }

// The shared lock is released on return, so this waits for a running rebuild but does not keep a
// later one from starting. A thread that holds the lock exclusively must not call it.
void CFrameListViewServices::WaitForDataUpdates()
{
    // A rebuild of the document holds the lock exclusively until it ends.
    std::shared_lock<std::shared_mutex> wait(DocumentRebuildLock());
}

void CFrameListViewServices::PushUndoRecord(std::unique_ptr<CUndoEntry> record)
{
    m_frame.PushUndoRecord(std::move(record));
}

UndoFrame* CFrameListViewServices::GetUndoFrame() { return m_frame.GetUndoFrame(); }

void CFrameListViewServices::PushHistory(const CContext& place) { m_frame.History().PushHistory(place); }

void CFrameListViewServices::SwitchView(int item, int viewKind) { m_frame.SwitchView(item, viewKind); }

// The arguments stand in the opposite order to SwitchView; both are int, so a swap would compile
// unnoticed.
void CFrameListViewServices::OpenView(int viewKind, int item) { m_frame.OpenView(viewKind, item); }

void CFrameListViewServices::PostCommand(int commandId) { m_frame.Target().Post(CtlMsg::Command, uintptr_t(commandId), 0); }

bool CFrameListViewServices::IsCommandEnabled(int commandId) const { return m_frame.IsCommandAvailable(commandId); }

// Set at once before the list's menu shows; cleared by a posted message, so
// that a view command the menu posted still carries the selection.
void CFrameListViewServices::CarrySelection(bool on, int listIndex)
{
    // The list index matters only when switching on; the clearing message carries zeros.
    if (on)
        m_frame.OnPrivateMessage(kMsgSelectionCarry, 1, listIndex);
    else
        m_frame.Target().Post(kMsgSelectionCarry, 0, 0);
}

void CFrameListViewServices::ShowItemStatus(const KeyAssn& assn) { m_frame.ShowItemStatus(assn); }

void CFrameListViewServices::AlphasEdited() { m_frame.ReloadPaletteTexts(); }

void CFrameListViewServices::ReportError(int kind, const std::string& text) { m_frame.ReportError(kind, text); }

void CFrameListViewServices::SetStatusPort(int viewKind)
{
    if (CMEROComm* comm = m_frame.Comm())
        comm->SetStatusDeviceKind(viewKind);
}

void CFrameListViewServices::SetSearchItem(const KeyAssn& assn)
{
    if (CSearchEx* window = m_frame.SearchWindow())
        window->SetSearchItem(assn);
}
