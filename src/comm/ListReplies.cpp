// Replies that carry memberships and bit lists: party line, special list,
// IFB special list and DIM table members, dynamic party line members, the
// special list functions, ISO self and party line tally flags, the live GPI
// and UPL statement states and the UPL duplicate marks.

#include <algorithm>
#include <array>

#include "comm/Message.h"
#include "comm/ReplyDispatcher.h"
#include "comm/ReplyFamilies.h"
#include "model/MEROeditDoc.h"
#include "model/PartyLine.h"
#include "platform/ByteIO.h"
#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"
#include "resources/ISO.h"
#include "resources/UPLStatement.h"
#include "icom/Intercom.h"

namespace {

// Extended item numbers: two bytes instead of one.
constexpr int kCapWideItemNumbers = 26;
constexpr uint32_t kRefresh = 1028;
// The answered mark the UPL statement list request waits for.
constexpr int kUplListAnsweredSlot = 20;

size_t BitBytes(uint32_t n) { return (size_t(n) + 7) / 8; }

bool BitAt(std::span<const uint8_t> bits, uint32_t i) { return ReplyBit(bits, i); }

// A list number in the width the intercom uses for item numbers, then the
// first member - 1 (16) and the count (16). The list comes back 1-based; wire
// keeps the number as it was sent.
struct ListRange {
    uint32_t list = 0;
    uint32_t wire = 0;
    uint32_t first = 0;
    uint32_t count = 0;
    bool ok = false;
};

ListRange ReadListRange(const CMEROMsg& request, const CIntercom& icom)
{
    ByteReader in(RequestData(request));
    ListRange r;
    r.wire = icom.HasCapability(kCapWideItemNumbers) ? in.u16be() : in.u8();
    r.list = r.wire + 1;
    r.first = in.u16be();
    r.count = in.u16be();
    r.ok = in.ok();
    return r;
}

// Bytes 0-1 first - 1, bytes 2-3 count.
struct Range16 {
    uint32_t first = 0;
    uint32_t count = 0;
    bool ok = false;
};

Range16 ReadRange16(const CMEROMsg& request)
{
    ByteReader in(RequestData(request));
    Range16 r;
    r.first = in.u16be();
    r.count = in.u16be();
    r.ok = in.ok();
    return r;
}

uint32_t ListItem(uint32_t list, uint32_t item) { return (list << 16) | item; }

// One bit per port of a membership reply through a document setter
// (list, on, userEdit, member), which keeps pending changes.
using MemberSetter = int (CMEROeditDoc::*)(int, int, int, int);

void ApplyMemberBits(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env, MemberSetter setter,
                     uint32_t code)
{
    const ListRange r = ReadListRange(request, env.icom);
    const auto bits = RequestData(reply);
    if (!r.ok || r.first + r.count > env.icom.numPorts || bits.size() != BitBytes(r.count))
        return;
    for (uint32_t i = 0; i < r.count; ++i) {
        const uint32_t port = r.first + i + 1;
        if ((env.doc.*setter)(int(r.list), BitAt(bits, i) ? 1 : 0, 0, int(port)))
            env.notify(kRefresh, ListItem(r.list, port));
    }
    env.notify(code, 0);
}

} // namespace

// Two bits per port, four ports a byte, lowest bits first: 0 no member,
// 1 local and trunk, 2 local only, 3 trunk only.
static void DoOnPartyLineMembersReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    const ListRange r = ReadListRange(request, env.icom);
    const auto codes = RequestData(reply);
    if (!r.ok || r.first + r.count > env.icom.numPorts || codes.size() != (size_t(r.count) + 3) / 4)
        return;
    for (uint32_t i = 0; i < r.count; ++i) {
        const int code = (codes[i / 4] >> (2 * (i % 4))) & 3;
        const bool local = code == 1 || code == 2;
        const bool trunk = code == 1 || code == 3;
        const int port = int(r.first + i + 1);
        // The setter leaves a member with a pending change alone.
        int changed = env.doc.SetPartyLineMember(int(r.list), 1, 0, port, local ? 1 : 0);
        changed |= env.doc.SetPartyLineMember(int(r.list), 0, 0, port, trunk ? 1 : 0);
        if (changed)
            env.notify(kRefresh, ListItem(r.list, uint32_t(port)));
    }
    env.notify(17, 0);
}

static void DoOnSpecialListMembersReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ApplyMemberBits(request, reply, env, &CMEROeditDoc::SetSpecialListMember, 19);
}

static void DoOnDimMembersReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ApplyMemberBits(request, reply, env, &CMEROeditDoc::SetDimTableMember, 74);
}

// Bytes 0-1 list - 1, 2-3 first IFB - 1, 4-5 count; one bit per IFB.
static void DoOnIfbListMembersReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ByteReader req(RequestData(request));
    const uint32_t list = uint32_t(req.u16be()) + 1;
    const uint32_t first = req.u16be();
    const uint32_t n = req.u16be();
    const auto bits = RequestData(reply);
    if (!req.ok() || first + n > env.icom.numIFBs || bits.size() != BitBytes(n))
        return;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t ifb = first + i + 1;
        if (env.doc.SetIFBSpecialListMember(int(list), BitAt(bits, i) ? 1 : 0, 0, int(ifb)))
            env.notify(kRefresh, ListItem(list, ifb));
    }
    env.notify(226, 0);
}

// n bits of the first port set, then n bits of the second from byte
// (n + 7) / 8. These are live states: nothing of the operator's is pending.
static void DoOnDynamicMembersReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    const ListRange r = ReadListRange(request, env.icom);
    const auto bits = RequestData(reply);
    const size_t half = BitBytes(r.count);
    if (!r.ok || r.first + r.count > env.icom.numPorts || bits.size() != 2 * half)
        return;
    const auto second = bits.subspan(half);
    for (uint32_t i = 0; i < r.count; ++i) {
        const int bit = int(r.first + i);
        bool changed = false;
        for (auto [set, value] : {std::pair{&env.doc.m_dynamicPLMembers1, BitAt(bits, i)},
                                  std::pair{&env.doc.m_dynamicPLMembers2, BitAt(second, i)}}) {
            if (bit < set->GetSize() && set->GetAt(bit) != value) {
                set->SetAt(bit, value);
                changed = true;
            }
        }
        if (changed)
            env.notify(kRefresh, ListItem(r.wire, uint32_t(bit + 1)));
    }
    env.notify(113, 0);
}

// List in the item width, first entry - 1 (8), count (8); one packed
// assignment of three bytes per entry.
static void DoOnSpecialFunctionReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ByteReader req(RequestData(request));
    const uint32_t list = uint32_t(env.icom.HasCapability(kCapWideItemNumbers) ? req.u16be() : req.u8()) + 1;
    const uint32_t first = req.u8();
    const uint32_t n = req.u8();
    if (!req.ok() || RequestData(reply).size() != size_t(n) * 3)
        return;
    ByteReader in(RequestData(reply));
    for (uint32_t i = 0; i < n; ++i) {
        std::array<uint8_t, 3> packed{};
        in.bytes(packed.data(), packed.size());
        // An entry beyond the list's slots is passed over by the setter.
        if (env.doc.SetSLFunctionAssignment(int(list), 0, KeyAssn::UnpackWire(packed), int(first + i)))
            env.pair.itemsChanged = 1;
    }
    env.notify(57, 0);
}

// First and count in the item width; one bit per ISO.
static void DoOnIsoSelfReply(const CMEROMsg&, const CMEROMsg& reply, ReplyEnv& env)
{
    uint32_t first = 0, count = 0;
    const auto bits = RequestData(reply);
    if (!ReadItemRange(env.pair, env.icom, first, count) || bits.size() != BitBytes(count))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t item = first + i + 1;
        CISO* iso = item <= env.icom.numISOs ? env.doc.m_isos.Get(int(item)) : nullptr;
        if (!iso || iso->isoSelfChanged)
            continue;
        // The option byte keeps any value meaning on; only a real change
        // of on and off is stored.
        const bool on = BitAt(bits, i);
        if ((iso->isoSelf != 0) != on) {
            iso->isoSelf = on ? 1 : 0;
            env.notify(kRefresh, item);
        }
    }
    env.notify(59, 0);
}

// argument 0: the local tally flags (114), 1: the trunk tally flags (188).
static void ApplyPartyLineFlags(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env, bool trunk)
{
    const Range16 r = ReadRange16(request);
    const auto bits = RequestData(reply);
    if (!r.ok || bits.size() != BitBytes(r.count))
        return;
    for (uint32_t i = 0; i < r.count; ++i) {
        const uint32_t item = r.first + i + 1;
        CPartyLine* line = item <= env.icom.numPartyLines ? env.doc.m_partyLines.Get(int(item)) : nullptr;
        if (!line)
            continue;
        int32_t& flag = trunk ? line->trunkTally : line->localTally;
        const int32_t pending = trunk ? line->trunkTallyChanged : line->localTallyChanged;
        const int32_t value = BitAt(bits, i) ? 1 : 0;
        if (!pending && flag != value) {
            flag = value;
            env.pair.itemsChanged = 1;
        }
    }
    env.notify(trunk ? 188 : 114, 0);
}

// A live state set: bit first + i takes reply bit i; the range must lie
// within limit.
static void ApplyStateBits(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env, CBitArray& set,
                           uint32_t limit, uint32_t code)
{
    const Range16 r = ReadRange16(request);
    const auto bits = RequestData(reply);
    if (!r.ok || r.first + r.count > limit || bits.size() != BitBytes(r.count))
        return;
    for (uint32_t i = 0; i < r.count; ++i) {
        const int bit = int(r.first + i);
        const bool on = BitAt(bits, i);
        if (bit < set.GetSize() && set.GetAt(bit) != on) {
            set.SetAt(bit, on);
            env.notify(kRefresh, uint32_t(bit + 1));
        }
    }
    env.notify(code, 0);
}

static void DoOnGpiInputStatesReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ApplyStateBits(request, reply, env, env.doc.m_gpiInputStates, env.icom.numGPIInputs, 106);
}

static void DoOnGpiOutputStatesReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ApplyStateBits(request, reply, env, env.doc.m_gpiOutputStates, env.icom.numGPIOutputs, 107);
}

static void DoOnUplStatementStatesReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ApplyStateBits(request, reply, env, env.doc.m_uplStatementStates, env.icom.numUPLStatements, 131);
}

// The statements that drive the same output as another one. A statement the
// operator has changed keeps its mark until its own change is sent.
static void DoOnUplStatementListReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    const Range16 r = ReadRange16(request);
    const auto bits = RequestData(reply);
    if (!r.ok || bits.size() != BitBytes(r.count))
        return;
    CBitArray& marks = env.doc.m_uplDuplicateMarks;
    for (uint32_t i = 0; i < r.count; ++i) {
        const int j = int(r.first + i);
        if (j >= marks.GetSize())
            break;
        const CUPLStatement* statement = env.doc.m_uplStatements.Get(j + 1);
        if (statement && statement->IsModified(0))
            continue;
        marks.SetAt(j, BitAt(bits, i));
    }
    if (marks.GetCount() > 0 && env.context.frame && env.context.frame->MainWindow())
        env.context.frame->MainWindow()->Post(Msg::UplDuplicateWarning, 0, 0);
    if (env.context.link)
        env.context.link->MarkAnswered(kUplListAnsweredSlot);
    env.notify(170, 0);
}

bool OnPartyLineMembersReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnPartyLineMembersReply);
}

bool OnSpecialListMembersReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnSpecialListMembersReply);
}

bool OnIfbListMembersReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnIfbListMembersReply);
}

bool OnDimMembersReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnDimMembersReply);
}

bool OnDynamicMembersReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnDynamicMembersReply);
}

bool OnSpecialFunctionReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnSpecialFunctionReply);
}

bool OnIsoSelfReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnIsoSelfReply);
}

bool OnPartyLineFlagReply(CMERODualMsg& pair, ReplyContext& context, int trunk)
{
    if (!context.doc || !context.icom)
        return true;
    ReplyEnv env{*context.doc, *context.icom, context, pair};
    ApplyPartyLineFlags(pair.request, pair.reply, env, trunk != 0);
    return true;
}

bool OnGpiInputStatesReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnGpiInputStatesReply);
}

bool OnGpiOutputStatesReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnGpiOutputStatesReply);
}

bool OnUplStatementStatesReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnUplStatementStatesReply);
}

bool OnUplStatementListReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnUplStatementListReply);
}
