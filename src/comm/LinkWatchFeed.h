#pragma once
// What the message sniffer and the communication statistics window read of
// the link at each tick. The comm worker exists only while the link runs, so
// it is looked up every time and never held.

#include <array>

#include "diagnostics/LinkWatch.h"

class CDEVICEComm;
class CMessage;
struct LinkStatistics;

LinkCounters LinkCountersOf(const LinkStatistics& statistics);
SniffedHeader SniffedHeaderOf(const CMessage& message);

// The eleven statistics rows: the worker's counters (all 0 without a link)
// and the process-wide count of link losses.
std::array<LinkStatisticsRow, kLinkCounterCount + 1> CurrentLinkStatisticsRows(CDEVICEComm& link);
// "Clear": the worker's counters and the count of link losses back to 0.
void ClearLinkStatistics(CDEVICEComm& link);
// Copies the headers of the last message sent and the last good reply, taken
// together so that the pair is never torn. Without a link nothing changes
// and the result is false.
bool SniffLastMessages(CDEVICEComm& link, SniffedHeader& sent, SniffedHeader& received);
