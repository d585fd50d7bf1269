/*
 * Holds two sets of setup pages and, for each set, the page shown on each physical panel. The
 * accessors pick a set by firstSet and go through Page, which does the range checks for keys and
 * pages. Setters can record a change twice: on the entry itself and on the whole object. Decode
 * accepts records of other page, panel and key counts and stores what fits, whereas Encode writes
 * one fixed layout: header, both panel lists, both page sets, trailer.
 */
#include "panels/AssignmentPanel.h"

#include <algorithm>
#include <utility>

#include "platform/ByteIO.h"
#include "icom/Rights.h"

namespace {

constexpr uint8_t kRecordPagesPerSet = 8;
constexpr uint8_t kRecordSecondCount = 8; // readers ignore it
constexpr size_t kHeaderSize = 4;
constexpr size_t kTrailerSize = 8;
constexpr size_t kKeyWireSize = 4;

// Bytes of one setup page of a record with k keys per page.
size_t PageStride(size_t keys) { return keys * kKeyWireSize + (keys + 7) / 8 + 2; }

// A page number read from a record: 0..7 or none.
uint32_t ValidPage(uint8_t value)
{
    return value < CAssignmentPanel::kPagesPerSet ? value : CAssignmentPanel::kNoPage;
}

// Physical panel 0 without a page takes the lowest page the others do not show.
void FillFirstFreePage(std::array<uint32_t, CAssignmentPanel::kPanelsPerSet>& list)
{
    if (list[0] != CAssignmentPanel::kNoPage)
        return;
    // The three other panels can take at most three of the eight pages, so a free one is found.
    // With the others on 0, 1 and 3, panel 0 gets page 2.
    for (uint32_t page = 0; page < uint32_t(CAssignmentPanel::kPagesPerSet); ++page) {
        if (std::find(list.begin() + 1, list.end(), page) == list.end()) {
            list[0] = page;
            return;
        }
    }
}

// The rights of one decode: all held for the setup's own data.
struct EditRights {
    // The defaults let a decode that is not an edit pass without asking for rights; an edit
    // overwrites all four.
    bool keyAssigns = true;
    bool keyRestricts = true;
    bool setupRestricts = true;
    bool setupPageMap = true;
};

// One setup page of a record with keyCount keys per page.
void PageFromBytes(CAssignmentPanelPage& page, ByteReader in, size_t keyCount, int asEdit, const EditRights& rights,
                   int applyAssignmentRights, const CIntercom& icom)
{
    const size_t stored = std::min<size_t>(keyCount, CAssignmentPanelPage::kKeys);
    if (asEdit && !rights.keyAssigns) {
        // The assignments are passed over, not left unread, so that the restrict bits and the lock
        // are still found in their place.
        in.skip(keyCount * kKeyWireSize);
    } else {
        for (size_t i = 0; i < keyCount; ++i) {
            // Each assignment is consumed even when the page has no key for it, which keeps the
            // reader in step with the record.
            const std::span<const uint8_t> wire = in.view(kKeyWireSize);
            if (i < stored)
                page.keys[i] = KeyAssn::FromWire(wire, applyAssignmentRights != 0, icom);
        }
    }

    // Only the bits the record holds: with eight keys or fewer that is one
    // byte, and the byte after it is the page lock.
    const std::span<const uint8_t> restrict = in.view((keyCount + 7) / 8);
    // In an edit, restricts need the right to assign keys as well as their own.
    if (!asEdit || (rights.keyRestricts && rights.keyAssigns)) {
        // Whole bytes are taken, up to the page's key count. A record with fewer keys leaves the
        // restricts beyond its bytes as they were.
        const int bits = int(std::min<size_t>(restrict.size() * 8, CAssignmentPanelPage::kKeys));
        for (int k = 0; k < bits; ++k) {
            if (asEdit)
                page.restrictChanged.SetAt(k, true);
            // Key 0 is the lowest bit of the first byte; key 10 is bit 2 of byte 1.
            page.restrictBits.SetAt(k, (restrict[size_t(k / 8)] >> (k % 8)) & 1);
        }
    }

    const uint8_t lock = in.u8();
    if (!asEdit) {
        // Any value other than 0 counts as locked and is stored as 1, the form PageToBytes writes.
        page.pageLock = lock ? 1 : 0;
    } else if (rights.setupRestricts) {
        page.pageLock = lock ? 1 : 0;
        page.pageLockChanged = 1;
    }

    // Only keys the record supplied are marked, whether or not their assignment differs.
    if (asEdit && rights.keyAssigns)
        page.keyChanged.SetRange(0, int(stored), true);
}

// Writes the page in the order PageFromBytes reads it; the last zero fills the closing byte
// counted by PageStride.
void PageToBytes(const CAssignmentPanelPage& page, ByteWriter& w)
{
    for (const KeyAssn& key : page.keys) {
        uint8_t wire[kKeyWireSize];
        key.ToWire(wire);
        w.bytes(wire, kKeyWireSize);
    }
    w.bytes(page.restrictBits.Bytes());
    w.u8(page.pageLock ? 1 : 0);
    w.u8(0);
}

} // namespace

CAssignmentPanelPage::CAssignmentPanelPage() : restrictBits(kKeys), keyChanged(kKeys), restrictChanged(kKeys)
{
    keys.fill(KeyAssn::Empty());
}

void CAssignmentPanelPage::ClearChanges()
{
    keyChanged.SetAll(false);
    restrictChanged.SetAll(false);
    pageLockChanged = 0;
}

const CAssignmentPanelPage* CAssignmentPanel::Page(int page, int key, int firstSet) const
{
    // The one range check for the key and page accessors: they index keys and bits without a test
    // of their own, so a null result must end the call.
    if (page < 0 || page >= kPagesPerSet || key < 0 || key >= kKeysPerPage)
        return nullptr;
    return &(firstSet ? pages1 : pages2)[size_t(page)];
}

CAssignmentPanelPage* CAssignmentPanel::Page(int page, int key, int firstSet)
{
    // The cast is sound because this overload is called on a non-const panel, whose pages are not
    // const either.
    return const_cast<CAssignmentPanelPage*>(std::as_const(*this).Page(page, key, firstSet));
}

void CAssignmentPanel::GetKeyAssn(KeyAssn& out, int page, int key, int firstSet) const
{
    const CAssignmentPanelPage* p = Page(page, key, firstSet);
    out = p ? p->keys[size_t(key)] : KeyAssn::Empty();
}

bool CAssignmentPanel::SetKeyAssn(int page, const KeyAssn& assignment, int key, int markChanged, int firstSet,
                                  const CIntercom& icom)
{
    CAssignmentPanelPage* p = Page(page, key, firstSet);
    if (!p)
        return false;
    const bool changed = KeyAssn::Assign(p->keys[size_t(key)], assignment, icom);
    if (markChanged) {
        // The key's mark needs a real change, while the object's mark below follows markChanged
        // alone.
        if (changed)
            p->keyChanged.SetAt(key, true);
        SetModified();
    }
    return changed;
}

int CAssignmentPanel::IsKeyRestricted(int page, int key, int firstSet) const
{
    const CAssignmentPanelPage* p = Page(page, key, firstSet);
    return p && p->restrictBits.GetAt(key) ? 1 : 0;
}

bool CAssignmentPanel::SetKeyRestricted(int key, int page, int restricted, int markChanged, int firstSet)
{
    CAssignmentPanelPage* p = Page(page, key, firstSet);
    if (!p)
        return false;
    const bool changed = p->restrictBits.GetAt(key) != (restricted != 0);
    p->restrictBits.SetAt(key, restricted != 0);
    if (markChanged) {
        if (changed)
            p->restrictChanged.SetAt(key, true);
        SetModified();
    }
    return changed;
}

int CAssignmentPanel::IsKeyChanged(int page, int key, int firstSet) const
{
    const CAssignmentPanelPage* p = Page(page, key, firstSet);
    return p && p->keyChanged.GetAt(key) ? 1 : 0;
}

int CAssignmentPanel::IsRestrictChanged(int page, int key, int firstSet) const
{
    const CAssignmentPanelPage* p = Page(page, key, firstSet);
    return p && p->restrictChanged.GetAt(key) ? 1 : 0;
}

bool CAssignmentPanel::SetPanelPage(int index, uint32_t page, int markChanged, int firstSet)
{
    // Besides real pages, the value for no page is accepted, so a panel can be set to show
    // nothing.
    if (index < 0 || index >= kPanelsPerSet || (page >= uint32_t(kPagesPerSet) && page != kNoPage))
        return false;
    uint32_t& entry = (firstSet ? panelPage1 : panelPage2)[size_t(index)];
    // False stands both for a refused value and for one already set.
    if (entry == page)
        return false;
    entry = page;
    if (markChanged) {
        (firstSet ? panelPageChanged1 : panelPageChanged2)[size_t(index)] = 1;
        SetModified();
    }
    return true;
}

int CAssignmentPanel::IsPanelPageChanged(int index, int firstSet) const
{
    if (index < 0 || index >= kPanelsPerSet)
        return 0;
    return (firstSet ? panelPageChanged1 : panelPageChanged2)[size_t(index)] ? 1 : 0;
}

void CAssignmentPanel::ClearChanges()
{
    for (CAssignmentPanelPage& page : pages1)
        page.ClearChanges();
    for (CAssignmentPanelPage& page : pages2)
        page.ClearChanges();
    panelPageChanged1.fill(0);
    panelPageChanged2.fill(0);
    ClearModified();
}

int CAssignmentPanel::Decode(std::span<const uint8_t> record, int, int, int number, int option, int asEdit,
                             const CIntercom& icom)
{
    if (record.size() < kHeaderSize)
        return kDecodeShortRecord;
    // Header bytes 0, 2 and 3 give the geometry; byte 1 is not used.
    const size_t pagesPerSet = record[0];
    const size_t listLength = record[2];
    const size_t keysPerPage = record[3];
    const size_t stride = PageStride(keysPerPage);
    // The eight bytes after the pages are part of every record, as written.
    if (record.size() < kHeaderSize + 2 * listLength + 2 * pagesPerSet * stride + kTrailerSize)
        return kDecodeShortRecord;

    const UserRights& user = CurrentRights();
    // A restricted item refuses the whole edit; the rights below each cover one part of the
    // record, and missing one only leaves that part alone.
    if (asEdit && number != 0 &&
        user.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(m_family->kind)))
        return 0;
    EditRights rights;
    if (asEdit) {
        rights.keyAssigns = user.IsRightHeld(m_family->keyAssigns);
        rights.keyRestricts = user.IsRightHeld(m_family->keyRestricts);
        rights.setupRestricts = user.IsRightHeld(m_family->setupRestricts);
        rights.setupPageMap = user.IsRightHeld(m_family->setupPageMap);
    }

    ByteReader in(record);
    in.skip(kHeaderSize);
    for (int set = 0; set < 2; ++set) {
        auto& list = set == 0 ? panelPage1 : panelPage2;
        auto& listChanged = set == 0 ? panelPageChanged1 : panelPageChanged2;
        for (size_t i = 0; i < listLength; ++i) {
            // Read before the tests below, so that entries not stored still move the reader on.
            const uint32_t page = ValidPage(in.u8());
            // The panel has four physical panels per set; further entries
            // are passed over.
            if (i >= size_t(kPanelsPerSet))
                continue;
            if (!asEdit) {
                list[i] = page;
            } else if (rights.setupPageMap) {
                list[i] = page;
                listChanged[i] = 1;
                SetModified();
            }
        }
        // Runs after the whole list is read, because the free page depends on the other panels'
        // entries.
        FillFirstFreePage(list);
    }

    for (int set = 0; set < 2; ++set) {
        auto& pages = set == 0 ? pages1 : pages2;
        for (size_t p = 0; p < pagesPerSet; ++p) {
            // Each page gets a reader of its own over exactly one stride. Whatever PageFromBytes
            // leaves unread, such as the closing byte, cannot shift the next page.
            const ByteReader bytes = in.sub(stride);
            // The option argument arrives here as applyAssignmentRights, which is passed on when
            // assignments are read from their wire form.
            if (p < pages.size())
                PageFromBytes(pages[p], bytes, keysPerPage, asEdit, rights, option, icom);
        }
    }

    if (asEdit && (rights.keyAssigns || rights.keyRestricts || rights.setupRestricts || rights.setupPageMap))
        SetModified();
    return 1;
}

bool CAssignmentPanel::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    // Too small a buffer is refused before anything is written or any mark is cleared.
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    w.u8(kRecordPagesPerSet);
    w.u8(kRecordSecondCount);
    w.u8(kPanelsPerSet);
    w.u8(kKeysPerPage);
    // Both panel lists come before the first page, in the order Decode reads them.
    for (uint32_t page : panelPage1)
        w.u8(uint8_t(page));
    for (uint32_t page : panelPage2)
        w.u8(uint8_t(page));
    for (auto* pages : {&pages1, &pages2}) {
        for (CAssignmentPanelPage& page : *pages) {
            PageToBytes(page, w);
            if (clearChanges)
                page.ClearChanges();
        }
    }
    // Decode counts these bytes in its length check, so a record without them would be refused as
    // short.
    w.zeros(kTrailerSize);
    if (clearChanges)
        ClearChanges();
    return true;
}
