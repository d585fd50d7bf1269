/*
 * Moves a DMT-102 panel between its 416-byte record and memory, and keeps the marks of pending
 * user edits. Decode walks the record mode by mode, hands each 34-byte page piece to DecodeKeys
 * and then checks the keys against the intercom's counts; Encode writes the same layout back. A
 * plain load stores values without marking them, while an edit is filtered by the user's rights
 * and marks what it takes. Page marks live in the pages and the modified state in the panel, so
 * the panel's methods have to set both.
 */
#include "panels/DMT102.h"

#include "icom/ItemKind.h"
#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"

namespace {

// Bytes of one mode in the record: its active page and four pages of keys.
constexpr size_t kModeSize = 1 + CDMT102::kPagesPerMode * CDMTSetupPage::kRecordSize;
constexpr uint8_t kReservedByte = 0;

// Per mode: what its keys hold and the rights that guard it.
struct ModeInfo {
    int keyKind;
    const char* assigns;
    const char* enable;
    const char* setupPage;
};
// Indexed by mode number, so the order has to match the order of the modes in the record.
constexpr ModeInfo kModeInfo[CDMT102::kModes] = {
    {ItemKind::Port, "DMT.Trim.Assigns", "DMT.Trim.Mode.Enable", "DMT.Trim.Setup.Page"},
    {ItemKind::IFB, "DMT.RWS.Assigns", "DMT.RWS.Mode.Enable", "DMT.RWS.Setup.Page"},
    {ItemKind::Port, "DMT.PLV.Assigns", "DMT.PLV.Mode.Enable", "DMT.PLV.Setup.Page"},
};

// A key value that names an item (0 names none).
bool NamesItem(uint32_t value) { return value != 0 && value != CDMTSetupPage::kNoKey; }

} // namespace

CDMTSetupPage::CDMTSetupPage() : keyChanged(kKeys)
{
    keys.fill(kNoKey);
}

void CDMTSetupPage::DecodeKeys(std::span<const uint8_t> piece, int asEdit, int keyTable)
{
    ByteReader in(piece);
    const UserRights& rights = CurrentRights();
    for (int k = 0; k < kKeys; ++k) {
        const uint32_t value = in.u16le();
        // Keys read before the piece ran out stay stored; the rest keep their old values.
        if (in.failed())
            return;
        if (!asEdit) {
            keys[size_t(k)] = value;
            continue;
        }
        // Only the new value is checked. 0 and 0xFFFF name no item and skip the test, so an edit
        // can clear a key whatever it held before.
        if (NamesItem(value) && rights.IsItemRestrictedInTable(int(value), keyTable))
            continue;
        keys[size_t(k)] = value;
        // A page has no link to its panel, so only the key is marked here and Decode calls
        // SetModified.
        keyChanged.SetAt(k, true);
    }
}

void CDMTSetupPage::EncodeKeys(ByteWriter& out) const
{
    for (uint32_t key : keys)
        out.u16le(uint16_t(key));
    out.u8(kReservedByte);
    out.u8(kReservedByte);
}

CDMT102::CDMT102() : modeEnabled(kModes), modeEnabledChanged(kModes)
{
    modeEnabled.SetAll(true);
}

CDMT102& CDMT102::operator=(const CDMT102& source)
{
    if (&source == this)
        return *this;
    AssignState(source);
    shownMode = source.shownMode;
    setupPage = source.setupPage;
    setupPageChanged = source.setupPageChanged;
    modeEnabled = source.modeEnabled;
    modeEnabledChanged = source.modeEnabledChanged;
    pages = source.pages;
    return *this;
}

CDMTSetupPage* CDMT102::Page(int mode, int page)
{
    if (mode < 0 || mode >= kModes || page < 0 || page >= kPagesPerMode)
        return nullptr;
    // Mode 2, page 3 gives 2 * 4 + 3 = 11, the last of the 12 pages.
    return &pages[size_t(mode * kPagesPerMode + page)];
}

const CDMTSetupPage* CDMT102::Page(int mode, int page) const
{
    return const_cast<CDMT102*>(this)->Page(mode, page);
}

bool CDMT102::IsKeyChanged(int page, int mode, int key) const
{
    const CDMTSetupPage* p = Page(mode, page);
    return p && p->keyChanged.GetAt(key);
}

bool CDMT102::SetModeEnabled(int mode, int on, int userEdit)
{
    // An equal value returns before anything is marked, unlike Decode, which marks an enable bit
    // it takes as an edit even when it is the same.
    if (mode < 0 || mode >= kModes || modeEnabled.GetAt(mode) == (on != 0))
        return false;
    modeEnabled.SetAt(mode, on != 0);
    if (userEdit) {
        modeEnabledChanged.SetAt(mode, true);
        SetModified();
    }
    return true;
}

void CDMT102::ClearChanges()
{
    ClearModified();
    setupPageChanged.fill(0);
    modeEnabledChanged.SetAll(false);
    for (CDMTSetupPage& page : pages)
        page.keyChanged.SetAll(false);
}

int CDMT102::Decode(std::span<const uint8_t> record, int, int, int number, int, int asEdit,
                    const CIntercom& icom)
{
    // The whole size is checked before any field is touched, so a short record leaves the panel as
    // it was. Extra bytes at the end are ignored.
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    const UserRights& rights = CurrentRights();
    // Number 0 skips this check on the panel itself; the rights of each mode are still tested
    // below.
    if (asEdit && number != 0 &&
        rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(ItemKind::DMT102)))
        return 0;

    ByteReader in(record);
    in.skip(1); // the shown mode is the view's own
    for (int m = 0; m < kModes; ++m) {
        const ModeInfo& mode = kModeInfo[m];
        // Takes all 137 bytes of the mode (1 + 4 * 34) at once, so that leaving the loop body
        // early for a missing right still has the next mode start at its own first byte.
        ByteReader modeBytes = in.sub(kModeSize);
        const uint8_t active = modeBytes.u8();
        const bool validPage = active < kPagesPerMode;
        if (!asEdit) {
            if (validPage)
                setupPage[size_t(m)] = active;
        } else if (validPage && rights.IsRightHeld(mode.setupPage)) {
            setupPage[size_t(m)] = active;
            setupPageChanged[size_t(m)] = 1;
            SetModified();
        }
        if (asEdit && !rights.IsRightHeld(mode.assigns))
            continue;

        // Ports and IFBs have separate counts and restriction tables, so both are looked up by
        // what this mode's keys hold.
        const uint32_t limit = icom.GetMaxCount(mode.keyKind);
        const int keyTable = ResourceTypeToRestrictionTable(mode.keyKind);
        for (int p = 0; p < kPagesPerMode; ++p) {
            CDMTSetupPage& page = *Page(m, p);
            page.DecodeKeys(modeBytes.view(CDMTSetupPage::kRecordSize), asEdit, keyTable);
            // Runs over the stored keys, not the record's, so in an edit a key that kept its old
            // value is checked too. With a limit of 64, key 64 stays and 65 becomes 0xFFFF; 0 is
            // below any limit and is kept.
            for (int k = 0; k < kKeysPerPage; ++k) {
                uint32_t& key = page.keys[size_t(k)];
                if (key == kNoKey || key <= limit)
                    continue;
                key = kNoKey;
                if (asEdit) {
                    page.keyChanged.SetAt(k, true);
                    SetModified();
                }
            }
        }
        // Set once the mode's keys have been gone through, even if each of them was refused.
        if (asEdit)
            SetModified();
    }

    // The bits are inverted: a set bit means the mode is off. A byte of 5 (binary 101) turns modes
    // 0 and 2 off and leaves mode 1 on.
    const uint8_t disabled = in.u8();
    for (int m = 0; m < kModes; ++m) {
        const bool on = ((disabled >> m) & 1) == 0;
        if (!asEdit) {
            modeEnabled.SetAt(m, on);
        } else if (rights.IsRightHeld(kModeInfo[m].enable)) {
            modeEnabled.SetAt(m, on);
            modeEnabledChanged.SetAt(m, true);
            SetModified();
        }
    }
    return 1;
}

bool CDMT102::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    // A buffer that is too small fails before anything is written or any mark is cleared.
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    w.u8(uint8_t(shownMode));
    for (int m = 0; m < kModes; ++m) {
        w.u8(uint8_t(setupPage[size_t(m)]));
        for (int p = 0; p < kPagesPerMode; ++p) {
            CDMTSetupPage& page = *Page(m, p);
            page.EncodeKeys(w);
            if (clearChanges)
                page.keyChanged.SetAll(false);
        }
    }
    uint8_t disabled = 0;
    for (int m = 0; m < kModes; ++m)
        if (!modeEnabled.GetAt(m))
            disabled |= uint8_t(1u << m);
    w.u8(disabled);
    // Brings the record to 1 + 3 * 137 + 1 + 3 = 416 bytes.
    w.zeros(3);
    if (clearChanges)
        ClearChanges();
    return true;
}
