/*
 * Converts a port's scroll flags, priorities and listen destination from and to a record and
 * tracks pending changes. A load through Decode stores priorities and destination without marking
 * them, while an edit stores and marks only those the user holds the right for. The keypanel,
 * panel configuration and vox settings hang on pointers that may be null; assignment and
 * ClearChanges carry through to them, while Decode and Encode do not transfer their data.
 */
#include "model/Port.h"


#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "resources/VoxSettings.h"
#include "icom/Intercom.h"

namespace {

// A new port scrolls on the trunk and program lists.
constexpr uint8_t kNewPortScroll = CScrollableIcomObject::kTrunkScroll | CScrollableIcomObject::kProgramScroll;

} // namespace

// With the range 1..5, 9 gives 5 and 0 gives 1. With low 5 and high 3, 4 gives 3 and 2 gives 5, a
// case in which std::clamp would be undefined.
uint8_t CPort::LimitPriority(uint8_t value, uint8_t low, uint8_t high)
{
    // A description whose range is upside down still gives one bound.
    return value > high ? high : value < low ? low : value;
}

CPort::CPort(CKeypanel* keypanel, CKeypanelConfiguration* panelConfiguration, CVoxSettings* voxSettings)
    : keypanel(keypanel), panelConfiguration(panelConfiguration), voxSettings(voxSettings)
{
    scrollFlags = kNewPortScroll;
}

CPort& CPort::operator=(const CPort& source)
{
    if (&source == this)
        return *this;
    Assign(source);
    // The contents are copied, not the pointers, so each port keeps its own parts; where either
    // side has none, that part is skipped.
    if (keypanel && source.keypanel)
        *keypanel = *source.keypanel;
    if (panelConfiguration && source.panelConfiguration)
        *panelConfiguration = *source.panelConfiguration;
    if (voxSettings && source.voxSettings)
        *voxSettings = *source.voxSettings;
    ifbPriority = source.ifbPriority;
    trunkIfbPriority = source.trunkIfbPriority;
    trunkPriority = source.trunkPriority;
    listenDestination = source.listenDestination;
    ifbPriorityChanged = source.ifbPriorityChanged;
    trunkIfbPriorityChanged = source.trunkIfbPriorityChanged;
    trunkPriorityChanged = source.trunkPriorityChanged;
    listenDestinationChanged = source.listenDestinationChanged;
    return *this;
}

int CPort::IsModified(int ownStateOnly) const
{
    if (CIcomObject::IsModified(ownStateOnly))
        return 1;
    return !ownStateOnly && (ifbPriorityChanged || listenDestinationChanged);
}

void CPort::ClearChanges()
{
    scrollChanged = 0;
    ClearModified();
    ifbPriorityChanged = 0;
    trunkIfbPriorityChanged = 0;
    trunkPriorityChanged = 0;
    listenDestinationChanged = 0;
    if (keypanel)
        keypanel->ClearChanges();
    if (panelConfiguration)
        panelConfiguration->ClearChanges();
    if (voxSettings)
        voxSettings->ClearChanges();
}

int CPort::Decode(std::span<const uint8_t> record, int, int kind, int number, int option, int asEdit,
                  const CIntercom& icom)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    const UserRights& rights = CurrentRights();
    if (asEdit && number != 0 && rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind)))
        return 0;

    ByteReader in(record);
    DecodeScrollByte(in.u8(), kind, number, asEdit);

    // Ties a bounded value to the member it goes to, that member's change mark and the right an
    // edit needs; the references write straight into the port.
    struct Priority {
        uint8_t value;
        uint8_t& field;
        int32_t& changed;
        const char* right;
    };
    // Elements of a braced list are evaluated in order, so the three reads take the bytes in
    // record order; moving a row would give a priority the wrong byte.
    const Priority priorities[] = {
        {LimitPriority(in.u8(), icom.minIFBPriority, icom.maxIFBPriority), ifbPriority, ifbPriorityChanged,
         "KP.IFB.Priority"},
        {LimitPriority(in.u8(), icom.minTrunkIFBPriority, icom.maxTrunkIFBPriority), trunkIfbPriority,
         trunkIfbPriorityChanged, "KP.Trunk.IFB.Priority"},
        {LimitPriority(in.u8(), icom.minTrunkPriority, icom.maxTrunkPriority), trunkPriority, trunkPriorityChanged,
         "KP.Trunk.Priority"},
    };
    for (const Priority& p : priorities) {
        if (!asEdit) {
            p.field = p.value;
        } else if (rights.IsRightHeld(p.right)) {
            p.field = p.value;
            p.changed = 1;
            SetModified();
        }
    }

    uint16_t destination = in.u16be();
    // A port number beyond the intercom's ports becomes 0: with 200 ports, 201 turns into 0 and
    // 200 stays.
    if (destination > icom.numPorts)
        destination = 0;
    // By now the scroll byte and the priorities have been handled; with option only the
    // destination is left unstored and returned in place of a status.
    if (option)
        return destination;
    if (!asEdit) {
        listenDestination = destination;
    } else if (rights.IsRightHeld("KP.IFB.Listen.Destination")) {
        listenDestination = destination;
        listenDestinationChanged = 1;
        SetModified();
    }
    return 1;
}

bool CPort::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    if (clearChanges)
        scrollChanged = 0;
    ByteWriter w(out.first(kRecordSize));
    w.u8(scrollFlags);
    w.u8(ifbPriority);
    w.u8(trunkIfbPriority);
    w.u8(trunkPriority);
    w.u16be(listenDestination);
    w.zeros(2);
    // This resets the marks of the attached parts as well, and it comes after the whole record is
    // written.
    if (clearChanges)
        ClearChanges();
    return true;
}
