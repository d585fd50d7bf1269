// The replies about the further panel families (DMT-102, RWS-32, MFL-32)
// and the networked PXB-16 GPIO units. A field changes only when it differs
// from the received value and holds no pending user edit; a reply that does
// not have the size its request calls for is ignored whole; a panel or unit
// beyond the configured count or the document's array is skipped alone.

#include <array>

#include "comm/ReplyDispatcher.h"
#include "comm/ReplyFamilies.h"
#include "devices/PXB16.h"
#include "icom/KeyAssn.h"
#include "model/MEROeditDoc.h"
#include "panels/AssignmentPanel.h"
#include "panels/DMT102.h"
#include "panels/MFL32.h"
#include "panels/RWS32.h"
#include "platform/ByteIO.h"
#include "icom/Intercom.h"

namespace {

// Used for both the size check and the read buffer of the key assignments handler, so the bytes
// demanded and the bytes read per key stay equal.
constexpr size_t kPackedAssnSize = 3;
// DMT-102: keys of one mode (four pages of 16), the mode whose keys hold
// port numbers as they are, and the mode-enable bits a reply byte carries.
constexpr uint32_t kDmtKeysPerMode = CDMT102::kPagesPerMode * CDMT102::kKeysPerPage;
constexpr int kDmtPlainMode = 2;
constexpr uint32_t kDmtNoKey = CDMT102::kNoKey;
// RWS-32 and MFL-32: physical panels whose page setting a page map reply
// fills; a page byte of 8 or more shows none.
constexpr uint32_t kPageMapEntriesStored = CAssignmentPanel::kPanelsPerSet;
constexpr int kPagesPerSet = CAssignmentPanel::kPagesPerSet;

// Rounds up to whole bytes: 0 bits take 0 bytes, 8 take 1 and 9 take 2. The bit list handlers
// compare reply sizes with this, so a last partial byte counts in full.
size_t BitBytes(uint32_t bits) { return (size_t(bits) + 7) / 8; }

// Both pointers are needed before a handler looks up a panel, because the configured counts come
// from icom and the objects from doc.
bool Ready(const ReplyContext& context) { return context.doc && context.icom; }

// ---- DMT-102 ----

CDMT102* Dmt(ReplyContext& context, uint32_t panel)
{
    // Panel numbers start at 1, while the requests carry them one lower; callers add the 1 before
    // they come here. The result can be null, and callers test it for each item instead of
    // dropping the reply.
    if (panel < 1 || panel > context.icom->numPanels)
        return nullptr;
    return context.doc->m_dmt102s.Get(int(panel));
}

// Fills keys of one mode of one panel. The request names panel, mode, first key and count in a
// byte each, and the reply carries two bytes per key without saying which key they belong to, so
// the position comes from the request alone.
bool OnDmtKeyAssignmentsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    const uint32_t panel = uint32_t(req.u8()) + 1;
    const uint32_t mode = req.u8();
    const uint32_t firstKey = req.u8();
    const uint32_t count = req.u8();
    // The exact size is settled before the loop, so the two-byte reads below cannot run short: a
    // count of 16 calls for 32 bytes.
    if (!Ready(context) || req.failed() || pair.ReplyData().size() != size_t(count) * 2)
        return true;
    CDMT102* dmt = Dmt(context, panel);
    ByteReader in(pair.ReplyData());
    for (uint32_t i = 0; i < count; ++i) {
        // Read before any test that may skip the key; otherwise the values after a skipped key
        // would land one key too early.
        const uint32_t wire = in.u16be();
        // The port mode sends its numbers as they are, 0 for none; the
        // others one lower than they are shown, 0xFFFF for none.
        uint32_t value;
        // In the plain mode a received 7 is stored as 7 and 0 becomes kDmtNoKey. In the other
        // modes 0 is stored as 1 and 6 as 7, and kDmtNoKey is caught first so that it is not
        // raised by one.
        if (mode == kDmtPlainMode)
            value = wire == 0 ? kDmtNoKey : wire;
        else
            value = wire == kDmtNoKey ? kDmtNoKey : wire + 1;
        const uint32_t key = firstKey + i;
        // A key beyond its mode's four pages would land in the next mode.
        if (!dmt || key >= kDmtKeysPerMode)
            continue;
        // The key number counts through the whole mode: with 16 keys to a page, key 37 is slot 5
        // of page 2.
        CDMTSetupPage* page = dmt->Page(int(mode), int(key / CDMT102::kKeysPerPage));
        if (!page)
            continue;
        const int slot = int(key % CDMT102::kKeysPerPage);
        // The pending mark is kept per slot, so an edited key holds its value while its neighbours
        // on the page still take theirs.
        if (page->keys[size_t(slot)] == value || page->keyChanged.GetAt(slot))
            continue;
        page->keys[size_t(slot)] = value;
    }
    NotifyFrame(context, 42, 0);
    return true;
}

// One setup page byte per panel for a run of panels, all for the single mode the request names.
bool OnDmtSetupPagesReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    const uint32_t first = uint32_t(req.u8()) + 1;
    const uint32_t count = req.u8();
    const uint32_t mode = req.u8();
    if (!Ready(context) || req.failed() || pair.ReplyData().size() != count)
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        CDMT102* dmt = Dmt(context, first + i);
        // The mode is the index into setupPage and setupPageChanged, so it must be below kModes; a
        // larger one skips the panels, and the frame is still told.
        if (!dmt || mode >= uint32_t(CDMT102::kModes))
            continue;
        const uint32_t value = pair.ReplyData()[i];
        if (dmt->setupPage[mode] == value || dmt->setupPageChanged[mode])
            continue;
        dmt->setupPage[mode] = value;
        pair.itemsChanged = 1;
    }
    NotifyFrame(context, 44, 0);
    return true;
}

// One byte per panel with a bit for each mode. The comparison with the stored bits is left to the
// document's setter, whose nonzero result is taken as a change.
bool OnDmtModeEnablesReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    const uint32_t first = uint32_t(req.u8()) + 1;
    const uint32_t count = req.u8();
    if (!Ready(context) || req.failed() || pair.ReplyData().size() != count)
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t disabled = pair.ReplyData()[i];
        // The intercom reports the modes switched off.
        for (int mode = 0; mode < CDMT102::kModes; ++mode)
            if (context.doc->SetDMT102Bit(int(first + i), mode, (disabled >> mode) & 1 ? 0 : 1, 0))
                pair.itemsChanged = 1;
    }
    NotifyFrame(context, 186, 0);
    return true;
}

// ---- RWS-32 and MFL-32 ----

// The twins differ in their array and setters: family 0 is the RWS-32, 1
// the MFL-32.
CAssignmentPanel* FamilyPanel(ReplyContext& context, int family, uint32_t panel)
{
    if (panel < 1 || panel > context.icom->numPanels)
        return nullptr;
    // The casts give both branches the common base type, which the conditional operator needs
    // because the two arrays are of different types.
    const CItemArray& array = family == 0 ? static_cast<const CItemArray&>(context.doc->m_rws32s)
                                          : static_cast<const CItemArray&>(context.doc->m_mfl32s);
    // The cast gives null for an empty entry as well as for an object of another type, so one test
    // in the caller covers both.
    return dynamic_cast<CAssignmentPanel*>(array.GetAt(int(panel)));
}

// The 0 is the same for both families; a nonzero result tells the caller that something changed.
int SetFamilyKey(CMEROeditDoc& doc, int family, int panel, int key, int firstSet, int page, const KeyAssn& assn)
{
    return family == 0 ? doc.SetRWS32KeyAssignment(panel, key, 0, firstSet, page, assn)
                       : doc.SetMFL32KeyAssignment(panel, key, 0, firstSet, page, assn);
}

int SetFamilyRestrict(CMEROeditDoc& doc, int family, int panel, int key, int firstSet, int page, int value)
{
    return family == 0 ? doc.SetRWS32KeyRestricted(panel, key, 0, firstSet, page, value)
                       : doc.SetMFL32KeyRestricted(panel, key, 0, firstSet, page, value);
}

// The page value comes before the set and the physical panel here, unlike the key setters, where
// the value is last. The arguments are plain integers, so a swap would compile unnoticed.
int SetFamilyPage(CMEROeditDoc& doc, int family, int panel, int pageValue, int firstSet, int physicalPanel)
{
    return family == 0 ? doc.SetRWS32PageSetting(panel, pageValue, firstSet, physicalPanel, 0)
                       : doc.SetMFL32PageSetting(panel, pageValue, firstSet, physicalPanel, 0);
}

// Panels p, n with the set flag: bytes 0-1 first panel - 1, 2-3 count, 4 set.
struct PanelRange {
    // The first panel number, already counted from 1, so panel i of the range is first + i without
    // a further 1.
    uint32_t first = 0, count = 0;
    int firstSet = 0;
    // The request reader as it stands after byte 4. Handlers take their own trailing bytes, such
    // as page and key counts, from here.
    ByteReader rest;
};

// Reads the five bytes that the range requests share. The result speaks for these bytes alone: a
// caller that goes on reading from rest must also test rest.failed().
bool ReadPanelRange(const CMERODualMsg& pair, PanelRange& range)
{
    ByteReader req(pair.RequestData());
    range.first = uint32_t(req.u16be()) + 1;
    range.count = req.u16be();
    range.firstSet = req.u8() != 0 ? 1 : 0;
    // Copied after the five reads, so the copy carries on at byte 5.
    range.rest = req;
    return req.ok();
}

// Key assignments of one panel and set, page by page and key by key. The request names a first
// page and a page count, but its keys start at 0.
bool OnPanelKeyAssignmentsReply(CMERODualMsg& pair, ReplyContext& context, int family)
{
    ByteReader req(pair.RequestData());
    const int panel = int(req.u16be()) + 1;
    const int firstSet = req.u8() != 0 ? 1 : 0;
    const int firstPage = req.u8();
    const uint32_t pages = req.u8();
    const uint32_t keys = req.u8();
    // Two pages of 32 keys call for 2 * 32 * 3 = 192 bytes. With the product matched exactly, the
    // reads in the loops stay inside the data.
    if (!Ready(context) || req.failed() || pair.ReplyData().size() != size_t(pages) * keys * kPackedAssnSize)
        return true;
    ByteReader in(pair.ReplyData());
    for (uint32_t i = 0; i < pages; ++i) {
        for (uint32_t j = 0; j < keys; ++j) {
            uint8_t bytes[kPackedAssnSize];
            for (auto& b : bytes)
                b = in.u8();
            const KeyAssn assn = KeyAssn::UnpackWire(std::span<const uint8_t>(bytes, kPackedAssnSize));
            if (SetFamilyKey(*context.doc, family, panel, int(j), firstSet, firstPage + int(i), assn))
                pair.itemsChanged = 1;
        }
    }
    // Both families share this handler, so the reply's own code tells the frame which one was
    // refreshed.
    NotifyFrame(context, uintptr_t(pair.reply.code), firstSet);
    return true;
}

// Restrict bits ordered by panel, then page, then key. A page's bits start on a fresh byte, so
// they are cut out page by page.
bool OnPanelKeyRestrictsReply(CMERODualMsg& pair, ReplyContext& context, int family)
{
    PanelRange range;
    const bool ok = ReadPanelRange(pair, range);
    // These reads may fail too; the counts are not used until the test below has passed both parts
    // of the request.
    const uint32_t pages = range.rest.u8();
    const uint32_t keys = range.rest.u8();
    if (!Ready(context) || !ok || range.rest.failed())
        return true;
    const size_t perPage = BitBytes(keys);
    // With 32 keys a page takes 4 bytes, so two panels of three pages call for 24.
    if (pair.ReplyData().size() != size_t(range.count) * pages * perPage)
        return true;
    size_t at = 0;
    for (uint32_t i = 0; i < range.count; ++i) {
        const int panel = int(range.first + i);
        // The offset moves with the page and is not reset between panels, which keeps it in step
        // with the reply.
        for (uint32_t page = 0; page < pages; ++page, at += perPage) {
            const auto bits = pair.ReplyData().subspan(at, perPage);
            for (uint32_t key = 0; key < keys; ++key)
                if (SetFamilyRestrict(*context.doc, family, panel, int(key), range.firstSet, int(page),
                                      ReplyBit(bits, key) ? 1 : 0))
                    pair.itemsChanged = 1;
        }
    }
    NotifyFrame(context, uintptr_t(pair.reply.code), range.firstSet);
    return true;
}

// One lock bit per page for a run of panels. This handler writes the page objects itself and so
// checks value and pending mark here.
bool OnPanelSetupRestrictsReply(CMERODualMsg& pair, ReplyContext& context, int family)
{
    PanelRange range;
    const bool ok = ReadPanelRange(pair, range);
    const uint32_t pages = range.rest.u8();
    if (!Ready(context) || !ok || range.rest.failed())
        return true;
    const size_t perPanel = BitBytes(pages);
    if (pair.ReplyData().size() != size_t(range.count) * perPanel)
        return true;
    for (uint32_t i = 0; i < range.count; ++i) {
        CAssignmentPanel* panel = FamilyPanel(context, family, range.first + i);
        if (!panel)
            continue;
        const auto bits = pair.ReplyData().subspan(i * perPanel, perPanel);
        auto& set = range.firstSet ? panel->pages1 : panel->pages2;
        // Pages beyond the set are dropped, but the next panel still starts perPanel bytes on, a
        // stride taken from the page count of the request.
        for (uint32_t k = 0; k < pages && k < uint32_t(kPagesPerSet); ++k) {
            CAssignmentPanelPage& page = set[k];
            const int32_t value = ReplyBit(bits, k) ? 1 : 0;
            if (page.pageLock == value || page.pageLockChanged)
                continue;
            page.pageLock = value;
            pair.itemsChanged = 1;
        }
    }
    NotifyFrame(context, uintptr_t(pair.reply.code), range.firstSet);
    return true;
}

// One page byte per physical panel for each panel of the range, stored through the family's page
// setter.
bool OnPanelSetupPageMapReply(CMERODualMsg& pair, ReplyContext& context, int family)
{
    PanelRange range;
    const bool ok = ReadPanelRange(pair, range);
    const uint32_t entries = range.rest.u8();
    if (!Ready(context) || !ok || range.rest.failed())
        return true;
    if (pair.ReplyData().size() != size_t(range.count) * entries)
        return true;
    for (uint32_t i = 0; i < range.count; ++i) {
        const int panel = int(range.first + i);
        for (uint32_t j = 0; j < entries && j < kPageMapEntriesStored; ++j) {
            // The index uses the entries requested, not the number stored: with 6 entries per
            // panel, entry 2 of the second panel is byte 8.
            const uint8_t wire = pair.ReplyData()[size_t(i) * entries + j];
            const int page = wire < kPagesPerSet ? wire : int(CAssignmentPanel::kNoPage);
            if (SetFamilyPage(*context.doc, family, panel, page, range.firstSet, int(j)))
                pair.itemsChanged = 1;
        }
    }
    NotifyFrame(context, uintptr_t(pair.reply.code), range.firstSet);
    return true;
}

// ---- PXB-16 units ----

bool OnPXB16UnitsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    // One enable byte followed by a four-byte big-endian address; three units make 15 bytes.
    constexpr size_t kUnitBytes = 5;
    uint32_t first = 0, count = 0;
    if (!Ready(context) || !ReadPortRange(pair, first, count) || pair.ReplyData().size() != size_t(count) * kUnitBytes)
        return true;
    ByteReader in(pair.ReplyData());
    for (uint32_t i = 0; i < count; ++i) {
        // Reduced to 0 or 1, so that another nonzero byte does not look different from a stored 1.
        const int32_t enabled = in.u8() != 0 ? 1 : 0;
        const uint32_t address = in.u32be();
        // ReadPortRange gives first one lower than the unit number, hence the added 1. Both fields
        // are read before this, so a skipped unit still uses up its five bytes.
        const uint32_t unit = first + 1 + i;
        CPXB16* pxb = unit <= context.icom->numPXB16Units ? context.doc->m_pxb16s.Get(int(unit)) : nullptr;
        if (!pxb)
            continue;
        bool changed = false;
        // The two fields have separate pending marks: an edited address does not keep the enable
        // flag from being updated, nor the other way round.
        if (pxb->ethernet != enabled && !pxb->ethernetChanged) {
            pxb->ethernet = enabled;
            changed = true;
        }
        if (pxb->address != address && !pxb->addressChanged) {
            pxb->address = address;
            changed = true;
        }
        // One notice per unit, even when both fields changed.
        if (changed)
            NotifyFrame(context, CMERODualMsg::kItemChanged, intptr_t(unit));
    }
    NotifyFrame(context, 276, 0);
    return true;
}

} // namespace

// Ties each reply code to its handler. The number given for the twin families arrives as the
// handler's last argument.
void RegisterPanelReplies(ReplyHandlerTable& table)
{
    table.Register(42, OnDmtKeyAssignmentsReply);
    table.Register(44, OnDmtSetupPagesReply);
    table.Register(186, OnDmtModeEnablesReply);
    // These must agree with the family helpers, which take 0 for the RWS-32 and anything else for
    // the MFL-32.
    constexpr int kRws = 0, kMfl = 1;
    // Each MFL-32 code below lies 33 above its RWS-32 twin, as 264 does above 231.
    table.Register(231, OnPanelKeyAssignmentsReply, kRws);
    table.Register(264, OnPanelKeyAssignmentsReply, kMfl);
    table.Register(233, OnPanelKeyRestrictsReply, kRws);
    table.Register(266, OnPanelKeyRestrictsReply, kMfl);
    table.Register(235, OnPanelSetupRestrictsReply, kRws);
    table.Register(268, OnPanelSetupRestrictsReply, kMfl);
    table.Register(237, OnPanelSetupPageMapReply, kRws);
    table.Register(270, OnPanelSetupPageMapReply, kMfl);
    table.Register(276, OnPXB16UnitsReply);
}
