// Replies that report the state of the intercom's machines and card slots:
// status bytes, versions, the memory dump, bus expander links, card types and
// the configuration of network audio cards.

#include <algorithm>
#include <cstring>
#include <string>

#include "comm/Message.h"
#include "comm/ReplyDispatcher.h"
#include "comm/ReplyFamilies.h"
#include "diagnostics/LUMOCard.h"
#include "model/MEROeditDoc.h"
#include "platform/ByteIO.h"
#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"
#include "icom/Intercom.h"

namespace {

// Turns the intercom's replies into updates of the document's live tables and tells the views what
// changed. RegisterStatusReplies binds each message code to an On... function, which hands a Do...
// function to RunReply. Item numbers and counts come from the request, since the reply carries
// mainly values; a reply whose length does not fit them is dropped before anything is stored.
// Changed entries raise kRefresh, and a closing notice follows even when nothing changed. The
// reply to a configuration sent to the cards works the other way: it clears change marks, which
// StoreLumo respects when configurations are read.
constexpr uint32_t kRefresh = 1028;
// Network audio cards have their configuration records only with this bit.
constexpr int kCapLumoCards = 63;
constexpr uint8_t kLumoCardType = 5;
// Sub-record types of a network audio card's configuration; 0..7 are its
// channels.
constexpr uint8_t kLumoNetworkRecord = 255;
constexpr uint8_t kLumoPassThroughRecord = 254;

// Status and comm status: bytes 1-2 table << 12 | first - 1, bytes 3-4 count.
struct StatusRange {
    uint32_t table = 0, first = 0, count = 0;
    bool ok = false;
};

// Byte 0 is skipped here; DoCommStatus reads it itself. With bytes 1-2 as 0x1004 the result is
// table 1, first item 5. Callers must test ok before they use the numbers.
StatusRange ReadStatusRange(const CMEROMsg& request)
{
    ByteReader in(RequestData(request));
    in.skip(1);
    const uint16_t v = in.u16be();
    StatusRange r;
    r.table = v >> 12;
    // The mask comes after the addition, so it strips the table bits and also wraps a raw 0xFFF to
    // item 0.
    r.first = (uint32_t(v) + 1) & 0xFFF;
    r.count = in.u16be();
    r.ok = in.ok();
    return r;
}

void DoMachineStatus(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    const StatusRange r = ReadStatusRange(request);
    const auto bytes = RequestData(reply);
    // One byte per item is expected; any other length drops the reply whole, the closing notice
    // included.
    if (!r.ok || bytes.size() != r.count)
        return;
    if (r.table == 0) {
        for (uint32_t i = 0; i < r.count; ++i) {
            const uint32_t item = r.first + i;
            // An item outside the live table is passed over on its own, so the rest of the range
            // is still stored.
            if (item >= uint32_t(env.doc.m_liveStatusCount) || !env.doc.m_liveStatus)
                continue;
            LiveStatusEntry& entry = env.doc.m_liveStatus[item];
            uint8_t old;
            {
                std::lock_guard guard(entry.lock);
                old = entry.status;
            }
            {
                std::lock_guard guard(entry.lock);
                entry.status = bytes[i];
            }
            // The comparison uses the copy taken under the lock, and the notice goes out with the
            // lock released, so a receiver can lock the entry without waiting for this thread.
            if (old != bytes[i])
                env.notify(kRefresh, item);
        }
    }
    // Sent for other tables too, although only table 0 is stored.
    env.notify(35, 0);
}

void DoCommStatus(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    const StatusRange r = ReadStatusRange(request);
    const auto bytes = RequestData(reply);
    // Four bytes per item: a count of 3 needs exactly 12 bytes.
    if (!r.ok || bytes.size() != size_t(r.count) * 4)
        return;
    // r.ok shows that the request holds at least its five header bytes, so index 0 exists.
    const uint8_t subType = RequestData(request)[0];
    if (r.table == 0) {
        for (uint32_t i = 0; i < r.count; ++i) {
            const uint32_t item = r.first + i;
            if (item >= uint32_t(env.doc.m_liveStatusCount) || !env.doc.m_liveStatus)
                continue;
            std::array<uint8_t, 4> b{bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
            // The first controller's bytes 0 and 2 mean nothing to the views.
            if (subType == 0 && item == 1)
                b[0] = b[2] = 0;
            LiveStatusEntry& entry = env.doc.m_liveStatus[item];
            // Compared after bytes 0 and 2 were blanked for item 1, so a change in those alone
            // raises no refresh.
            if (entry.commStatus != b) {
                entry.commStatus = b;
                env.notify(kRefresh, item);
            }
        }
    }
    env.notify(36, 0);
}

// Without a zero byte, find gives npos and min falls back to the full size, so the whole text is
// returned.
std::string UpToZero(const std::string& text) { return text.substr(0, std::min(text.find('\0'), text.size())); }

// Keeps one text per sub-type and item. A refresh goes out for the first text and whenever the
// part before the zero byte differs.
void DoMachineVersion(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    if (reply.nak)
        return;
    ByteReader in(RequestData(request));
    const uint32_t subType = in.u8();
    // Here the item uses all 16 bits, unlike in ReadStatusRange; a raw 0xFFFF wraps to 0.
    const uint32_t item = (uint32_t(in.u16be()) + 1) & 0xFFFF;
    if (!in.ok())
        return;
    const auto bytes = RequestData(reply);
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const uint32_t key = (subType << 16) | item;
    // The map key keeps the full item but the notice only its low 12 bits: sub-type 2 with item
    // 0x1005 gives key 0x21005 and notice value 0x20005.
    const uint32_t lParam = (subType << 16) | (item & 0xFFF);
    auto found = env.doc.m_versionTexts.find(key);
    if (found == env.doc.m_versionTexts.end()) {
        env.doc.m_versionTexts.emplace(key, text);
        env.notify(kRefresh, lParam);
    } else {
        // Bytes after the first zero may vary without a visible change, so they do not count as a
        // difference; the text is still stored whole.
        const bool differs = UpToZero(found->second) != UpToZero(text);
        found->second = text;
        if (differs)
            env.notify(kRefresh, lParam);
    }
    env.notify(38, 0);
}

void DoDeviceMemory(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    if (reply.nak)
        return;
    const auto req = RequestData(request);
    const auto bytes = RequestData(reply);
    // The length asked for sits at index 7, so a shorter request cannot be read.
    if (req.size() < 8)
        return;
    // Copy what the reply carried, never more than was asked for or than the
    // buffer holds: a short reply must not bring stale bytes along.
    const size_t n = std::min({size_t(req[7]), bytes.size(), env.doc.m_deviceMemory.size()});
    std::copy_n(bytes.begin(), n, env.doc.m_deviceMemory.begin());
    // Readers must stop at this length: the buffer is not cleared, so bytes beyond it are left
    // from earlier replies.
    env.doc.m_deviceMemoryLength = n;
    env.notify(39, 0);
}

// Decodes two layouts into the same record: 31 bytes for code 272, otherwise 14. The short form
// does not touch the C fields, which keep their earlier values.
void DoBusExpanderStatus(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    if (reply.nak)
        return;
    ByteReader req(RequestData(request));
    const uint32_t key = uint32_t(req.u16be()) + 1;
    const bool longForm = request.code == 272;
    const auto b = RequestData(reply);
    if (!req.ok() || b.size() != (longForm ? 31u : 14u))
        return;
    BusExpanderLinkRecord& rec = env.doc.m_busExpanderLinks[key];
    // Taken before any field is overwritten, so that the comparison at the end can tell whether
    // the reply changed something. The length was checked first, so a malformed reply does not
    // reach the record.
    const BusExpanderLinkRecord before = rec;
    auto u16 = [&](size_t at) { return int32_t((b[at] << 8) | b[at + 1]); };
    // Reads the byte as signed: 0xFF gives -1.
    auto s8 = [&](size_t at) { return int32_t(int8_t(b[at])); };
    if (!longForm) {
        rec.active = s8(0);
        rec.standby = s8(1);
        rec.audioCountA = u16(2);
        // The top bit of byte 4 says that B has a count of its own: 0x81 0x02 gives 258. With the
        // bit clear, B shares A's count.
        rec.audioCountB = (b[4] & 0x80) ? (((b[4] & 0x7F) << 8) | b[5]) : rec.audioCountA;
        rec.audioFirstA = u16(6) + 1;
        rec.audioFirstB = u16(8) + 1;
        rec.linkWord = u16(10);
        rec.hopsA = s8(12);
        rec.hopsB = s8(13);
    } else {
        // The A, B and C groups lie nine bytes apart, with the first number at 8, 17 and 26, the
        // count two bytes later and the hops two after that.
        rec.active = s8(2);
        rec.standby = s8(3);
        rec.audioCountA = u16(10);
        rec.audioCountB = u16(19);
        rec.audioCountC = u16(28);
        // The step to one-based numbers wraps within 16 bits, so a raw 0xFFFF becomes 0.
        rec.audioFirstA = (u16(8) + 1) & 0xFFFF;
        rec.audioFirstB = (u16(17) + 1) & 0xFFFF;
        rec.audioFirstC = (u16(26) + 1) & 0xFFFF;
        rec.linkWord = u16(0);
        rec.hopsA = s8(12);
        rec.hopsB = s8(21);
        rec.hopsC = s8(30);
    }
    if (!IsSameKLBLinkRecord(rec, before))
        env.notify(kRefresh, 0);
    // The request's own code is the closing notice, so listeners can tell the two forms apart.
    env.notify(uint32_t(request.code), 0);
}

// A field with its changed mark set holds a value still to be sent, so a reply must not overwrite
// it. Returns true only when a new value was stored, which lets the caller gather the results into
// one refresh per slot.
template <typename T>
bool StoreLumo(T& field, T value, int32_t changed)
{
    if (changed || field == value)
        return false;
    field = value;
    return true;
}

void DoLUMOCardConfig(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ByteReader req(RequestData(request));
    const uint32_t s0 = uint32_t(req.u16be()) + 1;
    const uint32_t n = req.u16be();
    const auto bytes = RequestData(reply);
    // One presence bit per slot, rounded up to whole bytes: 9 slots take 2 bytes. The card records
    // start right after them.
    const size_t presence = (size_t(n) + 7) / 8;
    if (!req.ok() || bytes.size() < presence)
        return;
    ByteReader in(bytes.subspan(presence));
    bool cutShort = false;
    for (uint32_t i = 0; i < n && in.ok() && !cutShort; ++i) {
        // Bits count from the lowest: slot index 10 is bit 2 of byte 1. An absent slot has no
        // bytes among the records, so the reader must stay where it is.
        if (!(bytes[i / 8] & (1u << (i % 8))))
            continue;
        const int slot = int(s0 + i);
        in.skip(1);
        const uint8_t subRecords = in.u8();
        bool changed = false;
        for (uint8_t k = 0; k < subRecords && in.has(2); ++k) {
            const uint8_t type = in.u8();
            const uint8_t length = in.u8();
            // A sub-record that runs past the reply stores nothing, and
            // nothing after it can be found: the reply ends there.
            if (!in.has(length)) {
                // The break leaves only the inner loop; the flag stops the slot loop as well,
                // after changes already stored for this slot have been reported.
                cutShort = true;
                break;
            }
            const auto data = in.rest().first(length);
            // The reader moves past the whole sub-record before it is decoded, so an unknown type
            // or extra bytes cannot put the next one out of step.
            in.skip(length);
            const bool slotOk = slot <= int(env.icom.numCardSlots);
            auto record = [&]() { return slotOk ? env.doc.GetLUMOCardConfig(slot, 1) : nullptr; };
            // Each field is taken only when it lies wholly inside the
            // sub-record's own length.
            auto u32At = [&](size_t at, uint32_t& value) {
                // A network record of 8 bytes therefore updates the address and the mask and
                // leaves the gateway as it was.
                if (data.size() < at + 4)
                    return false;
                value = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
                        uint32_t(data[at + 3]);
                return true;
            };
            uint32_t v32 = 0;
            if (type == kLumoNetworkRecord) {
                if (LUMOCardConfig* c = data.size() >= 4 ? record() : nullptr) {
                    if (u32At(0, v32))
                        changed |= StoreLumo(c->cardAddress, v32, c->addressChanged);
                    if (u32At(4, v32))
                        changed |= StoreLumo(c->netMask, v32, c->maskChanged);
                    if (u32At(8, v32))
                        changed |= StoreLumo(c->gateway, v32, c->gatewayChanged);
                }
            } else if (type == kLumoPassThroughRecord) {
                if (LUMOCardConfig* c = data.size() >= 4 ? record() : nullptr) {
                    if (u32At(0, v32))
                        changed |= StoreLumo(c->passThroughAddress, v32, c->passThroughAddressChanged);
                    // High byte first: 0x25 0x80 gives 9600.
                    if (data.size() >= 6)
                        changed |= StoreLumo(c->baudRate, uint16_t(data[4] << 8 | data[5]), c->baudRateChanged);
                }
            } else if (type < LUMOCardConfig::kChannels) {
                const size_t ch = type;
                const bool inCard = slot >= 0 && size_t(slot) < env.doc.m_cardTable.size() &&
                                    // Channels are numbered from 0: the channel count itself is
                                    // one past the card's last channel.
                                    type < env.doc.m_cardTable[size_t(slot)].channels;
                if (LUMOCardConfig* c = inCard && data.size() >= 4 ? record() : nullptr) {
                    if (u32At(0, v32))
                        changed |= StoreLumo(c->deviceAddress[ch], v32, c->deviceAddressChanged[ch]);
                    // The bytes after the address are optional one by one: a 6-byte sub-record
                    // updates type and channel but not the rate index.
                    if (data.size() > 4)
                        changed |= StoreLumo(c->deviceType[ch], data[4], c->deviceTypeChanged[ch]);
                    if (data.size() > 5)
                        changed |= StoreLumo(c->deviceChannel[ch], data[5], c->deviceChannelChanged[ch]);
                    if (data.size() > 6)
                        changed |= StoreLumo(c->rateIndex[ch], data[6], c->rateIndexChanged[ch]);
                }
            }
        }
        // One refresh per slot, however many of its fields changed.
        if (changed)
            env.notify(kRefresh, uint32_t(slot));
    }
    env.notify(212, 0);
}

void DoCardTypes(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ByteReader req(RequestData(request));
    const uint32_t s = uint32_t(req.u16be()) + 1;
    const uint32_t n = req.u16be();
    // Five bytes per slot: one for the type, two for the channels and two for the flags.
    if (!req.ok() || RequestData(reply).size() != size_t(n) * 5)
        return;
    ByteReader in(RequestData(reply));
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t type = in.u8();
        const uint16_t channels = in.u16be();
        const uint16_t flags = in.u16be();
        const size_t slot = s + i;
        // Tested after the five bytes were read, so skipping a slot beyond the table keeps the
        // reader in step.
        if (slot >= env.doc.m_cardTable.size())
            continue;
        CardSlotEntry& entry = env.doc.m_cardTable[slot];
        if (entry.cardType == type && entry.channels == channels && entry.flags == flags)
            continue;
        // Reached only when the entry differs. What is kept for a network audio card is dropped
        // unless the new type is such a card and the intercom has the capability.
        if (!(env.icom.HasCapability(kCapLumoCards) && type == kLumoCardType))
            env.doc.DeleteLUMOCardStatus(int(slot));
        entry.cardType = type;
        entry.channels = channels;
        entry.flags = flags;
        // Slots start at 1, so this cannot go below zero; slot 1 is reported as 0.
        env.notify(kRefresh, uint32_t(slot - 1));
    }
    env.notify(214, 0);
    // A reply of the wrong length returned earlier and leaves the frame's request uncleared.
    if (env.context.frame)
        env.context.frame->ClearCardTypesRequest();
}

// Once a card's change marks are cleared, StoreLumo lets later configuration replies update its
// fields again.
void DoLUMOCardConfigSet(const CMEROMsg& request, const CMEROMsg&, ReplyEnv& env)
{
    // The reply carries nothing more: the intercom took the cards the
    // request sent, named by the request's own presence bits.
    ByteReader req(RequestData(request));
    const uint32_t first = uint32_t(req.u16be()) + 1;
    const uint32_t n = req.u16be();
    if (!req.ok() || n == 0)
        return;
    // The presence bits follow the two 16-bit words for first slot and count.
    const auto presence = RequestData(request).subspan(4);
    DocumentShell* shell = env.doc.GetShell();
    MessageTarget* progress = shell ? shell->ProgressWindow() : nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        if (!ReplyBit(presence, i))
            continue;
        // Only a slot that may hold a configuration has one to clear.
        if (LUMOCardConfig* config = env.doc.GetLUMOCardConfig(int(first + i), 0))
            ClearLUMOCardChanges(*config);
        // Posted for each card present in the request, even when it has no configuration here, so
        // the steps match the cards sent.
        if (progress)
            progress->Post(Msg::ProgressStep, 0, 0);
    }
}

} // namespace

bool OnMachineStatusReply(CMERODualMsg& pair, ReplyContext& context, int) { return RunReply(pair, context, DoMachineStatus); }
bool OnCommStatusReply(CMERODualMsg& pair, ReplyContext& context, int) { return RunReply(pair, context, DoCommStatus); }
bool OnMachineVersionReply(CMERODualMsg& pair, ReplyContext& context, int) { return RunReply(pair, context, DoMachineVersion); }
bool OnDeviceMemoryReply(CMERODualMsg& pair, ReplyContext& context, int) { return RunReply(pair, context, DoDeviceMemory); }
bool OnBusExpanderStatusReply(CMERODualMsg& pair, ReplyContext& context, int) { return RunReply(pair, context, DoBusExpanderStatus); }
bool OnLUMOCardConfigReply(CMERODualMsg& pair, ReplyContext& context, int) { return RunReply(pair, context, DoLUMOCardConfig); }
bool OnCardTypesReply(CMERODualMsg& pair, ReplyContext& context, int) { return RunReply(pair, context, DoCardTypes); }
bool OnLUMOCardConfigSetReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoLUMOCardConfigSet);
}

// Codes 196 and 272 share a handler that tells them apart by the request's code. Codes 212 and 275
// share one layout, and both close with notice 212.
void RegisterStatusReplies(ReplyHandlerTable& table)
{
    table.Register(35, OnMachineStatusReply);
    table.Register(36, OnCommStatusReply);
    table.Register(38, OnMachineVersionReply);
    table.Register(39, OnDeviceMemoryReply);
    table.Register(196, OnBusExpanderStatusReply);
    table.Register(272, OnBusExpanderStatusReply);
    table.Register(212, OnLUMOCardConfigReply);
    table.Register(275, OnLUMOCardConfigReply);
    table.Register(214, OnCardTypesReply);
    table.Register(213, OnLUMOCardConfigSetReply);
}
