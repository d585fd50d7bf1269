/*
 * Decodes the reply to a trunk route query and lays out the lamps that show it. Decode reads the
 * fields in a fixed order into a local result: heading, both ends, an optional cascaded trunk,
 * then two lists through DecodeList. Only a complete reply is copied out, so LayOutTrunkLamps
 * needs just the trunk number to tell whether there is anything to show. Counts stay as received
 * and can exceed the stored entries, so code that walks the arrays must clamp them.
 */
#include "diagnostics/TrunkInspectResult.h"

#include <algorithm>

#include "platform/ByteIO.h"

namespace {

// One side's list: the count byte and its 5-byte entries.
bool DecodeList(ByteReader& in, uint32_t& count, std::array<KeyAssn, CTrunkInspectResult::kMaxEntries>& assns,
                std::array<uint8_t, CTrunkInspectResult::kMaxEntries>& own,
                std::array<uint8_t, CTrunkInspectResult::kMaxEntries>& other)
{
    if (!in.has(1))
        return false;
    count = in.u8();
    if (!in.has(size_t(count) * CTrunkInspectResult::kEntrySize))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t intercom = in.u8();
        const uint8_t high = in.u8();
        const uint8_t low = in.u8();
        const uint8_t ownFlags = in.u8();
        const uint8_t otherFlags = in.u8();
        // The entry's five bytes are already consumed, which leaves the reader at the next entry
        // or list.
        if (i >= CTrunkInspectResult::kMaxEntries)
            continue;
        assns[i].assnClass = uint16_t(high >> 4);
        // Bytes 0x61 and 0x2B give class 6 and number 0x12B + 1 = 300.
        assns[i].number = uint16_t(((high & 0x0F) << 8 | low) + 1);
        assns[i].intercom = intercom;
        own[i] = ownFlags;
        other[i] = otherFlags;
    }
    return true;
}

} // namespace

bool CTrunkInspectResult::Decode(std::span<const uint8_t> reply, CTrunkInspectResult& result)
{
    if (reply.empty())
        return false;
    ByteReader in(reply);
    CTrunkInspectResult r;
    r.reference = in.u16be();
    r.trunkNumber = in.u16be();
    if (!in.ok() || r.trunkNumber == 0) {
        result = CTrunkInspectResult();
        result.reference = r.reference;
        return false;
    }
    // Eight bytes for the fields read next, plus one count byte for each of the two lists.
    bool ok = in.has(10);
    if (ok) {
        r.fromIntercom = in.u8();
        r.fromPort = uint32_t(in.u16be()) + 1;
        r.toIntercom = in.u8();
        r.toPort = uint32_t(in.u16be()) + 1;
        // The 16-bit cast makes 0xFFFF wrap to 0, which means no cascade; the port numbers are
        // widened before adding 1 and do not wrap.
        r.cascadeTrunk = uint16_t(in.u16be() + 1);
        if (r.cascadeTrunk != 0) {
            ok = in.has(6);
            if (ok) {
                r.cascadeFromIntercom = in.u8();
                r.cascadeFromPort = uint32_t(in.u16be()) + 1;
                r.cascadeToIntercom = in.u8();
                r.cascadeToPort = uint32_t(in.u16be()) + 1;
            }
        }
    }
    ok = ok && DecodeList(in, r.fromCount, r.fromAssns, r.fromOwnFlags, r.fromOtherFlags) &&
         DecodeList(in, r.toCount, r.toAssns, r.toOwnFlags, r.toOtherFlags);
    if (!ok) {
        // A cut reply shows as no trunk rather than half a route.
        result = CTrunkInspectResult();
        result.reference = r.reference;
        return false;
    }
    result = r;
    return true;
}

namespace {

// Own-side flags: 0x02 talk, 0x01 listen; the other side's swap the two.
constexpr uint8_t kMarkedListen = 0x40;

int ListenPicture(bool on, uint8_t flags)
{
    // The mark shows only while listening is on: flags of 0x40 alone give the off picture.
    if (!on)
        return TrunkLamp::kOff;
    return (flags & kMarkedListen) ? TrunkLamp::kListenMarked : TrunkLamp::kOn;
}

} // namespace

TrunkInspectLamps LayOutTrunkLamps(const CTrunkInspectResult& r)
{
    TrunkInspectLamps out;
    if (r.trunkNumber == 0)
        return out;
    out.startDrives = r.fromCount >= r.toCount;
    out.rows = int(std::min<uint32_t>(std::max(r.fromCount, r.toCount), CTrunkInspectResult::kMaxEntries));
    const auto& own = out.startDrives ? r.fromOwnFlags : r.toOwnFlags;
    const auto& other = out.startDrives ? r.fromOtherFlags : r.toOtherFlags;
    for (int i = 0; i < out.rows; ++i) {
        const uint8_t o = own[size_t(i)];
        const uint8_t t = other[size_t(i)];
        const int ownTalk = (o & 0x02) ? TrunkLamp::kOn : TrunkLamp::kOff;
        const int ownListen = ListenPicture((o & 0x01) != 0, o);
        const int otherTalk = (t & 0x01) ? TrunkLamp::kOn : TrunkLamp::kOff;
        const int otherListen = ListenPicture((t & 0x02) != 0, t);
        TrunkLampRow& row = out.lamps[size_t(i)];
        if (out.startDrives) {
            row = {ownTalk, ownListen, otherTalk, otherListen};
        } else {
            // The left pair is the start side in both cases, so the pairs change places when the
            // end side's list drives.
            row = {otherTalk, otherListen, ownTalk, ownListen};
        }
    }
    return out;
}

int TrunkEntryDisplayKind(int classCode)
{
    // Apply this once, to the code as received: 7 becomes 8, and a second pass would turn that
    // into 14.
    switch (classCode) {
    case 6: return 9;
    case 7: return 8;
    case 8: return 14;
    default: return classCode;
    }
}
