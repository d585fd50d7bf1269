/*
 * Keeps a table of member ports with a name and a level, and converts it to and from its record.
 * Decode takes a setup's own data whole, while a user edit passes three separate rights, for
 * membership, name and level, so one part can be stored while another is left alone. SetMember and
 * Decode hand the change marks along with the data, and ClearChanges resets them.
 */
#include "resources/DimTable.h"

#include "icom/ItemKind.h"
#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "resources/EditRules.h"
#include "resources/MemberSet.h"
#include "icom/Intercom.h"

namespace {

// Members are ports: a user may put into a table the ports he may assign.
int MemberRight() { return AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)); }

} // namespace

CDimTable::CDimTable()
    : members(kMaxMembers), name(kNameWidth, ' '), changedMembers(kMaxMembers)
{
}

// The helper gets both bit arrays and the table itself, so that a change can be recorded together
// with the membership.
void CDimTable::SetMember(int port, int on, int notify)
{
    SetMemberBit(*this, members, changedMembers, port, on != 0, notify);
}

void CDimTable::SetName(std::string_view text)
{
    // A text that is too long leaves the old name in place rather than being cut.
    if (text.size() > kNameWidth)
        return;
    std::string padded(text);
    padded.resize(kNameWidth, ' ');
    name = std::move(padded);
}

void CDimTable::ClearChanges()
{
    ClearModified();
    changedMembers.SetAll(false);
    levelChanged = 0;
    nameChanged = 0;
}

int CDimTable::Decode(std::span<const uint8_t> record, int, int kind, int number, int, int asEdit,
                      const CIntercom& icom)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    const UserRights& rights = CurrentRights();
    if (asEdit && !rights.IsItemOfTypeAllowed(number, kind))
        return 0;

    ByteReader in(record.first(kRecordSize));
    const CBitArray taken = ReadMemberBits(in, kMaxMembers);
    const std::string newName = in.text(kNameWidth);
    uint16_t newLevel = in.u16be();
    // A level the intercom does not offer falls back to the start of its range.
    if (newLevel > icom.maxCrosspointLevel || newLevel < icom.minCrosspointLevel)
        newLevel = icom.minCrosspointLevel;

    // An edit goes through the port rights instead of replacing the set outright.
    if (!asEdit)
        members = taken;
    else if (rights.IsRightHeld("DIM.Membership"))
        TakeAllowedMembers(*this, members, changedMembers, taken, MemberRight());

    StoreRecordField(*this, name, newName, nameChanged, "DIM.Name", asEdit);
    StoreRecordField(*this, level, newLevel, levelChanged, "DIM.Gain", asEdit);
    return 1;
}

bool CDimTable::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    // The 1024 member bits take 128 bytes; with 8 for the name, 2 for the level and 4 zeros that
    // makes 142.
    w.bytes(members.Bytes());
    w.text(name, kNameWidth);
    w.u16be(level);
    w.zeros(4);
    if (clearChanges)
        ClearChanges();
    return true;
}
