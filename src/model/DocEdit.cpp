// The document's edit API: every view, dialog, file reader and reply handler
// changes single fields through these members. One rule serves both sources
// of a value: what the intercom sends (userEdit 0) never overwrites a change
// the user has made and not yet sent.

#include <algorithm>

#include "devices/PXB16.h"
#include "icom/ItemKind.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/PanelTypeTable.h"
#include "model/PartyLine.h"
#include "model/PgmLstnSrc.h"
#include "model/Port.h"
#include "model/PortVolumeArray.h"
#include "model/SetupPage.h"
#include "panels/DMT102.h"
#include "platform/UserPrompt.h"
#include "resources/AsgnGroup.h"
#include "resources/DimTable.h"
#include "resources/IFB.h"
#include "resources/IFBSpecialList.h"
#include "resources/SLFunction.h"
#include "resources/SpecialList.h"
#include "resources/Trim.h"
#include "resources/UPLStatement.h"
#include "resources/VoxSettings.h"
#include "resources/XptFIMap.h"
#include "icom/Intercom.h"

namespace {

// Shown when one more port would get key labels than the intercom is sized for.
constexpr const char* kKeyLabelPortsText =
    "The pending changes to key label enable states would require the intercom to support more ports with key "
    "labels than for which it is currently configured.  If you send these changes to the intercom, one or more "
    "ports for which key labels have been enabled will NOT end up with key labels enabled.";

// Capabilities read here.
constexpr int kCapKeyLabels = 77;
constexpr int kCapLUMOCards = 63;

// The card type of a LUMO card slot and the card flag tested for ports.
constexpr uint8_t kCardTypeLUMO = 5;
constexpr uint16_t kCardFlag4 = 0x0004;
// The pass-through baud rate of a slot without a record.
constexpr int kDefaultLUMOBaudRate = 9600;

// The label that removes a key's label.
constexpr const char* kBlankKeyLabel = "        ";

// The rule's last three steps for one field: equal values and values from
// the intercom over a pending change change nothing.
bool MayStore(bool equal, int userEdit, bool pending) { return !equal && (userEdit || !pending); }

// The intercom is looked up on every call, so range checks use the sizes in force at that moment.
// Keep no count from here across a change of intercom.
const CIntercom& Icom() { return CIntercom::Current(); }

// Item numbers count from 1 and count itself is valid. Keys, slots, modes and channels count from
// 0 and are checked separately.
bool InRange(int number, int count) { return number >= 1 && number <= count; }

} // namespace

// ---------------------------------------------------------------------------
// Memberships

int CMEROeditDoc::SetPartyLineMember(int partyLine, int local, int userEdit, int member, int on)
{
    // The setters answer 1 when the value was taken. A 0 does not tell a bad number, a missing
    // object, an equal value and a refused one apart.
    if (!InRange(partyLine, Icom().numPartyLines))
        return 0;
    CPartyLine* line = m_partyLines.Get(partyLine);
    if (!line || !InRange(member, CPartyLine::kMaxMembers))
        return 0;
    // If the member is off with a change pending, on = 1 from the intercom (userEdit 0) is
    // dropped, while the same call with userEdit 1 is stored. IsMemberChanged is not told local,
    // so a pending change of the member holds back intercom values for both the local and the
    // other membership.
    if (!MayStore(line->IsMember(member, local) == (on != 0), userEdit, line->IsMemberChanged(member)))
        return 0;
    line->SetMember(member, local, on, userEdit);
    return 1;
}

int CMEROeditDoc::SetSpecialListMember(int list, int on, int userEdit, int member)
{
    if (!InRange(list, Icom().numSpecialLists))
        return 0;
    CSpecialList* target = m_specialLists.Get(list);
    if (!target || !InRange(member, CSpecialList::kMaxMembers))
        return 0;
    if (!MayStore(target->IsMember(member) == (on != 0), userEdit, target->IsMemberChanged(member)))
        return 0;
    // On an intercom where a port belongs to one list only, the list asks
    // whether another list already has it.
    const auto inOtherList = [this, list](int port) {
        // The list being edited is left out, as are numbers without a list object. One hit in any
        // other list is enough.
        for (int n = 1; n <= Icom().numSpecialLists; ++n) {
            const CSpecialList* other = m_specialLists.Get(n);
            if (n != list && other && other->IsMember(port))
                return true;
        }
        return false;
    };
    // The list itself may still turn the member down, so its own answer decides the result.
    return target->SetMember(member, on, userEdit, Icom(), inOtherList) ? 1 : 0;
}

int CMEROeditDoc::SetIFBSpecialListMember(int list, int on, int userEdit, int member)
{
    if (!InRange(list, Icom().numIFBSpecialLists))
        return 0;
    CIFBSpecialList* target = m_ifbSpecialLists.Get(list);
    if (!target || member < 1)
        return 0;
    if (!MayStore(target->IsMember(member) == (on != 0), userEdit, target->IsMemberChanged(member)))
        return 0;
    target->SetMember(member, on, userEdit);
    // The setter's call gives no answer that is used here, so the member is read back: 1 means the
    // list now holds the state that was asked for.
    return target->IsMember(member) == (on != 0) ? 1 : 0;
}

int CMEROeditDoc::SetDimTableMember(int dim, int on, int userEdit, int member)
{
    if (!InRange(dim, Icom().numDims))
        return 0;
    CDimTable* table = m_dimTables.Get(dim);
    if (!table || !InRange(member, CDimTable::kMaxMembers))
        return 0;
    // Comparing with on != 0 makes any nonzero value mean member, so 1 and 5 count as equal.
    if (!MayStore(table->IsMember(member) == (on != 0), userEdit, table->IsMemberChanged(member)))
        return 0;
    table->SetMember(member, on, userEdit);
    return 1;
}

int CMEROeditDoc::SetMemberBit(int value, int list, int listKind, int member, int trunk)
{
    switch (listKind) {
    // Party lines take a local flag, the opposite of trunk: trunk 0 becomes local 1. All four
    // calls pass userEdit 1, so this entry point is for user changes and overrides pending ones.
    // The other list kinds ignore trunk.
    case ItemKind::PartyLine: return SetPartyLineMember(list, trunk ? 0 : 1, 1, member, value);
    case ItemKind::SpecialList: return SetSpecialListMember(list, value, 1, member);
    case ItemKind::IFBSpecialList: return SetIFBSpecialListMember(list, value, 1, member);
    case ItemKind::InterPanelDim: return SetDimTableMember(list, value, 1, member);
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Keypanels

CKeypanel* CMEROeditDoc::PortKeypanel(int port) const
{
    // The setters and the tests for pending changes come through here, so a port beyond the
    // intercom's current size is refused even if a keypanel object exists for it. Several value
    // getters below read m_keypanels directly and skip that limit.
    return InRange(port, Icom().numPorts) ? m_keypanels.Get(port) : nullptr;
}

int CMEROeditDoc::SetKeyLatchDisable(int port, int talk, int setupPage, int userEdit, int key, int value)
{
    CKeypanel* keypanel = PortKeypanel(port);
    // The setup page has to exist before its bits are tested. The key counts from 0, unlike the
    // port.
    if (!keypanel || !keypanel->GetSetupPage(setupPage) || key < 0 || key >= CSetupPage::kKeys)
        return 0;
    if (!MayStore(keypanel->TestLatchDisableBit(setupPage, talk, key) == (value != 0), userEdit,
                  keypanel->IsLatchDisableChanged(setupPage, talk, key)))
        return 0;
    // The setter takes value, key, talk, while the test above takes talk, key. All are plain ints,
    // so a swapped pair would still compile.
    keypanel->SetLatchDisableBit(setupPage, value, key, talk, userEdit);
    return 1;
}

int CMEROeditDoc::SetKeyRestrict(int port, int talk, int setupPage, int userEdit, int key, int value)
{
    CKeypanel* keypanel = PortKeypanel(port);
    if (!keypanel || !keypanel->GetSetupPage(setupPage) || key < 0 || key >= CSetupPage::kKeys)
        return 0;
    // The pending test names the same page, talk side and key as the value, so the question is
    // asked for this one bit and not for the whole panel.
    if (!MayStore(keypanel->TestRestrictBit(setupPage, talk, key) == (value != 0), userEdit,
                  keypanel->IsRestrictChanged(setupPage, talk, key)))
        return 0;
    keypanel->SetRestrictBit(setupPage, value, key, talk, userEdit);
    return 1;
}

int CMEROeditDoc::SetKeyAssignment(int key, int userEdit, const KeyAssn& assignment, int port, int setupPage,
                                   int level, int talk)
{
    CKeypanel* keypanel = PortKeypanel(port);
    if (!keypanel || !keypanel->GetSetupPage(setupPage))
        return 0;
    // The key level bit serves as the pending mark of an assignment, which is why it is read here
    // and reported by IsKeyLevelBitSet.
    if (!MayStore(keypanel->GetKeyAssn(key, level, setupPage, talk) == assignment, userEdit,
                  keypanel->TestKeyLevelBit(level, setupPage, key, talk)))
        return 0;
    // The keypanel can refuse the assignment. Returning here keeps the old label in place, since
    // the key then still has its old function.
    if (!keypanel->SetKeyAssn(setupPage, talk, userEdit, assignment, key, level))
        return 0;
    // A new talk assignment makes the key's label stale.
    if (userEdit && talk && level == 0 && IsKeyLabelEnabled(port))
        SetPortKeyLabel(userEdit, kBlankKeyLabel, port, 0, setupPage, key);
    // The label call's answer is not used: the assignment has been stored even when the label was
    // already blank and nothing changed there.
    return 1;
}

int CMEROeditDoc::SetPortKeyLabel(int userEdit, const std::string& text, int port, int flag, int setupPage, int key)
{
    CKeypanel* keypanel = PortKeypanel(port);
    if (!keypanel || !keypanel->GetSetupPage(setupPage))
        return 0;
    // The text is cut and then padded with blanks to the fixed label width, because the comparison
    // below is between whole strings. Without the padding, a short label would differ from its
    // stored form each time.
    std::string wanted = text.substr(0, CKeyLabelSet::kLabelLength);
    wanted.resize(CKeyLabelSet::kLabelLength, ' ');
    std::string current;
    // A key without a stored label is compared as if it held blanks.
    if (!keypanel->Labels().GetLabel(setupPage, key, current))
        current = kBlankKeyLabel;
    // For labels the pending mark is the key's setup page bit, the one TestSetupPageBit reports.
    if (!MayStore(current == wanted, userEdit, keypanel->TestSetupPageBit(setupPage, key)))
        return 0;
    return keypanel->SetKeyLabel(wanted, setupPage, key, userEdit, flag) ? 1 : 0;
}

int CMEROeditDoc::SetKeyLabelsEnabled(int port, int userEdit, int enable)
{
    CKeypanel* keypanel = PortKeypanel(port);
    // Equality is tested first, so the user is not asked about a state the port already has. It
    // also means that below this point the port itself is not among the enabled ones.
    if (!keypanel || (keypanel->keyLabelsEnabled != 0) == (enable != 0))
        return 0;
    // The question concerns only a user who enables labels. Disabling them, or a value from the
    // intercom, goes on without the count.
    if (userEdit && enable) {
        int enabled = 0;
        for (int n = 1; n <= Icom().numPorts; ++n) {
            if (const CKeypanel* other = m_keypanels.Get(n); other && other->keyLabelsEnabled)
                ++enabled;
        }
        // The count leaves out this port, so reaching the limit means this port would exceed it.
        // With a limit of 16, 15 enabled ports pass silently and 16 bring up the warning. Cancel
        // changes nothing; any other answer enables the labels all the same.
        if (enabled >= Icom().portsWithKeyLabels &&
            ShowMessage(kKeyLabelPortsText, PromptButtons::OkCancel, PromptIcon::Warning) == AnswerCancel)
            return 0;
    }
    // This is the last step of MayStore written out, since the equality part had to come before
    // the question.
    if (!userEdit && keypanel->keyLabelsChanged)
        return 0;
    keypanel->EnableKeyLabels(enable, userEdit);
    return 1;
}

int CMEROeditDoc::SetKeypanelPanelBit(int port, int key, int value, int first)
{
    CKeypanel* keypanel = PortKeypanel(port);
    if (!keypanel || key < 0 || key >= CKeypanel::kKeyStates)
        return 0;
    // There is no userEdit and no pending test here: the latest caller wins, and an equal value
    // answers 0.
    if (keypanel->TestKeyState(key, first) == (value != 0))
        return 0;
    keypanel->SetKeyState(key, first, value);
    return 1;
}

KeyAssn CMEROeditDoc::GetPortKeyAssn(int port, int talk, int setupPage, int key, int level) const
{
    const CKeypanel* keypanel = m_keypanels.Get(port);
    // A port without a keypanel reads as an empty assignment, so callers need no null test.
    return keypanel ? keypanel->GetKeyAssn(key, level, setupPage, talk) : KeyAssn::Empty();
}

int CMEROeditDoc::GetPortKeyLabelText(int port, std::string& out, int setupPage, int key) const
{
    const CKeypanel* keypanel = m_keypanels.Get(port);
    // Without a keypanel, out is left untouched. Test the answer before using the text.
    return keypanel && keypanel->GetKeyLabel(setupPage, key, out) ? 1 : 0;
}

int CMEROeditDoc::IsKeyLatchDisabled(int port, int setupPage, int key, int talk) const
{
    const CKeypanel* keypanel = m_keypanels.Get(port);
    return keypanel && keypanel->TestLatchDisableBit(setupPage, talk, key) ? 1 : 0;
}

int CMEROeditDoc::IsKeyRestricted(int port, int setupPage, int key, int talk) const
{
    const CKeypanel* keypanel = m_keypanels.Get(port);
    return keypanel && keypanel->TestRestrictBit(setupPage, talk, key) ? 1 : 0;
}

int CMEROeditDoc::IsKeyLatchDisableChanged(int port, int setupPage, int key, int talk) const
{
    const CKeypanel* keypanel = PortKeypanel(port);
    // The arguments change order on the way: callers pass page, key, talk, and the keypanel takes
    // page, talk, key. The neighbouring tests reorder theirs too, so check each call against its
    // own signature.
    return keypanel && keypanel->IsLatchDisableChanged(setupPage, talk, key) ? 1 : 0;
}

int CMEROeditDoc::IsKeyRestrictChanged(int port, int setupPage, int key, int talk) const
{
    const CKeypanel* keypanel = PortKeypanel(port);
    return keypanel && keypanel->IsRestrictChanged(setupPage, talk, key) ? 1 : 0;
}

int CMEROeditDoc::IsKeyLevelBitSet(int port, int setupPage, int level, int key, int talk) const
{
    const CKeypanel* keypanel = PortKeypanel(port);
    return keypanel && keypanel->TestKeyLevelBit(level, setupPage, key, talk) ? 1 : 0;
}

int CMEROeditDoc::TestSetupPageBit(int port, int setupPage, int bit) const
{
    const CKeypanel* keypanel = PortKeypanel(port);
    return keypanel && keypanel->TestSetupPageBit(setupPage, bit) ? 1 : 0;
}

int CMEROeditDoc::IsKeypanelPanelBitSet(int key, int port, int first) const
{
    const CKeypanel* keypanel = m_keypanels.Get(port);
    return keypanel && keypanel->TestKeyState(key, first) ? 1 : 0;
}

int CMEROeditDoc::GetSetupPageOptions(int port, int setupPage) const
{
    const CKeypanel* keypanel = m_keypanels.Get(port);
    return keypanel ? keypanel->GetPageOptions(setupPage) : 0;
}

int CMEROeditDoc::GetKeypanelType(int port, int position) const
{
    const CKeypanelConfiguration* configuration = m_panelConfigurations.Get(port);
    // A position is an array index from 0, so it is checked before either type array is read.
    if (!configuration || position < 0 || position >= CKeypanelConfiguration::kPositions)
        return 0;
    const size_t at = size_t(position);
    // A type the user has set wins over the reported one, and 0 means none was set. User type 0
    // with reported type 5 gives 5; user type 7 with the same report gives 7.
    return configuration->userType[at] ? configuration->userType[at] : configuration->reportedType[at];
}

std::string CMEROeditDoc::FormatKeypanelType(int port, int position) const
{
    const int type = GetKeypanelType(port, position);
    if (type == 0)
        return "";
    // A negative index is raised to 0, so the name then comes from row 0. Type 0 has already
    // returned an empty text above.
    const PanelTypeRow* row = GetPanelTypeRow(std::max(FindPanelTypeIndex(type), 0));
    return row ? row->name : "";
}

int CMEROeditDoc::IsKeyLabelEnabled(int port) const
{
    const CKeypanel* keypanel = PortKeypanel(port);
    // The stored flag alone is not enough: without the capability this answers 0, and
    // SetKeyAssignment then leaves the key's label as it is.
    return keypanel && Icom().HasCapability(kCapKeyLabels) && keypanel->keyLabelsEnabled ? 1 : 0;
}

int CMEROeditDoc::IsPollDelayChanged(int port) const
{
    const CKeypanel* keypanel = PortKeypanel(port);
    return keypanel && keypanel->pollDelayChanged ? 1 : 0;
}

int CMEROeditDoc::IsPortPhone(int port) const
{
    const CKeypanel* keypanel = PortKeypanel(port);
    return keypanel && keypanel->portIsBHV ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Ports, listen sources, VOX

int CMEROeditDoc::GetPortIFBListenDestination(int port) const
{
    const CPort* p = m_ports.Get(port);
    if (!p)
        return 0;
    // A stored 0 stands for the port itself, so port 12 without a destination of its own answers
    // 12. The 0 above therefore means that there is no such port object.
    return p->listenDestination ? p->listenDestination : port;
}

int CMEROeditDoc::IsIFBListenDestinationPending(int port) const
{
    const CPort* p = InRange(port, Icom().numPorts) ? m_ports.Get(port) : nullptr;
    return p && p->listenDestinationChanged ? 1 : 0;
}

int CMEROeditDoc::GetPortIFBPriority(int port) const
{
    const CPort* p = m_ports.Get(port);
    return p ? p->ifbPriority : 0;
}

int CMEROeditDoc::IsIFBPriorityPending(int port) const
{
    const CPort* p = InRange(port, Icom().numPorts) ? m_ports.Get(port) : nullptr;
    return p && p->ifbPriorityChanged ? 1 : 0;
}

int CMEROeditDoc::GetPgmListenSource(int n) const
{
    const CPgmLstnSrc* source = m_pgmListenSources.Get(n);
    return source ? source->source : 0;
}

int CMEROeditDoc::IsPgmListenSourceChanged(int n) const
{
    // The valid numbers run one past the port count: with 64 ports, 1 to 65 are accepted.
    const CPgmLstnSrc* source = InRange(n, Icom().numPorts + 1) ? m_pgmListenSources.Get(n) : nullptr;
    return source && source->sourceChanged ? 1 : 0;
}

CVoxSettings* CMEROeditDoc::PortVox(int port) const
{
    // The tests for pending VOX changes come through this range check, while the three value
    // getters read m_voxSettings directly.
    return InRange(port, Icom().numPorts) ? m_voxSettings.Get(port) : nullptr;
}

int CMEROeditDoc::GetVoxEnabled(int port) const
{
    const CVoxSettings* vox = m_voxSettings.Get(port);
    // A missing record reads as 0, which a caller cannot tell from a stored 0.
    return vox ? vox->enabled : 0;
}

int CMEROeditDoc::GetVoxThreshold(int port) const
{
    const CVoxSettings* vox = m_voxSettings.Get(port);
    return vox ? vox->threshold : 0;
}

int CMEROeditDoc::GetVoxHoldTime(int port) const
{
    const CVoxSettings* vox = m_voxSettings.Get(port);
    return vox ? vox->holdTime : 0;
}

int CMEROeditDoc::IsVoxEnabledChanged(int port) const
{
    const CVoxSettings* vox = PortVox(port);
    return vox && vox->enabledChanged ? 1 : 0;
}

int CMEROeditDoc::IsVoxThresholdChanged(int port) const
{
    const CVoxSettings* vox = PortVox(port);
    return vox && vox->thresholdChanged ? 1 : 0;
}

int CMEROeditDoc::IsVoxHoldTimeChanged(int port) const
{
    const CVoxSettings* vox = PortVox(port);
    return vox && vox->holdTimeChanged ? 1 : 0;
}

int CMEROeditDoc::IsVoxModified(int port) const
{
    const CVoxSettings* vox = PortVox(port);
    return vox && vox->IsModified(0) ? 1 : 0;
}

int CMEROeditDoc::IsPortVoxActive(int port) const
{
    // The activity bits count from 0, so port 1 is bit 0. The range test has to come first, or
    // port 0 would ask for bit -1.
    return InRange(port, Icom().numPorts) && m_voxActivity2.GetAt(port - 1) ? 1 : 0;
}

int CMEROeditDoc::IsPortVoxLogicEnabled(int port) const
{
    return InRange(port, Icom().numPorts) && m_voxActivity1.GetAt(port - 1) ? 1 : 0;
}

int CMEROeditDoc::IsXptReportedClosed(int code, int port) const
{
    // Code 34 has its own set, and every other code reads the set for 33.
    const CBitArray& set = code == 34 ? m_xptState34 : m_xptState33;
    return InRange(port, Icom().numPorts) && set.GetAt(port - 1) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Trims: the comm worker reads them too, so every access holds m_lock.

int CMEROeditDoc::SetTrimIn(int port, int value, int userEdit, int notify)
{
    // The lock is taken before the lookup and held until return, so the trim is not read or
    // changed in between. A std::mutex cannot be locked twice by one thread, so nothing called
    // from here may use another of the locking trim members.
    std::lock_guard<std::mutex> guard(m_lock);
    CTrim* trim = InRange(port, Icom().numPorts) ? m_trims.Get(port) : nullptr;
    // The gain is compared and stored as one byte, so 259 counts as 3. The pending test is for the
    // trim as a whole, and SetTrimOut asks the same one. A pending change to one gain therefore
    // also holds back intercom values for the other.
    if (!trim || !MayStore(trim->inputGain == uint8_t(value), userEdit, trim->IsModified(1)))
        return 0;
    trim->inputGain = uint8_t(value);
    // With notify 0 a user's value is stored without marking the trim as modified, so this call
    // does not protect it from the next intercom value.
    if (userEdit && notify)
        trim->SetModified();
    return 1;
}

int CMEROeditDoc::SetTrimOut(int port, int value, int userEdit, int notify)
{
    std::lock_guard<std::mutex> guard(m_lock);
    CTrim* trim = InRange(port, Icom().numPorts) ? m_trims.Get(port) : nullptr;
    if (!trim || !MayStore(trim->outputGain == uint8_t(value), userEdit, trim->IsModified(1)))
        return 0;
    trim->outputGain = uint8_t(value);
    // As for the input gain, the trim is marked only for a user change made with notify set.
    if (userEdit && notify)
        trim->SetModified();
    return 1;
}

int CMEROeditDoc::GetTrimIn(int port) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const CTrim* trim = m_trims.Get(port);
    // The gain is copied into the return value while the lock is still held, so no pointer to the
    // trim leaves this function.
    return trim ? trim->inputGain : 0;
}

int CMEROeditDoc::GetTrimOut(int port) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const CTrim* trim = m_trims.Get(port);
    return trim ? trim->outputGain : 0;
}

int CMEROeditDoc::IsTrimModified(int port) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const CTrim* trim = InRange(port, Icom().numPorts) ? m_trims.Get(port) : nullptr;
    return trim && trim->IsModified(1) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Gains

int CMEROeditDoc::SetPartyLineGain(int port, int gain, int partyLine, int userEdit)
{
    if (!InRange(port, Icom().numPorts) || !InRange(partyLine, Icom().numPartyLines))
        return 0;
    CPortVolumeArray* gains = m_partyLineGains.Get(port);
    // The gain array can be shorter than the intercom's party line count, so its own size is
    // checked as well.
    if (!gains || partyLine > gains->GetSize())
        return 0;
    // The cast keeps the low byte: a gain of -1 is compared and stored as 255.
    if (!MayStore(gains->GetLevel(partyLine) == uint8_t(gain), userEdit, gains->IsLevelChanged(partyLine)))
        return 0;
    gains->SetLevel(partyLine, uint8_t(gain), userEdit);
    return 1;
}

int CMEROeditDoc::SetXptGain(int outputPort, int gain, int input, int userEdit)
{
    if (!InRange(outputPort, Icom().numPorts) || !InRange(input, Icom().numPorts))
        return 0;
    // Crosspoint gains are kept per output port with the input as element. The force and inhibit
    // maps further down are the other way round, so the two lookups cannot be exchanged.
    CPortVolumeArray* gains = m_xptGains.Get(outputPort);
    if (!gains || input > gains->GetSize())
        return 0;
    if (!MayStore(gains->GetLevel(input) == uint8_t(gain), userEdit, gains->IsLevelChanged(input)))
        return 0;
    gains->SetLevel(input, uint8_t(gain), userEdit);
    return 1;
}

int CMEROeditDoc::GetXptGain(int outputPort, int input) const
{
    const CPortVolumeArray* gains = m_xptGains.Get(outputPort);
    if (!gains)
        return 0;
    // An input outside the array answers the array's default level, while an output port without
    // an array answers 0.
    return input >= 1 && input <= gains->GetSize() ? gains->GetLevel(input) : gains->GetDefaultLevel();
}

int CMEROeditDoc::GetPartyLineGain(int port, int partyLine) const
{
    const CPortVolumeArray* gains = m_partyLineGains.Get(port);
    if (!gains)
        return 0;
    // As with crosspoint gains, a party line beyond the array reads as the default level rather
    // than 0.
    return partyLine >= 1 && partyLine <= gains->GetSize() ? gains->GetLevel(partyLine) : gains->GetDefaultLevel();
}

int CMEROeditDoc::IsXptGainChanged(int input, int outputPort) const
{
    // This test takes the input first and the output second, the reverse of GetXptGain. Both are
    // ints, so a mix-up would compile.
    const CPortVolumeArray* gains = InRange(outputPort, Icom().numPorts) ? m_xptGains.Get(outputPort) : nullptr;
    return gains && InRange(input, Icom().numPorts) && gains->IsLevelChanged(input) ? 1 : 0;
}

int CMEROeditDoc::IsPartyLineGainChanged(int partyLine, int port) const
{
    // The order is party line, then port, the reverse of GetPartyLineGain.
    const CPortVolumeArray* gains = InRange(port, Icom().numPorts) ? m_partyLineGains.Get(port) : nullptr;
    return gains && InRange(partyLine, Icom().numPartyLines) && gains->IsLevelChanged(partyLine) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Crosspoint forces and inhibits. Each port's map holds the port as the
// talking side, element n for listening port n, as records and setup files
// carry it; every caller names a crosspoint by (output, input) instead.

CXptFIMap* CMEROeditDoc::GetXptMapOfInput(int input) const
{
    return InRange(input, Icom().numPorts) ? m_xptMaps.Get(input) : nullptr;
}

int CMEROeditDoc::SetXptForced(int userEdit, int outputPort, int input)
{
    // The input picks the map and the output picks the element in it: output 3 with input 7 is
    // element 3 of map 7.
    CXptFIMap* map = GetXptMapOfInput(input);
    if (!map || !InRange(outputPort, Icom().numPorts))
        return 0;
    // Forcing a crosspoint that is already forced answers 0 and leaves its change mark alone.
    if (!MayStore(map->IsForced(outputPort), userEdit, map->IsChanged(outputPort)))
        return 0;
    map->SetForced(outputPort, userEdit);
    return 1;
}

void CMEROeditDoc::ReleaseXpt(int userEdit, int outputPort, int input)
{
    CXptFIMap* map = GetXptMapOfInput(input);
    if (!map || !InRange(outputPort, Icom().numPorts))
        return;
    // A release has no equality test: the user's release is passed on whatever the state. One from
    // the intercom is dropped while a change is pending.
    if (!userEdit && map->IsChanged(outputPort))
        return;
    map->Release(outputPort, userEdit);
}

int CMEROeditDoc::IsXptForced(int outputPort, int input) const
{
    const CXptFIMap* map = GetXptMapOfInput(input);
    return map && InRange(outputPort, Icom().numPorts) && map->IsForced(outputPort) ? 1 : 0;
}

int CMEROeditDoc::IsXptInhibited(int outputPort, int input) const
{
    const CXptFIMap* map = GetXptMapOfInput(input);
    return map && InRange(outputPort, Icom().numPorts) && map->IsInhibited(outputPort) ? 1 : 0;
}

int CMEROeditDoc::IsXptChanged(int outputPort, int input) const
{
    const CXptFIMap* map = GetXptMapOfInput(input);
    return map && InRange(outputPort, Icom().numPorts) && map->IsChanged(outputPort) ? 1 : 0;
}

void CMEROeditDoc::ClearXptChanged(int outputPort, int input)
{
    CXptFIMap* map = GetXptMapOfInput(input);
    if (map && InRange(outputPort, Icom().numPorts))
        map->ClearChanged(outputPort);
}

int CMEROeditDoc::FindNextXptChangedOutput(int start) const
{
    // The changes sit in the inputs' maps: the lowest changed element from
    // start on over every map that has one.
    const int ports = Icom().numPorts;
    // A start below 1 is raised to 1, so a search can begin with 0.
    const int first = std::max(start, 1);
    // The value -1 stays if no map has a change from start on.
    int found = -1;
    for (int input = 1; input <= ports; ++input) {
        const CXptFIMap* map = m_xptMaps.Get(input);
        if (!map)
            continue;
        // Bits count from 0 and outputs from 1, so the search begins at first - 1 and a hit is
        // output bit + 1. With start 4, a hit at bit 8 in one map gives 9, and a later map with
        // bit 5 lowers it to 6.
        const int bit = map->changed.FindNextSet(first - 1);
        // Bits at or beyond the port count are passed over, so the answer is a valid output
        // number.
        if (bit >= 0 && bit < ports && (found < 0 || bit + 1 < found))
            found = bit + 1;
        // No map can give less than first, so the remaining inputs need not be searched.
        if (found == first)
            break;
    }
    return found;
}

// ---------------------------------------------------------------------------
// Scroll flags

CScrollableIcomObject* CMEROeditDoc::FindScrollable(const CItemSpec& spec) const
{
    // Only the kinds listed here may have scroll flags. For any other kind the lookup ends before
    // FindItem, and the functions built on it answer 0.
    switch (spec.kind) {
    case ItemKind::Port:
    case ItemKind::PartyLine:
    case ItemKind::IFB:
    case ItemKind::SpecialList:
    case ItemKind::GPIOutput:
    case ItemKind::ISO:
    case ItemKind::UPLResource:
    case ItemKind::AssignmentGroup:
    case ItemKind::IFBSpecialList:
        break;
    default:
        return nullptr;
    }
    CResSpec object;
    object.kind = spec.kind;
    object.number = spec.number;
    // The cast yields null both for a missing item and for an object of another class, so callers
    // need one test.
    return dynamic_cast<CScrollableIcomObject*>(FindItem(object));
}

int CMEROeditDoc::SetScrollFlag(const CItemSpec& spec, uint8_t bit, int value, int userEdit)
{
    if (spec.number > Icom().GetMaxCount(spec.kind))
        return 0;
    CScrollableIcomObject* item = FindScrollable(spec);
    if (!item)
        return 0;
    // One bit serves as the mask in both words: the value is in scrollFlags and its pending mark
    // sits at the same position in scrollChanged. A pending change of one flag therefore does not
    // block the other three.
    if (!MayStore(((item->scrollFlags & bit) != 0) == (value != 0), userEdit, (item->scrollChanged & bit) != 0))
        return 0;
    // The switch compares the whole value, so bit has to be exactly one of the four constants. Two
    // flags joined in one mask reach default and answer 0.
    switch (bit) {
    case CScrollableIcomObject::kLocalScroll: item->SetLocalScrollFlag(value, userEdit); break;
    case CScrollableIcomObject::kTrunkScroll: item->SetTrunkScrollFlag(value, userEdit); break;
    case CScrollableIcomObject::kProgramScroll: item->SetProgramScrollFlag(value, userEdit); break;
    case CScrollableIcomObject::kPanelScroll: item->SetPanelScrollFlag(value, userEdit); break;
    default: return 0;
    }
    return 1;
}

int CMEROeditDoc::SetLocalScrollFlag(const CItemSpec& spec, int value, int userEdit)
{
    // This and the next three setters differ only in the bit, so range, equality and pending rules
    // belong in SetScrollFlag.
    return SetScrollFlag(spec, CScrollableIcomObject::kLocalScroll, value, userEdit);
}

int CMEROeditDoc::SetTrunkScrollFlag(const CItemSpec& spec, int value, int userEdit)
{
    return SetScrollFlag(spec, CScrollableIcomObject::kTrunkScroll, value, userEdit);
}

int CMEROeditDoc::SetProgramScrollFlag(const CItemSpec& spec, int value, int userEdit)
{
    return SetScrollFlag(spec, CScrollableIcomObject::kProgramScroll, value, userEdit);
}

int CMEROeditDoc::SetPanelScrollFlag(const CItemSpec& spec, int value, int userEdit)
{
    return SetScrollFlag(spec, CScrollableIcomObject::kPanelScroll, value, userEdit);
}

int CMEROeditDoc::IsScrollFlagSet(const CItemSpec& spec, int bit) const
{
    const CScrollableIcomObject* item = FindScrollable(spec);
    // The mask may hold several bits here, and one of them being set is enough for 1.
    return item && (item->scrollFlags & bit) ? 1 : 0;
}

int CMEROeditDoc::IsScrollFlagChanged(const CItemSpec& spec, int bit) const
{
    const CScrollableIcomObject* item = FindScrollable(spec);
    return item && (item->scrollChanged & bit) ? 1 : 0;
}

int CMEROeditDoc::IsItemModified(const CItemSpec& spec, int argument) const
{
    const CIcomObject* item = FindItem(spec);
    return item && item->IsModified(argument) ? 1 : 0;
}

int CItemSpec::IsLocalScrollFlagSet(const CMEROeditDoc& doc) const
{
    // The spec carries only the item's identity, and the flag is looked up in the document on each
    // call. The members below do the same.
    return doc.IsScrollFlagSet(*this, CScrollableIcomObject::kLocalScroll);
}

int CItemSpec::IsTrunkScrollFlagSet(const CMEROeditDoc& doc) const
{
    return doc.IsScrollFlagSet(*this, CScrollableIcomObject::kTrunkScroll);
}

int CItemSpec::IsProgramScrollFlagSet(const CMEROeditDoc& doc) const
{
    return doc.IsScrollFlagSet(*this, CScrollableIcomObject::kProgramScroll);
}

int CItemSpec::IsPanelScrollFlagSet(const CMEROeditDoc& doc) const
{
    return doc.IsScrollFlagSet(*this, CScrollableIcomObject::kPanelScroll);
}

int CItemSpec::IsLocalScrollFlagChanged(const CMEROeditDoc& doc) const
{
    return doc.IsScrollFlagChanged(*this, CScrollableIcomObject::kLocalScroll);
}

int CItemSpec::IsTrunkScrollFlagChanged(const CMEROeditDoc& doc) const
{
    return doc.IsScrollFlagChanged(*this, CScrollableIcomObject::kTrunkScroll);
}

int CItemSpec::IsProgramScrollFlagChanged(const CMEROeditDoc& doc) const
{
    return doc.IsScrollFlagChanged(*this, CScrollableIcomObject::kProgramScroll);
}

int CItemSpec::IsPanelScrollFlagChanged(const CMEROeditDoc& doc) const
{
    return doc.IsScrollFlagChanged(*this, CScrollableIcomObject::kPanelScroll);
}

int CItemSpec::IsItemModified(const CMEROeditDoc& doc, int argument) const
{
    return doc.IsItemModified(*this, argument);
}

// ---------------------------------------------------------------------------
// Resources

int CMEROeditDoc::SetDMT102Bit(int panel, int bit, int value, int userEdit)
{
    // The limit here is the intercom's panel count, not its port count. The mode bit counts from
    // 0.
    if (!InRange(panel, Icom().numPanels))
        return 0;
    CDMT102* dmt = m_dmt102s.Get(panel);
    if (!dmt || bit < 0 || bit >= CDMT102::kModes)
        return 0;
    if (!MayStore(dmt->IsModeEnabled(bit) == (value != 0), userEdit, dmt->IsModeEnableChanged(bit)))
        return 0;
    // The object may refuse the mode, so its answer is passed on instead of a fixed 1.
    return dmt->SetModeEnabled(bit, value, userEdit) ? 1 : 0;
}

int CMEROeditDoc::IsDMT102BitSet(int panel, int bit) const
{
    const CDMT102* dmt = InRange(panel, Icom().numPanels) ? m_dmt102s.Get(panel) : nullptr;
    return dmt && dmt->IsModeEnabled(bit) ? 1 : 0;
}

int CMEROeditDoc::IsDMT102KeyFlagSet(int panel, int key, int setupPage, int mode) const
{
    const CDMT102* dmt = InRange(panel, Icom().numPanels) ? m_dmt102s.Get(panel) : nullptr;
    // Despite the general name, this answers the key's change mark, not its value. The object
    // takes page, mode, key, while callers pass key, page, mode.
    return dmt && dmt->IsKeyChanged(setupPage, mode, key) ? 1 : 0;
}

int CMEROeditDoc::SetSLFunctionAssignment(int function, int userEdit, const KeyAssn& assignment, int slot)
{
    // These functions are numbered up to the special list count, here and in IsSLFunctionBitSet.
    if (!InRange(function, Icom().numSpecialLists))
        return 0;
    CSLFunction* target = m_slFunctions.Get(function);
    // The slot is checked before the next statement uses it as an index into slots.
    if (!target || slot < 0 || slot >= CSLFunction::kSlots)
        return 0;
    if (!MayStore(KeyAssnEqual(target->slots[size_t(slot)], assignment), userEdit, target->IsSlotChanged(slot)))
        return 0;
    return target->SetAssignment(slot, assignment, userEdit) ? 1 : 0;
}

int CMEROeditDoc::IsSLFunctionBitSet(int function, int bit) const
{
    const CSLFunction* target = InRange(function, Icom().numSpecialLists) ? m_slFunctions.Get(function) : nullptr;
    // The bit is a slot number, and the answer is whether that slot has a change, not what is
    // assigned to it.
    return target && target->IsSlotChanged(bit) ? 1 : 0;
}

int CMEROeditDoc::SetDimTableName(int dim, const std::string& name)
{
    if (!InRange(dim, Icom().numDims))
        return 0;
    CDimTable* table = m_dimTables.Get(dim);
    // A name that is too long is refused, not cut as a key label is.
    if (!table || name.size() > CDimTable::kNameWidth)
        return 0;
    // The name is padded with blanks to the full width before the comparison, so a short name
    // equals its padded stored form.
    std::string wanted = name;
    wanted.resize(CDimTable::kNameWidth, ' ');
    // There is no userEdit parameter, so a pending name change blocks every caller, as it would
    // for a value from the intercom.
    if (table->name == wanted || table->nameChanged)
        return 0;
    table->SetName(wanted);
    return 1;
}

int CMEROeditDoc::SetUPLStatementRecord(int statement, std::span<const uint8_t> record)
{
    // A longer record is accepted, but only its first kRecordSize bytes are compared and decoded.
    if (!InRange(statement, Icom().numUPLStatements) || record.size() < CUPLStatement::kRecordSize)
        return 0;
    CUPLStatement* target = m_uplStatements.Get(statement);
    // A statement with changes of its own keeps them, and the record is dropped.
    if (!target || target->IsModified(0))
        return 0;
    std::array<uint8_t, CUPLStatement::kRecordSize> held{};
    // The statement is written out in record form so that the two can be compared byte by byte. If
    // it cannot be encoded, it is left as it is and the answer is 0.
    if (!target->Encode(held, 0, 0, Icom()))
        return 0;
    const auto incoming = record.first(CUPLStatement::kRecordSize);
    if (std::equal(held.begin(), held.end(), incoming.begin()))
        return 0;
    // Only a positive answer from Decode counts as a change; 0 and negative answers both become 0.
    return target->Decode(incoming, int(CUPLStatement::kRecordSize), ItemKind::UPLStatement, 0, 0, 0, Icom()) > 0
               ? 1
               : 0;
}

int CMEROeditDoc::GetIFBPort(int ifb) const
{
    const CIFB* target = m_ifbs.Get(ifb);
    return target ? target->outputPort : 0;
}

void CMEROeditDoc::GetAsgnGroupEntry(int group, int n, KeyAssn& assignment, uint16_t& flags) const
{
    const CAsgnGroup* target = m_groups.Get(group);
    // Entries count from 1 and members from 0, so entry 1 is members[0].
    if (target && n >= 1 && n <= target->GetEntryCount()) {
        assignment = target->members[size_t(n) - 1].key;
        flags = target->members[size_t(n) - 1].flags;
        return;
    }
    assignment = KeyAssn::Empty();
    // Without such an entry only the low four bits of the caller's flags are cleared: 0x00F3
    // becomes 0x00F0. The parameter is read as well as written, so it has to be initialised before
    // the call.
    flags &= uint16_t(~0x000F);
}

void CMEROeditDoc::ClearAsgnGroupMemberPending(int group)
{
    CAsgnGroup* target = m_groups.Get(group);
    if (!target)
        return;
    // Only bit 0 is cleared and the other flags stay: 0x0003 becomes 0x0002.
    for (CAGRPMember& member : target->members)
        member.flags &= uint16_t(~0x0001);
}

int CMEROeditDoc::GetPXB16Enabled(int unit) const
{
    const CPXB16* target = m_pxb16s.Get(unit);
    return target ? target->ethernet : 0;
}

uint32_t CMEROeditDoc::GetPXB16Address(int unit) const
{
    const CPXB16* target = m_pxb16s.Get(unit);
    return target ? target->address : 0;
}

int CMEROeditDoc::IsPortCardFlag4(int port) const
{
    // The port is limited by kMaxPorts as well as by the intercom's count, because it is used as
    // an index into portSlot next.
    if (!InRange(port, std::min<int>(Icom().numPorts, kMaxPorts)))
        return 0;
    // The port map counts card slots from 0; the card table keeps card slot n
    // at element n.
    const size_t slot = size_t(Icom().portSlot[size_t(port) - 1]) + 1;
    // The slot has been raised by one, so port map value 2 looks at element 3. A card table too
    // short for that answers 0.
    return slot < m_cardTable.size() && (m_cardTable[slot].flags & kCardFlag4) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// LUMO cards

bool CMEROeditDoc::IsLUMOSlot(int slot) const
{
    // The size test comes before the element is read. The slot functions below rely on this one
    // check for range, card type and capability, and so may index the card table afterwards.
    return InRange(slot, Icom().numCardSlots) && size_t(slot) < m_cardTable.size() &&
           m_cardTable[size_t(slot)].cardType == kCardTypeLUMO && Icom().HasCapability(kCapLUMOCards);
}

namespace {

// The record of a slot from one of the two maps, made on demand.
template <class T>
T* FindOrCreate(std::map<uint32_t, std::unique_ptr<T>>& records, int slot, int create)
{
    auto it = records.find(uint32_t(slot));
    if (it != records.end())
        return it->second.get();
    // Without create a missing record stays missing, so just looking does not fill the map.
    if (!create)
        return nullptr;
    // The map owns the record, and the caller gets a plain pointer. It stays valid when other
    // slots are added, because the object sits behind a unique_ptr, but not after its own slot is
    // erased.
    return records.emplace(uint32_t(slot), std::make_unique<T>()).first->second.get();
}

} // namespace

LUMOCardConfig* CMEROeditDoc::GetLUMOCardConfig(int slot, int create)
{
    // The slot is checked first, so no record can be made for a slot that holds another type of
    // card.
    return IsLUMOSlot(slot) ? FindOrCreate(m_lumoConfigs, slot, create) : nullptr;
}

LUMOCardStatus* CMEROeditDoc::GetLUMOCardStatus(int slot, int create)
{
    return IsLUMOSlot(slot) ? FindOrCreate(m_lumoStatus, slot, create) : nullptr;
}

void CMEROeditDoc::DeleteLUMOCardStatus(int slot)
{
    // The check uses the present card table, so the records must be deleted while the slot still
    // shows as a LUMO card. Once the card type has changed, this call does nothing.
    if (!IsLUMOSlot(slot))
        return;
    m_lumoStatus.erase(uint32_t(slot));
    // The configuration goes together with the status, so pointers to either record of this slot
    // must not be used afterwards.
    m_lumoConfigs.erase(uint32_t(slot));
}

const LUMOCardConfig* CMEROeditDoc::FindLUMOCardConfig(int slot) const
{
    // This is the lookup for const callers. It does not create a record, and a record left from an
    // earlier card stays hidden while the slot is not a LUMO slot.
    if (!IsLUMOSlot(slot))
        return nullptr;
    auto it = m_lumoConfigs.find(uint32_t(slot));
    return it == m_lumoConfigs.end() ? nullptr : it->second.get();
}

uint32_t CMEROeditDoc::GetLUMOCardAddress1(int slot) const
{
    const LUMOCardConfig* config = FindLUMOCardConfig(slot);
    // Addresses 1 to 4 are, in order, the card address, the net mask, the gateway and the
    // pass-through address. Each reads as 0 without a record.
    return config ? config->cardAddress : 0;
}

uint32_t CMEROeditDoc::GetLUMOCardAddress2(int slot) const
{
    const LUMOCardConfig* config = FindLUMOCardConfig(slot);
    return config ? config->netMask : 0;
}

uint32_t CMEROeditDoc::GetLUMOCardAddress3(int slot) const
{
    const LUMOCardConfig* config = FindLUMOCardConfig(slot);
    return config ? config->gateway : 0;
}

uint32_t CMEROeditDoc::GetLUMOCardAddress4(int slot) const
{
    const LUMOCardConfig* config = FindLUMOCardConfig(slot);
    return config ? config->passThroughAddress : 0;
}

int CMEROeditDoc::GetLUMOCardBaudRate(int slot) const
{
    const LUMOCardConfig* config = FindLUMOCardConfig(slot);
    // Unlike the addresses, a missing record does not read as 0 here but as the default rate.
    return config ? config->baudRate : kDefaultLUMOBaudRate;
}

namespace {

// A channel of the slot's card: below the card's channel count and the record's.
bool ChannelInRange(const std::vector<CardSlotEntry>& cards, int slot, int channel)
{
    // The slot is used as an index without a check, so call this only after FindLUMOCardConfig has
    // returned a record for it. With two channels on the card, channels 0 and 1 pass and 2 does
    // not.
    return channel >= 0 && channel < LUMOCardConfig::kChannels && channel < cards[size_t(slot)].channels;
}

} // namespace

uint32_t CMEROeditDoc::GetLUMOChannelAddress(int slot, int channel) const
{
    const LUMOCardConfig* config = FindLUMOCardConfig(slot);
    // The order of the tests matters: config is non-null only for a checked slot, which makes the
    // card table access in ChannelInRange valid.
    return config && ChannelInRange(m_cardTable, slot, channel) ? config->deviceAddress[size_t(channel)] : 0;
}

int CMEROeditDoc::GetLUMOChannelSettingA(int slot, int channel) const
{
    const LUMOCardConfig* config = FindLUMOCardConfig(slot);
    // Settings A, B and C are the device type, the device channel and the rate index. Each is 0
    // for a channel the card does not have.
    return config && ChannelInRange(m_cardTable, slot, channel) ? config->deviceType[size_t(channel)] : 0;
}

int CMEROeditDoc::GetLUMOChannelSettingB(int slot, int channel) const
{
    const LUMOCardConfig* config = FindLUMOCardConfig(slot);
    return config && ChannelInRange(m_cardTable, slot, channel) ? config->deviceChannel[size_t(channel)] : 0;
}

int CMEROeditDoc::GetLUMOChannelSettingC(int slot, int channel) const
{
    const LUMOCardConfig* config = FindLUMOCardConfig(slot);
    // This is the stored index of the rate, not a baud rate as GetLUMOCardBaudRate gives.
    return config && ChannelInRange(m_cardTable, slot, channel) ? config->rateIndex[size_t(channel)] : 0;
}
