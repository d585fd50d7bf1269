/*
 * Runs one search at a time for the ports that hold an assignment, and keeps the criteria of a
 * replace. StartSearch fills the document's result at once and, when online with a link, sets a
 * request on it; SetMarkedPorts takes the reply and queues keypanels to be read again,
 * OnPortRefreshed strikes them off, and OnTimerStep moves the state on to Done. The two result
 * sets stay apart, and IsPortMarked chooses between them port by port.
 */
#include "keypanel/gui/KeyAssnSearchCtrl.h"

#include <algorithm>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "model/Keypanel.h"
#include "model/MEROeditDoc.h"

namespace {

// Port restrictions are asked of the port table.
constexpr int kPortTable = 0;

// Capped at the width of the bit arrays, so that bit port - 1 exists for each port the loops
// visit.
int PortCount() { return std::min<int>(CIntercom::Current().numPorts, CKeyAssnSearchCtrl::kPortBits); }

bool HasUnsentEdits(const CMEROeditDoc& doc, int port)
{
    const CKeypanel* keypanel = doc.m_keypanels.Get(port);
    return keypanel && keypanel->IsModified(0);
}

} // namespace

CKeyAssnSearchCtrl::CKeyAssnSearchCtrl(DocumentSource document, LinkSource link, ModeSource appMode)
    : m_document(std::move(document)), m_link(std::move(link)), m_appMode(std::move(appMode))
{
}

bool CKeyAssnSearchCtrl::IsOnline() const { return m_appMode() == kAppModeOnline; }

void CKeyAssnSearchCtrl::StartSearch(const KeyAssn& searchFor)
{
    m_searchFor = searchFor;
    m_documentResult.SetAll(false);
    m_intercomResult.SetAll(false);
    m_pendingRefresh.SetAll(false);
    m_waitingForIntercom = false;
    if (const CMEROeditDoc* doc = m_document())
        doc->FindPortsUsingKeyAssn(searchFor, m_documentResult);
    CMEROComm* link = IsOnline() ? m_link() : nullptr;
    if (!link) {
        m_state = Done;
        return;
    }
    // The assignment is in the request context before the request is set, so the request cannot go
    // out with the previous search's one.
    link->WithContext([&](RequestContext& context) { context.frame.searchAssignment = searchFor; });
    link->SetSearchRequest();
    m_waitingForIntercom = true;
    m_state = Waiting;
}

void CKeyAssnSearchCtrl::SetMarkedPorts(std::span<const uint8_t> bits, int count)
{
    // An answer nobody waits for (a search started over or given up) is
    // not taken: it would mark ports of another assignment. A reply without
    // data says nothing about any port and is passed over as a malformed
    // one: the search still waits.
    if (!m_waitingForIntercom || bits.empty())
        return;
    m_intercomResult.SetAll(false);
    // The smallest limit wins: with a count of 200 and 16 bytes, 16 * 8 = 128 bits are read and
    // the ports from 129 on stay unmarked.
    const int taken = std::min({count, int(bits.size()) * 8, kPortBits});
    for (int bit = 0; bit < taken; ++bit)
        m_intercomResult.SetAt(bit, (bits[size_t(bit / 8)] >> (bit % 8)) & 1);
    m_waitingForIntercom = false;
    m_state = Refreshing;
    const CMEROeditDoc* doc = m_document();
    CMEROComm* link = m_link();
    if (!doc)
        return;
    for (int port = 1; port <= PortCount(); ++port) {
        if (!m_intercomResult.GetAt(port - 1) || !HasUnsentEdits(*doc, port))
            continue;
        m_pendingRefresh.SetAt(port - 1, true);
        if (link && link->IsOpen()) {
            link->RequestItemsOfKind(0, ItemKind::Keypanel, true, port);
            link->WakeThread();
        }
    }
}

void CKeyAssnSearchCtrl::OnPortRefreshed(int port)
{
    if (m_state == Refreshing)
        m_pendingRefresh.SetAt(port - 1, false);
}

bool CKeyAssnSearchCtrl::IsPortMarked(int port) const
{
    const CMEROeditDoc* doc = m_document();
    if (!IsOnline() || !doc)
        return m_documentResult.GetAt(port - 1);
    // The intercom's answer cannot know edits that were not sent, so such a port is judged by the
    // document.
    if (HasUnsentEdits(*doc, port))
        return m_documentResult.GetAt(port - 1);
    return m_intercomResult.GetAt(port - 1);
}

void CKeyAssnSearchCtrl::SetReplaceCriteria(const KeyAssn& replaceWith, const KeyAssn& searchFor,
                                            const CBitArray& ports)
{
    const UserRights& rights = CurrentRights();
    // A restricted replacement leaves the earlier criteria and targets as they were.
    if (rights.IsAssignmentRestricted(replaceWith, false))
        return;
    m_replaceWith = replaceWith;
    m_searchFor = searchFor;
    m_replaceTargets.SetAll(false);
    for (int port = 1; port <= PortCount(); ++port)
        if (ports.GetAt(port - 1) && !rights.IsItemRestricted(port, kPortTable))
            m_replaceTargets.SetAt(port - 1, true);
}

// A reply that queues no keypanel still leaves Refreshing behind; the next tick finds the count at
// 0 and ends the search.
int CKeyAssnSearchCtrl::OnTimerStep()
{
    switch (m_state) {
    case Waiting:
        if (!m_waitingForIntercom)
            m_state = m_pendingRefresh.GetCount() == 0 ? Done : Refreshing;
        break;
    case Refreshing:
        if (m_pendingRefresh.GetCount() == 0)
            m_state = Done;
        break;
    default: break;
    }
    return m_state;
}
