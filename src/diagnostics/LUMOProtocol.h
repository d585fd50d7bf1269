#pragma once
// The management protocol a network audio card speaks on UDP port 2079: the
// 7-byte poll for status pages and the status replies that fill the card's
// LUMOCardStatus. A reply is peer input: it is checked whole before any of
// it is stored.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "diagnostics/LUMOCard.h"

constexpr uint16_t kLUMOManagementPort = 2079;
constexpr size_t kLUMOPollSize = 7;
// The longest datagram the card's receiver reads.
constexpr size_t kLUMOMaxDatagram = 511;
constexpr uint8_t kLUMOPollType = 2;
constexpr uint8_t kLUMOReplyType = 3;
constexpr int kLUMOPages = LUMOCardStatusValues::kPages;
// The page whose reply is card-wide: its channel byte means nothing.
constexpr int kLUMOSerialPage = 5;
constexpr int kLUMONetworkPage = 2;

// The poll asking for the pages of mask `pages` of one channel (-1: no
// channel bit) and clearing the channels of mask `clear`.
std::array<uint8_t, kLUMOPollSize> BuildLUMOPoll(int channel, uint16_t pages, uint16_t clear);

// Bytes a reply of the page needs at least; 0 for no such page.
size_t LUMOPageLength(int page);

// The page code of a status reply that may be stored for the channel shown
// (type 3, a page 0-5 long enough, and for pages 0-4 the channel byte equal
// to a channel of 0-7); -1 for anything else.
int CheckLUMOReply(std::span<const uint8_t> datagram, int channel);

// Stores a reply that CheckLUMOReply accepted into the record at the reply's
// channel (the caller holds the record's lock). A page 2 reply while
// clearPending is set leaves the rings alone and clears the flag.
void StoreLUMOReply(LUMOCardStatus& status, std::span<const uint8_t> reply, bool& clearPending);

// The sheet's channel for the channel number a view hands over: 1..8 are
// channels 0..7 (numbers wrap every 8), 0 and negative numbers none (-1).
int LUMOSheetChannel(int channelNumber);
