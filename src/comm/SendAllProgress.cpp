#include "comm/SendAllProgress.h"

#include <algorithm>
#include <memory>

#include "comm/DEVICEComm.h"
#include "comm/MEROSendAll.h"
#include "model/MEROeditDoc.h"
#include "platform/WindowMessages.h"

CSendAllProgress::CSendAllProgress(CDEVICEComm& link, const WriteContext& context) : m_link(link), m_context(context)
{
}

bool CSendAllProgress::Start()
{
    m_status = kTextInitializing;
    m_sent = 0;
    m_total = 0;
    m_cancelled = false;
    m_finished = false;
    m_succeeded = false;
    m_someNotSent = false;
    m_messages.clear();
    m_refusedForRights.clear();
    if (!m_context.document)
        return false;
    m_context.document->ClearSendResultBits();
    auto generator = std::make_unique<CMEROSendAll>(m_context);
    generator->Reset();
    CMessage message;
    while (generator->GetNextMessage(message)) {
        const auto data = message.Data();
        m_messages.push_back({int(message.code), std::vector<uint8_t>(data.begin(), data.end()),
                              generator->LastCoverage()});
        ++m_total;
    }
    m_refusedForRights = generator->RefusedForRights();
    // The link resets the generator, so the transfer walks from the start.
    if (!m_link.BeginSession(std::move(generator))) {
        m_finished = true;
        return false;
    }
    return true;
}

bool CSendAllProgress::OnTransferMessage(uint32_t msg, uintptr_t, intptr_t lParam)
{
    switch (msg) {
    case Msg::BulkNeedMessages:
        if (!m_cancelled) {
            m_link.PullSessionMessages(1);
            if (m_link.GetState() != kStateSending)
                m_link.ContinueSession();
        }
        return true;
    case Msg::BulkContinue:
        if (!m_cancelled) {
            m_status = kTextSending;
            m_link.ContinueSession();
        }
        return true;
    case Msg::BulkMessageTaken:
        if (!m_cancelled) {
            ++m_sent;
            m_status = kTextSending;
        }
        return true;
    case Msg::BulkAllSent:
        if (!m_cancelled) {
            m_status = kTextActivating;
            m_link.AcknowledgeSession();
        }
        return true;
    case Msg::BulkDone:
        m_sent = m_total;
        m_finished = true;
        if (!m_cancelled) {
            // The intercom has committed every message and released control:
            // only now are the changes no longer pending.
            m_context.document->ReportKeyLabelFailures();
            ClearAccepted();
            m_status = m_someNotSent ? kTextNotAllSent : kTextDone;
            m_succeeded = !m_someNotSent;
        }
        return true;
    case Msg::BulkFailed:
        m_cancelled = true;
        m_finished = true;
        m_status = lParam != 0 ? int(lParam) : kTextFailedUnknown;
        m_link.EndSession();
        return true;
    default:
        return false;
    }
}

void CSendAllProgress::ClearAccepted()
{
    const std::vector<CMessage> refused = m_link.TakeRefusedTransferRequests();
    if (refused.empty() && m_refusedForRights.empty()) {
        m_context.document->ClearAllChanges();
        return;
    }
    m_someNotSent = true;
    // What the user's rights kept from going stays, as does what the
    // intercom refused.
    ChangeRuns kept = m_refusedForRights;
    for (const CMessage& request : refused) {
        const auto data = request.Data();
        const auto same = [&](const SentMessage& sent) {
            return sent.code == int(request.code) && std::equal(sent.data.begin(), sent.data.end(), data.begin(), data.end());
        };
        const auto found = std::find_if(m_messages.begin(), m_messages.end(), same);
        // A refused message this transfer cannot name: keep everything.
        if (found == m_messages.end() || found->covered.count <= 0)
            return;
        kept.push_back(found->covered);
    }
    m_context.document->ClearChangesExcept(kept);
}

void CSendAllProgress::Cancel()
{
    m_status = kTextAborting;
    m_link.EndSession();
    m_cancelled = true;
    // Cancelled before exclusive control was asked for: the link went back to
    // idle at once and no release will be reported, so nothing is left to
    // wait for.
    if (m_link.GetState() == kStateOnline)
        m_finished = true;
}
