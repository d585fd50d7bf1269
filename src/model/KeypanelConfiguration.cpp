/*
 * Keeps the panel types of a port's four positions and moves them to and from a 16-byte record.
 * The setters and Decode change the types and raise the change flags for user edits; Encode writes
 * both sets of types and can then clear the flags. IsOnlineMode guards the reported types in
 * Decode and in the assignment, while SetReportedPanelTypes stores them in either mode.
 */
#include "model/KeypanelConfiguration.h"

#include "platform/ByteIO.h"
#include "icom/Rights.h"

namespace {

CKeypanelConfiguration::OnlineModeQuery g_onlineModeQuery = nullptr;

// Position 0 comes from the lowest byte: 0x04030201 unpacks to 1, 2, 3, 4.
std::array<uint8_t, CKeypanelConfiguration::kPositions> Unpack(uint32_t packed)
{
    return {uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24)};
}

} // namespace

// Answers the query it replaces, so a caller can put it back later; null makes IsOnlineMode answer
// false.
CKeypanelConfiguration::OnlineModeQuery CKeypanelConfiguration::SetOnlineModeQuery(OnlineModeQuery query)
{
    const OnlineModeQuery previous = g_onlineModeQuery;
    g_onlineModeQuery = query;
    return previous;
}

bool CKeypanelConfiguration::IsOnlineMode() { return g_onlineModeQuery && g_onlineModeQuery(); }

// Goes through the assignment, so a copy made online starts with reported types of zero.
CKeypanelConfiguration::CKeypanelConfiguration(const CKeypanelConfiguration& other) : CIcomObject()
{
    *this = other;
}

CKeypanelConfiguration& CKeypanelConfiguration::operator=(const CKeypanelConfiguration& source)
{
    if (&source == this)
        return *this;
    AssignState(source);
    userType = source.userType;
    if (!IsOnlineMode())
        reportedType = source.reportedType;
    defaultView = source.defaultView;
    typesChanged = source.typesChanged;
    changed = source.changed;
    return *this;
}

void CKeypanelConfiguration::SetPanelTypes(uint32_t packed, int notify)
{
    const auto types = Unpack(packed);
    // Equal types return before a flag is raised, so storing the same value leaves no pending
    // change.
    if (types == userType)
        return;
    userType = types;
    if (notify) {
        typesChanged = 1;
        SetModified();
    }
}

void CKeypanelConfiguration::SetReportedPanelTypes(uint32_t packed) { reportedType = Unpack(packed); }

void CKeypanelConfiguration::ClearChanges()
{
    typesChanged = 0;
    changed = 0;
    ClearModified();
}

int CKeypanelConfiguration::Decode(std::span<const uint8_t> record, int, int kind, int number, int, int asEdit,
                                   const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    const UserRights& rights = CurrentRights();
    // Only user edits are checked against the rights, and number 0 skips the item check. Answering
    // 0 here leaves the object as it was.
    if (asEdit && number != 0 && rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind)))
        return 0;

    if (!asEdit || rights.IsRightHeld("KP.Keypanel.Type")) {
        if (asEdit) {
            typesChanged = 1;
            changed = 1;
            SetModified();
        }
        for (int i = 0; i < kPositions; ++i)
            userType[size_t(i)] = record[size_t(i)];
        // The reported types lie in bytes 6 to 9, behind the four user types and two filler bytes.
        if (!IsOnlineMode())
            for (int i = 0; i < kPositions; ++i)
                reportedType[size_t(i)] = record[size_t(6 + i)];
    }
    if (!asEdit || rights.IsRightHeld("KP.Default.View")) {
        defaultView = record[12] & 0x01;
        if (asEdit) {
            changed = 1;
            SetModified();
        }
    }
    return 1;
}

bool CKeypanelConfiguration::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    // The fields add up to the record size, 4 + 2 + 4 + 2 + 1 + 3 = 16, which puts defaultView in
    // byte 12 where Decode reads it.
    ByteWriter w(out.first(kRecordSize));
    w.bytes(userType);
    w.zeros(2);
    w.bytes(reportedType);
    w.zeros(2);
    w.u8(defaultView ? 0x01 : 0x00);
    w.zeros(3);
    if (clearChanges)
        ClearChanges();
    return w.ok();
}
