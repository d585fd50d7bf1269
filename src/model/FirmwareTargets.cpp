/*
 * Turns the target bits of a firmware download into addressed targets. ResolveFirmwareTcpTargets
 * hands every set bit to ResolveFirmwareTcpTarget, which finds the card slot concerned and reads
 * the address from that slot's card record. A target that cannot be placed still comes back with
 * its number and position but without resolved being set, so the caller must test resolved before
 * it uses the address.
 */
#include "model/FirmwareTargets.h"

#include "devices/CodeImage.h"
#include "icom/Capabilities.h"
#include "icom/Intercom.h"
#include "model/MEROeditDoc.h"
#include "platform/BitArray.h"

namespace {
// Card slots per frame that the position counts in.
constexpr int kSlotsPerFrame = 17;
constexpr int kSlotsPerFrameSmall = 4;
} // namespace

uint16_t FirmwareTcpSignature(int cardType, const CIntercom& icom)
{
    switch (cardType) {
    case CCodeImage::kCardLUMO1: return CFirmwareTcpTransfer::kSignatureLUMO1;
    case CCodeImage::kCardLUMOIO: return CFirmwareTcpTransfer::kSignatureLUMOIO;
    default:
        return icom.HasCapability(Capability::DalvexIntercom) ? CFirmwareTcpTransfer::kSignatureLUMOSlots4
                                                               : CFirmwareTcpTransfer::kSignatureLUMO;
    }
}

TcpFirmwareTarget ResolveFirmwareTcpTarget(CMEROeditDoc& doc, const CIntercom& icom, int cardType, int t)
{
    TcpFirmwareTarget target;
    target.number = t + 1;
    const bool device = cardType == CCodeImage::kCardLUMO1 || cardType == CCodeImage::kCardLUMOIO;
    // A device's position is its port index; a card's is its slot within the frame, so t = 20
    // gives 3 with 17 slots per frame and 0 with 4.
    if (device)
        target.position = uint16_t(t);
    else
        target.position = uint16_t(t % (icom.HasCapability(Capability::DalvexIntercom) ? kSlotsPerFrameSmall
                                                                                       : kSlotsPerFrame));
    int slot = t + 1;
    int channel = -1;
    if (device) {
        // The port range is tested before portSlot is indexed. portSlot counts slots from 0, while
        // the document's slot calls below take them from 1.
        if (t < 0 || t >= icom.numPorts || t >= kMaxPorts)
            return target;
        slot = icom.portSlot[size_t(t)] + 1;
        channel = icom.ChannelOfPort(t);
    }
    // IsLUMOSlot holds the slot range, the card's type and the capability.
    if (t < 0 || !doc.IsLUMOSlot(slot))
        return target;
    const LUMOCardConfig* config = doc.GetLUMOCardConfig(slot, 0);
    if (!config)
        return target;
    if (device) {
        // The channel indexes deviceAddress, so a port without a usable channel leaves the target
        // unresolved.
        if (channel < 0 || channel >= LUMOCardConfig::kChannels)
            return target;
        target.address = config->deviceAddress[size_t(channel)];
    } else {
        target.address = config->cardAddress;
    }
    target.resolved = true;
    return target;
}

std::vector<TcpFirmwareTarget> ResolveFirmwareTcpTargets(CMEROeditDoc& doc, const CIntercom& icom, int cardType,
                                                         const CBitArray& targets)
{
    std::vector<TcpFirmwareTarget> out;
    for (int t = 0; t < targets.GetSize(); ++t)
        if (targets.GetAt(t))
            out.push_back(ResolveFirmwareTcpTarget(doc, icom, cardType, t));
    return out;
}
