// The writes of keypanel programming (key assignments, key restricts and
// latch disables, key labels, the page each panel position shows, the panel
// types, the leave-listen-active flags) and of the DMT-102, RWS-32 and
// MFL-32 assignment panels. Only changed data the user may change travels;
// nothing here clears a change mark. A range whose bitmap alone does not fit
// one message builds nothing.

#include "comm/WriteKeyMessages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "comm/Message.h"
#include "comm/MsgCatalogue.h"
#include "comm/MsgDescriptor.h"
#include "comm/WriteBuilder.h"
#include "comm/WritePayload.h"
#include "icom/ItemKind.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "panels/DMT102.h"
#include "panels/MFL32.h"
#include "panels/RWS32.h"
#include "icom/Intercom.h"

namespace {

// The intercom keeps a leave-listen-active flag per setup page.
constexpr int kCapLeaveListenActive = 62;
// Talk levels 1 and 2 and listen level 1 of the fixed four-page keys write.
constexpr int kFixedKeysPages = 4;
constexpr int kFixedKeysPerPage = 16;
constexpr int kFixedTalkLevels = 2;
// Characters of a key label on the wire.
constexpr size_t kLabelChars = 8;
// Keys a DMT-102 unit holds: four setup pages of 16.
constexpr int kDMTKeysPerUnit = CDMT102::kPagesPerMode * CDMT102::kKeysPerPage;
// A DMT-102 key that names nothing, as the panel holds it.
constexpr uint32_t kDMTNoKey = CDMT102::kNoKey;
// The PLV unit sends its keys as the port number itself, 0 for none; the
// other units send number - 1 with 0xFFFF for none.
constexpr int kDMTUnitPLV = 2;
// A physical RWS-32 / MFL-32 panel entry beyond the four the panel has.
constexpr uint8_t kNoPanelPage = 255;
// Page and entry counts of the panel writes travel in one byte.
constexpr int kMaxPanelPagesOnWire = 255;
// The byte after the page count of the panel key writes: keys per page.
constexpr uint8_t kPanelKeysPerPage = CAssignmentPanel::kKeysPerPage;

const char* const kDMTAssignRights[CDMT102::kModes] = {"DMT.Trim.Assigns", "DMT.RWS.Assigns", "DMT.PLV.Assigns"};
const char* const kDMTSetupPageRights[CDMT102::kModes] = {"DMT.Trim.Setup.Page", "DMT.RWS.Setup.Page",
                                                          "DMT.PLV.Setup.Page"};
const char* const kDMTModeEnableRights[CDMT102::kModes] = {"DMT.Trim.Mode.Enable", "DMT.RWS.Mode.Enable",
                                                           "DMT.PLV.Mode.Enable"};

bool Ready(const WriteContext& context)
{
    return context.document && context.intercom;
}

// The keypanel of a port the description has; null otherwise.
const CKeypanel* KeypanelOf(const WriteContext& context, int port)
{
    if (port < 1 || port > context.intercom->numPorts)
        return nullptr;
    return context.document->m_keypanels.Get(port);
}

// A port whose keypanel may be written: it exists and the user may use it.
const CKeypanel* WritableKeypanel(const WriteContext& context, int port)
{
    if (IsWriteItemRestricted(ItemKind::Port, port))
        return nullptr;
    return KeypanelOf(context, port);
}

// Whether a key of the page has an assignment change on the level (of the
// talk or the listen side).
bool HasLevelChange(const CKeypanel& keypanel, int page, int keys, int level, int side)
{
    for (int key = 0; key < keys; ++key)
        if (keypanel.TestKeyLevelBit(level, page, key, side))
            return true;
    return false;
}

// ---------------------------------------------------------------- keypanels

// Code 28: the four fixed pages of one port, every key whatever its marks.
bool BuildKeyAssignments(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    const CKeypanel* keypanel = WritableKeypanel(context, d.param1);
    if (!keypanel)
        return false;
    if (!IsWriteRightHeld("KP.Talk.Assigns") || !IsWriteRightHeld("KP.Listen.Assigns")) {
        // The message carries both sides: an assignment changed on either
        // stays for a user who may send it.
        for (int page = 0; page < kFixedKeysPages; ++page) {
            bool changed = HasLevelChange(*keypanel, page, kFixedKeysPerPage, 0, 0);
            for (int level = 0; level < kFixedTalkLevels && !changed; ++level)
                changed = HasLevelChange(*keypanel, page, kFixedKeysPerPage, level, 1);
            if (changed) {
                context.NoteRefusedForRight();
                break;
            }
        }
        return false;
    }
    ByteWriter out = StartPayload(message);
    out.u16be(uint16_t(d.param1 - 1));
    out.u8(uint8_t(d.param2));
    out.u8(uint8_t(d.param3));
    for (int page = 0; page < kFixedKeysPages; ++page) {
        for (int key = 0; key < kFixedKeysPerPage; ++key)
            for (int level = 0; level < kFixedTalkLevels; ++level)
                PutAssignment(out, keypanel->GetKeyAssn(key, level, page, 1));
        for (int key = 0; key < kFixedKeysPerPage; ++key)
            PutAssignment(out, keypanel->GetKeyAssn(key, 0, page, 0));
    }
    return FinishPayload(message, MsgCode::SetKeyAssignments, out);
}

// Code 180: the changed key levels of one setup page.
bool BuildPageKeyAssignments(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    const CKeypanel* keypanel = WritableKeypanel(context, d.param1);
    if (!keypanel)
        return false;
    const CIntercom& icom = *context.intercom;
    const int page = d.param2;
    const int keys = icom.keysPerPage;
    const int talkLevels = icom.talkLevels;
    const int listenLevels = icom.listenLevels;
    const bool talkAllowed = IsWriteRightHeld("KP.Talk.Assigns");
    const bool listenAllowed = IsWriteRightHeld("KP.Listen.Assigns");

    ByteWriter out = StartPayload(message);
    out.u16be(uint16_t(d.param1 - 1));
    out.u8(uint8_t(page));
    out.u8(uint8_t(talkLevels));
    out.u8(uint8_t(listenLevels));
    out.u16be(uint16_t(keys));
    // One key bitmap per level, talk levels first.
    std::vector<PresenceBitmap> bitmaps;
    for (int level = 0; level < talkLevels + listenLevels; ++level)
        bitmaps.push_back(PutPresenceBitmap(out, keys));
    int sent = 0;
    for (int level = 0; level < talkLevels + listenLevels; ++level) {
        const bool talk = level < talkLevels;
        const int sideLevel = talk ? level : level - talkLevels;
        const int side = talk ? 1 : 0;
        if (!(talk ? talkAllowed : listenAllowed)) {
            if (HasLevelChange(*keypanel, page, keys, sideLevel, side))
                context.NoteRefusedForRight();
            continue;
        }
        for (int key = 0; key < keys; ++key) {
            if (!keypanel->TestKeyLevelBit(sideLevel, page, key, side))
                continue;
            MarkPresent(message, bitmaps[size_t(level)], key);
            PutAssignment(out, keypanel->GetKeyAssn(key, sideLevel, page, side));
            ++sent;
        }
    }
    return sent > 0 && FinishPayload(message, MsgCode::SetPageKeyAssignments, out);
}

// Codes 26 and 175: the restrict or latch-disable bits of every page of
// the ports that have a change of them, all bits run on.
bool BuildSetupPageBits(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context, bool latch)
{
    if (!IsWriteRightHeld(latch ? "KP.Latch.Disables" : "KP.Key.Restricts"))
        return false;
    const CIntercom& icom = *context.intercom;
    const int first = d.param1;
    const int count = d.param2;
    const int pages = icom.pagesPerPort;
    const int keys = icom.keysPerPage;
    ByteWriter out = StartPayload(message);
    PutRangeHeader(out, first, count);
    const PresenceBitmap presence = PutPresenceBitmap(out, count);
    if (!out.ok())
        return false;
    std::vector<bool> bits;
    int included = 0;
    for (int i = 0; i < count; ++i) {
        const int port = first + i;
        const CKeypanel* keypanel = WritableKeypanel(context, port);
        if (!keypanel)
            continue;
        bool changed = false;
        for (int page = 0; page < pages && !changed; ++page)
            for (int key = 0; key < keys && !changed; ++key)
                for (int talk = 0; talk <= 1 && !changed; ++talk)
                    changed = latch ? keypanel->IsLatchDisableChanged(page, talk, key)
                                    : keypanel->IsRestrictChanged(page, talk, key);
        if (!changed)
            continue;
        MarkPresent(message, presence, i);
        ++included;
        for (int page = 0; page < pages; ++page)
            for (int talk = 1; talk >= 0; --talk)
                for (int key = 0; key < keys; ++key)
                    bits.push_back(latch ? keypanel->TestLatchDisableBit(page, talk, key)
                                         : keypanel->TestRestrictBit(page, talk, key));
    }
    if (included == 0)
        return false;
    PutBits(out, bits);
    return FinishPayload(message, latch ? MsgCode::SetLatchDisables : MsgCode::SetKeyRestricts, out);
}

// Code 243: the labels of one setup page that changed; with text the keys
// that have a label, without text the keys whose label was removed.
bool BuildKeyLabels(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    if (!IsWriteRightHeld("KP.Key.Labels") && !IsWriteRightHeld("KP.Talk.Assigns"))
        return false;
    const CKeypanel* keypanel = WritableKeypanel(context, d.param1);
    if (!keypanel)
        return false;
    const CSetupPage* page = keypanel->GetSetupPage(d.param2);
    if (!page)
        return false;
    const int keys = context.intercom->keysPerPage;
    const bool withText = d.param3 != 0;
    ByteWriter out = StartPayload(message);
    out.u16be(uint16_t(d.param1 - 1));
    out.u8(uint8_t(d.param2));
    out.u8(0);
    out.u8(uint8_t(keys));
    out.u8(withText ? 1 : 0);
    const PresenceBitmap bitmap = PutPresenceBitmap(out, keys);
    if (!out.ok())
        return false;
    int sent = 0;
    for (int key = 0; key < keys; ++key) {
        if (!page->IsLabelChanged(key))
            continue;
        // The stored labels themselves: a keypanel whose labels are switched
        // off still has them, and they must not go out as removals.
        std::string label;
        const bool hasLabel = keypanel->Labels().GetLabel(d.param2, key, label);
        if (hasLabel != withText)
            continue;
        MarkPresent(message, bitmap, key);
        ++sent;
        if (withText)
            out.text(label, kLabelChars);
    }
    return sent > 0 && FinishPayload(message, MsgCode::SetKeyLabels, out);
}

// Codes 8 and 183: a fixed number of bytes per port with its own change mark.
bool BuildSetupPageMap(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    if (!IsWriteRightHeld("KP.Setup.Page.Map"))
        return false;
    ByteWriter out = StartPayload(message);
    PutRangeHeader(out, d.param1, d.param2);
    const PresenceBitmap presence = PutPresenceBitmap(out, d.param2);
    if (!out.ok())
        return false;
    int included = 0;
    for (int i = 0; i < d.param2; ++i) {
        const CKeypanel* keypanel = WritableKeypanel(context, d.param1 + i);
        if (!keypanel || !keypanel->pageMapChanged)
            continue;
        MarkPresent(message, presence, i);
        ++included;
        const uint8_t positions[CKeypanel::kPanelPositions] = {
            uint8_t(keypanel->pageMap[0]), uint8_t(keypanel->pageMap[1]), uint8_t(keypanel->pageMap[2]),
            uint8_t(keypanel->pageMap[3])};
        PutNibbles(out, positions);
    }
    return included > 0 && FinishPayload(message, MsgCode::SetSetupPageMap, out);
}

bool BuildKeypanelType(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    if (!IsWriteRightHeld("KP.Keypanel.Type"))
        return false;
    ByteWriter out = StartPayload(message);
    PutRangeHeader(out, d.param1, d.param2);
    const PresenceBitmap presence = PutPresenceBitmap(out, d.param2);
    if (!out.ok())
        return false;
    int included = 0;
    for (int i = 0; i < d.param2; ++i) {
        const int port = d.param1 + i;
        if (port < 1 || port > context.intercom->numPorts || IsWriteItemRestricted(ItemKind::KeypanelType, port))
            continue;
        const CKeypanelConfiguration* configuration = context.document->m_panelConfigurations.Get(port);
        if (!configuration || !configuration->typesChanged)
            continue;
        MarkPresent(message, presence, i);
        ++included;
        out.bytes(configuration->userType.data(), configuration->userType.size());
    }
    return included > 0 && FinishPayload(message, MsgCode::SetKeypanelType, out);
}

// Code 211: no right and no port rule; once the intercom has the flags the
// message always goes, so the intercom learns the flags of the whole run.
bool BuildLeaveListenActive(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    const CIntercom& icom = *context.intercom;
    if (!icom.HasCapability(kCapLeaveListenActive))
        return false;
    const int pages = icom.pagesPerPort;
    ByteWriter out = StartPayload(message);
    PutRangeHeader(out, d.param1, d.param2);
    const PresenceBitmap presence = PutPresenceBitmap(out, d.param2);
    if (!out.ok())
        return false;
    for (int i = 0; i < d.param2; ++i) {
        const CKeypanel* keypanel = KeypanelOf(context, d.param1 + i);
        if (!keypanel)
            continue;
        bool changed = false;
        std::vector<bool> flags(size_t(std::max(pages, 0)), false);
        for (int page = 0; page < pages; ++page) {
            const CSetupPage* p = keypanel->GetSetupPage(page);
            if (!p)
                continue;
            changed = changed || p->leaveListenActiveChanged;
            flags[size_t(page)] = p->leaveListenActive != 0;
        }
        if (!changed)
            continue;
        MarkPresent(message, presence, i);
        PutBits(out, flags);
    }
    // A run too long for one message is not cut short: nothing goes and the
    // marks stay, so the transfer must ask for shorter runs.
    return FinishPayload(message, MsgCode::SetLeaveListenActive, out);
}

// ---------------------------------------------------------------- DMT-102

const CDMT102* WritableDMT(const WriteContext& context, int panel)
{
    if (panel < 1 || panel > context.intercom->numPanels || IsWriteItemRestricted(ItemKind::DMT102, panel))
        return nullptr;
    return context.document->m_dmt102s.Get(panel);
}

// The wire value of a DMT-102 key of a unit.
uint16_t DMTKeyOnWire(uint32_t value, int unit)
{
    if (unit == kDMTUnitPLV)
        return value == kDMTNoKey ? 0 : uint16_t(value);
    return value == kDMTNoKey ? uint16_t(kDMTNoKey) : uint16_t(value - 1);
}

// Code 43: the changed keys of one unit of one panel.
bool BuildDMTKeyAssignments(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    const int unit = d.param2;
    if (unit < 0 || unit >= CDMT102::kModes || !IsWriteRightHeld(kDMTAssignRights[unit]))
        return false;
    const CDMT102* dmt = WritableDMT(context, d.param1);
    if (!dmt)
        return false;
    const int firstKey = d.param3;
    const int count = d.param4;
    ByteWriter out = StartPayload(message);
    out.u8(uint8_t(d.param1 - 1));
    out.u8(uint8_t(unit));
    out.u8(uint8_t(firstKey));
    out.u8(uint8_t(count));
    const PresenceBitmap presence = PutPresenceBitmap(out, count);
    if (!out.ok())
        return false;
    const int end = std::min(firstKey + count, kDMTKeysPerUnit);
    int sent = 0;
    for (int key = std::max(firstKey, 0); key < end; ++key) {
        const int page = key / CDMT102::kKeysPerPage;
        const int onPage = key % CDMT102::kKeysPerPage;
        if (!dmt->IsKeyChanged(page, unit, onPage))
            continue;
        const CDMTSetupPage* p = dmt->Page(unit, page);
        MarkPresent(message, presence, key - firstKey);
        out.u16be(DMTKeyOnWire(p->keys[size_t(onPage)], unit));
        ++sent;
    }
    return sent > 0 && FinishPayload(message, MsgCode::SetDMTKeyAssignments, out);
}

// The panels p1 .. p1 + p2 - 1 that the description has.
int ClippedPanelCount(int first, int count, int panels)
{
    if (first < 1 || count <= 0)
        return 0;
    return std::max(0, std::min(count, panels - first + 1));
}

// Code 45: the active setup page of one unit.
bool BuildDMTSetupPages(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    const int unit = d.param3;
    if (unit < 0 || unit >= CDMT102::kModes || !IsWriteRightHeld(kDMTSetupPageRights[unit]))
        return false;
    const int count = ClippedPanelCount(d.param1, d.param2, context.intercom->numPanels);
    ByteWriter out = StartPayload(message);
    out.u8(uint8_t(d.param1 - 1));
    out.u8(uint8_t(count));
    out.u8(uint8_t(unit));
    const PresenceBitmap presence = PutPresenceBitmap(out, count);
    if (!out.ok())
        return false;
    int included = 0;
    for (int i = 0; i < count; ++i) {
        const CDMT102* dmt = WritableDMT(context, d.param1 + i);
        if (!dmt || !dmt->setupPageChanged[size_t(unit)])
            continue;
        MarkPresent(message, presence, i);
        out.u8(uint8_t(dmt->setupPage[size_t(unit)]));
        ++included;
    }
    return included > 0 && FinishPayload(message, MsgCode::SetDMTSetupPages, out);
}

// Code 187: the units' enables, 1 = enabled.
bool BuildDMTModeEnables(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context)
{
    bool allowed[CDMT102::kModes];
    for (int unit = 0; unit < CDMT102::kModes; ++unit)
        allowed[unit] = IsWriteRightHeld(kDMTModeEnableRights[unit]);
    const int count = ClippedPanelCount(d.param1, d.param2, context.intercom->numPanels);
    ByteWriter out = StartPayload(message);
    out.u8(uint8_t(d.param1 - 1));
    out.u8(uint8_t(count));
    const PresenceBitmap presence = PutPresenceBitmap(out, count);
    if (!out.ok())
        return false;
    int included = 0;
    for (int i = 0; i < count; ++i) {
        const CDMT102* dmt = WritableDMT(context, d.param1 + i);
        if (!dmt)
            continue;
        bool changed = false;
        for (int unit = 0; unit < CDMT102::kModes; ++unit)
            changed = changed || (allowed[unit] && dmt->IsModeEnableChanged(unit));
        if (!changed)
            continue;
        uint8_t enables = 0;
        for (int unit = 0; unit < CDMT102::kModes; ++unit)
            if (dmt->IsModeEnabled(unit))
                enables |= uint8_t(1u << unit);
        MarkPresent(message, presence, i);
        out.u8(enables);
        ++included;
    }
    return included > 0 && FinishPayload(message, MsgCode::SetDMTModeEnables, out);
}

// ---------------------------------------------------------------- RWS-32 and MFL-32

// The codes of one panel family.
struct PanelFamilyCodes {
    int keyAssignments, keyRestricts, setupRestricts, setupPageMap;
};
constexpr PanelFamilyCodes kRWSCodes{MsgCode::SetRWSKeyAssignments, MsgCode::SetRWSKeyRestricts,
                                     MsgCode::SetRWSSetupRestricts, MsgCode::SetRWSSetupPageMap};
constexpr PanelFamilyCodes kMFLCodes{MsgCode::SetMFLKeyAssignments, MsgCode::SetMFLKeyRestricts,
                                     MsgCode::SetMFLSetupRestricts, MsgCode::SetMFLSetupPageMap};

// The panel of a family the description has and the user may use.
const CAssignmentPanel* WritablePanel(const WriteContext& context, int kind, int panel)
{
    if (panel < 1 || panel > context.intercom->numPanels || IsWriteItemRestricted(kind, panel))
        return nullptr;
    if (kind == ItemKind::MFL32)
        return context.document->m_mfl32s.Get(panel);
    return context.document->m_rws32s.Get(panel);
}

const CAssignmentPanelPage* PanelPage(const CAssignmentPanel& panel, int page, bool firstSet)
{
    if (page < 0 || page >= CAssignmentPanel::kPagesPerSet)
        return nullptr;
    return firstSet ? &panel.pages1[size_t(page)] : &panel.pages2[size_t(page)];
}

// Sixteen key bits in the shared bit order, low byte first.
void PutKeyBits(ByteWriter& out, const CBitArray* bits)
{
    uint16_t word = 0;
    for (int key = 0; key < CAssignmentPanel::kKeysPerPage; ++key)
        if (bits && bits->GetAt(key))
            word |= uint16_t(1u << key);
    out.u16le(word);
}

// 232 / 265: the changed keys of a run of pages of one panel.
bool BuildPanelKeyAssignments(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context,
                              const AssignmentPanelFamily& family, int code)
{
    if (!IsWriteRightHeld(family.keyAssigns) || d.param4 <= 0 || d.param4 > kMaxPanelPagesOnWire)
        return false;
    const CAssignmentPanel* panel = WritablePanel(context, family.kind, d.param1);
    if (!panel)
        return false;
    const bool firstSet = d.param2 != 0;
    ByteWriter out = StartPayload(message);
    out.u16be(uint16_t(d.param1 - 1));
    out.u8(firstSet ? 1 : 0);
    out.u8(uint8_t(d.param3));
    out.u8(uint8_t(d.param4));
    out.u8(kPanelKeysPerPage);
    int sent = 0;
    for (int i = 0; i < d.param4; ++i) {
        const CAssignmentPanelPage* page = PanelPage(*panel, d.param3 + i, firstSet);
        PutKeyBits(out, page ? &page->keyChanged : nullptr);
        if (!page)
            continue;
        for (int key = 0; key < CAssignmentPanel::kKeysPerPage; ++key) {
            if (!page->keyChanged.GetAt(key))
                continue;
            PutAssignment(out, page->keys[size_t(key)]);
            ++sent;
        }
    }
    return sent > 0 && FinishPayload(message, code, out);
}

// The header shared by the per-panel tables of a family.
PresenceBitmap PutPanelTableHeader(ByteWriter& out, int first, int count, bool firstSet, int pages, bool keysByte)
{
    out.u16be(uint16_t(first - 1));
    out.u16be(uint16_t(count));
    out.u8(firstSet ? 1 : 0);
    out.u8(uint8_t(pages));
    if (keysByte)
        out.u8(kPanelKeysPerPage);
    return PutPresenceBitmap(out, count);
}

// The per-panel tables of a family share one layout: the header, the
// presence bitmap, then the entries of each panel that has a change.
// changed(panel, firstSet, pages) picks the panels; write(out, panel,
// firstSet, pages) lays out the entries of one picked panel.
template <typename Changed, typename Write>
bool BuildPanelTable(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context, int kind, int code,
                     bool keysByte, Changed changed, Write write)
{
    const bool firstSet = d.param3 != 0;
    const int pages = std::clamp(d.param4, 0, kMaxPanelPagesOnWire);
    const int count = ClippedPanelCount(d.param1, d.param2, context.intercom->numPanels);
    ByteWriter out = StartPayload(message);
    const PresenceBitmap presence = PutPanelTableHeader(out, d.param1, count, firstSet, pages, keysByte);
    if (!out.ok())
        return false;
    int included = 0;
    for (int i = 0; i < count; ++i) {
        const CAssignmentPanel* panel = WritablePanel(context, kind, d.param1 + i);
        if (!panel || !changed(*panel, firstSet, pages))
            continue;
        MarkPresent(message, presence, i);
        ++included;
        write(out, *panel, firstSet, pages);
    }
    return included > 0 && FinishPayload(message, code, out);
}

// 234 / 267: the key restricts of the panels with a restrict change.
bool BuildPanelKeyRestricts(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context,
                            const AssignmentPanelFamily& family, int code)
{
    if (!IsWriteRightHeld(family.keyAssigns) || !IsWriteRightHeld(family.keyRestricts))
        return false;
    return BuildPanelTable(
        d, message, context, family.kind, code, true,
        [](const CAssignmentPanel& panel, bool firstSet, int pages) {
            for (int p = 0; p < pages; ++p) {
                const CAssignmentPanelPage* page = PanelPage(panel, p, firstSet);
                if (page && page->restrictChanged.GetCount() > 0)
                    return true;
            }
            return false;
        },
        [](ByteWriter& out, const CAssignmentPanel& panel, bool firstSet, int pages) {
            for (int p = 0; p < pages; ++p) {
                const CAssignmentPanelPage* page = PanelPage(panel, p, firstSet);
                PutKeyBits(out, page ? &page->restrictChanged : nullptr);
                PutKeyBits(out, page ? &page->restrictBits : nullptr);
            }
        });
}

// 236 / 269: the page locks of the panels with a lock change.
bool BuildPanelSetupRestricts(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context,
                              const AssignmentPanelFamily& family, int code)
{
    if (!IsWriteRightHeld(family.setupRestricts))
        return false;
    return BuildPanelTable(
        d, message, context, family.kind, code, false,
        [](const CAssignmentPanel& panel, bool firstSet, int pages) {
            for (int p = 0; p < pages; ++p) {
                const CAssignmentPanelPage* page = PanelPage(panel, p, firstSet);
                if (page && page->pageLockChanged)
                    return true;
            }
            return false;
        },
        [](ByteWriter& out, const CAssignmentPanel& panel, bool firstSet, int pages) {
            std::vector<bool> changed(size_t(pages), false), locked(size_t(pages), false);
            for (int p = 0; p < pages; ++p) {
                if (const CAssignmentPanelPage* page = PanelPage(panel, p, firstSet)) {
                    changed[size_t(p)] = page->pageLockChanged != 0;
                    locked[size_t(p)] = page->pageLock != 0;
                }
            }
            PutBits(out, changed);
            PutBits(out, locked);
        });
}

// 238 / 271: the page each physical panel shows.
bool BuildPanelSetupPageMap(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context,
                            const AssignmentPanelFamily& family, int code)
{
    if (!IsWriteRightHeld(family.setupPageMap))
        return false;
    return BuildPanelTable(
        d, message, context, family.kind, code, false,
        [](const CAssignmentPanel& panel, bool firstSet, int) {
            const auto& changed = firstSet ? panel.panelPageChanged1 : panel.panelPageChanged2;
            return std::any_of(changed.begin(), changed.end(), [](uint32_t c) { return c != 0; });
        },
        [](ByteWriter& out, const CAssignmentPanel& panel, bool firstSet, int entries) {
            const auto& shown = firstSet ? panel.panelPage1 : panel.panelPage2;
            for (int e = 0; e < entries; ++e)
                out.u8(e < CAssignmentPanel::kPanelsPerSet ? uint8_t(shown[size_t(e)]) : kNoPanelPage);
        });
}

bool BuildPanelFamilyMessage(const CMsgDescriptor& d, CMEROMsg& message, const WriteContext& context,
                             const AssignmentPanelFamily& family, const PanelFamilyCodes& codes)
{
    if (d.code == codes.keyAssignments)
        return BuildPanelKeyAssignments(d, message, context, family, d.code);
    if (d.code == codes.keyRestricts)
        return BuildPanelKeyRestricts(d, message, context, family, d.code);
    if (d.code == codes.setupRestricts)
        return BuildPanelSetupRestricts(d, message, context, family, d.code);
    return BuildPanelSetupPageMap(d, message, context, family, d.code);
}

} // namespace

int LeaveListenActivePortsPerMessage(const CIntercom& icom)
{
    const size_t perPort = BitmapBytes(icom.pagesPerPort);
    constexpr size_t kHeader = 4;
    int ports = std::max<int>(icom.numPorts, 1);
    while (ports > 1 && kHeader + BitmapBytes(ports) + size_t(ports) * perPort > kMaxMessageData)
        --ports;
    return ports;
}

bool BuildKeyWriteMessage(const CMsgDescriptor& descriptor, CMEROMsg& message, const WriteContext& context)
{
    if (!Ready(context))
        return false;
    switch (descriptor.code) {
    case MsgCode::SetKeyAssignments: return BuildKeyAssignments(descriptor, message, context);
    case MsgCode::SetPageKeyAssignments: return BuildPageKeyAssignments(descriptor, message, context);
    case MsgCode::SetKeyRestricts: return BuildSetupPageBits(descriptor, message, context, false);
    case MsgCode::SetLatchDisables: return BuildSetupPageBits(descriptor, message, context, true);
    case MsgCode::SetKeyLabels: return BuildKeyLabels(descriptor, message, context);
    case MsgCode::SetSetupPageMap: return BuildSetupPageMap(descriptor, message, context);
    case MsgCode::SetKeypanelType: return BuildKeypanelType(descriptor, message, context);
    case MsgCode::SetLeaveListenActive: return BuildLeaveListenActive(descriptor, message, context);
    case MsgCode::SetDMTKeyAssignments: return BuildDMTKeyAssignments(descriptor, message, context);
    case MsgCode::SetDMTSetupPages: return BuildDMTSetupPages(descriptor, message, context);
    case MsgCode::SetDMTModeEnables: return BuildDMTModeEnables(descriptor, message, context);
    case kRWSCodes.keyAssignments:
    case kRWSCodes.keyRestricts:
    case kRWSCodes.setupRestricts:
    case kRWSCodes.setupPageMap:
        return BuildPanelFamilyMessage(descriptor, message, context, CRWS32::kFamily, kRWSCodes);
    case kMFLCodes.keyAssignments:
    case kMFLCodes.keyRestricts:
    case kMFLCodes.setupRestricts:
    case kMFLCodes.setupPageMap:
        return BuildPanelFamilyMessage(descriptor, message, context, CMFL32::kFamily, kMFLCodes);
    default: return false;
    }
}
