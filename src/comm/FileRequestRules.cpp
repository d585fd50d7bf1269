/*
 * Stateless tests that decide from their arguments alone; the caller keeps the time.
 */
#include "comm/FileRequestRules.h"

#include "icom/Intercom.h"

bool FetchesFileRequests(const CIntercom& descriptionInUse, bool serverModeSupport)
{
    return serverModeSupport && descriptionInUse.HasCapability(kCapFileRequests);
}

bool IsFileRequestQueryDue(bool requestQueued, std::chrono::steady_clock::duration sinceLastAsked,
                           std::chrono::milliseconds pollPeriod)
{
    // With nothing queued the elapsed time is ignored; exactly one period counts as due.
    return !requestQueued || sinceLastAsked >= pollPeriod;
}
