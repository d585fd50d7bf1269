#pragma once
// What the network audio card windows show of the document: the cards that
// have a configuration record, the channels of a card with the names of
// their intercom ports, and whether a card's or a channel's settings are
// locked (by the card's flag word or by a trunk port on the card).

#include <string>
#include <vector>

class CMEROeditDoc;
class CIntercom;

struct LUMOListItem {
    int value = 0; // card slot number (1-based) or channel (0-7)
    std::string text;
};

// "Slot %02.2u", or "Frame %u, Slot %02.2u" with two or more frames; one per
// card slot with a configuration record, in slot order.
std::vector<LUMOListItem> LUMOCardItems(const CMEROeditDoc& doc, const CIntercom& icom);
// "Channel %u - %s [%s]" with the alpha and numeric alpha of the channel's
// port, or "Channel %u - n/a" for a channel beyond the ports; one per channel
// below the card's channel count.
std::vector<LUMOListItem> LUMOChannelItems(const CMEROeditDoc& doc, const CIntercom& icom, int slot);
// The card's channels (its channel count, at most 8).
int LUMOChannelCount(const CMEROeditDoc& doc, int slot);

// The card's own settings are locked: bit 15 of its flag word, or (unless
// the trunk lock is lifted) a trunk port among the card's ports.
bool IsLUMOCardLocked(const CMEROeditDoc& doc, const CIntercom& icom, int slot, bool ignoreTrunkLock);
// The channel's settings are locked: bit 15 of the card's flag word, or
// (unless the trunk lock is lifted) the channel's port is a trunk port.
bool IsLUMOChannelLocked(const CMEROeditDoc& doc, const CIntercom& icom, int slot, int channel, bool ignoreTrunkLock);
