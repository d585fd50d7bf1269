// The writes of alphas and descriptions, scroll flags, the member lists of
// party lines, special lists, DIM tables, IFB special lists and assignment
// groups, special list functions, DIM table levels and names, crosspoint
// forces and inhibits, and crosspoint and party line gains. Only changed
// data the user may change travels; nothing here clears a change mark. A
// range whose bitmap alone does not fit one message builds nothing.

#include <algorithm>
#include <string>
#include <vector>

#include "comm/Message.h"
#include "comm/MsgCatalogue.h"
#include "comm/MsgDescriptor.h"
#include "comm/WriteBuilder.h"
#include "comm/WritePayload.h"
#include "icom/IcomObject.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "model/MEROeditDoc.h"
#include "model/PartyLine.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "icom/Rights.h"
#include "resources/AsgnGroup.h"
#include "resources/DimTable.h"
#include "resources/SLFunction.h"
#include "icom/Intercom.h"

namespace {

// Alpha range word: the size selector in the top 4 bits, the count in the
// low 10 bits.
constexpr int kAlphaSizeShift = 12;
constexpr int kAlphaCountMask = 0x3FF;
// The item number field beside the kind in the alpha and scroll headers.
constexpr int kKindShift = 12;
constexpr int kFirstItemMask = 0xFFF;
// Alpha sets of CSystemAlpha::GetText.
constexpr int kAlphaSet = 0;
constexpr int kAliasSet = 1;
// Description texts: what an item beyond the configured count and item 0 carry.
constexpr char kUnknownDescriptionChar = '?';
constexpr char kBlankDescriptionChar = ' ';
// Scroll flag bits and the access right index of each (local 0, trunk 1,
// program 2, panel 3): bit i of the byte is access i.
constexpr uint8_t kAllScrollFlags = 0x0F;
constexpr uint8_t kLocalAndPanelScrollFlags = 0x09;
constexpr int kScrollAccesses = 4;
constexpr uint8_t kTrunkAndProgramScrollFlags = 0x06;
// A VIRN intercom keeps trunk and program scroll lists only with this
// capability; without it only the local and panel flags are sent.
constexpr int kCapVirnTrunkLists = 47;
// Party line member codes.
constexpr uint8_t kPLLocalAndTrunk = 1;
constexpr uint8_t kPLLocalOnly = 2;
constexpr uint8_t kPLTrunkOnly = 3;
// Flags of an assignment group member.
constexpr uint16_t kGroupRemovePending = CAGRPMember::kRemovePending;
constexpr uint16_t kGroupAddPending = CAGRPMember::kAddPending;
// Gain types of code 95.
constexpr int kCrosspointGains = 1;
constexpr int kPartyLineGains = 2;

bool Ready(const WriteContext& context)
{
    return context.document && context.intercom;
}

// A list number as 8 bits for the base code, 16 bits for the extended one.
void PutListNumber(ByteWriter& out, int list, bool extended)
{
    if (extended)
        out.u16be(uint16_t(list - 1));
    else
        out.u8(uint8_t(list - 1));
}

// The list of a kind that the description has and the user may use.
bool IsListWritable(const WriteContext& context, int kind, int list)
{
    return list >= 1 && list <= context.intercom->GetMaxCount(kind) && !IsWriteItemRestricted(kind, list);
}

// Whether the user may use a member given as an assignment of class.
bool IsMemberRestricted(int assnClass, int member)
{
    return CurrentRights().IsAssignmentRestricted(KeyAssn{uint16_t(assnClass), uint16_t(member), 0}, false);
}

// ---------------------------------------------------------------- texts

// Codes 10 and 51 (also the alias stages 280 to 283, sent as 51).
bool BuildAlphas(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    const bool alias = d.code != MsgCode::SetAlphas;
    const int kind = d.param2;
    const int table = ResourceTypeToRestrictionTable(kind);
    const UserRights& rights = CurrentRights();
    if (!(alias ? rights.IsAliasEditAllowed(table) : rights.IsAlphaEditAllowed(table)))
        return false;
    const int first = d.param3;
    const int word = d.param4 & 0xFFFF;
    const int count = word & kAlphaCountMask;
    int size = context.intercom->GetAlphaSize();
    switch (word >> kAlphaSizeShift) {
    case 1: size = 4; break;
    case 2: size = 6; break;
    case 3: size = 8; break;
    default: break;
    }
    // The second and third port alpha sets are the port alphas of variant 1 and 2.
    int lookupKind = kind;
    int variant = 0;
    if (kind == ItemKind::PortInputAlphas || kind == ItemKind::PortLookupAlphas) {
        lookupKind = ItemKind::Port;
        variant = kind == ItemKind::PortInputAlphas ? 1 : 2;
    }
    const int set = alias ? kAliasSet : kAlphaSet;

    ByteWriter out = StartPayload(message);
    out.u16be(uint16_t((kind << kKindShift) | ((first - 1) & kFirstItemMask)));
    out.u16be(uint16_t(word));
    const PresenceBitmap presence = PutPresenceBitmap(out, count);
    if (!out.ok())
        return false;
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        const int number = first + i;
        const CSystemAlpha* alpha = context.document->FindAlphaObject(lookupKind, number, 0, variant);
        if (!alpha || !alpha->IsTextChanged(size, set) || IsWriteItemRestricted(lookupKind, number))
            continue;
        CSystemAlpha held;
        context.document->GetItemAlpha(0, number, lookupKind, variant, held);
        MarkPresent(message, presence, i);
        out.text(held.GetText(size, set).RawBytes(), size_t(size));
        ++sent;
    }
    return sent > 0 && FinishPayload(message, alias ? MsgCode::SetAliasAlphas : MsgCode::SetAlphas, out);
}

// Code 79.
bool BuildDescriptions(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    const int kind = d.param2;
    if (!CurrentRights().IsDescriptionEditAllowed(ResourceTypeToRestrictionTable(kind)))
        return false;
    const int first = d.param3;
    const int count = d.param4;
    CDescSpec spec;
    spec.kind = kind;
    const CItemArray* array = context.document->FindItemArray(spec);
    if (!array)
        return false;
    const int configured = context.intercom->GetMaxCount(kind);

    ByteWriter out = StartPayload(message);
    out.u8(uint8_t(kind));
    out.u16be(uint16_t(first - 1));
    out.u16be(uint16_t(count));
    const PresenceBitmap presence = PutPresenceBitmap(out, count);
    if (!out.ok())
        return false;
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        const int number = first + i;
        // Items beyond the configured count are looked up in the array itself,
        // so a range reaching past the count still sends what is marked there.
        const CIcomObject* object = array->GetAt(number);
        if (!object || !object->IsModified(0) || IsWriteItemRestricted(kind, number))
            continue;
        MarkPresent(message, presence, i);
        ++sent;
        if (number == 0) {
            out.fill(uint8_t(kBlankDescriptionChar), CSystemDesc::kWidth);
        } else if (number > configured) {
            out.fill(uint8_t(kUnknownDescriptionChar), CSystemDesc::kWidth);
        } else if (const CSystemDesc* desc = context.document->FindDescObject(number, kind)) {
            out.text(desc->GetText().RawBytes(), CSystemDesc::kWidth);
        } else {
            out.fill(uint8_t(kBlankDescriptionChar), CSystemDesc::kWidth);
        }
    }
    return sent > 0 && FinishPayload(message, MsgCode::SetDescriptions, out);
}

// ---------------------------------------------------------------- scroll flags

bool HasScrollFlags(int kind)
{
    switch (kind) {
    case ItemKind::Port:
    case ItemKind::PartyLine:
    case ItemKind::IFB:
    case ItemKind::SpecialList:
    case ItemKind::GPIOutput:
    case ItemKind::ISO:
    case ItemKind::UPLResource:
    case ItemKind::AssignmentGroup:
    case ItemKind::IFBSpecialList:
        return true;
    default:
        return false;
    }
}

// Code 24: for each item whose changed flags the user may all change, the
// changed flags and the values to set (a flag cleared in the value byte is
// turned off).
bool BuildScrollFlags(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    const CIntercom& icom = *context.intercom;
    const int kind = d.param1;
    const int first = d.param2;
    const int count = d.param3;
    const bool trunkLists = !icom.isVirn || icom.HasCapability(kCapVirnTrunkLists);
    const uint8_t sendable = trunkLists ? kAllScrollFlags : kLocalAndPanelScrollFlags;
    const UserRights& rights = CurrentRights();

    ByteWriter out = StartPayload(message);
    out.u16be(uint16_t((kind << kKindShift) | ((first - 1) & kFirstItemMask)));
    out.u16be(uint16_t(count));
    const PresenceBitmap presence = PutPresenceBitmap(out, count);
    if (!out.ok())
        return false;
    int included = 0;
    for (int i = 0; i < count && HasScrollFlags(kind); ++i) {
        CResSpec spec;
        spec.kind = kind;
        spec.number = first + i;
        uint8_t changed = 0;
        for (int access = 0; access < kScrollAccesses; ++access)
            if (context.document->IsScrollFlagChanged(spec, 1 << access))
                changed |= uint8_t(1u << access);
        if (changed == 0)
            continue;
        const int mask = rights.GetResourceAccessMask(spec.number, kind);
        if ((changed & ~mask) != 0)
            continue;
        uint8_t value = changed;
        for (int access = 0; access < kScrollAccesses; ++access) {
            const uint8_t bit = uint8_t(1u << access);
            if ((bit & kTrunkAndProgramScrollFlags) && !trunkLists)
                continue;
            if ((changed & bit) && rights.IsResourceAccessAllowed(kind, access) &&
                !context.document->IsScrollFlagSet(spec, bit))
                value &= uint8_t(~bit);
        }
        MarkPresent(message, presence, i);
        out.u8(uint8_t(changed & sendable));
        out.u8(value);
        ++included;
    }
    return included > 0 && FinishPayload(message, MsgCode::SetScrollFlags, out);
}

// ---------------------------------------------------------------- member lists

// Codes 18 / 144: two bits per included port, four to a byte.
bool BuildPartyLineMembers(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    if (!IsWriteRightHeld("PL.Membership"))
        return false;
    const int list = d.param1;
    const int first = d.param2;
    const int count = d.param3;
    if (count <= 0 || !IsListWritable(context, ItemKind::PartyLine, list))
        return false;
    const CPartyLine* partyLine = context.document->m_partyLines.Get(list);
    if (!partyLine)
        return false;
    const bool extended = UsesExtendedWrites(context.intercom);
    ByteWriter out = StartPayload(message);
    PutListNumber(out, list, extended);
    PutRangeHeader(out, first, count);
    const PresenceBitmap presence = PutPresenceBitmap(out, count);
    if (!out.ok())
        return false;
    std::vector<uint8_t> codes;
    for (int i = 0; i < count; ++i) {
        const int port = first + i;
        if (port < 1 || port > context.intercom->numPorts || !partyLine->IsMemberChanged(port) ||
            IsMemberRestricted(ItemKind::Port, port))
            continue;
        const bool local = partyLine->IsMember(port, 1);
        const bool trunk = partyLine->IsMember(port, 0);
        codes.push_back(local && trunk ? kPLLocalAndTrunk : local ? kPLLocalOnly : trunk ? kPLTrunkOnly : 0);
        MarkPresent(message, presence, i);
    }
    if (codes.empty())
        return false;
    for (size_t i = 0; i < codes.size(); i += 4) {
        uint8_t byte = 0;
        for (size_t j = 0; j < 4 && i + j < codes.size(); ++j)
            byte |= uint8_t(codes[i + j] << (2 * j));
        out.u8(byte);
    }
    return FinishPayload(message, WriteCodeOf(MsgCode::SetPartyLineMembers, context.intercom), out);
}

// The member lists whose included members carry one value bit each.
struct BitListFamily {
    int baseCode;
    int listKind;
    int memberClass; // the class a member is judged by as an assignment
    const char* right;
    bool alwaysWide; // no base form: the list number always takes 16 bits
};

bool IsListMemberChanged(const CMEROeditDoc& doc, int listKind, int list, int member)
{
    switch (listKind) {
    case ItemKind::SpecialList: return doc.IsSpecialListMemberChanged(list, member) != 0;
    case ItemKind::IFBSpecialList: return doc.IsIFBSpecialListMemberChanged(list, member) != 0;
    default: return doc.IsDimTableMemberChanged(list, member) != 0;
    }
}

bool IsListMember(const CMEROeditDoc& doc, int listKind, int list, int member)
{
    switch (listKind) {
    case ItemKind::SpecialList: return doc.IsSpecialListMember(list, member) != 0;
    case ItemKind::IFBSpecialList: return doc.IsIFBSpecialListMember(list, member) != 0;
    default: return doc.IsDimTableMember(list, member) != 0;
    }
}

// Codes 20 / 146, 75 / 154 and 227.
bool BuildBitListMembers(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context,
                         const BitListFamily& family)
{
    if (!IsWriteRightHeld(family.right))
        return false;
    const int list = d.param1;
    const int first = d.param2;
    const int count = d.param3;
    if (count <= 0 || !IsListWritable(context, family.listKind, list))
        return false;
    const int members = context.intercom->GetMaxCount(family.memberClass);
    const bool extended = family.alwaysWide || UsesExtendedWrites(context.intercom);
    ByteWriter out = StartPayload(message);
    PutListNumber(out, list, extended);
    PutRangeHeader(out, first, count);
    const PresenceBitmap presence = PutPresenceBitmap(out, count);
    if (!out.ok())
        return false;
    std::vector<bool> values;
    for (int i = 0; i < count; ++i) {
        const int member = first + i;
        if (member < 1 || member > members ||
            !IsListMemberChanged(*context.document, family.listKind, list, member) ||
            IsMemberRestricted(family.memberClass, member))
            continue;
        values.push_back(IsListMember(*context.document, family.listKind, list, member));
        MarkPresent(message, presence, i);
    }
    if (values.empty())
        return false;
    PutBits(out, values);
    const int code = family.alwaysWide ? family.baseCode : WriteCodeOf(family.baseCode, context.intercom);
    return FinishPayload(message, code, out);
}

const BitListFamily kSpecialListMembers{MsgCode::SetSpecialListMembers, ItemKind::SpecialList, ItemKind::Port,
                                        "SL.Membership", false};
const BitListFamily kDimTableMembers{MsgCode::SetDimTableMembers, ItemKind::InterPanelDim, ItemKind::Port,
                                     "DIM.Membership", false};
const BitListFamily kIFBSpecialListMembers{MsgCode::SetIFBSpecialListMembers, ItemKind::IFBSpecialList,
                                           ItemKind::IFB, "IFBSL.Membership", true};

// Code 225: the pending removals and additions of one group.
bool BuildAssignmentGroupMembers(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    if (!IsWriteRightHeld("AGRP.Membership"))
        return false;
    const int group = d.param1;
    if (!IsListWritable(context, ItemKind::AssignmentGroup, group))
        return false;
    const CAsgnGroup* object = context.document->m_groups.Get(group);
    if (!object)
        return false;
    std::vector<KeyAssn> removals, additions;
    for (int n = 1; n <= object->GetEntryCount(); ++n) {
        KeyAssn assignment;
        uint16_t flags = 0;
        context.document->GetAsgnGroupEntry(group, n, assignment, flags);
        if (flags & kGroupRemovePending)
            removals.push_back(assignment);
        if (flags & kGroupAddPending)
            additions.push_back(assignment);
    }
    const bool wholeList = object->listReplaced != 0;
    if (removals.empty() && additions.empty() && !wholeList)
        return false;
    ByteWriter out = StartPayload(message);
    out.u16be(uint16_t(group - 1));
    out.u8(wholeList ? 1 : 0);
    // The counts are those of the members that follow, so the intercom can
    // never read past the list it was given.
    out.u16be(uint16_t(removals.size()));
    for (const KeyAssn& a : removals)
        PutAssignment(out, a);
    out.u16be(uint16_t(additions.size()));
    for (const KeyAssn& a : additions)
        PutAssignment(out, a);
    return FinishPayload(message, MsgCode::SetAssignmentGroupMembers, out);
}

// Codes 58 / 148.
bool BuildSpecialListFunctions(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    if (!IsWriteRightHeld("SL.Relays"))
        return false;
    const int list = d.param1;
    const int first = d.param2;
    const int count = d.param3;
    if (count <= 0 || !IsListWritable(context, ItemKind::SpecialList, list))
        return false;
    const CSLFunction* functions = context.document->m_slFunctions.Get(list);
    if (!functions)
        return false;
    const bool extended = UsesExtendedWrites(context.intercom);
    ByteWriter out = StartPayload(message);
    PutListNumber(out, list, extended);
    out.u8(uint8_t(first - 1));
    out.u8(uint8_t(count));
    const PresenceBitmap presence = PutPresenceBitmap(out, count);
    if (!out.ok())
        return false;
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        const int slot = first - 1 + i;
        if (slot < 0 || slot >= CSLFunction::kSlots || !context.document->IsSLFunctionBitSet(list, slot))
            continue;
        const KeyAssn& assignment = functions->slots[size_t(slot)];
        // A slot holds a GPI output or nothing; an emptied slot must reach
        // the intercom too.
        if (assignment.number != 0 && assignment.assnClass == ItemKind::GPIOutput &&
            IsWriteItemRestricted(ItemKind::GPIOutput, assignment.number))
            continue;
        MarkPresent(message, presence, i);
        PutAssignment(out, assignment);
        ++sent;
    }
    return sent > 0 && FinishPayload(message, WriteCodeOf(MsgCode::SetSpecialListFunctions, context.intercom), out);
}

// Codes 77 / 156 and 90 / 164.
bool BuildDimTableValue(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context, bool name)
{
    if (!IsWriteRightHeld(name ? "DIM.Name" : "DIM.Gain"))
        return false;
    const int table = d.param1;
    if (!IsListWritable(context, ItemKind::InterPanelDim, table))
        return false;
    const CDimTable* object = context.document->m_dimTables.Get(table);
    if (!object || !(name ? object->nameChanged : object->levelChanged))
        return false;
    const bool extended = UsesExtendedWrites(context.intercom);
    ByteWriter out = StartPayload(message);
    PutListNumber(out, table, extended);
    if (name)
        out.text(context.document->GetDimTableName(table), CDimTable::kNameWidth);
    else
        out.u16be(object->level);
    const int base = name ? MsgCode::SetDimTableName : MsgCode::SetDimTableGain;
    return FinishPayload(message, WriteCodeOf(base, context.intercom), out);
}

// ---------------------------------------------------------------- crosspoints and gains

// Code 30: every input of one output, the states of the changed ones. An
// output without a changed crosspoint builds nothing: the message would
// change nothing in the intercom and still count as sent.
bool BuildOutputCrosspoints(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    if (!IsWriteRightHeld("Port.XPT.Force.Inhibit"))
        return false;
    const int output = d.param1;
    const int ports = context.intercom->numPorts;
    const CMEROeditDoc& doc = *context.document;
    std::vector<bool> changed(size_t(std::max(ports, 0))), forced, inhibited;
    for (int input = 1; input <= ports; ++input) {
        if (!doc.IsXptChanged(output, input))
            continue;
        changed[size_t(input - 1)] = true;
        forced.push_back(doc.IsXptForced(output, input) != 0);
        inhibited.push_back(doc.IsXptInhibited(output, input) != 0);
    }
    if (forced.empty())
        return false;
    ByteWriter out = StartPayload(message);
    out.u16be(uint16_t(output - 1));
    out.u16be(0);
    out.u16be(uint16_t(ports));
    PutBits(out, changed);
    PutBits(out, forced);
    PutBits(out, inhibited);
    return FinishPayload(message, MsgCode::SetOutputCrosspoints, out);
}

// Code 32: every output of one input, as three full bitmaps.
bool BuildInputCrosspoints(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    if (!IsWriteRightHeld("Port.XPT.Force.Inhibit"))
        return false;
    const int input = d.param1;
    const int ports = context.intercom->numPorts;
    const CMEROeditDoc& doc = *context.document;
    ByteWriter out = StartPayload(message);
    out.u16be(uint16_t(input - 1));
    out.u16be(0);
    out.u16be(uint16_t(ports));
    const size_t n = size_t(std::max(ports, 0));
    std::vector<bool> changed(n), forced(n), inhibited(n);
    for (int output = 1; output <= ports; ++output) {
        changed[size_t(output - 1)] = doc.IsXptChanged(output, input) != 0;
        forced[size_t(output - 1)] = doc.IsXptForced(output, input) != 0;
        inhibited[size_t(output - 1)] = doc.IsXptInhibited(output, input) != 0;
    }
    PutBits(out, changed);
    PutBits(out, forced);
    PutBits(out, inhibited);
    return FinishPayload(message, MsgCode::SetInputCrosspoints, out);
}

// Code 95: the changed crosspoint gains (type 1, entries are inputs) or
// party line gains (type 2, entries are party lines) of one port.
bool BuildGains(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    const int port = d.param1;
    const int type = d.param2;
    if (type != kCrosspointGains && type != kPartyLineGains)
        return false;
    if (!IsWriteRightHeld(type == kCrosspointGains ? "Port.XPT.Gains" : "Port.PL.Gains"))
        return false;
    const int ports = context.intercom->numPorts;
    if (port < 1 || port > ports || IsWriteItemRestricted(ItemKind::Port, port))
        return false;
    const int first = d.param3;
    const int count = d.param4;
    const CMEROeditDoc& doc = *context.document;
    ByteWriter out = StartPayload(message);
    out.u16be(uint16_t(port - 1));
    out.u8(uint8_t(type));
    PutRangeHeader(out, first, count);
    const PresenceBitmap presence = PutPresenceBitmap(out, count);
    if (!out.ok())
        return false;
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        const int entry = first + i;
        const bool changed = type == kCrosspointGains ? doc.IsXptGainChanged(entry, port) != 0
                                                      : doc.IsPartyLineGainChanged(entry, port) != 0;
        if (!changed)
            continue;
        MarkPresent(message, presence, i);
        out.u8(uint8_t(type == kCrosspointGains ? doc.GetXptGain(port, entry) : doc.GetPartyLineGain(port, entry)));
        ++sent;
    }
    return sent > 0 && FinishPayload(message, MsgCode::SetGains, out);
}

} // namespace

bool BuildListWriteMessage(const CMsgDescriptor& descriptor, CMEROMsg& message, const WriteContext& context)
{
    if (!Ready(context))
        return false;
    switch (descriptor.code) {
    case MsgCode::SetAlphas:
    case MsgCode::SetAliasAlphas:
    case MsgCode::AliasStage4:
    case MsgCode::AliasStage6:
    case MsgCode::AliasStage8:
    case MsgCode::AliasStage16:
        return BuildAlphas(descriptor, message, context);
    case MsgCode::SetDescriptions: return BuildDescriptions(descriptor, message, context);
    case MsgCode::SetScrollFlags: return BuildScrollFlags(descriptor, message, context);
    case MsgCode::SetPartyLineMembers: return BuildPartyLineMembers(descriptor, message, context);
    case MsgCode::SetSpecialListMembers: return BuildBitListMembers(descriptor, message, context, kSpecialListMembers);
    case MsgCode::SetDimTableMembers: return BuildBitListMembers(descriptor, message, context, kDimTableMembers);
    case MsgCode::SetIFBSpecialListMembers:
        return BuildBitListMembers(descriptor, message, context, kIFBSpecialListMembers);
    case MsgCode::SetAssignmentGroupMembers: return BuildAssignmentGroupMembers(descriptor, message, context);
    case MsgCode::SetSpecialListFunctions: return BuildSpecialListFunctions(descriptor, message, context);
    case MsgCode::SetDimTableGain: return BuildDimTableValue(descriptor, message, context, false);
    case MsgCode::SetDimTableName: return BuildDimTableValue(descriptor, message, context, true);
    case MsgCode::SetOutputCrosspoints: return BuildOutputCrosspoints(descriptor, message, context);
    case MsgCode::SetInputCrosspoints: return BuildInputCrosspoints(descriptor, message, context);
    case MsgCode::SetGains: return BuildGains(descriptor, message, context);
    default: return false;
    }
}
