// Replies that carry the intercom's resources: GPI outputs and inputs, IFBs,
// ISOs, DIM table levels and names, UPL statements, assignment groups and
// crosspoint forces. The alpha and list replies (AlphaReplies.cpp,
// ListReplies.cpp) are registered here too.

#include <vector>

#include "comm/Message.h"
#include "comm/ReplyDispatcher.h"
#include "comm/ReplyFamilies.h"
#include "model/MEROeditDoc.h"
#include "platform/BitArray.h"
#include "platform/ByteIO.h"
#include "resources/AsgnGroup.h"
#include "resources/DigitalInput.h"
#include "resources/DimTable.h"
#include "resources/IFB.h"
#include "resources/ISO.h"
#include "resources/Relay.h"
#include "resources/UPLStatement.h"
#include "resources/XptFIMap.h"
#include "icom/Intercom.h"
#include "icom/XptGainTable.h"

namespace {

// Extended item numbers: two bytes instead of one.
constexpr int kCapWideItemNumbers = 26;
// Sent once for each item whose stored value really changed. Its second argument says which: an
// item number, two port numbers packed into the high and low 16 bits for crosspoints, or 0 after a
// group's member list.
constexpr uint32_t kRefresh = 1028;

// The first item (0-based) and the count of a request, in the width the
// intercom uses for item numbers.
struct Range {
    // 0-based as on the wire, so the item handled in round i of a reply loop is first + i + 1.
    uint32_t first = 0;
    uint32_t count = 0;
    bool ok = false;
};

// The replies carry values only, without item numbers, so the handlers take the range from the
// request they answer. With wide item numbers the bytes 00 08 00 04 mean items 9 to 12; an
// intercom without them expects the same range as 08 04. The range is not checked against the
// intercom's size here; each caller does that with the count for its own kind of item.
Range ReadRange(const CMEROMsg& request, const CIntercom& icom)
{
    ByteReader in(RequestData(request));
    Range r;
    if (icom.HasCapability(kCapWideItemNumbers)) {
        r.first = in.u16be();
        r.count = in.u16be();
    } else {
        r.first = in.u8();
        r.count = in.u8();
    }
    // False when the request was too short for both numbers, so callers test it before they trust
    // first or count.
    r.ok = in.ok();
    return r;
}

// A reference to an item: 0xFFFF none, otherwise one lower than the item.
uint32_t Reference(uint16_t wire) { return wire == 0xFFFF ? 0 : uint32_t(wire) + 1; }

// The reply must hold exactly one entry of entrySize per requested item.
bool ExactEntries(const CMEROMsg& reply, uint32_t count, size_t entrySize)
{
    // Longer replies are refused as well as shorter ones. The handlers' loops rely on this: they
    // read entry after entry without asking the reader whether it ran out. A count of 0 accepts
    // only an empty reply.
    return RequestData(reply).size() == size_t(count) * entrySize;
}

// Takes a received value into a document field, but leaves the field alone while its changed flag
// is set, so an operator's unsent edit is not overwritten by what the intercom still holds.
// Answers true only if the field took a new value, which is what decides whether the views get a
// refresh.
template <typename Field, typename Value>
bool StoreUnlessPending(Field& field, Value value, int32_t changed)
{
    // Compares after conversion to the field's own type, the form in which the value would be
    // stored. Otherwise a value that loses something in the conversion would look new with every
    // reply.
    if (changed || field == Field(value))
        return false;
    field = Field(value);
    return true;
}

// The wire numbers GPI input key types 0 talk, 1 listen, 2 none; the object
// numbers them 0 none, 1 talk, 2 listen. -1 for a number the wire does not use.
int KeyTypeFromWire(uint8_t wire)
{
    switch (wire) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 0;
    default: return -1;
    }
}

} // namespace


// Four bytes per relay: the input reference, then the output reference. Each has its own changed
// flag, so an edit of one does not keep the other from being updated.
static void DoOnGpiOutputReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    const Range r = ReadRange(request, env.icom);
    // first and count are at most 16 bits wide each, so their 32-bit sum cannot wrap around and
    // slip past the limit.
    if (!r.ok || r.first + r.count > env.icom.numGPIOutputs || !ExactEntries(reply, r.count, 4))
        return;
    ByteReader in(RequestData(reply));
    for (uint32_t i = 0; i < r.count; ++i) {
        // Both words are read before the relay is looked up, so that skipping a missing relay
        // still leaves the reader at the start of the next entry. The other loops here keep the
        // same order.
        const uint16_t inWire = in.u16be();
        const uint16_t outWire = in.u16be();
        const int item = int(r.first + i + 1);
        CRelay* relay = env.doc.m_gpiOutputs.Get(item);
        if (!relay)
            continue;
        // 0xFFFE: the relay follows any port.
        const uint32_t input = inWire == 0xFFFE ? CRelay::kAnyPort : Reference(inWire);
        // 0xFFFE has to be caught before Reference sees it, which would turn it into port 65535.
        bool changed = StoreUnlessPending(relay->input, input, relay->inputChanged);
        // The |= form always runs the second store; a short-circuiting || would skip it whenever
        // the first had changed something.
        changed |= StoreUnlessPending(relay->output, Reference(outWire), relay->outputChanged);
        if (changed)
            env.notify(kRefresh, uint32_t(item));
    }
    // Goes out once for every accepted reply, even if no relay changed; a refused reply returns
    // earlier and announces nothing. The code is 11 for a reply registered under 137 too.
    env.notify(11, 0);
}

// Five bytes per input: port reference, key reference and one byte of key type. An unknown key
// type does not spoil the entry, as port and key are still stored.
static void DoOnGpiInputReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    const Range r = ReadRange(request, env.icom);
    if (!r.ok || r.first + r.count > env.icom.numGPIInputs || !ExactEntries(reply, r.count, 5))
        return;
    ByteReader in(RequestData(reply));
    for (uint32_t i = 0; i < r.count; ++i) {
        const uint16_t port = in.u16be();
        const uint16_t key = in.u16be();
        const int keyType = KeyTypeFromWire(in.u8());
        const int item = int(r.first + i + 1);
        CDigitalInput* gpi = env.doc.m_gpiInputs.Get(item);
        if (!gpi)
            continue;
        bool changed = StoreUnlessPending(gpi->port, Reference(port), gpi->portChanged);
        changed |= StoreUnlessPending(gpi->keyNumber, Reference(key), gpi->keyNumberChanged);
        // A key type the wire does not define leaves the stored one alone.
        if (keyType >= 0)
            changed |= StoreUnlessPending(gpi->keyType, keyType, gpi->keyTypeChanged);
        // One refresh covers the input however many of its three fields changed.
        if (changed)
            env.notify(kRefresh, uint32_t(item));
    }
    env.notify(65, 0);
}

// Six bytes per IFB: input, output and tone port, each a reference in which 0xFFFF becomes 0 for
// none. The three fields are held back separately by their own changed flags.
static void DoOnIfbSettingsReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    const Range r = ReadRange(request, env.icom);
    if (!r.ok || r.first + r.count > env.icom.numIFBs || !ExactEntries(reply, r.count, 6))
        return;
    ByteReader in(RequestData(reply));
    for (uint32_t i = 0; i < r.count; ++i) {
        const uint32_t input = Reference(in.u16be());
        const uint32_t output = Reference(in.u16be());
        const uint32_t tone = Reference(in.u16be());
        const int item = int(r.first + i + 1);
        CIFB* ifb = env.doc.m_ifbs.Get(item);
        if (!ifb)
            continue;
        bool changed = StoreUnlessPending(ifb->inputPort, input, ifb->inputChanged);
        changed |= StoreUnlessPending(ifb->outputPort, output, ifb->outputChanged);
        changed |= StoreUnlessPending(ifb->tonePort, tone, ifb->toneChanged);
        if (changed)
            env.notify(kRefresh, uint32_t(item));
    }
    env.notify(13, 0);
}

// Two bytes per ISO, the reference to its output port. A missing ISO and one with a pending output
// change are both passed over without a refresh.
static void DoOnIsoSettingsReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    const Range r = ReadRange(request, env.icom);
    if (!r.ok || r.first + r.count > env.icom.numISOs || !ExactEntries(reply, r.count, 2))
        return;
    ByteReader in(RequestData(reply));
    for (uint32_t i = 0; i < r.count; ++i) {
        const uint32_t output = Reference(in.u16be());
        const int item = int(r.first + i + 1);
        CISO* iso = env.doc.m_isos.Get(item);
        if (iso && StoreUnlessPending(iso->outputPort, output, iso->outputPortChanged))
            env.notify(kRefresh, uint32_t(item));
    }
    env.notify(15, 0);
}

// The request names one group by its number less one; the reply is a 16-bit member count followed
// by that many three-byte members. Unlike the item handlers, this one collects the whole list
// first, because the group merges it as a unit.
static void DoOnGroupMembersReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ByteReader req(RequestData(request));
    const int group = int(req.u16be()) + 1;
    ByteReader in(RequestData(reply));
    const uint16_t count = in.u16be();
    // The remaining bytes must match the count exactly: 4 members need 12 bytes after the count.
    // Checking this and the maximum first also bounds the reserve and the loop below.
    if (!req.ok() || !in.ok() || count > CAsgnGroup::kMaxMembers || in.remaining() != size_t(count) * 3)
        return;
    CAsgnGroup* target = env.doc.m_groups.Get(group);
    if (!target || group > env.doc.GetGroupCount(0))
        return;
    std::vector<KeyAssn> received;
    received.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        std::array<uint8_t, 3> packed{};
        in.bytes(packed.data(), packed.size());
        received.push_back(KeyAssn::UnpackWire(packed));
    }
    // The group's own merge keeps pending additions and a replaced list that
    // waits to be sent; held members are dropped only when the intercom no
    // longer has them.
    target->MergeReceivedList(received);
    env.notify(kRefresh, 0);
    env.notify(224, 0);
}

namespace {

// The document answers forced and inhibited as two separate questions; this folds them into one
// value so that the state before and after an update can be compared.
enum class XptState { Neither, Forced, Inhibited };

// Forced is asked first, so a crosspoint for which the document affirms both counts as Forced.
XptState CurrentXpt(const CMEROeditDoc& doc, int output, int input)
{
    if (doc.IsXptForced(output, input))
        return XptState::Forced;
    if (doc.IsXptInhibited(output, input))
        return XptState::Inhibited;
    return XptState::Neither;
}

// One crosspoint from input to output takes the received state through the
// document's per-crosspoint operations, which keep pending changes.
bool ApplyXpt(CMEROeditDoc& doc, int output, int input, bool forced, bool inhibited)
{
    // The state is taken before and after the document call because the call may leave the
    // crosspoint as it was. Only a visible difference counts as a change for the caller.
    const XptState before = CurrentXpt(doc, output, input);
    // Forced wins if a reply sets both bits for one crosspoint; with neither bit set the
    // crosspoint is released.
    if (forced) {
        if (!doc.IsXptChanged(output, input))
            doc.SetXptForced(0, output, input);
    } else if (inhibited) {
        doc.SetXptInhibited(0, output, input);
    } else {
        doc.ReleaseXpt(0, output, input);
    }
    return CurrentXpt(doc, output, input) != before;
}

// Forces replies: bytes 0-1 the fixed port - 1, 2-3 first other port - 1,
// 4-5 count n; n forced bits, then n inhibited bits from byte (n + 7) / 8.
void OnForcesReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env, bool byOutput, uint32_t code)
{
    // The same layout serves both directions. byOutput says whether the fixed port is the output,
    // with the others as inputs, or the reverse; the ports are swapped into output and input order
    // only at the end, for each crosspoint.
    ByteReader req(RequestData(request));
    const uint32_t fixed = uint32_t(req.u16be()) + 1;
    const uint32_t first = req.u16be();
    const uint32_t n = req.u16be();
    const uint32_t ports = env.icom.numPorts;
    if (!req.ok() || fixed > ports || first + n > ports)
        return;
    const auto bits = RequestData(reply);
    // Each of the two bit fields is rounded up to whole bytes by itself. For n = 10 half is 2 and
    // the reply must have 4 bytes; the last port's forced bit is bit 1 of byte 1, its inhibited
    // bit is bit 1 of byte 3.
    const size_t half = (size_t(n) + 7) / 8;
    if (bits.size() != 2 * half)
        return;
    for (uint32_t i = 0; i < n; ++i) {
        const bool forced = bits[i / 8] & (1u << (i % 8));
        const bool inhibited = bits[half + i / 8] & (1u << (i % 8));
        const int other = int(first + i + 1);
        const int output = byOutput ? int(fixed) : other;
        const int input = byOutput ? other : int(fixed);
        // The fixed port is in the high half whichever direction was asked for: fixed port 3 and
        // other port 5 give 0x30005. A receiver therefore needs to know the direction to tell
        // output from input.
        if (ApplyXpt(env.doc, output, input, forced, inhibited))
            env.notify(kRefresh, (fixed << 16) | uint32_t(other));
    }
    env.notify(code, 0);
}

} // namespace

static void DoOnForcesByOutputReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    OnForcesReply(request, reply, env, true, 29);
}

static void DoOnForcesByInputReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    OnForcesReply(request, reply, env, false, 31);
}

// One bit per port, lowest bit first, for a run of ports at one output. The layout of the request
// is that of the forces requests, but the reply holds a single bit field.
static void DoOnCrosspointStateReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ByteReader req(RequestData(request));
    const uint32_t output = uint32_t(req.u16be()) + 1;
    const uint32_t first = req.u16be();
    const uint32_t n = req.u16be();
    const uint32_t ports = env.icom.numPorts;
    const auto bits = RequestData(reply);
    if (!req.ok() || output > ports || first + n > ports || bits.size() != (size_t(n) + 7) / 8)
        return;
    // The reply's code chooses the bit set, as this handler is registered for both 33 and 34.
    CBitArray& set = reply.code == 34 ? env.doc.m_xptState34 : env.doc.m_xptState33;
    for (uint32_t i = 0; i < n; ++i) {
        const int bit = int(first + i);
        // Ports beyond the end of the document's set are skipped, and the rest of the reply still
        // counts.
        if (bit >= set.GetSize())
            continue;
        const bool on = bits[i / 8] & (1u << (i % 8));
        // These are states reported by the intercom, with no changed flag to respect, so a
        // differing bit is simply overwritten.
        if (set.GetAt(bit) != on) {
            set.SetAt(bit, on);
            env.notify(kRefresh, (output << 16) | uint32_t(bit + 1));
        }
    }
    env.notify(uint32_t(reply.code), 0);
}

// Bytes 0-1 first - 1, bytes 2-3 count, within the intercom's IFBs.
static Range ReadIfbRange(const CMEROMsg& request, const CIntercom& icom)
{
    ByteReader in(RequestData(request));
    Range r;
    r.first = in.u16be();
    r.count = in.u16be();
    // Here ok includes the limit check, so callers need not compare with numIFBs again, as they
    // must after ReadRange.
    r.ok = in.ok() && r.first + r.count <= icom.numIFBs;
    return r;
}

// One byte per IFB; 255 is the level a new IFB has, the gain table's mute.
static void DoOnIfbDimReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    const Range r = ReadIfbRange(request, env.icom);
    if (!r.ok || !ExactEntries(reply, r.count, 1))
        return;
    ByteReader in(RequestData(reply));
    for (uint32_t i = 0; i < r.count; ++i) {
        const uint8_t wire = in.u8();
        // The translation comes before the comparison, so the field holds the gain table's mute
        // index and not the wire's 255. Storing 255 itself would differ from the mute index
        // wherever the two are not equal.
        const uint16_t level = wire == 255 ? CXptGainTable::Current().muteIndex : wire;
        const int item = int(r.first + i + 1);
        CIFB* ifb = env.doc.m_ifbs.Get(item);
        if (ifb && StoreUnlessPending(ifb->dimLevel, level, ifb->dimLevelChanged))
            env.notify(kRefresh, uint32_t(item));
    }
    env.notify(127, 0);
}

// Two bytes per IFB, the reference to its listen source port. The request always uses 16-bit
// numbers, whatever the intercom's item number width.
static void DoOnIfbListenSourceReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    const Range r = ReadIfbRange(request, env.icom);
    if (!r.ok || !ExactEntries(reply, r.count, 2))
        return;
    ByteReader in(RequestData(reply));
    for (uint32_t i = 0; i < r.count; ++i) {
        const uint32_t port = Reference(in.u16be());
        const int item = int(r.first + i + 1);
        CIFB* ifb = env.doc.m_ifbs.Get(item);
        if (ifb && StoreUnlessPending(ifb->listenSourcePort, port, ifb->listenSourceChanged))
            env.notify(kRefresh, uint32_t(item));
    }
    env.notify(190, 0);
}

// A DIM table number in the width the intercom uses for item numbers.
static bool ReadTable(const CMEROMsg& request, const CIntercom& icom, int& table)
{
    // The width matters: the bytes 00 04 name table 5 on an intercom with wide item numbers, while
    // a one-byte read of them would give table 1. The table is written even when the request is
    // too short, so it may be used only if the answer is true.
    ByteReader in(RequestData(request));
    table = int(icom.HasCapability(kCapWideItemNumbers) ? in.u16be() : in.u8()) + 1;
    return in.ok();
}

static void DoOnDimGainReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    int table = 0;
    if (!ReadTable(request, env.icom, table) || !ExactEntries(reply, 1, 2))
        return;
    ByteReader in(RequestData(reply));
    const uint16_t level = in.u16be();
    // A table beyond the intercom's count is treated like a missing one: nothing is stored, but
    // the closing notification still goes out.
    CDimTable* dim = table <= env.icom.numDims ? env.doc.m_dimTables.Get(table) : nullptr;
    if (dim && StoreUnlessPending(dim->level, level, dim->levelChanged))
        env.notify(kRefresh, uint32_t(table));
    env.notify(76, 0);
}

static void DoOnDimNameReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    int table = 0;
    // The name always fills its full width on the wire, so a reply of any other length is refused.
    if (!ReadTable(request, env.icom, table) || !ExactEntries(reply, 1, CDimTable::kNameWidth))
        return;
    ByteReader in(RequestData(reply));
    // The document keeps a name the operator has changed.
    if (env.doc.SetDimTableName(table, in.text(CDimTable::kNameWidth)))
        env.notify(kRefresh, uint32_t(table));
    env.notify(89, 0);
}

// Bytes 0-1 first - 1, bytes 2-3 count n; n statement records.
static void DoOnUplStatementsReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ByteReader req(RequestData(request));
    const uint32_t first = req.u16be();
    const uint32_t n = req.u16be();
    if (!req.ok() || !ExactEntries(reply, n, CUPLStatement::kRecordSize))
        return;
    ByteReader in(RequestData(reply));
    // Bit k stands for statement k + 1, counted from the first statement of all and not from the
    // start of this reply. With first = 10 and n = 5 the statements are 11 to 15, their bits 10 to
    // 14, and the size of 15 just holds them.
    CBitArray decoded(int(first + n));
    for (uint32_t i = 0; i < n; ++i) {
        // Taking the view also moves the reader on, so it has to happen for every record,
        // including those the document then declines.
        const auto record = in.view(CUPLStatement::kRecordSize);
        const uint32_t statement = first + i + 1;
        // The document keeps a statement the operator has changed.
        if (env.doc.SetUPLStatementRecord(int(statement), record)) {
            decoded.SetAt(int(statement - 1), true);
            env.notify(kRefresh, statement);
        }
    }
    // The statements taken may now drive another's output, or no longer.
    if (decoded.GetCount() > 0)
        env.doc.UpdateUPLDuplicateMarks(decoded);
    // The views learn the one-past-last and the first statement number.
    env.notify(129, ((first + n + 1) << 16) | (first + 1));
}

// This and the following wrappers have the signature the handler table takes and pass the matching
// DoOn function to RunReply. They ignore the last argument, the number that can be given at
// registration.
bool OnIfbDimReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnIfbDimReply);
}

bool OnIfbListenSourceReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnIfbListenSourceReply);
}

bool OnDimGainReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnDimGainReply);
}

bool OnDimNameReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnDimNameReply);
}

bool OnUplStatementsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnUplStatementsReply);
}

bool OnGpiOutputReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnGpiOutputReply);
}

bool OnGpiInputReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnGpiInputReply);
}

bool OnIfbSettingsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnIfbSettingsReply);
}

bool OnIsoSettingsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnIsoSettingsReply);
}

bool OnGroupMembersReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnGroupMembersReply);
}

bool OnForcesByOutputReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnForcesByOutputReply);
}

bool OnForcesByInputReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnForcesByInputReply);
}

bool OnCrosspointStateReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnCrosspointStateReply);
}

// Many handlers stand under two codes. Those defined here do not look at the code to tell the
// layouts apart: the item number width comes from the intercom's capability. Only the crosspoint
// state handler reads the reply's code. A handler has no effect for a code that is not entered in
// the table.
void RegisterResourceReplies(ReplyHandlerTable& table)
{
    table.Register(11, OnGpiOutputReply);
    table.Register(137, OnGpiOutputReply);
    table.Register(65, OnGpiInputReply);
    table.Register(151, OnGpiInputReply);
    table.Register(13, OnIfbSettingsReply);
    table.Register(139, OnIfbSettingsReply);
    table.Register(15, OnIsoSettingsReply);
    table.Register(141, OnIsoSettingsReply);
    table.Register(224, OnGroupMembersReply);
    table.Register(29, OnForcesByOutputReply);
    table.Register(31, OnForcesByInputReply);
    table.Register(33, OnCrosspointStateReply);
    table.Register(34, OnCrosspointStateReply);
    table.Register(127, OnIfbDimReply);
    table.Register(190, OnIfbListenSourceReply);
    table.Register(76, OnDimGainReply);
    table.Register(155, OnDimGainReply);
    table.Register(89, OnDimNameReply);
    table.Register(163, OnDimNameReply);
    table.Register(129, OnUplStatementsReply);

    // Alphas and descriptions (AlphaReplies.cpp).
    table.Register(9, OnAlphasReply);
    table.Register(50, OnAlphasReply);
    table.Register(78, OnDescriptionsReply);
    table.Register(202, OnDescriptionsReply);

    // Memberships and bit lists (ListReplies.cpp).
    table.Register(17, OnPartyLineMembersReply);
    table.Register(143, OnPartyLineMembersReply);
    table.Register(19, OnSpecialListMembersReply);
    table.Register(145, OnSpecialListMembersReply);
    table.Register(226, OnIfbListMembersReply);
    table.Register(74, OnDimMembersReply);
    table.Register(153, OnDimMembersReply);
    table.Register(113, OnDynamicMembersReply);
    table.Register(165, OnDynamicMembersReply);
    table.Register(57, OnSpecialFunctionReply);
    table.Register(147, OnSpecialFunctionReply);
    table.Register(59, OnIsoSelfReply);
    table.Register(149, OnIsoSelfReply);
    table.Register(114, OnPartyLineFlagReply, 0);
    table.Register(188, OnPartyLineFlagReply, 1);
    table.Register(106, OnGpiInputStatesReply);
    table.Register(107, OnGpiOutputStatesReply);
    table.Register(131, OnUplStatementStatesReply);
    table.Register(170, OnUplStatementListReply);
}
