// The replies about the ports and their keypanels: option flags, port
// priorities and parameters, IFB listen destinations, setup page maps, key
// assignments, key restricts and latch disables, key labels and key states,
// scroll flags, gains and trims, panel types, VOX settings, the screen saver
// and the passwords, and a few per-port status tables. Each walks its reply in
// step with the range of its request, skips items beyond the configured count
// and the document's arrays, and changes a field only when it differs and
// holds no pending user edit. A reply that does not have the size its request
// calls for is ignored whole; nothing is read past the reply's data.

#include <algorithm>
#include <any>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comm/ReplyDispatcher.h"
#include "comm/RequestContext.h"
#include "icom/ItemSpec.h"
#include "model/KPPassword.h"
#include "icom/KeyAssn.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/PgmLstnSrc.h"
#include "model/Port.h"
#include "platform/ByteIO.h"
#include "resources/KPScreenSaver.h"
#include "resources/VoxSettings.h"
#include "icom/Intercom.h"

namespace {

// The option flags of a keypanel by their flag number, with their pending
// marks (the key label enable goes through the document, which keeps the
// labels in step).
struct OptionFlag {
    // Pointers to members rather than to data: one table serves every keypanel, and the handler
    // applies them to the panel at hand.
    int CKeypanel::*value;
    int CKeypanel::*changed;
};
constexpr int kToneEnableFlag = 2;
constexpr int kKeyLabelEnableFlag = 5;
// The position in the table is the flag number given at registration, so entries must not be
// reordered. Entry 5 is null because the label enable is handled before the table is used; it must
// never be dereferenced.
const std::array<OptionFlag, 8> kOptionFlags = {{
    {&CKeypanel::doNotInterrupt, &CKeypanel::doNotInterruptChanged},
    {&CKeypanel::setupRestrict, &CKeypanel::setupRestrictChanged},
    {&CKeypanel::toneEnable, &CKeypanel::toneEnableChanged},
    {&CKeypanel::bhvDialoutRestrict, &CKeypanel::bhvDialoutRestrictChanged},
    {&CKeypanel::keypanelPrivacy, &CKeypanel::keypanelPrivacyChanged},
    {nullptr, nullptr},
    {&CKeypanel::portIsBHV, &CKeypanel::portIsBHVChanged},
    {&CKeypanel::portIsActiveDevice, &CKeypanel::portIsActiveDeviceChanged},
}};

// The wire size of one packed key assignment.
constexpr size_t kPackedAssnSize = 3;
// Keys and pages of the fixed keypanel keys reply (code 27).
constexpr int kFixedReplyPages = 4;
constexpr int kFixedReplyKeys = 16;
// Per page 16 keys with two 3-byte talk levels, 96 bytes, then 16 keys with one 3-byte listen
// level, 48 bytes; four pages make 576.
constexpr size_t kFixedKeysReplySize = kFixedReplyPages * (kFixedReplyKeys * 6 + kFixedReplyKeys * 3);
// Characters of one key label.
constexpr size_t kKeyLabelChars = 8;
// The control slot of the key state message (code 104).
constexpr int kKeyStateSlot = ControlData::kKeyStateSlot;
// Scroll flags: kinds above this carry none; a VIRN intercom without this
// capability has no trunk or program scroll lists.
constexpr int kLastScrollKind = 14;
constexpr int kCapVirnTrunkScroll = 47;
// Panel type codes whose expansions report 1 for the panel type 108.
constexpr uint8_t kPanelTypeExpandedA = 52;
constexpr uint8_t kPanelTypeExpandedB = 55;
constexpr uint8_t kPanelTypeReportedOne = 1;
constexpr uint8_t kPanelTypeExpansion = 108;
// Screen saver replies beyond these are not the keypanels' own.
constexpr size_t kMaxSaverLines = CKPScreenSaver::kLines;
constexpr size_t kMaxSaverLineLength = CKPScreenSaver::kLineWidth;
// Gain types of code 94.
constexpr int kCrosspointGains = 1;
constexpr int kPartyLineGains = 2;
// A 16-bit port reference meaning none.
constexpr uint16_t kNoPort = 0xFFFF;
// The one item of the screen saver and the DALVEX password, the two menu
// passwords.
constexpr int kMenuPasswords = 2;

// Rounds up, so 13 ports take 2 bytes and 0 ports take none.
size_t BitBytes(uint32_t bits) { return (size_t(bits) + 7) / 8; }

// Handlers that fail this still return true, the same result as for a reply that was stored.
bool Ready(const ReplyContext& context) { return context.doc && context.icom; }

// Port numbers start at 1. Checked against the configured count first, because the document's
// array may hold more; null means that this port is to be skipped.
CKeypanel* Keypanel(ReplyContext& context, uint32_t port)
{
    if (port < 1 || port > context.icom->numPorts)
        return nullptr;
    return context.doc->m_keypanels.Get(int(port));
}

CPort* Port(ReplyContext& context, uint32_t port)
{
    if (port < 1 || port > context.icom->numPorts)
        return nullptr;
    return context.doc->m_ports.Get(int(port));
}

// The request's ports p, n and a reply of exactly bytes for them.
bool PortRangeWithReply(const CMERODualMsg& pair, uint32_t& first, uint32_t& count, size_t bytesPerPort)
{
    // first comes back one lower than the first port number, so callers use first + 1 + i. At two
    // bytes per port, a count of 10 must come with exactly 20 bytes.
    return ReadPortRange(pair, first, count) && pair.ReplyData().size() == size_t(count) * bytesPerPort;
}

// The same for a reply of one bit per port.
bool PortRangeWithBits(const CMERODualMsg& pair, uint32_t& first, uint32_t& count)
{
    return ReadPortRange(pair, first, count) && pair.ReplyData().size() == BitBytes(count);
}

// Takes three bytes and moves the reader on even if the caller then drops the assignment. It
// reports no failure itself, so callers settle the reply's size beforehand.
KeyAssn ReadAssn(ByteReader& in)
{
    uint8_t bytes[kPackedAssnSize];
    for (auto& b : bytes)
        b = in.u8();
    return KeyAssn::UnpackWire(std::span<const uint8_t>(bytes, kPackedAssnSize));
}

// ---- bit lists ----

bool OnKeypanelOptionReply(CMERODualMsg& pair, ReplyContext& context, int flag)
{
    // Shared by eight reply codes; flag picks the field. Bit i of the reply belongs to the i-th
    // port of the request.
    uint32_t first = 0, count = 0;
    // The flag is tested before it serves as an index into kOptionFlags.
    if (!Ready(context) || flag < 0 || size_t(flag) >= kOptionFlags.size() || !PortRangeWithBits(pair, first, count))
        return true;
    const auto bits = pair.ReplyData();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t port = first + 1 + i;
        CKeypanel* keypanel = Keypanel(context, port);
        if (!keypanel)
            continue;
        const int value = ReplyBit(bits, i) ? 1 : 0;
        bool changed = false;
        if (flag == kKeyLabelEnableFlag) {
            // The document compares and stores here, and its nonzero result counts as a change.
            // This branch must come first, as the table has no field for this flag.
            changed = context.doc->SetKeyLabelsEnabled(int(port), 0, value) != 0;
        } else {
            const OptionFlag& f = kOptionFlags[size_t(flag)];
            if (keypanel->*f.value != value && !(keypanel->*f.changed)) {
                keypanel->*f.value = value;
                changed = true;
            }
        }
        if (!changed)
            continue;
        // These two flags are announced port by port; for the others it is enough to mark the
        // message as having changed something.
        if (flag == kToneEnableFlag || flag == kKeyLabelEnableFlag)
            NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(port));
        else
            pair.itemsChanged = 1;
    }
    // Sent whether or not anything changed, with the reply's code so that the frame can tell the
    // options apart.
    NotifyFrame(context, uintptr_t(pair.reply.code), 0);
    return true;
}

// One bit per port, stored in the port's configuration rather than in its keypanel.
bool OnDefaultViewReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !PortRangeWithBits(pair, first, count))
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t port = first + 1 + i;
        // The configuration is fetched straight from its array, so the limit that Keypanel() and
        // Port() apply has to be repeated here.
        if (port > context.icom->numPorts)
            continue;
        CKeypanelConfiguration* config = context.doc->m_panelConfigurations.Get(int(port));
        if (!config)
            continue;
        const int value = ReplyBit(pair.ReplyData(), i) ? 1 : 0;
        // The configuration keeps one mark for every edit the user made on
        // it; while it is set the default view may be one of them.
        if (config->defaultView != value && !config->changed) {
            config->defaultView = value;
            pair.itemsChanged = 1;
        }
    }
    NotifyFrame(context, 184, 0);
    return true;
}

// Does not test the context itself: OnVoxReply has done so before it calls this, and a new caller
// would have to do the same.
bool OnVoxEnableReply(CMERODualMsg& pair, ReplyContext& context)
{
    uint32_t first = 0, count = 0;
    if (!PortRangeWithBits(pair, first, count))
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        CPort* port = Port(context, first + 1 + i);
        // The settings hang on the port and may be missing, so one null test covers both a port
        // out of range and a port without them.
        CVoxSettings* vox = port ? port->GetVoxSettings() : nullptr;
        if (!vox)
            continue;
        const int value = ReplyBit(pair.ReplyData(), i) ? 1 : 0;
        // Compared as on or off, so a stored nonzero value other than 1 is not rewritten when the
        // intercom reports on.
        if ((vox->enabled != 0) != (value != 0) && !vox->enabledChanged) {
            vox->enabled = value;
            pair.itemsChanged = 1;
        }
    }
    NotifyFrame(context, 246, 0);
    return true;
}

// The document's per-port bit sets that replies fill without pending marks.
enum PortBitSet { kPhonesSet, kLocalLogicSet, kVoxActivityFirst, kVoxActivitySecond };

// One handler for four bit sets; which selects the set. These sets have no pending marks, so a
// received bit that differs is always taken over.
bool OnPortBitSetReply(CMERODualMsg& pair, ReplyContext& context, int which)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !PortRangeWithBits(pair, first, count))
        return true;
    CBitArray* set = nullptr;
    switch (which) {
    case kPhonesSet: set = &context.doc->m_phones; break;
    case kLocalLogicSet: set = &context.doc->m_localLogicBits; break;
    case kVoxActivityFirst: set = &context.doc->m_voxActivity1; break;
    default: set = &context.doc->m_voxActivity2; break;
    }
    // The two activity sets tell the frame about each port that changed. The other two rely on the
    // closing notice.
    const bool notifyEach = which == kVoxActivityFirst || which == kVoxActivitySecond;
    for (uint32_t i = 0; i < count; ++i) {
        // Here the index stays zero-based: with first 8, the third bit goes to index 10, which is
        // port 11.
        const uint32_t index = first + i; // bit index = port - 1
        // The limit is the size of the set, not the port count. A negative size is raised to 0
        // before the cast, which would otherwise turn it into a huge limit.
        if (index >= uint32_t(std::max(set->GetSize(), 0)))
            continue;
        const bool value = ReplyBit(pair.ReplyData(), i);
        if (set->GetAt(int(index)) == value)
            continue;
        set->SetAt(int(index), value);
        if (notifyEach)
            NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(index + 1));
    }
    NotifyFrame(context, uintptr_t(pair.reply.code), 0);
    return true;
}

// ---- values per port ----

bool OnPortPriorityReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    // Handles codes 5, 52 and 54. They have the same layout, and the code decides both the
    // permitted range and the field written.
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !ReadPortRange(pair, first, count))
        return true;
    // With an odd count the last high half is unused: five ports make 20 bits and so need three
    // bytes.
    const auto data = pair.ReplyData();
    // Two ports to a byte, the first in the low half.
    if (data.size() != BitBytes(count * 4))
        return true;
    // A value outside the range the intercom reported (code 98) is taken
    // into it, as a port record is: the keypanel sheet checks the range and
    // would refuse OK over a priority the operator never touched.
    const CIntercom& icom = *context.icom;
    // Chosen once before the loop, as the code is the same for every port. This choice and the
    // switch below must keep the same cases, or a value would be limited by another priority's
    // range.
    const auto [low, high] = pair.reply.code == 5    ? std::pair(icom.minIFBPriority, icom.maxIFBPriority)
                             : pair.reply.code == 52 ? std::pair(icom.minTrunkPriority, icom.maxTrunkPriority)
                                                     : std::pair(icom.minTrunkIFBPriority, icom.maxTrunkIFBPriority);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t port = first + 1 + i;
        CPort* object = Port(context, port);
        if (!object)
            continue;
        // From a byte 0x73 the even position gets 3 and the odd one after it gets 7.
        const uint8_t received = (i % 2 == 0) ? (data[i / 2] & 0x0F) : (data[i / 2] >> 4);
        // Limited before it is compared. Comparing the raw value would report a change on every
        // reply for a port whose priority lies outside the range.
        const uint8_t value = CPort::LimitPriority(received, low, high);
        // Value and pending mark are picked together, so the test after the switch is the same for
        // all three priorities.
        uint8_t* field = nullptr;
        int32_t* changed = nullptr;
        switch (pair.reply.code) {
        case 5:
            field = &object->ifbPriority, changed = &object->ifbPriorityChanged;
            break;
        case 52:
            field = &object->trunkPriority, changed = &object->trunkPriorityChanged;
            break;
        default:
            field = &object->trunkIfbPriority, changed = &object->trunkIfbPriorityChanged;
            break;
        }
        if (*field != value && !*changed) {
            *field = value;
            NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(port));
        }
    }
    return true;
}

// One 16-bit destination per port. Unlike the lists that skip single ports, this one is dropped
// whole when its range runs past the configured ports.
bool OnIfbListenDestReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !PortRangeWithReply(pair, first, count, 2))
        return true;
    // Added in 64 bits, so that the sum cannot wrap round and slip under the limit.
    if (uint64_t(first) + count > context.icom->numPorts)
        return true;
    ByteReader in(pair.ReplyData());
    for (uint32_t i = 0; i < count; ++i) {
        // Read before the port is tested, so a skipped port still uses up its two bytes.
        const uint16_t wire = in.u16be();
        CPort* port = Port(context, first + 1 + i);
        if (!port)
            continue;
        // The wire counts from 0 and the field from 1 with 0 for none: 4 becomes 5 and kNoPort
        // becomes 0. Without the separate case the 16-bit sum would also wrap to 0, but by
        // accident.
        const uint16_t value = wire == kNoPort ? 0 : uint16_t(wire + 1);
        if (port->listenDestination != value && !port->listenDestinationChanged) {
            port->listenDestination = value;
            pair.itemsChanged = 1;
        }
    }
    return true;
}

// One 16-bit source per entry, kept as received without the shift by one that the listen
// destinations get.
bool OnListenSourcesReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !PortRangeWithReply(pair, first, count, 2))
        return true;
    // One source more than there are ports.
    if (uint64_t(first) + count > uint64_t(context.icom->numPorts) + 1)
        return true;
    ByteReader in(pair.ReplyData());
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t value = in.u16be();
        CPgmLstnSrc* source = context.doc->m_pgmListenSources.Get(int(first + 1 + i));
        // Two marks can hold the value back, the one for the source itself and the item's own
        // modified state; either is enough.
        if (!source || source->source == value || source->sourceChanged || source->IsModified(0))
            continue;
        source->source = value;
        pair.itemsChanged = 1;
    }
    return true;
}

// One 16-bit delay per port, stored as received and announced port by port. As with the listen
// destinations, a range past the configured ports drops the reply whole.
bool OnPollDelayReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !PortRangeWithReply(pair, first, count, 2))
        return true;
    if (uint64_t(first) + count > context.icom->numPorts)
        return true;
    ByteReader in(pair.ReplyData());
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t value = in.u16be();
        const uint32_t port = first + 1 + i;
        CKeypanel* keypanel = Keypanel(context, port);
        if (!keypanel || keypanel->pollDelay == value || keypanel->pollDelayChanged)
            continue;
        keypanel->pollDelay = value;
        NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(port));
    }
    return true;
}

// Threshold (argument 1) or hold time (2) of the VOX settings; 0 is the
// enable bit list.
bool OnVoxReply(CMERODualMsg& pair, ReplyContext& context, int field)
{
    // Tested ahead of the branch because the enable handler depends on it.
    if (!Ready(context))
        return true;
    // The enable reply has one bit per port, not one byte, and so needs its own size check and
    // walk.
    if (field == 0)
        return OnVoxEnableReply(pair, context);
    uint32_t first = 0, count = 0;
    if (!PortRangeWithReply(pair, first, count, 1))
        return true;
    if (uint64_t(first) + count > context.icom->numPorts)
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t port = first + 1 + i;
        CPort* object = Port(context, port);
        CVoxSettings* vox = object ? object->GetVoxSettings() : nullptr;
        if (!vox)
            continue;
        const uint8_t value = pair.ReplyData()[i];
        // Value and mark are chosen by the same test of field; both must name the same setting, or
        // an edit of one would block the other.
        uint8_t& target = field == 1 ? vox->threshold : vox->holdTime;
        const int32_t pending = field == 1 ? vox->thresholdChanged : vox->holdTimeChanged;
        if (target == value || pending)
            continue;
        target = value;
        NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(port));
    }
    return true;
}

// Fills one of two parameter tables. The tables carry no pending marks, so any value that differs
// is taken.
bool OnPortParametersReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    // 0 selects the first table, and every other value the second.
    const uint8_t table = req.u8();
    // The low 12 bits hold the zero-based port: 0x3005 gives 5, so the first entry belongs to port
    // 6.
    const uint32_t first = req.u16be() & 0x0FFF;
    const uint32_t count = req.u16be();
    if (!Ready(context) || req.failed() || pair.ReplyData().size() != size_t(count) * 2)
        return true;
    std::vector<int32_t>& values = table == 0 ? context.doc->m_portParams1 : context.doc->m_portParams2;
    ByteReader in(pair.ReplyData());
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t value = in.u16be();
        const uint32_t port = first + 1 + i;
        // The tables are indexed by the port number itself, so element 0 is not written here, and
        // a table needs one element more than its highest port.
        if (port > context.icom->numPorts || port >= values.size() || values[port] == value)
            continue;
        values[port] = value;
        NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(port));
    }
    return true;
}

// Reported (argument 0, code 181) or configured (1, code 182) panel types.
bool OnKeypanelTypesReply(CMERODualMsg& pair, ReplyContext& context, int configured)
{
    // The two codes share their layout of one type byte per panel position; configured decides
    // which of the two lists is filled.
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !PortRangeWithReply(pair, first, count, CKeypanelConfiguration::kPositions))
        return true;
    if (uint64_t(first) + count > context.icom->numPorts)
        return true;
    const auto data = pair.ReplyData();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t port = first + 1 + i;
        // Worked on as a copy, so the translation below leaves the reply untouched and the whole
        // list can be compared and stored at once.
        std::array<uint8_t, CKeypanelConfiguration::kPositions> types{};
        std::copy_n(data.begin() + i * types.size(), types.size(), types.begin());
        // These panels report their expansions as 1.
        if (types[0] == kPanelTypeExpandedA || types[0] == kPanelTypeExpandedB)
            for (size_t k = 1; k < types.size(); ++k)
                if (types[k] == kPanelTypeReportedOne)
                    types[k] = kPanelTypeExpansion;
        CKeypanelConfiguration* config = context.doc->m_panelConfigurations.Get(int(port));
        if (!config)
            continue;
        // The reported types are the intercom's alone: no user edit holds them.
        auto& target = configured ? config->userType : config->reportedType;
        // Compared after the translation, since the stored list is translated too; comparing
        // earlier would find a difference on every reply. The user's mark covers all positions
        // together.
        if (target == types || (configured && config->typesChanged))
            continue;
        target = types;
        NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(port));
    }
    return true;
}

// Two bytes per port hold the pages of four panel positions, four bits for each.
bool OnSetupPageMapReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !PortRangeWithReply(pair, first, count, 2))
        return true;
    const auto data = pair.ReplyData();
    for (uint32_t i = 0; i < count; ++i) {
        CKeypanel* keypanel = Keypanel(context, first + 1 + i);
        // One mark covers the whole map, so an edit of one position holds back all four.
        if (!keypanel || keypanel->pageMapChanged)
            continue;
        const uint8_t b0 = data[2 * i], b1 = data[2 * i + 1];
        // The low half comes first: bytes 0x21 and 0x43 give pages 1, 2, 3 and 4.
        const std::array<int, CKeypanel::kPanelPositions> pages = {b0 & 0x0F, b0 >> 4, b1 & 0x0F, b1 >> 4};
        for (size_t k = 0; k < pages.size(); ++k) {
            if (keypanel->pageMap[k] == pages[k])
                continue;
            // A page the keypanel does not have is not stored, but the
            // difference still tells the views to look again.
            if (pages[k] < keypanel->GetPageCount() || pages[k] == CKeypanel::kNoPage)
                keypanel->pageMap[k] = pages[k];
            pair.itemsChanged = 1;
        }
    }
    return true;
}

// ---- keys ----

bool OnKeypanelKeysReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    // The older fixed form: the request names just a port, and the reply always has the same
    // pages, keys and levels.
    ByteReader req(pair.RequestData());
    const uint32_t port = uint32_t(req.u16be()) + 1;
    if (!Ready(context) || req.failed())
        return true;
    // A reply of another size would put assignments on the wrong keys.
    if (pair.ReplyData().size() != kFixedKeysReplySize)
        return true;
    ByteReader in(pair.ReplyData());
    for (int page = 0; page < kFixedReplyPages; ++page) {
        // All talk levels of a page come before its listen assignments, so the two key loops
        // cannot be merged. The last argument is 1 for talk and 0 for listen.
        for (int key = 0; key < kFixedReplyKeys; ++key)
            for (int level = 0; level < 2; ++level)
                if (context.doc->SetKeyAssignment(key, 0, ReadAssn(in), int(port), page, level, 1))
                    pair.itemsChanged = 1;
        // One listen level per key, stored as level 0.
        for (int key = 0; key < kFixedReplyKeys; ++key)
            if (context.doc->SetKeyAssignment(key, 0, ReadAssn(in), int(port), page, 0, 0))
                pair.itemsChanged = 1;
    }
    NotifyFrame(context, 27, 0);
    // The frame may be absent, for which NotifyFrame is given the context; a direct call needs its
    // own test.
    if (context.frame)
        context.frame->OnSearchPortRefreshed(int(port));
    return true;
}

// The flexible form: the request gives the page and a run of keys, and two leading reply bytes say
// how many talk and listen levels each key carries.
bool OnKeyAssignmentsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    const uint32_t port = uint32_t(req.u16be()) + 1;
    const int page = req.u8();
    const uint32_t firstKey = req.u8();
    const uint32_t keyCount = req.u8();
    if (!Ready(context) || req.failed())
        return true;
    ByteReader in(pair.ReplyData());
    const uint32_t talkSent = in.u8();
    const uint32_t listenSent = in.u8();
    // Without both level counts the stride per key is unknown, so nothing can be placed.
    if (in.failed())
        return true;
    // Cut at the page's end: from key 12 with 8 keys asked and 16 to a page, keys 12 to 15 are
    // read. The intercom may send the rest, and it is left unread, which is why the size test
    // below asks for a minimum.
    const uint32_t lastKey = std::min<uint32_t>(firstKey + keyCount, context.icom->keysPerPage);
    // A first key beyond the page gives 0 here; a plain subtraction of unsigned numbers would wrap
    // to a huge count.
    const size_t keysRead = lastKey > firstKey ? lastKey - firstKey : 0;
    // Every level the intercom sent takes its three bytes, also those beyond
    // what the program holds, so the next key starts where the intercom put
    // it. A reply too short for the keys it must carry is ignored whole.
    if (in.remaining() < keysRead * (talkSent + listenSent) * kPackedAssnSize)
        return true;
    // What was sent and what is kept are separate numbers: the loops below run over the sent
    // levels and store just the held ones.
    const uint32_t talkHeld = std::min<uint32_t>(talkSent, context.icom->talkLevels);
    const uint32_t listenHeld = std::min<uint32_t>(listenSent, context.icom->listenLevels);
    for (uint32_t key = firstKey; key < lastKey; ++key) {
        for (uint32_t level = 0; level < talkSent; ++level) {
            // Read outside the condition, as a level that is not held still has three bytes to be
            // passed over.
            const KeyAssn assn = ReadAssn(in);
            if (level < talkHeld &&
                context.doc->SetKeyAssignment(int(key), 0, assn, int(port), page, int(level), 1))
                pair.itemsChanged = 1;
        }
        for (uint32_t level = 0; level < listenSent; ++level) {
            const KeyAssn assn = ReadAssn(in);
            if (level < listenHeld &&
                context.doc->SetKeyAssignment(int(key), 0, assn, int(port), page, int(level), 0))
                pair.itemsChanged = 1;
        }
    }
    NotifyFrame(context, 179, 0);
    if (context.frame)
        context.frame->OnSearchPortRefreshed(int(port));
    return true;
}

// The reply is a list of presence bits followed by eight characters for each key whose bit is set.
bool OnKeyLabelsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    // The top bit is not part of the port number: 0x8004 gives port 5.
    const uint32_t port = uint32_t(req.u16be() & 0x7FFF) + 1;
    const int page = req.u8();
    const uint32_t firstKey = req.u8();
    const uint32_t count = req.u8();
    // For a port whose labels are switched off the reply is not taken, and the frame is not told.
    if (!Ready(context) || req.failed() || !context.doc->IsKeyLabelEnabled(int(port)))
        return true;
    const auto data = pair.ReplyData();
    const size_t presenceBytes = BitBytes(count);
    if (data.size() < presenceBytes)
        return true;
    const auto presence = data.first(presenceBytes);
    // Counted first because the reply's length depends on it: ten keys with three labels make 2 +
    // 3 * 8 = 26 bytes.
    size_t present = 0;
    for (uint32_t i = 0; i < count; ++i)
        present += ReplyBit(presence, i) ? 1 : 0;
    if (data.size() != presenceBytes + present * kKeyLabelChars)
        return true;
    ByteReader in(data.subspan(presenceBytes));
    // Stops at the page's end. The labels after that stay unread, which is harmless as the reader
    // ends with this function.
    for (uint32_t i = 0; i < count && firstKey + i < context.icom->keysPerPage; ++i) {
        // A key without a label is stored as eight spaces, so a label the intercom no longer has
        // is blanked here rather than left standing.
        std::string label(kKeyLabelChars, ' ');
        if (ReplyBit(presence, i))
            for (auto& c : label)
                c = char(in.u8());
        if (context.doc->SetPortKeyLabel(0, label, int(port), 0, page, int(firstKey + i)))
            pair.itemsChanged = 1;
    }
    NotifyFrame(context, 242, 0);
    return true;
}

// The answer to labels the program sent: one result byte, passed to the document under the port's
// number. A zero byte or a reply of another size records nothing.
bool OnKeyLabelsSetReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    const uint32_t port = uint32_t(req.u16be()) + 1;
    const auto data = pair.ReplyData();
    if (!Ready(context) || req.failed() || data.size() != 1 || data[0] == 0)
        return true;
    context.doc->SetSendResultBit(data[0], int(port));
    return true;
}

// The range is taken from the head of the reply, not from the request: two bytes for the first
// port, two for the count, then one bit per port.
bool OnKeyLabelEnableSetReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader in(pair.ReplyData());
    const uint32_t first = in.u16be();
    const uint32_t count = in.u16be();
    // Tests what remains after the four header bytes, so ten ports call for two more bytes.
    if (!Ready(context) || in.failed() || in.remaining() != BitBytes(count))
        return true;
    const auto bits = pair.ReplyData().subspan(4);
    // Only marks: a port the intercom did enable keeps what it had.
    for (uint32_t i = 0; i < count; ++i)
        if (ReplyBit(bits, i))
            context.doc->m_keyLabelsNotEnabled.SetAt(int(first + 1 + i), true);
    return true;
}

// Serves code 174, the latch disables, and code 25, the restricts. Both give one bit per key for
// every page of each port in the range, talk and listen apart.
bool OnSetupPageBitsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !ReadPortRange(pair, first, count))
        return true;
    const auto bits = pair.ReplyData();
    const uint32_t pages = context.icom->pagesPerPort;
    const uint32_t keys = context.icom->keysPerPage;
    // The bits run on without padding between pages or ports; only the end is rounded up. Three
    // ports with one page of 6 keys make 36 bits, so 5 bytes. The product is formed in 64 bits to
    // keep it from wrapping.
    if (bits.size() != (uint64_t(count) * pages * 2 * keys + 7) / 8)
        return true;
    const bool latch = pair.reply.code == 174;
    uint64_t bit = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const int port = int(first + 1 + i);
        // A port beyond the configured count still goes through the loops, because its bits have
        // to be counted before the next port's begin.
        const bool held = uint32_t(port) <= context.icom->numPorts;
        for (uint32_t page = 0; page < pages; ++page) {
            // Talk comes first, then listen, for each page.
            for (int talk = 1; talk >= 0; --talk) {
                // The bit number advances in the loop header, so the continue below cannot leave
                // it behind.
                for (uint32_t key = 0; key < keys; ++key, ++bit) {
                    if (!held)
                        continue;
                    const int value = ReplyBit(bits, uint32_t(bit)) ? 1 : 0;
                    const int changed =
                        latch ? context.doc->SetKeyLatchDisable(port, talk, int(page), 0, int(key), value)
                              : context.doc->SetKeyRestrict(port, talk, int(page), 0, int(key), value);
                    if (changed)
                        pair.itemsChanged = 1;
                }
            }
        }
    }
    NotifyFrame(context, uintptr_t(pair.reply.code), 0);
    return true;
}

// Two bit lists for the same run of keys, one after the other, each rounded up to whole bytes.
bool OnKeyStatesReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    const uint32_t port = uint32_t(req.u16be()) + 1;
    const uint32_t firstKey = req.u8();
    const uint32_t count = req.u16be();
    // Ten keys need two bytes per list and so four in all; a size rounded once over both lists
    // would be three.
    if (!Ready(context) || req.failed() || pair.ReplyData().size() != 2 * BitBytes(count))
        return true;
    const auto firstStates = pair.ReplyData().first(BitBytes(count));
    const auto secondStates = pair.ReplyData().subspan(BitBytes(count));
    for (uint32_t i = 0; i < count; ++i) {
        const int key = int(firstKey + i);
        // The last argument tells the lists apart: 1 for the first, 0 for the second.
        if (context.doc->SetKeypanelPanelBit(int(port), key, ReplyBit(firstStates, i) ? 1 : 0, 1))
            pair.itemsChanged = 1;
        if (context.doc->SetKeypanelPanelBit(int(port), key, ReplyBit(secondStates, i) ? 1 : 0, 0))
            pair.itemsChanged = 1;
    }
    NotifyFrame(context, 103, 0);
    return true;
}

// The reply's data is not looked at. What was set is known from the queued record, which is stored
// in the document once the intercom has answered.
bool OnKeyStateSetReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    if (!Ready(context) || !context.link)
        return true;
    // The record the view queued; the link driver hands out a copy taken
    // under its state lock.
    const std::any data = context.link->GetControlData(kKeyStateSlot);
    // The pointer form gives null when the slot is empty or holds another type; nothing is stored
    // then, but the slot is still marked answered below.
    if (const auto* record = std::any_cast<KeyStateRecord>(&data)) {
        for (size_t k = 0; k < record->states.size(); ++k) {
            const auto& state = record->states[k];
            // A state that was not part of the request is left as it is. State 0 maps to the
            // argument 1 and the rest to 0, the same order as the two lists in OnKeyStatesReply.
            if (state.present &&
                context.doc->SetKeypanelPanelBit(record->port, record->key, state.value ? 1 : 0, k == 0 ? 1 : 0))
                pair.itemsChanged = 1;
        }
    }
    // Done after the record has been used, and also when there was none to use.
    context.link->MarkAnswered(kKeyStateSlot);
    return true;
}

// One bit per setup page for each port, with each port's bits starting on a fresh byte.
bool OnLeaveListenActiveReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !ReadPortRange(pair, first, count))
        return true;
    const uint32_t pages = context.icom->pagesPerPort;
    // Not the usual rounding up: 4 pages take 1 byte, but 8 pages take 2, where BitBytes would
    // give 1. Using that helper here would reject replies whenever the page count is a multiple of
    // 8.
    const size_t perPort = pages / 8 + 1;
    const auto data = pair.ReplyData();
    if (data.size() != size_t(count) * perPort)
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t port = first + 1 + i;
        CKeypanel* keypanel = Keypanel(context, port);
        if (!keypanel)
            continue;
        const auto bits = data.subspan(i * perPort, perPort);
        bool changed = false;
        for (uint32_t k = 0; k < pages; ++k) {
            CSetupPage* page = keypanel->GetSetupPage(int(k));
            if (!page)
                continue;
            const int value = ReplyBit(bits, k) ? 1 : 0;
            // Judged page by page, so an edit on one page does not hold back the others.
            if (page->leaveListenActive != value && !page->leaveListenActiveChanged) {
                page->leaveListenActive = value;
                changed = true;
            }
        }
        // One notice per port, however many of its pages changed.
        if (changed)
            NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(port));
    }
    NotifyFrame(context, 210, 0);
    return true;
}

// A value of width bytes, big-endian: what fits the 16-bit table is its low
// two bytes.
uint16_t FieldValue(std::span<const uint8_t> field)
{
    // Starting two bytes from the end keeps the low part: 01 02 03 gives 0x0203, a single 7F gives
    // 0x007F and an empty field gives 0.
    uint16_t value = 0;
    for (size_t k = field.size() > 2 ? field.size() - 2 : 0; k < field.size(); ++k)
        value = uint16_t(value << 8 | field[k]);
    return value;
}

// Two bytes at the head give the widths in bits of the two fields that follow for each port. The
// fields are stored without comparison or pending mark.
bool OnLocalLogicReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !ReadPortRange(pair, first, count))
        return true;
    const auto data = pair.ReplyData();
    // Both widths must be there before they are read.
    if (data.size() < 2)
        return true;
    // The intercom chooses the field widths; the reply must hold exactly the
    // fields they make, so no field reaches past the data.
    const size_t widthA = BitBytes(data[0]), widthB = BitBytes(data[1]);
    if (data.size() != 2 + size_t(count) * (widthA + widthB))
        return true;
    auto& first16 = context.doc->m_localLogic1;
    auto& second16 = context.doc->m_localLogic2;
    size_t at = 2;
    for (uint32_t i = 0; i < count; ++i, at += widthA + widthB) {
        // The tables are zero-based, so port 1 is element 0. Each is tested against its own size,
        // because one may be shorter than the other.
        const size_t index = size_t(first) + i;
        if (index < first16.size())
            first16[index] = FieldValue(data.subspan(at, widthA));
        if (index < second16.size())
            second16[index] = FieldValue(data.subspan(at + widthA, widthB));
    }
    NotifyFrame(context, 177, 0);
    return true;
}

// ---- levels ----

bool OnTrimsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    // Two bytes per port, input trim first and output trim second.
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !PortRangeWithReply(pair, first, count, 2))
        return true;
    // The port each IFB names last: a trim change there shows in the IFB too.
    std::vector<int> ifbPorts;
    // Collected once before the walk, so the document is not searched again for every port that
    // changed. Element k belongs to IFB k + 1.
    for (int ifb = 1; ifb <= context.icom->numIFBs; ++ifb)
        ifbPorts.push_back(context.doc->GetIFBPort(ifb));
    ByteReader in(pair.ReplyData());
    for (uint32_t i = 0; i < count; ++i) {
        const int trimIn = in.u8();
        const int trimOut = in.u8();
        const int port = int(first + 1 + i);
        // Both setters are called before the results are tested; joining them in one condition
        // would skip the output trim whenever the input trim had changed.
        const int a = context.doc->SetTrimIn(port, trimIn, 0, 0);
        const int b = context.doc->SetTrimOut(port, trimOut, 0, 0);
        if (!a && !b)
            continue;
        NotifyFrame(context, CMERODualMsg::kItemChanged, port);
        // Several IFBs may name the same port, so the search goes on after a match. A 0 stands for
        // no port and is passed over.
        for (size_t k = 0; k < ifbPorts.size(); ++k)
            if (ifbPorts[k] != 0 && ifbPorts[k] == port)
                NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(k + 1));
    }
    NotifyFrame(context, 71, 0);
    return true;
}

// One byte per gain towards a run of ports or party lines, all belonging to the one port in the
// request.
bool OnGainsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    const int port = int(req.u16be()) + 1;
    const int type = req.u8();
    const uint32_t first = req.u16be();
    const uint32_t count = req.u16be();
    if (!Ready(context) || req.failed() || (type != kCrosspointGains && type != kPartyLineGains))
        return true;
    if (pair.ReplyData().size() != count)
        return true;
    // The type decides what the entries count, and so which configured number limits them.
    const uint32_t entries = type == kCrosspointGains ? context.icom->numPorts : context.icom->numPartyLines;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = first + 1 + i;
        if (entry > entries)
            continue;
        const int gain = pair.ReplyData()[i];
        // The document's setters compare and store; this handler just notes that one of them
        // reported a change.
        const int changed = type == kCrosspointGains ? context.doc->SetXptGain(port, gain, int(entry), 0)
                                                     : context.doc->SetPartyLineGain(port, gain, int(entry), 0);
        if (changed)
            pair.itemsChanged = 1;
    }
    NotifyFrame(context, 94, 0);
    return true;
}

// ---- scroll flags ----

void SetScrollBit(CScrollableIcomObject& object, uint8_t bit, int on)
{
    // Goes through the object's setters instead of writing scrollFlags. The panel flag falls under
    // default, so a caller must pass exactly one of the four bits.
    switch (bit) {
    case CScrollableIcomObject::kLocalScroll: object.SetLocalScrollFlag(on, 0); break;
    case CScrollableIcomObject::kTrunkScroll: object.SetTrunkScrollFlag(on, 0); break;
    case CScrollableIcomObject::kProgramScroll: object.SetProgramScrollFlag(on, 0); break;
    default: object.SetPanelScrollFlag(on, 0); break;
    }
}

// One byte of four flags per item. The request packs the kind of item and the first number into
// one word.
bool OnScrollFlagsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    const uint16_t word = req.u16be();
    const uint32_t count = req.u16be();
    // A word of 0x2005 means kind 2 from zero-based item 5, so the first byte belongs to item 6.
    const int kind = word >> 12;
    const uint32_t first = word & 0x0FFF;
    if (!Ready(context) || req.failed() || kind > kLastScrollKind || pair.ReplyData().size() != count)
        return true;
    const bool noTrunkLists = context.icom->isVirn && !context.icom->HasCapability(kCapVirnTrunkScroll);
    const uint32_t items = context.icom->GetMaxCount(kind);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t item = first + 1 + i;
        if (item > items)
            continue;
        CResSpec spec;
        spec.kind = kind;
        spec.number = int(item);
        // Null both when there is no such item and when its type has no scroll flags; either way
        // the byte is passed over.
        auto* object = dynamic_cast<CScrollableIcomObject*>(context.doc->FindItem(spec));
        if (!object)
            continue;
        // The flags occupy the low half of the byte; the high half is not looked at.
        uint8_t wanted = pair.ReplyData()[i] & 0x0F;
        // Cleared rather than skipped: on such an intercom these two flags count as received off,
        // so a stored one is switched off unless an edit is pending.
        if (noTrunkLists)
            wanted &= uint8_t(~(CScrollableIcomObject::kTrunkScroll | CScrollableIcomObject::kProgramScroll));
        bool changed = false;
        // Each flag is compared by itself, since scrollChanged keeps a mark per bit: a pending
        // trunk flag does not hold back the local one.
        for (const uint8_t bit : {CScrollableIcomObject::kLocalScroll, CScrollableIcomObject::kTrunkScroll,
                                  CScrollableIcomObject::kProgramScroll, CScrollableIcomObject::kPanelScroll}) {
            if ((object->scrollFlags & bit) == (wanted & bit) || (object->scrollChanged & bit))
                continue;
            SetScrollBit(*object, bit, (wanted & bit) ? 1 : 0);
            changed = true;
        }
        // One notice per item, after its four flags have been gone through.
        if (changed)
            NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(item));
    }
    NotifyFrame(context, 23, 0);
    return true;
}

// ---- screen saver and passwords ----

bool OnScreenSaverReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    // The reply starts with the number of lines and their length, followed by the characters
    // without separators.
    if (!Ready(context))
        return true;
    ByteReader req(pair.RequestData());
    // The top bit is masked off before the 1 is added, so 0x8000 and 0 both mean item 1.
    const uint32_t item = uint32_t(req.u16be() & 0x7FFF) + 1;
    const auto data = pair.ReplyData();
    // A reply that is not two lines of at most 40 characters, or whose
    // lines are not all there, is not taken; the request is answered anyway.
    const bool wellFormed = req.ok() && data.size() >= 2 && data[0] <= kMaxSaverLines &&
                            data[1] <= kMaxSaverLineLength && data.size() == 2 + size_t(data[0]) * data[1];
    CKPScreenSaver* saver = context.doc->m_screenSavers.Get(int(item));
    if (wellFormed && item == 1 && saver) {
        const size_t length = data[1];
        for (size_t line = 0; line < data[0]; ++line) {
            const auto bytes = data.subspan(2 + line * length, length);
            std::string text(bytes.begin(), bytes.end());
            // Cuts at the first zero byte. Without one, find gives npos and the text keeps its
            // whole length.
            text = text.substr(0, text.find('\0'));
            // Padded with spaces to the full line width before the comparison, so that a line sent
            // shorter matches the stored one when just trailing spaces differ.
            text.resize(kMaxSaverLineLength, ' ');
            if (text == saver->GetText(int(line)) || saver->IsLineChanged(int(line)))
                continue;
            saver->SetText(text, int(line), 0);
            pair.itemsChanged = 1;
        }
    }
    // Reached for a malformed reply too. An early return on bad data would leave the frame's
    // request standing.
    NotifyFrame(context, 203, 0);
    if (context.frame)
        context.frame->ClearScreenSaverRequest();
    return true;
}

// Shared by the two password replies. The type supplies the field width, the modified test and the
// accessors; items is how many entries the caller accepts, as these are not counted by the
// intercom's configuration.
template <class Password>
void StorePasswords(CMERODualMsg& pair, const CTypedItemArray<Password>& array, int items)
{
    uint32_t first = 0, count = 0;
    if (!PortRangeWithReply(pair, first, count, Password::kWidth))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t item = first + 1 + i;
        Password* password = item <= uint32_t(items) ? array.Get(int(item)) : nullptr;
        // A password with a pending edit is left alone before its text is even looked at.
        if (!password || password->IsModified(0))
            continue;
        const auto bytes = pair.ReplyData().subspan(i * Password::kWidth, Password::kWidth);
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // A password shorter than its field ends at the first zero byte; one that fills the field
        // has none and is kept whole.
        text = text.substr(0, text.find('\0'));
        if (text == password->GetPassword())
            continue;
        password->SetPassword(text, 0);
        pair.itemsChanged = 1;
    }
}

// StorePasswords may drop the reply without saying so; the notice and the clearing of the frame's
// request follow in either case.
bool OnMenuPasswordsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    if (!Ready(context))
        return true;
    StorePasswords(pair, context.doc->m_kpPasswords, kMenuPasswords);
    NotifyFrame(context, 207, 0);
    if (context.frame)
        context.frame->ClearPasswordRequest();
    return true;
}

// The same course as the menu passwords, with another array and room for a single item.
bool OnSystemPasswordReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    if (!Ready(context))
        return true;
    StorePasswords(pair, context.doc->m_dalvexPasswords, 1);
    NotifyFrame(context, 255, 0);
    if (context.frame)
        context.frame->ClearPasswordRequest();
    return true;
}

// Stores nothing and so needs no document. The first reply byte is handed to the frame, with 0 in
// place of an empty reply.
bool OnPortStatusClearReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    const auto data = pair.ReplyData();
    NotifyFrame(context, 136, data.empty() ? 0 : data[0]);
    return true;
}

} // namespace

// Ties each reply code to its handler. Where one handler serves several codes, it is told them
// apart either by the number given here or by the code in the reply.
void RegisterPortReplies(ReplyHandlerTable& table)
{
    // Pairs of reply code and flag number. The second number is the index into kOptionFlags, so
    // the two lists must change together.
    const std::pair<int, int> options[] = {{244, 0}, {48, 1}, {21, 2}, {109, 3},
                                           {172, 4}, {240, 5}, {120, 6}, {123, 7}};
    for (const auto& [code, flag] : options)
        table.Register(code, OnKeypanelOptionReply, flag);
    table.Register(184, OnDefaultViewReply);
    table.Register(122, OnPortBitSetReply, kPhonesSet);
    table.Register(178, OnPortBitSetReply, kLocalLogicSet);
    table.Register(253, OnPortBitSetReply, kVoxActivityFirst);
    table.Register(252, OnPortBitSetReply, kVoxActivitySecond);
    // These three pass no number: the handler looks at the reply code, and treats any code other
    // than 5 and 52 as the third priority.
    table.Register(5, OnPortPriorityReply);
    table.Register(52, OnPortPriorityReply);
    table.Register(54, OnPortPriorityReply);
    table.Register(192, OnIfbListenDestReply);
    table.Register(278, OnListenSourcesReply);
    table.Register(111, OnPollDelayReply);
    table.Register(246, OnVoxReply, 0);
    table.Register(248, OnVoxReply, 1);
    table.Register(250, OnVoxReply, 2);
    table.Register(135, OnPortParametersReply);
    table.Register(181, OnKeypanelTypesReply, 0);
    table.Register(182, OnKeypanelTypesReply, 1);
    table.Register(7, OnSetupPageMapReply);
    table.Register(27, OnKeypanelKeysReply);
    table.Register(179, OnKeyAssignmentsReply);
    table.Register(242, OnKeyLabelsReply);
    table.Register(243, OnKeyLabelsSetReply);
    table.Register(241, OnKeyLabelEnableSetReply);
    // Also told apart by the reply code, where 174 means latch disables and anything else
    // restricts.
    table.Register(25, OnSetupPageBitsReply);
    table.Register(174, OnSetupPageBitsReply);
    table.Register(103, OnKeyStatesReply);
    table.Register(104, OnKeyStateSetReply);
    table.Register(210, OnLeaveListenActiveReply);
    table.Register(177, OnLocalLogicReply);
    table.Register(71, OnTrimsReply);
    table.Register(94, OnGainsReply);
    table.Register(23, OnScrollFlagsReply);
    table.Register(203, OnScreenSaverReply);
    table.Register(207, OnMenuPasswordsReply);
    table.Register(255, OnSystemPasswordReply);
    table.Register(136, OnPortStatusClearReply);
}
