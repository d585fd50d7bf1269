#pragma once
// When the program asks an intercom about the setup file it requests and
// fetches the request: one rule for the hello that asks and the main frame
// that fetches, so that neither asks what the other will not act on.

#include <chrono>

class CIntercom;

// The capability of an intercom that asks for setup files.
inline constexpr int kCapFileRequests = 22;

// Whether an announced setup-file request is asked about and fetched: the
// SERVER mode support preference is on and the description in use has the
// capability. In FILE mode the description in use is the profile's, which
// the intercom's capability reply never reaches.
bool FetchesFileRequests(const CIntercom& descriptionInUse, bool serverModeSupport);

// Whether the hello asks about an announced request now. While a request is
// queued (its answered mark set), once a poll period has passed since it last
// asked: the hellos that answer the poll sent at once after each reply would
// otherwise ask after every answer, in a loop as fast as the link.
bool IsFileRequestQueryDue(bool requestQueued, std::chrono::steady_clock::duration sinceLastAsked,
                           std::chrono::milliseconds pollPeriod);
