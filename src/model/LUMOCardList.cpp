/*
 * Builds the card and channel lists for display and decides whether a card's or a channel's
 * settings are locked. Slots count from 1 and channels from 0; icom.slotChannelPort turns the pair
 * into a 0-based port, and port + 1 is the item number used to ask the document for names and
 * panel types. Both lock tests look at the card's flag word first and at trunk ports only after
 * that.
 */
#include "model/LUMOCardList.h"

#include <algorithm>
#include <cstdio>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "model/PanelTypeTable.h"

namespace {

// The card's flag word bit that locks its settings.
constexpr uint16_t kCardSettingsLocked = 0x8000;

// Trailing blanks of an alpha are padding, not part of the name.
std::string CutTrailingBlanks(std::string text)
{
    // For a text of blanks only, find_last_not_of answers npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The 0-based port of a card channel from the slot layout; kUnusedChannel when none.
int PortOfChannel(const CIntercom& icom, int slot, int channel)
{
    // The table is indexed by slot - 1, so slot 0 has to be turned away here too.
    if (slot < 1 || slot > kMaxSlots || channel < 0 || channel >= kChannelsPerSlot)
        return kUnusedChannel;
    return icom.slotChannelPort[size_t(slot - 1)][size_t(channel)];
}

// A port whose main panel is of a trunk port type.
bool IsTrunkPort(const CMEROeditDoc& doc, const CIntercom& icom, int port)
{
    // A port outside 0 to numPorts - 1 counts as no trunk port, so a channel without a valid port
    // never locks anything.
    if (port < 0 || port >= icom.numPorts)
        return false;
    const PanelTypeRow* row = GetPanelTypeRow(FindPanelTypeIndex(doc.GetKeypanelType(port + 1, 0)));
    return row && (row->flags & kPanelTrunk);
}

bool IsCardFlagLocked(const CMEROeditDoc& doc, int slot)
{
    // A slot beyond the card table counts as not locked.
    return slot >= 0 && size_t(slot) < doc.m_cardTable.size() && (doc.m_cardTable[size_t(slot)].flags & kCardSettingsLocked);
}

} // namespace

std::vector<LUMOListItem> LUMOCardItems(const CMEROeditDoc& doc, const CIntercom& icom)
{
    std::vector<LUMOListItem> items;
    char text[48];
    for (const auto& [slot, record] : doc.m_lumoConfigs) {
        if (!record || slot < 1 || slot > icom.numCardSlots)
            continue;
        const int index = int(slot) - 1;
        // With several frames the slot number starts again at 1 in each frame, so the text needs
        // the frame as well. The item's value stays the slot number across all frames.
        if (icom.numFrames >= 2)
            std::snprintf(text, sizeof text, "Frame %u, Slot %.2u", unsigned(icom.FrameOfSlot(index) + 1),
                          unsigned(icom.SlotInFrame(index) + 1));
        else
            std::snprintf(text, sizeof text, "Slot %.2u", unsigned(slot));
        items.push_back({int(slot), text});
    }
    return items;
}

int LUMOChannelCount(const CMEROeditDoc& doc, int slot)
{
    if (slot < 0 || size_t(slot) >= doc.m_cardTable.size())
        return 0;
    return std::min<int>(doc.m_cardTable[size_t(slot)].channels, 8);
}

std::vector<LUMOListItem> LUMOChannelItems(const CMEROeditDoc& doc, const CIntercom& icom, int slot)
{
    std::vector<LUMOListItem> items;
    const int channels = LUMOChannelCount(doc, slot);
    for (int channel = 0; channel < channels; ++channel) {
        const int port = PortOfChannel(icom, slot, channel);
        std::string text = "Channel " + std::to_string(channel + 1) + " - ";
        // A channel without a port in range still gets its row, which keeps row n equal to channel
        // n.
        if (port >= icom.numPorts) {
            text += "n/a";
        } else {
            CSystemAlpha alpha;
            doc.GetItemAlpha(0, port + 1, ItemKind::Port, 0, alpha);
            text += CutTrailingBlanks(DisplayCodePageText(alpha.GetText(icom.GetAlphaSize(), 0))) + " [" +
                    CutTrailingBlanks(DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet))) + "]";
        }
        items.push_back({channel, std::move(text)});
    }
    return items;
}

bool IsLUMOCardLocked(const CMEROeditDoc& doc, const CIntercom& icom, int slot, bool ignoreTrunkLock)
{
    if (IsCardFlagLocked(doc, slot))
        return true;
    if (ignoreTrunkLock)
        return false;
    // One trunk port locks the whole card, whereas IsLUMOChannelLocked looks only at the channel's
    // own port.
    for (int channel = 0; channel < LUMOChannelCount(doc, slot); ++channel)
        if (IsTrunkPort(doc, icom, PortOfChannel(icom, slot, channel)))
            return true;
    return false;
}

bool IsLUMOChannelLocked(const CMEROeditDoc& doc, const CIntercom& icom, int slot, int channel, bool ignoreTrunkLock)
{
    if (IsCardFlagLocked(doc, slot))
        return true;
    return !ignoreTrunkLock && IsTrunkPort(doc, icom, PortOfChannel(icom, slot, channel));
}
