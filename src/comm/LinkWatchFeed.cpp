/*
 * Turns the comm worker's statistics and last messages into the plain structures of the
 * diagnostics code, with a missing worker giving zero counters or a false result.
 */
#include "comm/LinkWatchFeed.h"

#include "comm/DEVICEComm.h"
#include "comm/Message.h"
#include "devices/LinkLossCount.h"

LinkCounters LinkCountersOf(const LinkStatistics& s)
{
    // Values are matched by position, so their order must follow the fields of LinkCounters.
    return {s.sent,         s.goodReplies,    s.timeouts,      s.bufferFailures, s.shortFrames,
            s.checksumErrors, s.otherFailures, s.nakReplies,    s.ctrlReplies,    s.authReplies};
}

SniffedHeader SniffedHeaderOf(const CMessage& message)
{
    return {message.code, message.number, message.nak, message.ctrl, message.auth, message.length};
}

std::array<LinkStatisticsRow, kLinkCounterCount + 1> CurrentLinkStatisticsRows(CDEVICEComm& link)
{
    const CCommWorker* worker = link.GetWorker();
    const LinkStatistics statistics = worker ? worker->GetStatistics() : LinkStatistics{};
    return LinkStatisticsRows(LinkCountersOf(statistics), LinkLossCount());
}

void ClearLinkStatistics(CDEVICEComm& link)
{
    if (CCommWorker* worker = link.GetWorker())
        worker->ResetStatistics();
    // The loss count is kept outside the worker, so it is reset even when no worker exists.
    ResetLinkLossCount();
}

bool SniffLastMessages(CDEVICEComm& link, SniffedHeader& sent, SniffedHeader& received)
{
    const CCommWorker* worker = link.GetWorker();
    if (!worker)
        return false;
    CMessage request, reply;
    worker->GetLastMessages(request, reply);
    sent = SniffedHeaderOf(request);
    received = SniffedHeaderOf(reply);
    return true;
}
