/*
 * Turns the status record and the configuration into display texts, with one function per page
 * returning its fields in display order. Small helpers do the number formatting, and channel
 * arguments are masked to 0-7 instead of being refused. The connection and VOIP pages look up the
 * active rate index in the rate table, and the connection page compares it with the configured one
 * to choose colours. The records are read without taking a lock here.
 */
#include "diagnostics/LUMOStatusText.h"

#include <cstdio>

namespace {

// The position is the state code, and IsCallEnded and kCallConnected depend on it: 0 is IDLE, 8
// CONNECTED, 9 TEAR DOWN, 10 DISABLED and 11 LINE FAIL. An entry inserted in the middle would
// shift them.
constexpr std::array<const char*, 13> kCallStates = {
    "IDLE", "IN USE", "SEIZED", "SETUP", "PROGRESS", "VOICE", "FAX", "DATA", "CONNECTED", "TEAR DOWN", "DISABLED",
    "LINE FAIL", "LOOPBACK"};
// The two "<obsolete>" entries hold codes 3 and 10, so that CLEAR stays at 4 and BAD CONFIGURATION
// at 11.
constexpr std::array<const char*, 17> kReleaseReasons = {
    "LOCAL ONHOOK", "REMOTE ONHOOK", "NETWORK LINK LOST", "<obsolete>", "CLEAR", "NO ANSWER", "BUSY",
    "CALL LIMIT EXPIRED", "PORT DISABLED", "PORT FAILED", "<obsolete>", "BAD CONFIGURATION", "CONGESTION",
    "NETWORK RESOURCE", "SOFTWARE ERROR", "REMOTE H323 ERROR", "CAPABILITY MISMATCH"};
constexpr int kCallConnected = 8;
constexpr int kSecondsPerDay = 86400;

// Call states after which the call's end (termination, release reason) means something.
bool IsCallEnded(int state) { return state == 0 || state == 9 || state == 10 || state == 11; }

// The values go straight to snprintf, so they must be plain numbers or C strings that match the
// pattern. Output past 95 characters is cut.
std::string Printf(const char* pattern, auto... values)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

// Counts are shown as signed numbers, as the card's tools show them.
std::string Count(uint32_t value) { return Printf(" %d", int32_t(value)); }
std::string Pair(uint32_t a, uint32_t b) { return Printf(" %d / %d", int32_t(a), int32_t(b)); }

// An index outside the ring, such as a negative one, reads as 0 instead of reaching past the
// array.
uint32_t Newest(const std::array<uint32_t, LUMOCardStatusValues::kRingSize>& ring, int32_t index)
{
    return index >= 0 && index < LUMOCardStatusValues::kRingSize ? ring[size_t(index)] : 0;
}

} // namespace

const char* LUMOCallStateText(int state)
{
    return state >= 0 && state < int(kCallStates.size()) ? kCallStates[size_t(state)] : "?";
}

const char* LUMOReleaseReasonText(int reason)
{
    return reason >= 0 && reason < int(kReleaseReasons.size()) ? kReleaseReasons[size_t(reason)] : "?";
}

std::string FormatLUMODuration(uint32_t seconds)
{
    // 90061 seconds are 1 day with 3661 left, giving " 1 Day, 01:01:01"; 172800 gives " 2 Days,
    // 00:00:00".
    const uint32_t days = seconds / kSecondsPerDay;
    const uint32_t rest = seconds % kSecondsPerDay;
    const std::string clock = Printf("%02u:%02u:%02u", rest / 3600, rest / 60 % 60, rest % 60);
    if (days == 0)
        return " " + clock;
    if (days == 1)
        return " 1 Day, " + clock;
    return Printf(" %u Days, ", days) + clock;
}

std::string FormatLUMOAddress(uint32_t a)
{
    return Printf("%u.%u.%u.%u", a >> 24, a >> 16 & 0xFF, a >> 8 & 0xFF, a & 0xFF);
}

bool AreLUMOPagesValid(const LUMOCardStatusValues& status, unsigned pageMask)
{
    // Mask 0x12 asks for pages 1 and 4. An empty mask gives true, and bits beyond the last page
    // are ignored.
    for (int page = 0; page < LUMOCardStatusValues::kPages; ++page)
        if ((pageMask >> page & 1) && !status.pageValid[size_t(page)])
            return false;
    return true;
}

LUMOConnectTexts FormatLUMOConnectPage(const LUMOCardStatusValues& s, const LUMOCardConfig& config, int channel)
{
    LUMOConnectTexts out;
    const size_t c = size_t(channel & 7);
    const int state = s.callState[c];
    // While a call is still going on, the termination side and the release reason read "-",
    // because the stored values do not describe this call's end yet.
    const bool ended = IsCallEnded(state);
    const auto side = [](int32_t local) { return local ? "LOCAL" : "REMOTE"; };
    out.text[0] = Pair(s.callAttempts[c], s.callDrops[c]);
    out.text[1] = std::string(" ") + LUMOCallStateText(state);
    out.text[2] = Printf(" %s / %s", side(s.localOrigination[c]), ended ? side(s.localTermination[c]) : "-");
    out.text[3] = std::string(" ") + (ended ? LUMOReleaseReasonText(s.releaseReason[c]) : "-");
    out.text[4] = FormatLUMODuration(s.connectSeconds[c]);
    // Outside the connected state the three rate texts are a dash, and their colours keep the zero
    // value, System.
    if (state != kCallConnected) {
        out.text[5] = out.text[6] = out.text[7] = " -";
        return out;
    }
    int codec = 0, vad = 0, packet = 0, payload = 0;
    if (!GetRateTableEntry(s.activeRateIndex[c], codec, vad, packet, payload))
        return out; // the three texts stay empty
    out.text[5] = std::string(" ") + GetCodecText(codec);
    out.text[6] = std::string(" ") + GetPacketCodeText(packet);
    out.text[7] = vad ? " ENABLED" : " DISABLED";
    int wantCodec = 0, wantVad = 0, wantPacket = 0;
    // The configured rate is looked up after the texts are made, so an unknown configuration
    // changes the colours but still shows what the card uses.
    if (!GetRateTableEntry(config.rateIndex[c], wantCodec, wantVad, wantPacket, payload)) {
        out.colour.fill(LUMORateColour::Unknown);
        return out;
    }
    const auto agree = [](bool same) { return same ? LUMORateColour::System : LUMORateColour::Differs; };
    // The order matches texts 5 to 7. The same codec and detection setting with packet code 1
    // against a configured 2 gives System, Differs, System.
    out.colour = {agree(codec == wantCodec), agree(packet == wantPacket), agree(vad == wantVad)};
    return out;
}

std::vector<std::string> FormatLUMOVoipPage(const LUMOCardStatusValues& s, int channel)
{
    const size_t c = size_t(channel & 7);
    int codec = 0, vad = 0, packet = 0, payload = 0;
    const bool known = GetRateTableEntry(s.activeRateIndex[c], codec, vad, packet, payload);
    // Packet code 0 reads 40ms and 20ms, code 2 reads 120ms and 60ms. For an unknown rate both
    // texts are empty but still present, so the later fields keep their positions.
    return {known ? Printf(" %dms", (packet + 1) * 40) : std::string(),
            known ? Printf(" %dms", (packet + 1) * 20) : std::string(),
            Printf(" %dms", int(s.avgPlayoutDelay[c])),
            Count(s.playoutUnderruns[c]),
            Count(s.playoutOverruns[c]),
            Count(s.missingSeqPackets[c]),
            Count(s.replayedPackets[c]),
            Printf(" %dms", int(s.avgFrameJitter[c]))};
}

std::vector<std::string> FormatLUMONetworkPage(const LUMOCardStatus& s, int channel)
{
    const size_t c = size_t(channel & 7);
    // The rates are divided by 1000 for display: 64000 reads "64.0 kbps".
    const auto kbps = [](uint32_t tx, uint32_t rx) { return Printf(" %.1f kbps / %.1f kbps", tx / 1000.0, rx / 1000.0); };
    // Transmit stands before receive in these pairs, although the reply carries the receive sample
    // first. The packet figures are the newest ring entries, not sums over the ring.
    return {Pair(Newest(s.txPacketRing[c], s.txRingIndex[c]), Newest(s.rxPacketRing[c], s.rxRingIndex[c])),
            Pair(s.dtmfTx[c], s.dtmfRx[c]),
            Pair(s.silenceDetectTx[c], s.silenceDetectRx[c]),
            Count(s.silenceSuppressedTx[c]),
            Pair(s.interarrivalMin[c], s.interarrivalMax[c]),
            kbps(GetRecentTxRate(s, int(c)), GetRecentRxRate(s, int(c))),
            kbps(GetOverallTxRate(s, int(c)), GetOverallRxRate(s, int(c)))};
}

std::vector<std::string> FormatLUMOErrorPage(const LUMOCardStatusValues& s, int channel)
{
    const size_t c = size_t(channel & 7);
    // The display order differs from the reply order of page 3: dspOverruns is second in the reply
    // and last here.
    return {Count(s.invalidHeaders[c]), Count(s.invalidMac[c]),     Count(s.invalidSsrc[c]), Count(s.invalidPayload[c]),
            Count(s.invalidDestination[c]), Count(s.lostPackets[c]), Count(s.dspOverruns[c])};
}

std::vector<std::string> FormatLUMOSerialPage(const LUMOCardStatusValues& s, const LUMOCardConfig& config)
{
    // serialValues are numbered 1 to 10 in the card's reply order.
    const auto value = [&](int n) { return s.serialValues[size_t(n - 1)]; };
    // Values 1 and 3 are not shown. The first address and the baud rate come from the
    // configuration, while value 8 is an address taken from the reply.
    return {Count(value(4)), Count(value(10)), Count(value(6)), " " + FormatLUMOAddress(config.passThroughAddress),
            Count(config.baudRate), Count(value(2)), Count(value(9)), Count(value(5)),
            " " + FormatLUMOAddress(value(8)), Count(value(7))};
}
