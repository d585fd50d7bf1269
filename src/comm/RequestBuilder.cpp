/*
 * Turns one request descriptor into the code and payload of a message. BuildRequestMessage first
 * rewrites the alpha refresh as an ordinary alpha request, then asks RangeLayout whether the code
 * has one of the shared range shapes, which WriteRange lays out; other codes go through one large
 * switch. The payload grows in a ByteWriter and is copied into the message only at the end, so a
 * refused request leaves the message data untouched. Descriptors mostly count items from 1 and the
 * wire from 0, hence the many uses of Less1. Where a capability calls for an extended message,
 * only the outgoing code changes, not the descriptor's.
 */
#include "comm/RequestBuilder.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "comm/Message.h"
#include "comm/MsgCatalogue.h"
#include "comm/MsgDescriptor.h"
#include "comm/RequestContext.h"
#include "comm/RequestMgrTable.h"
#include "model/MEROeditDoc.h"
#include "platform/ByteIO.h"
#include "prefs/AuthTable.h"
#include "icom/LoginCredentials.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "icom/SysConfig.h"

namespace {

// Capability bits the builder looks at.
constexpr int kCapCommStatusPerPort = 23;
constexpr int kCapExtendedDescriptions = 49;
constexpr int kCapLUMOCards = 63;
constexpr int kCapKeyLabels = 77;
constexpr int kCapVAC16 = 79;
constexpr int kCapKLC = 93;

// The communication status sub-type that, without per-port status, is asked
// one device at a time.
constexpr int32_t kSingleDeviceSubType = 9;
// The item alpha refresh asks for this many alphas.
constexpr int32_t kRefreshAlphaCount = 32;
// The right that lets a user change LUMO card configurations.
constexpr const char* kLUMOConfigRight = "LUMO.Config.Edit";
constexpr uint8_t kLUMOCardType = 5;
// LUMO card configuration blocks and sub-records.
constexpr uint8_t kLUMOCardBlock = 4;
// Channel records start with their 0-based channel index, so these two numbers mark the records
// that belong to the whole card.
constexpr uint8_t kLUMONetworkRecord = 255;
constexpr uint8_t kLUMOPassThroughRecord = 254;

// Makes a 1-based number 0-based for a 16-bit field. 1 becomes 0, and 0 wraps to 65535 because
// only the low 16 bits are kept.
uint16_t Less1(int32_t v)
{
    return uint16_t(v - 1);
}

// kind (top 4 bits) | first - 1 (low 12 bits)
uint16_t KindAndFirst(int32_t kind, int32_t first)
{
    // Kind 2 and first 25 give 0x2018. A kind above 15 loses its upper bits, and a first item
    // above 4096 wraps within the low 12 bits instead of spilling into the kind.
    return uint16_t((uint32_t(kind) << 12) | (uint32_t(first - 1) & 0xFFF));
}

bool IsOneOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The control slot a control code is queued in; -1 for none.
int SlotOfControlCode(int code)
{
    // The reverse of ControlSlotCode, found by trying each slot in turn.
    for (int slot = 0; slot < kControlSlots; ++slot)
        if (ControlSlotCode(slot) == code)
            return slot;
    // Callers pass this straight to ControlData::GetValue, which answers 0 for a slot out of
    // range.
    return -1;
}

std::tm LocalNow(const RequestContext& context)
{
    // A clock supplied by the context takes the place of the system clock.
    if (context.localTime)
        return context.localTime();
    std::tm now{};
    const std::time_t t = std::time(nullptr);
    // localtime_r fills the caller's structure; plain localtime would use a static buffer shared
    // with other threads.
    localtime_r(&t, &now);
    return now;
}

// Range layouts of the request managers.
enum class Layout { None, R16, R8, L8, L16, S16, S8 };

// Checked before the switch in BuildRequestMessage, so a code listed here never reaches a case
// there. A request that needs more than a plain range has to stay out of these lists.
Layout RangeLayout(int code)
{
    if (IsOneOf(code, {5,   7,   21,  25,  48,  52,  54,  71,  106, 107, 109, 111, 114, 120, 122, 123, 127,
                       129, 131, 137, 139, 141, 149, 151, 172, 174, 177, 178, 181, 182, 184, 188, 190, 192,
                       203, 207, 210, 212, 214, 240, 244, 246, 248, 250, 252, 253, 255, 276, 278}))
        return Layout::R16;
    if (IsOneOf(code, {11, 13, 15, 59, 65}))
        return Layout::R8;
    if (IsOneOf(code, {17, 19, 74, 113}))
        return Layout::L8;
    if (IsOneOf(code, {29, 31, 33, 34, 143, 145, 153, 165, 226}))
        return Layout::L16;
    if (IsOneOf(code, {155, 163, 224}))
        return Layout::S16;
    if (IsOneOf(code, {76, 89}))
        return Layout::S8;
    return Layout::None;
}

// Numbers go out big-endian. In R16 a first item of 25 and a count of 24 become 00 18 00 18. The L
// layouts reduce two numbers and send the third as it is: 5, 1, 100 in L16 becomes 00 04 00 00 00
// 64. The S layouts send a single item number and ignore the other parameters.
void WriteRange(ByteWriter& w, Layout layout, const CMsgDescriptor& d)
{
    switch (layout) {
    case Layout::R16:
        w.u16be(Less1(d.param1));
        w.u16be(uint16_t(d.param2));
        break;
    case Layout::R8:
        w.u8(uint8_t(d.param1 - 1));
        w.u8(uint8_t(d.param2));
        break;
    case Layout::L8:
        w.u8(uint8_t(d.param1 - 1));
        w.u16be(Less1(d.param2));
        w.u16be(uint16_t(d.param3));
        break;
    case Layout::L16:
        w.u16be(Less1(d.param1));
        w.u16be(Less1(d.param2));
        w.u16be(uint16_t(d.param3));
        break;
    case Layout::S16:
        w.u16be(Less1(d.param1));
        break;
    case Layout::S8:
        w.u8(uint8_t(d.param1 - 1));
        break;
    case Layout::None:
        break;
    }
}

// param4 goes out unchanged because CMDRAlpha has already packed it: the size index above bit 12
// and the number of alphas below. Size 2 with 24 alphas arrives as 0x2018.
void WriteAlphaRequest(ByteWriter& w, const CMsgDescriptor& d)
{
    w.u8(uint8_t(d.param1));
    w.u16be(KindAndFirst(d.param2, d.param3));
    w.u16be(uint16_t(d.param4));
}

// The LUMO card configuration of the cards from param1 on that have changes.
bool BuildLUMOCardConfig(const CMsgDescriptor& d, const RequestContext& context, ByteWriter& w)
{
    // With rights switched on, the user must hold the right and the rights must be loaded; until
    // they are, the change is withheld. With rights switched off this check does not apply.
    const UserRights& rights = CurrentRights();
    if (rights.IsEnabled() && (!rights.IsLoaded() || !rights.IsRightHeld(kLUMOConfigRight)))
        return false;
    CMEROeditDoc* doc = context.document;
    const CIntercom& icom = *context.intercom;
    if (!doc || d.param1 < 1 || d.param2 < 1)
        return false;

    const int first = d.param1;
    const int count = d.param2;
    // One bit for each requested slot, rounded up to whole bytes: 10 slots take 2 bytes.
    std::vector<uint8_t> presence(size_t(count + 7) / 8, 0);
    std::vector<uint8_t> blocks;
    // Added in 64 bits so that a large first and count cannot overflow an int. Slots past the
    // intercom's last are not visited, but the bitmap keeps the requested size, so their bits stay
    // 0.
    const int last = std::min<int64_t>(int64_t(first) + count - 1, icom.numCardSlots);
    for (int slot = first; slot <= last; ++slot) {
        // The card table is indexed by the 1-based slot itself, so slot 5 needs a table of at
        // least six entries.
        if (!icom.HasCapability(kCapLUMOCards) || size_t(slot) >= doc->m_cardTable.size())
            continue;
        const CardSlotEntry& card = doc->m_cardTable[size_t(slot)];
        if (card.cardType != kLUMOCardType)
            continue;
        const LUMOCardConfig* config = doc->GetLUMOCardConfig(slot, 0);
        if (!config)
            continue;
        // One changed field is enough to send its whole record, with the unchanged fields at their
        // present values.
        const bool network = config->addressChanged || config->maskChanged || config->gatewayChanged;
        const bool passThrough = config->passThroughAddressChanged || config->baudRateChanged;
        // The lower of what the card reports and what the configuration holds; the change flags
        // below are indexed by channel and must not be read past their end.
        const int channels = std::min<int>(card.channels, LUMOCardConfig::kChannels);

        ByteWriter block;
        uint8_t records = 0;
        if (network) {
            block.u8(kLUMONetworkRecord);
            // The second byte of a record counts the bytes that follow it, here three 4-byte
            // addresses. It has to be kept in step with the fields written below.
            block.u8(12);
            block.u32be(doc->GetLUMOCardAddress1(slot));
            block.u32be(doc->GetLUMOCardAddress2(slot));
            block.u32be(doc->GetLUMOCardAddress3(slot));
            ++records;
        }
        if (passThrough) {
            block.u8(kLUMOPassThroughRecord);
            // A 4-byte address and a 2-byte baud rate.
            block.u8(6);
            block.u32be(doc->GetLUMOCardAddress4(slot));
            block.u16be(uint16_t(doc->GetLUMOCardBaudRate(slot)));
            ++records;
        }
        for (int k = 0; k < channels; ++k) {
            const size_t c = size_t(k);
            // Unchanged channels are left out, so the channel indexes in a block may have gaps.
            if (!config->deviceAddressChanged[c] && !config->deviceTypeChanged[c] && !config->deviceChannelChanged[c] &&
                !config->rateIndexChanged[c])
                continue;
            block.u8(uint8_t(k));
            // A 4-byte address and three setting bytes.
            block.u8(7);
            block.u32be(doc->GetLUMOChannelAddress(slot, k));
            block.u8(uint8_t(doc->GetLUMOChannelSettingA(slot, k)));
            block.u8(uint8_t(doc->GetLUMOChannelSettingB(slot, k)));
            block.u8(uint8_t(doc->GetLUMOChannelSettingC(slot, k)));
            ++records;
        }
        // A card whose changes are all outside what it can hold sends nothing.
        if (records == 0)
            continue;
        // A block is its type, its record count and then the records. A card with a network change
        // and two changed channels gets a count of 3 and 14 + 9 + 9 = 32 bytes of records.
        blocks.push_back(kLUMOCardBlock);
        blocks.push_back(records);
        blocks.insert(blocks.end(), block.buffer().begin(), block.buffer().end());
        // Blocks carry no slot number: the bitmap alone tells which slots they belong to, in
        // ascending order. With first 9, slot 18 is bit 9, which is mask 0x02 in byte 1. The bit
        // is set only once the block is stored, so bits and blocks always agree in number.
        const int bit = slot - first;
        presence[size_t(bit / 8)] |= uint8_t(1u << (bit % 8));
    }
    // Nothing has been written to w up to here, so a request without changes leaves the writer
    // empty.
    if (blocks.empty())
        return false;
    w.u16be(Less1(first));
    w.u16be(uint16_t(count));
    w.bytes(presence);
    w.bytes(blocks);
    return true;
}

} // namespace

// Needs context.intercom to be set, as it is read without a check. The local code may switch to an
// extended variant on the way and is what the message finally gets. A false return leaves the
// message as it was, except for a size test with none queued, which stores its code and a length
// of 0.
bool BuildRequestMessage(CMsgDescriptor& d, CMEROMsg& message, const RequestContext& context)
{
    const CIntercom& icom = *context.intercom;
    const ControlData& control = context.control;
    int code = d.code;
    ByteWriter w; // grows; copied into the message only when everything fit

    // The item alpha refresh of control slot 5 is an alpha request.
    if (code == MsgCode::RefreshItemAlphas) {
        // The slot's word holds param1 in the top byte, the item kind in the next and the 1-based
        // first item in the low half. 0x01020019 asks for 32 alphas of kind 2 from item 25 on,
        // with param1 as 1. The descriptor is rewritten too, so the caller sees the alpha request
        // that was really built.
        const uint32_t word = control.GetValue(SlotOfControlCode(MsgCode::RefreshItemAlphas));
        d.param1 = int32_t(word >> 24);
        d.param2 = int32_t((word >> 16) & 0xFF);
        d.param3 = int32_t(word & 0xFFFF);
        d.param4 = kRefreshAlphaCount;
        d.code = code = MsgCode::QueryAlphas;
    }

    if (const Layout layout = RangeLayout(code); layout != Layout::None) {
        WriteRange(w, layout, d);
    } else {
        switch (code) {
        // ---- data requests ----
        case MsgCode::QueryAlphas:
        case MsgCode::QueryAliasAlphas:
            WriteAlphaRequest(w, d);
            break;
        case MsgCode::QueryScrollFlags:
            w.u16be(KindAndFirst(d.param1, d.param2));
            w.u16be(uint16_t(d.param3));
            break;
        // Port 7 with first page 0 and four pages, as CMDRNA_KeyAssn asks for them, becomes 00 06
        // 00 04.
        case MsgCode::QueryKeyAssignments:
        case MsgCode::SetTrimsLive:
            w.u16be(Less1(d.param1));
            w.u8(uint8_t(d.param2));
            w.u8(uint8_t(d.param3));
            break;
        case MsgCode::QueryPageKeyAssignments:
        case MsgCode::QueryKeyLabels:
        case MsgCode::SetVoxLive:
            w.u16be(Less1(d.param1));
            w.u8(uint8_t(d.param2));
            w.u8(uint8_t(d.param3));
            w.u8(uint8_t(d.param4));
            break;
        case MsgCode::QueryMachineStatus:
        case MsgCode::QueryCommStatus:
        case MsgCode::ClearCommErrors:
        case MsgCode::QueryPortParameters:
        case MsgCode::ClearPortStatus: {
            // The count is a variable of its own because the override below must reach both the
            // count field and the size of the port bitmap that may follow it.
            uint16_t count = uint16_t(d.param3);
            if (code != MsgCode::QueryMachineStatus && d.param1 == kSingleDeviceSubType &&
                !icom.HasCapability(kCapCommStatusPerPort))
                count = 1;
            w.u8(uint8_t(d.param1));
            w.u16be(Less1(d.param2));
            w.u16be(count);
            if (code == MsgCode::ClearPortStatus && d.memberSet) {
                // The ports to clear, as many bytes as the count needs.
                const std::unique_ptr<CBitArray> ports = std::move(d.memberSet);
                const auto bits = ports->Bytes();
                // 20 ports take 3 bytes. The length follows the count that was sent, not the size
                // of the set: a shorter set is padded with zeros and a longer one is cut.
                const size_t n = (size_t(count) + 7) / 8;
                for (size_t i = 0; i < n; ++i)
                    w.u8(i < bits.size() ? bits[i] : 0);
            }
            break;
        }
        case MsgCode::QueryMachineVersion:
            w.u8(uint8_t(d.param1));
            w.u16be(Less1(d.param2));
            break;
        // param2 is not reduced by one here, unlike most item numbers. The last field is a single
        // byte, so it ranges from 0 to 255.
        case MsgCode::QueryDeviceMemory:
            w.u8(uint8_t(d.param1));
            w.u16be(uint16_t(d.param2));
            w.u32be(uint32_t(d.param3));
            w.u8(uint8_t(d.param4));
            break;
        case MsgCode::QueryDMTKeyAssignments:
            w.u8(uint8_t(d.param1 - 1));
            w.u8(uint8_t(d.param2));
            w.u8(uint8_t(d.param3 - 1));
            w.u8(uint8_t(d.param4));
            break;
        case MsgCode::QueryDMTSetupPages:
            w.u8(uint8_t(d.param1 - 1));
            w.u8(uint8_t(d.param2));
            w.u8(uint8_t(d.param3));
            break;
        case MsgCode::QuerySpecialListFunctions:
            w.u8(uint8_t(d.param1 - 1));
            w.u8(uint8_t(d.param2 - 1));
            w.u8(uint8_t(d.param3));
            break;
        case MsgCode::QuerySpecialListFunctionsExt:
            w.u16be(Less1(d.param1));
            w.u8(uint8_t(d.param2 - 1));
            w.u8(uint8_t(d.param3));
            break;
        // Takes the same descriptor as an alpha request, but the kind gets a byte of its own
        // instead of sharing a word with the first item, and param1 is not sent. The extended
        // message has the same payload; only its code differs.
        case MsgCode::QueryDescriptions:
            if (icom.HasCapability(kCapExtendedDescriptions))
                code = MsgCode::QueryDescriptionsExt;
            w.u8(uint8_t(d.param2));
            w.u16be(Less1(d.param3));
            w.u16be(uint16_t(d.param4));
            break;
        case MsgCode::QueryGains:
            w.u16be(Less1(d.param1));
            w.u8(uint8_t(d.param2));
            w.u16be(Less1(d.param3));
            w.u16be(uint16_t(d.param4));
            break;
        case MsgCode::QueryKeyStates:
            w.u16be(Less1(d.param1));
            w.u8(uint8_t(d.param2 - 1));
            w.u16be(uint16_t(d.param3));
            break;
        case MsgCode::QueryDMTModeEnables:
            w.u8(uint8_t(d.param1 - 1));
            w.u8(uint8_t(d.param2));
            break;
        case MsgCode::QueryBusExpanderStatus:
            if (icom.HasCapability(kCapKLC))
                code = MsgCode::QueryBusExpanderStatusExt;
            w.u16be(Less1(d.param1));
            break;
        case MsgCode::QueryAlphaCounter:
            w.u8(uint8_t(d.param1));
            w.u16be(Less1(d.param2));
            w.u16be(uint16_t(d.param3));
            break;
        case MsgCode::QueryRWSKeyAssignments:
        case MsgCode::QueryMFLKeyAssignments:
            w.u16be(Less1(d.param1));
            w.u8(uint8_t(d.param2));
            w.u8(uint8_t(d.param3 - 1));
            w.u8(uint8_t(d.param4));
            w.u8(16);
            break;
        case MsgCode::QueryRWSKeyRestricts:
        case MsgCode::QueryMFLKeyRestricts:
            w.u16be(Less1(d.param1));
            w.u16be(uint16_t(d.param2));
            w.u8(uint8_t(d.param3));
            w.u8(uint8_t(d.param4));
            w.u8(16);
            break;
        case MsgCode::QueryRWSSetupRestricts:
        case MsgCode::QueryMFLSetupRestricts:
            w.u16be(Less1(d.param1));
            w.u16be(uint16_t(d.param2));
            w.u8(uint8_t(d.param3));
            w.u8(uint8_t(d.param4));
            break;
        case MsgCode::QueryRWSSetupPageMap:
        case MsgCode::QueryMFLSetupPageMap:
            w.u16be(Less1(d.param1));
            w.u16be(uint16_t(d.param2));
            w.u8(uint8_t(d.param3));
            w.u8(4);
            break;
        // Everything, including the rights check, happens in the helper. False means there is no
        // change to send or the user may not send it.
        case MsgCode::SetLUMOCardConfig:
            if (!BuildLUMOCardConfig(d, context, w))
                return false;
            break;

        // ---- control slots: the payload is the slot's argument ----
        case MsgCode::QuerySystemConfiguration:
            // Either capability is enough to ask for the extended configuration. The request has
            // no payload in both forms.
            if (icom.HasCapability(kCapVAC16) || icom.HasCapability(kCapKeyLabels))
                code = MsgCode::QuerySystemConfigurationExt;
            break;
        // These codes are complete in themselves. An empty payload is still a message to send, so
        // they end in true with length 0.
        case MsgCode::QueryLoggingMode:
        case MsgCode::QueryCapabilities:
        case MsgCode::QueryGainTable:
        case MsgCode::QueryPriorityRanges:
        case MsgCode::QueryModifyResult:
        case MsgCode::QueryNetworkConfiguration:
        case MsgCode::QueryStatusSummary:
        case MsgCode::QueryAuthenticationTable:
        case MsgCode::QueryConnectedUsers:
        case MsgCode::QuerySNMPSettings:
        case MsgCode::QueryLoggingConfiguration:
        case MsgCode::FirstBirthday:
            break;
        case MsgCode::SetLoggingMode:
        case MsgCode::QueryLogMessages:
        case MsgCode::SetServerState:
            w.u8(uint8_t(control.GetValue(SlotOfControlCode(code))));
            break;
        case MsgCode::SetClock: {
            const std::tm now = LocalNow(context);
            // tm_year counts from 1900, so 2024 goes out as 124. tm_mon counts from 0 and is
            // raised to 1 to 12.
            w.u8(uint8_t(now.tm_year));
            w.u8(uint8_t(now.tm_mon + 1));
            w.u8(uint8_t(now.tm_mday));
            w.u8(uint8_t(now.tm_hour));
            w.u8(uint8_t(now.tm_min));
            w.u8(uint8_t(now.tm_sec));
            break;
        }
        case MsgCode::QueryFrameStatus:
            // Laid out like the machine version request of the frame.
            d.param1 = 0;
            // The slot holds the frame counted from 0. It is raised by one for the descriptor and
            // Less1 takes that off again: frame 2 gives param2 3 and 00 02 on the wire.
            d.param2 = int32_t(control.GetValue(SlotOfControlCode(code)) + 1);
            w.u8(uint8_t(d.param1));
            w.u16be(Less1(d.param2));
            break;
        case MsgCode::QuerySizeTest: {
            const SystemConfiguration* proposed = control.GetSizeTestRecord();
            // With no record queued the code and an empty length are still stored, but nothing is
            // to be sent.
            if (!proposed) {
                message.code = code;
                message.length = 0;
                return false;
            }
            std::vector<uint8_t> record(proposed->WireSize());
            if (!proposed->Encode(record))
                return false;
            // The variant follows the proposed configuration itself, not a capability of the
            // intercom.
            if (proposed->extended)
                code = MsgCode::QuerySizeTestExt;
            w.u8(proposed->requestFlag != 0 ? 1 : 0);
            w.bytes(record);
            break;
        }
        case MsgCode::SetKeyState: {
            const KeyStateRecord* keyState = control.GetKeyStateRecord();
            if (!keyState)
                return false;
            w.u16be(Less1(keyState->port));
            w.u8(uint8_t(keyState->key));
            // Each state takes one byte, present or not, so the payload is always 5 bytes. Bit 0
            // says the state is present and bit 1 is its value: present and on is 3, present and
            // off is 1.
            for (const auto& state : keyState->states)
                w.u8(uint8_t((state.value ? 2 : 0) | (state.present ? 1 : 0)));
            break;
        }
        case MsgCode::QueryCrosspointInspection: {
            // The low half goes first: 0x00050003 is sent as 00 03 00 05.
            const uint32_t word = control.GetValue(SlotOfControlCode(code));
            w.u16be(uint16_t(word));
            w.u16be(uint16_t(word >> 16));
            break;
        }
        case MsgCode::QueryAuxPorts:
            w.u8(0);
            w.u8(2);
            break;
        case MsgCode::SetAuxPorts:
            w.u8(0);
            w.u8(2);
            w.u8(3);
            // Baud and protocol alternate port by port; they are not sent as two separate lists.
            for (size_t port = 0; port < 2; ++port) {
                w.u8(context.frame.auxBaud[port]);
                w.u8(context.frame.auxProtocol[port]);
            }
            break;
        case MsgCode::QueryUPLStatementList:
            // Already counted from 0, so Less1 is not used: the whole list is asked for in one
            // range.
            w.u16be(0);
            w.u16be(icom.numUPLStatements);
            break;
        case MsgCode::QueryAllPortStatus:
            w.u16be(0);
            w.u16be(icom.numPorts);
            break;
        case MsgCode::QueryTrunkRoute:
            w.u16be(uint16_t(control.GetValue(SlotOfControlCode(code))));
            break;
        case MsgCode::QueryTrunkedIntercoms:
            w.u16be(uint16_t(icom.maxMatrices + 1));
            break;
        case MsgCode::SetNetworkConfiguration: {
            const FrameRequestSettings& f = context.frame;
            w.u8(f.netControllers);
            // Both controllers are written, left first, whatever netControllers says. Each takes
            // 15 bytes, so the payload is 31 bytes.
            for (const ControllerNetSettings* c : {&f.netLeft, &f.netRight}) {
                w.u8(c->dhcp);
                w.u32be(c->address);
                w.u32be(c->netmask);
                w.u32be(c->gateway);
                w.u16be(c->kept);
            }
            break;
        }
        case MsgCode::Login: {
            const uint8_t flag = uint8_t(control.GetValue(SlotOfControlCode(code)));
            w.u8(flag);
            // A flag of 0 goes out alone; the login block follows only a flag that is set.
            if (flag != 0) {
                std::array<uint8_t, kLoginBlockSize> block{};
                CurrentLogin().record.ToLoginBlock(block);
                w.bytes(block);
            }
            break;
        }
        case MsgCode::ChangePassword: {
            std::array<uint8_t, kLoginBlockSize> block{};
            CurrentLogin().record.ToLoginBlock(block);
            w.bytes(block);
            break;
        }
        case MsgCode::SetAuthenticationTable: {
            std::array<uint8_t, kAuthTableMaxBytes> table{};
            // Build answers how many bytes of the buffer it used. Only those are sent, and 0 means
            // there is no table to send.
            const size_t n = CurrentAuthTable().Build(table, true);
            if (n == 0)
                return false;
            w.bytes(std::span<const uint8_t>(table).first(n));
            break;
        }
        case MsgCode::SetSNMPSettings: {
            if (!context.encodeSNMPSettings)
                return false;
            std::array<uint8_t, kMaxMessageData> block{};
            // The callback's answer is limited to the buffer, because taking more than the span
            // holds is undefined. The call also clears the settings' change marks, so it must be
            // made only when the message is really being built.
            const size_t n = std::min(context.encodeSNMPSettings(block), block.size());
            if (n == 0)
                return false;
            w.bytes(std::span<const uint8_t>(block).first(n));
            break;
        }
        case MsgCode::SetLoggingConfiguration:
            w.u8(context.frame.logTarget);
            w.u32be(context.frame.logReceiver);
            break;
        case MsgCode::QueryAssignmentPorts: {
            // Covers every port in one range, followed by the packed assignment to look for.
            w.u16be(0);
            w.u16be(icom.numPorts);
            w.bytes(context.frame.searchAssignment.PackWire());
            break;
        }
        default:
            return false; // not a message this builder makes
        }
    }

    // The size must be checked before the copy, which writes into the message's own storage
    // without a limit of its own.
    if (w.failed() || w.buffer().size() > kMaxMessageData)
        return false;
    message.code = code;
    std::copy(w.buffer().begin(), w.buffer().end(), message.data.begin());
    message.length = uint32_t(w.buffer().size());
    return true;
}
