/*
 * Builds the poll for status pages and unpacks the card's big-endian replies into the status
 * record. A datagram goes through CheckLUMOReply first, which tests type, page, length and
 * channel, and then to StoreLUMOReply, which tests page and length again before reading. Both rely
 * on one table of page lengths, which has to agree with the fields that the store step reads.
 */
#include "diagnostics/LUMOProtocol.h"

#include "platform/ByteIO.h"

namespace {

// Where every page's data begins: type, channel and page code come first.
constexpr size_t kPageData = 3;
// Each length is the 3 header bytes plus the fields read for that page. Page 1 has two 16-bit and
// five 32-bit values, 3 + 4 + 20 = 27; page 4 has five single bytes, one 32-bit and two 16-bit
// values, 3 + 5 + 4 + 4 = 16. A field added to StoreLUMOReply must be added here too, or short
// replies pass the length checks.
constexpr std::array<size_t, kLUMOPages> kPageLength = {7, 27, 43, 31, 16, 43};

} // namespace

std::array<uint8_t, kLUMOPollSize> BuildLUMOPoll(int channel, uint16_t pages, uint16_t clear)
{
    // The low bytes of the three masks travel together and their high bytes follow. Channel 9
    // gives 0x0200, so byte 1 is 0 and byte 4 is 2.
    const uint16_t channels = channel >= 0 && channel < 16 ? uint16_t(1u << channel) : 0;
    return {kLUMOPollType,         uint8_t(channels), uint8_t(pages),     uint8_t(clear),
            uint8_t(channels >> 8), uint8_t(pages >> 8), uint8_t(clear >> 8)};
}

size_t LUMOPageLength(int page) { return page >= 0 && page < kLUMOPages ? kPageLength[size_t(page)] : 0; }

int CheckLUMOReply(std::span<const uint8_t> datagram, int channel)
{
    if (datagram.size() < kPageData || datagram[0] != kLUMOReplyType)
        return -1;
    const int page = datagram[2];
    if (page >= kLUMOPages || datagram.size() < LUMOPageLength(page))
        return -1;
    if (page != kLUMOSerialPage) {
        // Read as signed, a channel byte of 0xFF is -1 and is refused even when the expected
        // channel is -1, so without a channel the serial page alone gets through.
        const int replyChannel = int8_t(datagram[1]);
        if (replyChannel < 0 || replyChannel >= LUMOCardStatusValues::kChannels || replyChannel != channel)
            return -1;
    }
    return page;
}

void StoreLUMOReply(LUMOCardStatus& s, std::span<const uint8_t> reply, bool& clearPending)
{
    const int page = reply.size() >= kPageData ? reply[2] : -1;
    if (LUMOPageLength(page) == 0 || reply.size() < LUMOPageLength(page))
        return;
    ByteReader in(reply.subspan(kPageData));
    // The mask keeps the array index within 0-7 whatever the channel byte holds.
    const size_t c = page == kLUMOSerialPage ? 0 : size_t(reply[1] & 7);
    switch (page) {
    case 0:
        s.callAttempts[c] = in.u16be();
        s.callDrops[c] = in.u16be();
        break;
    case 1:
        s.avgPlayoutDelay[c] = in.u16be();
        s.missingSeqPackets[c] = in.u32be();
        s.replayedPackets[c] = in.u32be();
        s.playoutUnderruns[c] = in.u32be();
        s.playoutOverruns[c] = in.u32be();
        s.voipValue5[c] = in.u32be();
        s.avgFrameJitter[c] = in.u16be();
        break;
    case kLUMONetworkPage: {
        // Both counters are read before the flag is tested, so the fields below start at the same
        // offset whether or not the samples are kept.
        const uint32_t rx = in.u32be();
        const uint32_t tx = in.u32be();
        if (clearPending) {
            clearPending = false;
        } else {
            AddRxSample(s, int(c), rx);
            AddTxSample(s, int(c), tx);
        }
        // The list follows the order of the values in the reply; reordering it would put values
        // into the wrong fields.
        for (auto* field : {&s.silenceSuppressedTx, &s.interarrivalMin, &s.interarrivalMax, &s.dtmfRx, &s.dtmfTx,
                            &s.silenceDetectRx, &s.silenceDetectTx, &s.countSeconds})
            (*field)[c] = in.u32be();
        break;
    }
    case 3:
        for (auto* field : {&s.invalidHeaders, &s.dspOverruns, &s.lostPackets, &s.invalidMac, &s.invalidSsrc,
                            &s.invalidPayload, &s.invalidDestination})
            (*field)[c] = in.u32be();
        break;
    case 4:
        s.localOrigination[c] = in.u8() != 0;
        s.localTermination[c] = in.u8() != 0;
        s.callState[c] = in.u8();
        s.releaseReason[c] = in.u8();
        s.activeRateIndex[c] = in.u8();
        s.connectSeconds[c] = in.u32be();
        s.callValueA[c] = in.u16be();
        s.callValueB[c] = in.u16be();
        break;
    case kLUMOSerialPage:
        for (uint32_t& value : s.serialValues)
            value = in.u32be();
        break;
    default:
        return;
    }
    // The flag belongs to the page, not to a channel: a reply for one channel marks the page valid
    // for the others as well.
    s.pageValid[size_t(page)] = 1;
}

int LUMOSheetChannel(int channelNumber)
{
    // A truncating remainder: channel number 0 gives -1, "no channel".
    return channelNumber >= 0 ? (channelNumber - 1) % LUMOCardStatusValues::kChannels : -1;
}
