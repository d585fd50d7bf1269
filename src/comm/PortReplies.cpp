// The replies about the ports and their keypanels: option flags, port
// priorities, key assignments, key restricts and latch disables, key labels
// and trims. Each walks its reply in step with the range of its request,
// skips items beyond the configured count and the document's arrays, and
// changes a field only when it differs and holds no pending user edit.

#include <algorithm>
#include <array>
#include <vector>

#include "comm/ReplyDispatcher.h"
#include "model/KeyAssn.h"
#include "model/Keypanel.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "platform/ByteIO.h"
#include "setup/Intercom.h"

namespace {

// The option flags of a keypanel by their flag number, with their pending
// marks (the key label enable goes through the document, which keeps the
// labels in step).
struct OptionFlag {
    int CKeypanel::*value;
    int CKeypanel::*changed;
};
constexpr int kKeyLabelEnableFlag = 5;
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
constexpr size_t kFixedKeysReplySize = kFixedReplyPages * (kFixedReplyKeys * 6 + kFixedReplyKeys * 3);
// Characters of one key label.
constexpr size_t kKeyLabelChars = 8;

CKeypanel* Keypanel(ReplyContext& context, uint32_t port)
{
    if (!context.doc || port < 1 || port > context.icom->numPorts)
        return nullptr;
    return context.doc->m_keypanels.Get(int(port));
}

bool Ready(const ReplyContext& context)
{
    return context.doc && context.icom;
}

KeyAssn ReadAssn(ByteReader& in)
{
    uint8_t bytes[kPackedAssnSize];
    for (auto& b : bytes)
        b = in.u8();
    return KeyAssn::UnpackWire(std::span<const uint8_t>(bytes, kPackedAssnSize));
}

bool OnKeypanelOptionReply(CMERODualMsg& pair, ReplyContext& context, int flag)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !ReadPortRange(pair, first, count))
        return true;
    const auto bits = pair.ReplyData();
    for (uint32_t i = 0; i < count && i / 8 < bits.size(); ++i) {
        const uint32_t port = first + 1 + i;
        CKeypanel* keypanel = Keypanel(context, port);
        if (!keypanel)
            continue;
        const int value = ReplyBit(bits, i) ? 1 : 0;
        bool changed = false;
        if (flag == kKeyLabelEnableFlag) {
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
        if (flag == 2 || flag == kKeyLabelEnableFlag)
            NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(port));
        else
            pair.itemsChanged = 1;
    }
    NotifyFrame(context, uintptr_t(pair.reply.code), 0);
    return true;
}

bool OnPortPriorityReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !ReadPortRange(pair, first, count))
        return true;
    const auto data = pair.ReplyData();
    for (uint32_t i = 0; i < count && i / 2 < data.size(); ++i) {
        const uint32_t port = first + 1 + i;
        if (port > context.icom->numPorts)
            continue;
        CPort* object = context.doc->m_ports.Get(int(port));
        if (!object)
            continue;
        const uint8_t value = (i % 2 == 0) ? (data[i / 2] & 0x0F) : (data[i / 2] >> 4);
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

bool OnKeypanelKeysReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    const uint32_t port = uint32_t(req.u16be()) + 1;
    if (!Ready(context) || req.failed())
        return true;
    // A reply of another size would put assignments on the wrong keys.
    if (pair.ReplyData().size() != kFixedKeysReplySize)
        return true;
    ByteReader in(pair.ReplyData());
    for (int page = 0; page < kFixedReplyPages; ++page) {
        for (int key = 0; key < kFixedReplyKeys; ++key)
            for (int level = 0; level < 2; ++level)
                if (context.doc->SetKeyAssignment(key, 0, ReadAssn(in), int(port), page, level, 1))
                    pair.itemsChanged = 1;
        for (int key = 0; key < kFixedReplyKeys; ++key)
            if (context.doc->SetKeyAssignment(key, 0, ReadAssn(in), int(port), page, 0, 0))
                pair.itemsChanged = 1;
    }
    NotifyFrame(context, 27, 0);
    if (context.frame)
        context.frame->OnSearchPortRefreshed(int(port));
    return true;
}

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
    if (in.failed())
        return true;
    const uint32_t talkHeld = std::min<uint32_t>(talkSent, context.icom->talkLevels);
    const uint32_t listenHeld = std::min<uint32_t>(listenSent, context.icom->listenLevels);
    for (uint32_t key = firstKey; key < firstKey + keyCount && key < context.icom->keysPerPage; ++key) {
        // Every level the intercom sent takes its three bytes, also those
        // beyond what the program holds, so the next key starts where the
        // intercom put it.
        for (uint32_t level = 0; level < talkSent; ++level) {
            const KeyAssn assn = ReadAssn(in);
            if (in.failed())
                break;
            if (level < talkHeld &&
                context.doc->SetKeyAssignment(int(key), 0, assn, int(port), page, int(level), 1))
                pair.itemsChanged = 1;
        }
        for (uint32_t level = 0; level < listenSent; ++level) {
            const KeyAssn assn = ReadAssn(in);
            if (in.failed())
                break;
            if (level < listenHeld &&
                context.doc->SetKeyAssignment(int(key), 0, assn, int(port), page, int(level), 0))
                pair.itemsChanged = 1;
        }
        if (in.failed())
            break;
    }
    NotifyFrame(context, 179, 0);
    if (context.frame)
        context.frame->OnSearchPortRefreshed(int(port));
    return true;
}

bool OnKeyLabelsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    const uint32_t port = uint32_t(req.u16be() & 0x7FFF) + 1;
    const int page = req.u8();
    const uint32_t firstKey = req.u8();
    const uint32_t count = req.u8();
    if (!Ready(context) || req.failed() || !context.doc->IsKeyLabelEnabled(int(port)))
        return true;
    const auto data = pair.ReplyData();
    const size_t presenceBytes = (count + 7) / 8;
    if (data.size() < presenceBytes)
        return true;
    const auto presence = data.first(presenceBytes);
    ByteReader in(data.subspan(presenceBytes));
    for (uint32_t i = 0; i < count && firstKey + i < context.icom->keysPerPage; ++i) {
        std::string label(kKeyLabelChars, ' ');
        if (ReplyBit(presence, i)) {
            if (!in.has(kKeyLabelChars))
                break;
            for (auto& c : label)
                c = char(in.u8());
        }
        if (context.doc->SetPortKeyLabel(0, label, int(port), 0, page, int(firstKey + i)))
            pair.itemsChanged = 1;
    }
    NotifyFrame(context, 242, 0);
    return true;
}

bool OnSetupPageBitsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !ReadPortRange(pair, first, count))
        return true;
    const auto bits = pair.ReplyData();
    const uint32_t pages = context.icom->pagesPerPort;
    const uint32_t keys = context.icom->keysPerPage;
    const bool latch = pair.reply.code == 174;
    uint64_t bit = 0;
    const uint64_t available = uint64_t(bits.size()) * 8;
    for (uint32_t i = 0; i < count && bit < available; ++i) {
        const int port = int(first + 1 + i);
        const bool held = uint32_t(port) <= context.icom->numPorts;
        for (uint32_t page = 0; page < pages; ++page) {
            for (int talk = 1; talk >= 0; --talk) {
                for (uint32_t key = 0; key < keys; ++key, ++bit) {
                    if (!held || bit >= available)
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

bool OnTrimsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !ReadPortRange(pair, first, count))
        return true;
    // The port each IFB names last: a trim change there shows in the IFB too.
    std::vector<int> ifbPorts;
    for (int ifb = 1; ifb <= context.icom->numIFBs; ++ifb)
        ifbPorts.push_back(context.doc->GetIFBPort(ifb));
    ByteReader in(pair.ReplyData());
    for (uint32_t i = 0; i < count; ++i) {
        const int trimIn = in.u8();
        const int trimOut = in.u8();
        if (in.failed())
            break;
        const int port = int(first + 1 + i);
        const int a = context.doc->SetTrimIn(port, trimIn, 0, 0);
        const int b = context.doc->SetTrimOut(port, trimOut, 0, 0);
        if (!a && !b)
            continue;
        NotifyFrame(context, CMERODualMsg::kItemChanged, port);
        for (size_t k = 0; k < ifbPorts.size(); ++k)
            if (ifbPorts[k] != 0 && ifbPorts[k] == port)
                NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(k + 1));
    }
    NotifyFrame(context, 71, 0);
    return true;
}

bool OnPortStatusClearReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    const auto data = pair.ReplyData();
    NotifyFrame(context, 136, data.empty() ? 0 : data[0]);
    return true;
}

} // namespace

void RegisterPortReplies(ReplyHandlerTable& table)
{
    const std::pair<int, int> options[] = {{244, 0}, {48, 1}, {21, 2}, {109, 3},
                                           {172, 4}, {240, 5}, {120, 6}, {123, 7}};
    for (const auto& [code, flag] : options)
        table.Register(code, OnKeypanelOptionReply, flag);
    table.Register(5, OnPortPriorityReply);
    table.Register(52, OnPortPriorityReply);
    table.Register(54, OnPortPriorityReply);
    table.Register(27, OnKeypanelKeysReply);
    table.Register(179, OnKeyAssignmentsReply);
    table.Register(242, OnKeyLabelsReply);
    table.Register(25, OnSetupPageBitsReply);
    table.Register(174, OnSetupPageBitsReply);
    table.Register(71, OnTrimsReply);
    table.Register(136, OnPortStatusClearReply);
}
