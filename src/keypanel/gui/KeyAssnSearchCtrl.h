#pragma once
// Finds the ports whose keypanels hold an assignment: from the document at
// once, and ONLINE also by asking the intercom, whose answer may ask for the
// keypanels with unsent local edits to be read again before the search is
// done. The frame keeps one for the whole run; the search window drives it
// and the replace transfer reads its criteria. Window thread only.

#include <cstdint>
#include <functional>
#include <span>

#include "icom/KeyAssn.h"
#include "platform/BitArray.h"

class CMEROComm;
class CMEROeditDoc;

class CKeyAssnSearchCtrl {
public:
    enum State { Idle = 0, Waiting = 1, Refreshing = 2, Done = 3 };
    static constexpr int kPortBits = 1024;

    // The document and the link are asked for when needed: the frame
    // replaces both over a run.
    using DocumentSource = std::function<CMEROeditDoc*()>;
    using LinkSource = std::function<CMEROComm*()>;
    using ModeSource = std::function<int()>;
    CKeyAssnSearchCtrl(DocumentSource document, LinkSource link, ModeSource appMode);

    void StartSearch(const KeyAssn& searchFor);
    // The intercom's answer: one bit per port, bit p - 1 for port p.
    void SetMarkedPorts(std::span<const uint8_t> bits, int count);
    // A keypanel arrived from the intercom.
    void OnPortRefreshed(int port);
    bool IsPortMarked(int port) const;
    void SetReplaceCriteria(const KeyAssn& replaceWith, const KeyAssn& searchFor, const CBitArray& ports);
    // One tick of the search window's timer: the state after it.
    int OnTimerStep();
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    bool IsWaitingForIntercom() const { return m_waitingForIntercom; }

    const KeyAssn& SearchFor() const { return m_searchFor; }
    const KeyAssn& ReplaceWith() const { return m_replaceWith; }
    const CBitArray& ReplaceTargets() const { return m_replaceTargets; }
    const CBitArray& PendingRefresh() const { return m_pendingRefresh; }

private:
    bool IsOnline() const;

    DocumentSource m_document;
    LinkSource m_link;
    ModeSource m_appMode;
    bool m_waitingForIntercom = false;
    KeyAssn m_searchFor = KeyAssn::Empty();
    CBitArray m_documentResult{kPortBits};
    CBitArray m_intercomResult{kPortBits};
    CBitArray m_pendingRefresh{kPortBits};
    int m_state = Idle;
    KeyAssn m_replaceWith = KeyAssn::Empty();
    CBitArray m_replaceTargets{kPortBits};
};
