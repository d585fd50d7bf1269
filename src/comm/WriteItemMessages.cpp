// Per-item writes: keypanel, port, party line and ISO options sent as flag
// messages, per-item values (priorities, GPI and IFB ports, trims, dim
// levels, VOX settings, PXB-16 units, programmed listen sources, logic
// statements, passwords), the screen saver, and the three messages of the
// assignment clear, assignment replace and device download transfers.

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "comm/Message.h"
#include "comm/MsgDescriptor.h"
#include "comm/WriteBuilder.h"
#include "comm/WritePayload.h"
#include "devices/CodeImage.h"
#include "devices/PXB16.h"
#include "platform/BitArray.h"
#include "icom/ItemKind.h"
#include "model/KPPassword.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/PartyLine.h"
#include "model/PgmLstnSrc.h"
#include "model/Port.h"
#include "resources/DigitalInput.h"
#include "resources/IFB.h"
#include "resources/ISO.h"
#include "resources/KPScreenSaver.h"
#include "resources/Relay.h"
#include "resources/UPLStatement.h"
#include "resources/VoxSettings.h"
#include "icom/Intercom.h"
#include "icom/XptGainTable.h"

namespace {

// The right that governs the PXB-16 units' enable and address.
constexpr const char* kPXB16Right = "GPIO.Configuration";
// The dim level the intercom takes as "muted": the gain table's mute index
// has no place in the one-byte field, so it travels as this value.
constexpr uint8_t kMutedDimLevel = 255;
// Widths of the texts the intercom takes for the keypanel menu passwords and
// the system password.
constexpr size_t kMenuPasswordWidth = 32;
constexpr size_t kSystemPasswordWidth = 20;
// Keypanel menu passwords are items 1 and 2, the system password item 1.
constexpr int kMenuPasswordItems = 2;
constexpr int kSystemPasswordItems = 1;
// Programmed listen source entries below this number stand for no port and
// so are never tested against the port restrictions.
constexpr int kFirstPortListenSource = 2;

const CIntercom& IcomOf(const WriteContext& context)
{
    return context.intercom ? *context.intercom : CIntercom::Current();
}

enum class HeaderForm { Range, AllPorts, BaseOrExtended };

// The items one message covers and how its header names them.
struct ItemRun {
    int code = 0;     // the code the message goes out as
    HeaderForm header = HeaderForm::Range;
    bool extended = false;
    int first = 1;    // first item of the header, 1-based
    int count = 0;    // items the header and the presence bitmap cover
    int limit = 0;    // items above this count are skipped
    int kind = -1;    // restriction kind of the item rule; -1 for no item rule
    int lowest = 1;   // the lowest item number that exists
};

void PutHeader(ByteWriter& out, const ItemRun& run)
{
    switch (run.header) {
    case HeaderForm::Range: PutRangeHeader(out, run.first, run.count); break;
    case HeaderForm::AllPorts: PutAllPortsHeader(out, run.count); break;
    case HeaderForm::BaseOrExtended: PutBaseOrExtendedHeader(out, run.first, run.count, run.extended); break;
    }
}

// The items of the run worth reading: inside the kind's count and not kept
// from the user by the item rule.
bool Qualifies(const ItemRun& run, int item)
{
    if (item < run.lowest || item > run.limit)
        return false;
    return run.kind < 0 || !IsWriteItemRestricted(run.kind, item);
}

// Walks the run's items: calls visit(k, item) for each that qualifies.
template <class Visit>
void ForEachItem(const ItemRun& run, Visit visit)
{
    const int last = std::min<long long>(static_cast<long long>(run.first) + run.count - 1, run.limit);
    for (int item = std::max(run.first, run.lowest); item <= last; ++item)
        if (Qualifies(run, item))
            visit(item - run.first, item);
}

// Header, presence bitmap and value bitmap; read answers whether the item is
// changed and gives its flag.
using FlagReader = std::function<bool(int item, bool& flag)>;

bool BuildFlagMessage(CMEROMsg& message, const ItemRun& run, const FlagReader& read, bool trueWithoutItems = false)
{
    ByteWriter out = StartPayload(message);
    PutHeader(out, run);
    const PresenceBitmap present = PutPresenceBitmap(out, run.count);
    std::vector<bool> flags;
    ForEachItem(run, [&](int k, int item) {
        bool flag = false;
        if (!read(item, flag))
            return;
        MarkPresent(message, present, k);
        flags.push_back(flag);
    });
    PutBits(out, flags);
    if (!FinishPayload(message, run.code, out))
        return false;
    return !flags.empty() || trueWithoutItems;
}

// Header, presence bitmap, then each included item's bytes in item order;
// write answers whether the item is changed and, only then, appends them.
using ValueWriter = std::function<bool(int item, ByteWriter& out)>;

bool BuildValueMessage(CMEROMsg& message, const ItemRun& run, const ValueWriter& write)
{
    ByteWriter out = StartPayload(message);
    PutHeader(out, run);
    const PresenceBitmap present = PutPresenceBitmap(out, run.count);
    int included = 0;
    ForEachItem(run, [&](int k, int item) {
        if (!write(item, out))
            return;
        MarkPresent(message, present, k);
        ++included;
    });
    return FinishPayload(message, run.code, out) && included > 0;
}

// Header, presence bitmap, then the 4-bit values of the included items packed
// two to a byte.
using NibbleReader = std::function<bool(int item, uint8_t& value)>;

bool BuildNibbleMessage(CMEROMsg& message, const ItemRun& run, const NibbleReader& read)
{
    ByteWriter out = StartPayload(message);
    PutHeader(out, run);
    const PresenceBitmap present = PutPresenceBitmap(out, run.count);
    std::vector<uint8_t> values;
    ForEachItem(run, [&](int k, int item) {
        uint8_t value = 0;
        if (!read(item, value))
            return;
        MarkPresent(message, present, k);
        values.push_back(value);
    });
    PutNibbles(out, values);
    return FinishPayload(message, run.code, out) && !values.empty();
}

// A run over the descriptor's range (p1 first, p2 count).
ItemRun RangeRun(const CMsgDescriptor& d, int code, int limit, int kind)
{
    ItemRun run;
    run.code = code;
    run.first = d.param1;
    run.count = std::max(d.param2, 0);
    run.limit = limit;
    run.kind = kind;
    return run;
}

// A run in the base or extended form of its family.
ItemRun FamilyRun(const CMsgDescriptor& d, int baseCode, int limit, int kind, const CIntercom& icom)
{
    ItemRun run = RangeRun(d, WriteCodeOf(baseCode, &icom), limit, kind);
    run.header = HeaderForm::BaseOrExtended;
    run.extended = UsesExtendedWrites(&icom);
    return run;
}

// A run over every port of the intercom.
ItemRun AllPortsRun(int code, int ports)
{
    ItemRun run;
    run.code = code;
    run.header = HeaderForm::AllPorts;
    run.first = 1;
    run.count = ports;
    run.limit = ports;
    run.kind = ItemKind::Port;
    return run;
}

// Port-1 as the intercom counts ports; none (0) goes as 0xFFFF.
uint16_t WirePort(uint32_t port)
{
    return uint16_t(port - 1);
}

// A GPI input's key type as the intercom numbers it: 0 talk, 1 listen,
// 2 no key (the document holds 1 talk, 2 listen, 0 no key, as its record).
uint8_t WireKeyType(int keyType)
{
    return keyType == 1 ? 0 : keyType == 2 ? 1 : 2;
}

FlagReader KeypanelFlag(const CMEROeditDoc& doc, int CKeypanel::*value, int CKeypanel::*changed)
{
    return [&doc, value, changed](int port, bool& flag) {
        const CKeypanel* keypanel = doc.m_keypanels.Get(port);
        if (!keypanel || !(keypanel->*changed))
            return false;
        flag = keypanel->*value != 0;
        return true;
    };
}

FlagReader PartyLineFlag(const CMEROeditDoc& doc, int32_t CPartyLine::*value, int32_t CPartyLine::*changed)
{
    return [&doc, value, changed](int partyLine, bool& flag) {
        const CPartyLine* line = doc.m_partyLines.Get(partyLine);
        if (!line || !(line->*changed))
            return false;
        flag = line->*value != 0;
        return true;
    };
}

NibbleReader PortPriority(const CMEROeditDoc& doc, uint8_t CPort::*value, int32_t CPort::*changed)
{
    return [&doc, value, changed](int port, uint8_t& priority) {
        const CPort* p = doc.m_ports.Get(port);
        if (!p || !(p->*changed))
            return false;
        priority = p->*value;
        return true;
    };
}

bool BuildKeypanelFlags(const CMsgDescriptor& d, CMEROMsg& message, CMEROeditDoc& doc, const CIntercom& icom,
                        const char* right, int CKeypanel::*value, int CKeypanel::*changed)
{
    if (!IsWriteRightHeld(right))
        return false;
    return BuildFlagMessage(message, RangeRun(d, d.code, icom.numPorts, ItemKind::Port),
                            KeypanelFlag(doc, value, changed));
}

bool BuildAllPortsFlags(const CMsgDescriptor& d, CMEROMsg& message, CMEROeditDoc& doc, const CIntercom& icom,
                        const char* right, int CKeypanel::*value, int CKeypanel::*changed)
{
    if (!IsWriteRightHeld(right))
        return false;
    return BuildFlagMessage(message, AllPortsRun(d.code, icom.numPorts), KeypanelFlag(doc, value, changed));
}

bool BuildVoxValue(const CMsgDescriptor& d, CMEROMsg& message, CMEROeditDoc& doc, const CIntercom& icom,
                   uint8_t CVoxSettings::*value, int32_t CVoxSettings::*changed)
{
    if (!IsWriteRightHeld("KP.Vox.Settings"))
        return false;
    return BuildValueMessage(message, RangeRun(d, d.code, icom.numPorts, ItemKind::Port),
                             [&](int port, ByteWriter& out) {
                                 const CVoxSettings* vox = doc.m_voxSettings.Get(port);
                                 if (!vox || !(vox->*changed))
                                     return false;
                                 out.u8(vox->*value);
                                 return true;
                             });
}

bool BuildIFBValue(const CMsgDescriptor& d, CMEROMsg& message, CMEROeditDoc& doc, const CIntercom& icom,
                   const char* right, const std::function<bool(const CIFB&, ByteWriter&)>& write)
{
    if (!IsWriteRightHeld(right))
        return false;
    return BuildValueMessage(message, RangeRun(d, d.code, icom.GetMaxCount(ItemKind::IFB), ItemKind::IFB),
                             [&](int number, ByteWriter& out) {
                                 const CIFB* ifb = doc.m_ifbs.Get(number);
                                 return ifb && write(*ifb, out);
                             });
}

template <class Password>
bool BuildPasswords(const CMsgDescriptor& d, CMEROMsg& message, const CTypedItemArray<Password>& passwords,
                    const char* right, int items, int kind, size_t width)
{
    if (!IsWriteRightHeld(right))
        return false;
    return BuildValueMessage(message, RangeRun(d, d.code, items, kind), [&](int number, ByteWriter& out) {
        const Password* password = passwords.Get(number);
        if (!password || !password->IsModified(0))
            return false;
        PutZeroPadded(out, password->GetPassword(), width);
        return true;
    });
}

// The screen saver: p3 texts of p4 bytes each, item 1 only.
bool BuildScreenSaver(const CMsgDescriptor& d, CMEROMsg& message, CMEROeditDoc& doc)
{
    if (!IsWriteRightHeld("KP.Screen.Saver"))
        return false;
    const int first = d.param1;
    const int count = std::max(d.param2, 0);
    const uint8_t texts = uint8_t(d.param3);
    const uint8_t width = uint8_t(d.param4);
    constexpr int kOnlyItem = 1;
    if (kOnlyItem < first || kOnlyItem > static_cast<long long>(first) + count - 1)
        return false;
    const CKPScreenSaver* saver = doc.m_screenSavers.Get(kOnlyItem);
    if (!saver || !saver->IsModified(0))
        return false;

    ByteWriter out = StartPayload(message);
    PutRangeHeader(out, first, count);
    out.u8(texts);
    out.u8(width);
    const PresenceBitmap present = PutPresenceBitmap(out, count);
    MarkPresent(message, present, kOnlyItem - first);
    for (int line = 0; line < texts; ++line) {
        // Texts are held in slots of kLineWidth; a text asked for beyond the
        // screen saver's lines is sent empty.
        std::string text = saver->GetText(line);
        if (text.size() > CKPScreenSaver::kLineWidth)
            text.resize(CKPScreenSaver::kLineWidth);
        PutZeroPadded(out, text, width);
    }
    return FinishPayload(message, d.code, out);
}

// Copies bits 0..bits-1 of the set into a zero-filled bitmap of
// BitmapBytes(bits) bytes; a missing or shorter set leaves the rest clear.
void PutBitSet(ByteWriter& out, const CBitArray* set, int bits)
{
    std::vector<bool> copy(size_t(std::max(bits, 0)), false);
    if (set)
        for (int i = 0; i < bits && i < set->GetSize(); ++i)
            copy[size_t(i)] = set->GetAt(i);
    PutBits(out, copy);
}

} // namespace

bool BuildItemWriteMessage(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    if (!context.document)
        return false;
    CMEROeditDoc& doc = *context.document;
    const CIntercom& icom = IcomOf(context);
    const int ports = icom.numPorts;

    switch (d.code) {
    // ---- Flag messages ----
    case 22: // SetToneEnable
        return BuildKeypanelFlags(d, message, doc, icom, "KP.Tone.Enable", &CKeypanel::toneEnable,
                                  &CKeypanel::toneEnableChanged);
    case 49: // SetSetupRestrict
        return BuildAllPortsFlags(d, message, doc, icom, "KP.Setup.Restrict", &CKeypanel::setupRestrict,
                                  &CKeypanel::setupRestrictChanged);
    case 110: // SetDialoutRestrict
        return BuildAllPortsFlags(d, message, doc, icom, "KP.BHV.Dialout.Restrict", &CKeypanel::bhvDialoutRestrict,
                                  &CKeypanel::bhvDialoutRestrictChanged);
    case 121: // SetPortIsBHV
        return BuildKeypanelFlags(d, message, doc, icom, "KP.Port.Is.BHV", &CKeypanel::portIsBHV,
                                  &CKeypanel::portIsBHVChanged);
    case 124: // SetPortIsActiveDevice
        return BuildKeypanelFlags(d, message, doc, icom, "KP.Port.Is.Active.Device", &CKeypanel::portIsActiveDevice,
                                  &CKeypanel::portIsActiveDeviceChanged);
    case 173: // SetKeypanelPrivacy
        return BuildKeypanelFlags(d, message, doc, icom, "KP.Keypanel.Privacy", &CKeypanel::keypanelPrivacy,
                                  &CKeypanel::keypanelPrivacyChanged);
    case 245: // SetDoNotInterrupt
        return BuildKeypanelFlags(d, message, doc, icom, "KP.Do.Not.Interrupt", &CKeypanel::doNotInterrupt,
                                  &CKeypanel::doNotInterruptChanged);
    case 241: // SetKeyLabelEnable
        if (!IsWriteRightHeld("KP.Key.Labels"))
            return false;
        return BuildFlagMessage(message, RangeRun(d, d.code, ports, ItemKind::Port), [&](int port, bool& flag) {
            const CKeypanel* keypanel = doc.m_keypanels.Get(port);
            if (!keypanel || !keypanel->keyLabelsChanged)
                return false;
            flag = doc.IsKeyLabelEnabled(port) != 0;
            return true;
        });
    case 185: // SetDefaultView
        if (!IsWriteRightHeld("KP.Default.View"))
            return false;
        // The intercom takes the message even when no configuration changed.
        return BuildFlagMessage(
            message, RangeRun(d, d.code, ports, ItemKind::KeypanelType),
            [&](int port, bool& flag) {
                const CKeypanelConfiguration* configuration = doc.m_panelConfigurations.Get(port);
                if (!configuration || !configuration->IsModified(0))
                    return false;
                flag = configuration->defaultView != 0;
                return true;
            },
            true);
    case 247: // SetVoxEnable
        if (!IsWriteRightHeld("KP.Vox.Settings"))
            return false;
        return BuildFlagMessage(message, RangeRun(d, d.code, ports, ItemKind::Port), [&](int port, bool& flag) {
            const CVoxSettings* vox = doc.m_voxSettings.Get(port);
            if (!vox || !vox->enabledChanged)
                return false;
            flag = vox->enabled != 0;
            return true;
        });
    case 115: // SetPartyLineLocalTally
        if (!IsWriteRightHeld("PL.Local.Tally"))
            return false;
        return BuildFlagMessage(message,
                                RangeRun(d, d.code, icom.GetMaxCount(ItemKind::PartyLine), ItemKind::PartyLine),
                                PartyLineFlag(doc, &CPartyLine::localTally, &CPartyLine::localTallyChanged));
    case 189: // SetPartyLineTrunkTally
        if (!IsWriteRightHeld("PL.Trunk.Tally"))
            return false;
        return BuildFlagMessage(message,
                                RangeRun(d, d.code, icom.GetMaxCount(ItemKind::PartyLine), ItemKind::PartyLine),
                                PartyLineFlag(doc, &CPartyLine::trunkTally, &CPartyLine::trunkTallyChanged));
    case 60: // SetISOSelf
        if (!IsWriteRightHeld("ISO.Self"))
            return false;
        return BuildFlagMessage(message, FamilyRun(d, 60, icom.GetMaxCount(ItemKind::ISO), ItemKind::ISO, icom),
                                [&](int number, bool& flag) {
                                    const CISO* iso = doc.m_isos.Get(number);
                                    if (!iso || !iso->isoSelfChanged)
                                        return false;
                                    flag = iso->isoSelf != 0;
                                    return true;
                                });

    // ---- Value messages ----
    case 6: // SetIFBPriority
        if (!IsWriteRightHeld("KP.IFB.Priority"))
            return false;
        return BuildNibbleMessage(message, RangeRun(d, d.code, ports, ItemKind::Port),
                                  PortPriority(doc, &CPort::ifbPriority, &CPort::ifbPriorityChanged));
    case 53: // SetTrunkPriority
        if (!IsWriteRightHeld("KP.Trunk.Priority"))
            return false;
        return BuildNibbleMessage(message, RangeRun(d, d.code, ports, ItemKind::Port),
                                  PortPriority(doc, &CPort::trunkPriority, &CPort::trunkPriorityChanged));
    case 55: // SetTrunkIFBPriority
        if (!IsWriteRightHeld("KP.Trunk.IFB.Priority"))
            return false;
        return BuildNibbleMessage(message, RangeRun(d, d.code, ports, ItemKind::Port),
                                  PortPriority(doc, &CPort::trunkIfbPriority, &CPort::trunkIfbPriorityChanged));
    case 12: // SetGPIOutputs
        // Either right lets the outputs go: the message carries both ports.
        if (!IsWriteRightHeld("RY.Input") && !IsWriteRightHeld("RY.Output"))
            return false;
        return BuildValueMessage(message,
                                 FamilyRun(d, 12, icom.GetMaxCount(ItemKind::GPIOutput), ItemKind::GPIOutput, icom),
                                 [&](int number, ByteWriter& out) {
                                     const CRelay* relay = doc.m_gpiOutputs.Get(number);
                                     if (!relay || !(relay->inputChanged || relay->outputChanged))
                                         return false;
                                     // Any port (0xFFFF) goes as 0xFFFE, none (0) as 0xFFFF.
                                     out.u16be(WirePort(relay->input));
                                     out.u16be(WirePort(relay->output));
                                     return true;
                                 });
    case 14: // SetIFBs
        // The tone override alone is enough to send the IFBs.
        if (!IsWriteRightHeld("IFB.Input") && !IsWriteRightHeld("IFB.Output") &&
            !IsWriteRightHeld("IFB.Tone.Override"))
            return false;
        return BuildValueMessage(message, FamilyRun(d, 14, icom.GetMaxCount(ItemKind::IFB), ItemKind::IFB, icom),
                                 [&](int number, ByteWriter& out) {
                                     const CIFB* ifb = doc.m_ifbs.Get(number);
                                     if (!ifb || !(ifb->inputChanged || ifb->toneChanged || ifb->outputChanged))
                                         return false;
                                     out.u16be(WirePort(ifb->inputPort));
                                     out.u16be(WirePort(ifb->tonePort));
                                     out.u16be(WirePort(ifb->outputPort));
                                     return true;
                                 });
    case 16: // SetISOOutputs
        if (!IsWriteRightHeld("ISO.Output"))
            return false;
        return BuildValueMessage(message, FamilyRun(d, 16, icom.GetMaxCount(ItemKind::ISO), ItemKind::ISO, icom),
                                 [&](int number, ByteWriter& out) {
                                     const CISO* iso = doc.m_isos.Get(number);
                                     if (!iso || !iso->outputPortChanged)
                                         return false;
                                     out.u16be(WirePort(uint32_t(iso->outputPort)));
                                     return true;
                                 });
    case 66: // SetGPIInputs
        if (!IsWriteRightHeld("DI.Definition"))
            return false;
        return BuildValueMessage(
            message, FamilyRun(d, 66, icom.GetMaxCount(ItemKind::GPIInput), ItemKind::GPIInput, icom),
            [&](int number, ByteWriter& out) {
                const CDigitalInput* input = doc.m_gpiInputs.Get(number);
                if (!input || !(input->portChanged || input->keyNumberChanged || input->keyTypeChanged))
                    return false;
                out.u16be(WirePort(uint32_t(input->port)));
                out.u16be(uint16_t(input->keyNumber - 1));
                out.u8(WireKeyType(input->keyType));
                return true;
            });
    case 73: // SetTrims
        if (!IsWriteRightHeld("Port.Analog.Gains"))
            return false;
        return BuildValueMessage(message, RangeRun(d, d.code, ports, ItemKind::Port), [&](int port, ByteWriter& out) {
            // The trims are shared with the live trim writes of the comm
            // worker, so they are read through the document's locked getters.
            if (!doc.IsTrimModified(port))
                return false;
            out.u8(uint8_t(doc.GetTrimIn(port)));
            out.u8(uint8_t(doc.GetTrimOut(port)));
            return true;
        });
    case 112: // SetPollDelay
        if (!IsWriteRightHeld("KP.Poll.Delay"))
            return false;
        return BuildValueMessage(message, RangeRun(d, d.code, ports, ItemKind::Port), [&](int port, ByteWriter& out) {
            const CKeypanel* keypanel = doc.m_keypanels.Get(port);
            if (!keypanel || !keypanel->pollDelayChanged)
                return false;
            out.u16be(keypanel->pollDelay);
            return true;
        });
    case 128: // SetIFBDim
        return BuildIFBValue(d, message, doc, icom, "IFB.Dim", [](const CIFB& ifb, ByteWriter& out) {
            if (!ifb.dimLevelChanged)
                return false;
            out.u8(ifb.dimLevel == CXptGainTable::Current().muteIndex ? kMutedDimLevel : uint8_t(ifb.dimLevel));
            return true;
        });
    case 191: // SetIFBListenSource
        return BuildIFBValue(d, message, doc, icom, "IFB.Listen.Source", [](const CIFB& ifb, ByteWriter& out) {
            if (!ifb.listenSourceChanged)
                return false;
            out.u16be(WirePort(ifb.listenSourcePort));
            return true;
        });
    case 193: // SetIFBListenDestination
        if (!IsWriteRightHeld("KP.IFB.Listen.Destination"))
            return false;
        return BuildValueMessage(message, RangeRun(d, d.code, ports, ItemKind::Port), [&](int port, ByteWriter& out) {
            if (!doc.IsIFBListenDestinationPending(port))
                return false;
            // A destination of 0 stands for the port itself.
            out.u16be(WirePort(uint32_t(doc.GetPortIFBListenDestination(port))));
            return true;
        });
    case 249: // SetVoxThreshold
        return BuildVoxValue(d, message, doc, icom, &CVoxSettings::threshold, &CVoxSettings::thresholdChanged);
    case 251: // SetVoxHoldTime
        return BuildVoxValue(d, message, doc, icom, &CVoxSettings::holdTime, &CVoxSettings::holdTimeChanged);
    case 277: // SetPXB16Units
        if (!IsWriteRightHeld(kPXB16Right))
            return false;
        // The units are not in any restriction table.
        return BuildValueMessage(message, RangeRun(d, d.code, icom.GetMaxCount(ItemKind::PXB16), -1),
                                 [&](int number, ByteWriter& out) {
                                     const CPXB16* unit = doc.m_pxb16s.Get(number);
                                     if (!unit || !unit->IsModified(0))
                                         return false;
                                     out.u8(unit->ethernet ? 1 : 0);
                                     out.u32be(unit->address);
                                     return true;
                                 });
    case 279: { // SetPGMListenSource
        if (!IsWriteRightHeld("KP.PGM.Listen.Source"))
            return false;
        ItemRun run = RangeRun(d, d.code, icom.GetMaxCount(ItemKind::PGMListenSources), -1);
        run.lowest = 0;
        return BuildValueMessage(message, run, [&](int number, ByteWriter& out) {
            if (number >= kFirstPortListenSource && IsWriteItemRestricted(ItemKind::Port, number))
                return false;
            const CPgmLstnSrc* source = doc.m_pgmListenSources.Get(number);
            if (!source || !source->sourceChanged)
                return false;
            out.u16be(source->source);
            return true;
        });
    }
    case 130: // SetUPLStatements
        if (!IsWriteRightHeld("UPL.Definition"))
            return false;
        return BuildValueMessage(
            message, RangeRun(d, d.code, icom.GetMaxCount(ItemKind::UPLStatement), ItemKind::UPLStatement),
            [&](int number, ByteWriter& out) {
                CUPLStatement* statement = doc.m_uplStatements.Get(number);
                if (!statement || !statement->IsModified(0))
                    return false;
                std::array<uint8_t, CUPLStatement::kRecordSize> record{};
                if (!statement->Encode(record, 0, 0, icom))
                    return false;
                out.bytes(record);
                return true;
            });
    case 208: // SetMenuPasswords
        return BuildPasswords(d, message, doc.m_kpPasswords, "KP.Menu.Passwords", kMenuPasswordItems,
                              ItemKind::KeypanelPasswords, kMenuPasswordWidth);
    case 256: // SetSystemPassword
        return BuildPasswords(d, message, doc.m_dalvexPasswords, "Icom.Passwords", kSystemPasswordItems,
                              ItemKind::DalvexPasswords, kSystemPasswordWidth);
    case 204: // SetScreenSaver
        return BuildScreenSaver(d, message, doc);
    default:
        return false;
    }
}

bool BuildClearKeyAssignments(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext&)
{
    if (!IsWriteRightHeld("Clear.Trunk.Assigns"))
        return false;
    ByteWriter out = StartPayload(message);
    // What the two bytes mean is the clear dialog's business; they are copied.
    if (d.code == 200) {
        out.u8(uint8_t(d.param1));
        out.u8(uint8_t(d.param2));
    }
    return FinishPayload(message, d.code, out);
}

bool BuildReplaceKeyAssignments(const CMsgDescriptor&, CMEROMsg& message, const WriteContext& context)
{
    if (!IsWriteRightHeld("App.Search.And.Replace") || context.replaceSuppressed)
        return false;
    const int ports = IcomOf(context).numPorts;
    ByteWriter out = StartPayload(message);
    out.u16be(0);
    out.u16be(uint16_t(ports));
    PutAssignment(out, context.findAssignment);
    PutAssignment(out, context.replaceAssignment);
    PutBitSet(out, context.selectedPorts, ports);
    return FinishPayload(message, 239, out);
}

bool BuildDownloadDevice(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    if (!IsWriteRightHeld("App.Firmware.Download"))
        return false;
    const uint8_t step = uint8_t(d.param1);
    const uint32_t address = uint32_t(d.param3);
    const uint16_t length = uint16_t(d.param4);
    ByteWriter out = StartPayload(message);
    out.u8(step);
    out.u8(uint8_t(d.param2));
    switch (step) {
    case 0: // the targets
        out.u16be(uint16_t(d.param3));
        out.u16be(length);
        PutBitSet(out, context.downloadTargets, length);
        break;
    case 1: { // image data
        constexpr size_t kStepHeader = 8;
        // Without an image, or with a chunk larger than one message holds,
        // nothing is sent rather than bytes that are not the image's.
        if (!context.codeImage || kStepHeader + length > kMaxMessageData)
            return false;
        out.u32be(address);
        out.u16be(length);
        std::vector<uint8_t> chunk(length, CCodeImage::kFillByte);
        context.codeImage->GetBytes(address, length, chunk.data());
        out.bytes(chunk);
        context.codeImage->m_nCursor = address + length;
        break;
    }
    case 2: // a run of fill bytes the device makes itself
        out.u32be(address);
        out.u16be(length);
        if (context.codeImage)
            context.codeImage->m_nCursor = address + length;
        break;
    case 3:
        out.u32be(address);
        break;
    default:
        break;
    }
    return FinishPayload(message, 82, out);
}
