#pragma once
// Sizes the key and panel writes need from whoever chooses their ranges.

class CIntercom;

// The most ports one leave-listen-active write (code 211) may carry so that
// its payload stays within one message: range header, presence bitmap and
// (pages + 7) / 8 bytes per port. On a large intercom with more than 8
// setup pages per port the whole port range does not fit, so the transfer
// sends the ports in runs of at most this many. At least 1.
int LeaveListenActivePortsPerMessage(const CIntercom& icom);
