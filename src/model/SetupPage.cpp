/*
 * Keeps the key assignments and key bits of one page and converts them to and from a packed
 * record. The setters store a value and, on request, set a matching change mark; those marks drive
 * IsModified and decide which slots ReplaceAssignment may touch outside file mode. Encode and
 * Decode walk the same field order: talk assignments, listen assignments, four bit sets, an option
 * byte and a closing byte. Encode takes its geometry from the form and the description, whereas
 * Decode is told the geometry the record was written with.
 */
#include "model/SetupPage.h"

#include <algorithm>

#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"

namespace {

// Capability of the page option "leave listen active".
constexpr int kCapLeaveListenActive = 62;

// Field sizes in bytes for one record layout, used by EncodeTo to step through the record.
struct PageGeometry {
    int keys;
    int talkBytes;   // per key
    int listenBytes; // per key
    int bitBytes;    // per bit set
};

PageGeometry GeometryOf(int form, const CIntercom& icom)
{
    // These sizes must agree with PageRecordSize, which sizes the buffer: 16 * (8 + 4) bytes of
    // assignments, 4 * 2 bytes of bits and 2 closing bytes make 202.
    if (form == kSetupPageFixedForm)
        return {16, 8, 4, 2};
    const int keys = icom.keysPerPage;
    // Bits are rounded up to whole bytes, so 12 keys take two bytes per set.
    return {keys, 4 * icom.talkLevels, 4 * icom.listenLevels, (keys + 7) / 8};
}

// A bit set as a record field of n bytes: its first bytes, zeros beyond.
void WriteBits(ByteWriter& out, const CSetupPage::KeyBits& bits, int n)
{
    const std::span<const uint8_t> bytes = bits.Bytes();
    // The field keeps its full width even when the set is shorter, so that the fields after it
    // stay in place.
    for (int i = 0; i < n; ++i)
        out.u8(size_t(i) < bytes.size() ? bytes[size_t(i)] : 0);
}

// A record field of field.size() bytes into a bit set: bits the field does not
// cover (keys beyond the writer's key count) are cleared, bytes beyond the set
// dropped.
void ReadBits(CSetupPage::KeyBits& bits, std::span<const uint8_t> field)
{
    const std::span<uint8_t> bytes = bits.Bytes();
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i < field.size() ? field[i] : 0;
}

} // namespace

size_t CSetupPage::PageRecordSize(int keys, int talk, int listen)
{
    // Negative counts are taken as zero before the conversion to size_t, which would otherwise
    // turn them into huge sizes.
    const size_t k = size_t(std::max(keys, 0));
    // Four bytes per assignment, four bit sets, then the option byte and the closing byte. For 12
    // keys with 4 talk and 2 listen levels: 4 * 12 * 6 + 4 * 2 + 2 = 298.
    return 4 * k * size_t(std::max(talk, 0) + std::max(listen, 0)) + 4 * ((k + 7) / 8) + 2;
}

size_t CSetupPage::RecordSize(int form, const CIntercom& icom)
{
    if (form == kSetupPageFixedForm)
        return PageRecordSize(16, 2, 1);
    return PageRecordSize(icom.keysPerPage, icom.talkLevels, icom.listenLevels);
}

bool CSetupPage::TestRestrictBit(int key, int talk) const
{
    return Side(talkRestrict, listenRestrict, talk).GetAt(key);
}

bool CSetupPage::TestLatchDisableBit(int key, int talk) const
{
    return Side(talkLatchDisable, listenLatchDisable, talk).GetAt(key);
}

bool CSetupPage::IsRestrictChanged(int key, int talk) const
{
    return Side(talkRestrictChanged, listenRestrictChanged, talk).GetAt(key);
}

bool CSetupPage::IsLatchDisableChanged(int key, int talk) const
{
    return Side(talkLatchChanged, listenLatchChanged, talk).GetAt(key);
}

bool CSetupPage::SetBit(KeyBits& bits, KeyBits& changed, int key, int notify, int value)
{
    // A key out of range and a bit that already has the value are both answered with false and
    // leave no mark.
    if (key < 0 || key >= bits.GetSize() || bits.GetAt(key) == (value != 0))
        return false;
    bits.SetAt(key, value != 0);
    // A silent change is stored but answered with false, so the result tells whether a mark was
    // set, not whether the bit differs.
    if (!notify)
        return false;
    changed.SetAt(key, true);
    return true;
}

bool CSetupPage::SetRestrictBit(int key, int notify, int talk, int value)
{
    return talk ? SetBit(talkRestrict, talkRestrictChanged, key, notify, value)
                : SetBit(listenRestrict, listenRestrictChanged, key, notify, value);
}

bool CSetupPage::SetLatchDisableBit(int key, int notify, int talk, int value)
{
    return talk ? SetBit(talkLatchDisable, talkLatchChanged, key, notify, value)
                : SetBit(listenLatchDisable, listenLatchChanged, key, notify, value);
}

KeyAssn CSetupPage::GetKeyAssn(int key, int level, int talk) const
{
    // A bad key is caught here, a bad level by the key's own GetAt; both read as the empty
    // assignment.
    if (key < 0 || key >= kKeys)
        return KeyAssn::Empty();
    return talk ? talkKeys[size_t(key)].GetAt(level) : listenKeys[size_t(key)].GetAt(level);
}

bool CSetupPage::SetKeyAssn(const KeyAssn& assignment, int key, int level, int talk, int notify,
                            const CIntercom& icom)
{
    // The level limit depends on the side: level 3 exists for talk keys but not for listen keys.
    // It must be checked before the slot is indexed directly below.
    const int levels = talk ? CTalkKey::kLevels : CListenKey::kLevels;
    if (key < 0 || key >= kKeys || level < 0 || level >= levels)
        return false;
    KeyAssn& slot = talk ? talkKeys[size_t(key)].assignments[size_t(level)]
                         : listenKeys[size_t(key)].assignments[size_t(level)];
    if (!KeyAssn::Assign(slot, assignment, icom))
        return false;
    // Reached only after a real change, so storing an equal assignment leaves no mark.
    if (notify)
        (talk ? talkLevelChanged[size_t(level)] : listenLevelChanged[size_t(level)]).SetAt(key, true);
    return true;
}

bool CSetupPage::TestKeyLevelBit(int level, int key, int talk) const
{
    if (level < 0 || level >= (talk ? CTalkKey::kLevels : CListenKey::kLevels))
        return false;
    return (talk ? talkLevelChanged[size_t(level)] : listenLevelChanged[size_t(level)]).GetAt(key);
}

void CSetupPage::MarkLabelChanged(int key) { labelChanged.SetAt(key, true); }

bool CSetupPage::IsModified() const
{
    // The level sets are listed one by one, four for talk and two for listen. A key side that
    // gains a level needs its set added here, or changes on that level go unnoticed.
    const KeyBits* sets[] = {&talkLatchChanged,      &listenLatchChanged,    &talkRestrictChanged,
                               &listenRestrictChanged, &talkLevelChanged[0],   &talkLevelChanged[1],
                               &talkLevelChanged[2],   &talkLevelChanged[3],   &listenLevelChanged[0],
                               &listenLevelChanged[1]};
    return std::any_of(std::begin(sets), std::end(sets), [](const KeyBits* s) { return s->Any(); });
}

bool CSetupPage::ClearChanges(int keepLabelChanges)
{
    for (KeyBits& s : talkLevelChanged)
        s.SetAll(false);
    for (KeyBits& s : listenLevelChanged)
        s.SetAll(false);
    talkRestrictChanged.SetAll(false);
    listenRestrictChanged.SetAll(false);
    talkLatchChanged.SetAll(false);
    listenLatchChanged.SetAll(false);
    leaveListenActiveChanged = 0;
    if (!keepLabelChanges)
        labelChanged.SetAll(false);
    // Can be true only when the caller kept the label marks; otherwise they were cleared just
    // above.
    return labelChanged.Any();
}

// An empty assignment asks whether the page has anything assigned, since the keys' Contains treats
// it that way.
bool CSetupPage::Contains(const KeyAssn& assignment) const
{
    for (int k = 0; k < kKeys; ++k)
        if (talkKeys[size_t(k)].Contains(assignment) || listenKeys[size_t(k)].Contains(assignment))
            return true;
    return false;
}

int CSetupPage::ReplaceAssignment(const KeyAssn& find, const KeyAssn& replacement, bool fileMode)
{
    int count = 0;
    for (int k = 0; k < kKeys; ++k) {
        for (int level = 0; level < CTalkKey::kLevels; ++level) {
            KeyBits& changed = talkLevelChanged[size_t(level)];
            // The mark is tested first, so outside file mode an unmarked slot is not even
            // compared.
            if ((fileMode || changed.GetAt(k)) && talkKeys[size_t(k)].ReplaceAt(level, find, replacement)) {
                changed.SetAt(k, true);
                // Slots are counted, not keys: a key holding the assignment on two talk levels
                // adds 2 when both may be replaced.
                ++count;
            }
        }
        for (int level = 0; level < CListenKey::kLevels; ++level) {
            KeyBits& changed = listenLevelChanged[size_t(level)];
            if ((fileMode || changed.GetAt(k)) && listenKeys[size_t(k)].ReplaceAt(level, find, replacement)) {
                changed.SetAt(k, true);
                ++count;
            }
        }
    }
    return count;
}

bool CSetupPage::Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom)
{
    // The size check comes before any write, and the writer is confined to exactly this many bytes
    // even when the buffer is larger.
    const size_t size = RecordSize(form, icom);
    if (out.size() < size)
        return false;
    ByteWriter w(out.first(size));
    EncodeTo(w, form, icom);
    // The label marks go as well, because 0 is passed for keeping them.
    if (clearChanges)
        ClearChanges(0);
    return w.ok();
}

void CSetupPage::EncodeTo(ByteWriter& out, int form, const CIntercom& icom) const
{
    const PageGeometry g = GeometryOf(form, icom);
    // A description with more keys per page than a page holds still gets a
    // complete record: the keys it lacks go out empty.
    static const CTalkKey kNoTalkKey;
    // Static, so the empty keys are built once and shared by later calls.
    static const CListenKey kNoListenKey;
    // Each side's fields are taken from the writer at once and filled key
    // by key: this runs for every page of every keypanel.
    const size_t keys = size_t(g.keys);
    // An empty span, from a level count of zero or a lack of room, ends the loop below before
    // subspan is called on it.
    const std::span<uint8_t> talkFields = out.place(keys * size_t(g.talkBytes));
    for (size_t k = 0; k < keys && !talkFields.empty(); ++k)
        (k < kKeys ? talkKeys[k] : kNoTalkKey).Write(talkFields.subspan(k * size_t(g.talkBytes), size_t(g.talkBytes)));
    const std::span<uint8_t> listenFields = out.place(keys * size_t(g.listenBytes));
    for (size_t k = 0; k < keys && !listenFields.empty(); ++k)
        (k < kKeys ? listenKeys[k] : kNoListenKey)
            .Write(listenFields.subspan(k * size_t(g.listenBytes), size_t(g.listenBytes)));
    WriteBits(out, talkRestrict, g.bitBytes);
    WriteBits(out, listenRestrict, g.bitBytes);
    WriteBits(out, talkLatchDisable, g.bitBytes);
    WriteBits(out, listenLatchDisable, g.bitBytes);
    // The option goes out as 0 when the intercom lacks the capability, whatever the member holds.
    out.u8(icom.HasCapability(kCapLeaveListenActive) && leaveListenActive ? 0x01 : 0x00);
    out.u8(0);
}

bool CSetupPage::Decode(std::span<const uint8_t> record, bool validate, int asEdit, int keys, int talk, int listen,
                        const CIntercom& icom)
{
    // Checked before anything is stored, so a refused record leaves the page as it was. Negative
    // counts are refused here because PageRecordSize would quietly take them as zero.
    if (keys < 0 || talk < 0 || listen < 0 || record.size() < PageRecordSize(keys, talk, listen))
        return false;
    const UserRights& rights = CurrentRights();
    // Data that is not an edit needs no right. In an edit, a side without its right keeps its
    // assignments, restricts and latch disables.
    const bool talkAllowed = !asEdit || rights.IsRightHeld("KP.Talk.Assigns");
    const bool listenAllowed = !asEdit || rights.IsRightHeld("KP.Listen.Assigns");
    // The record may describe more keys than the intercom uses or the page can hold; only keys
    // below this limit are stored.
    const int keysHeld = std::min<int>(icom.keysPerPage, kKeys);

    ByteReader in(record);
    for (int k = 0; k < keys; ++k) {
        // The view is taken before the test, so the reader moves on past keys that are not stored.
        // Without that, the later fields would be read from the wrong place.
        const std::span<const uint8_t> wire = in.view(size_t(4 * talk));
        if (talkAllowed && k < keysHeld)
            talkKeys[size_t(k)].Read(talk, wire, validate, icom);
    }
    for (int k = 0; k < keys; ++k) {
        const std::span<const uint8_t> wire = in.view(size_t(4 * listen));
        if (listenAllowed && k < keysHeld)
            listenKeys[size_t(k)].Read(listen, wire, validate, icom);
    }

    // The width follows the record's key count, not the page's: a record of 8 keys has one byte
    // per set, and ReadBits then clears keys 8 to 15.
    const size_t bitBytes = size_t(keys + 7) / 8;
    const std::span<const uint8_t> talkRestrictBits = in.view(bitBytes);
    const std::span<const uint8_t> listenRestrictBits = in.view(bitBytes);
    const std::span<const uint8_t> talkLatchBits = in.view(bitBytes);
    const std::span<const uint8_t> listenLatchBits = in.view(bitBytes);

    // Restricts and latch disables of a side go with the right to assign that side.
    struct BitField {
        const char* right;
        KeyBits& talkBits;
        KeyBits& talkChanged;
        std::span<const uint8_t> talkField;
        KeyBits& listenBits;
        KeyBits& listenChanged;
        std::span<const uint8_t> listenField;
    };
    const BitField fields[] = {
        {"KP.Key.Restricts", talkRestrict, talkRestrictChanged, talkRestrictBits, listenRestrict,
         listenRestrictChanged, listenRestrictBits},
        {"KP.Latch.Disables", talkLatchDisable, talkLatchChanged, talkLatchBits, listenLatchDisable,
         listenLatchChanged, listenLatchBits},
    };
    for (const BitField& f : fields) {
        if (!asEdit) {
            ReadBits(f.talkBits, f.talkField);
            ReadBits(f.listenBits, f.listenField);
            continue;
        }
        // An edit needs two rights per set: the one for the kind of bit and, below, the one for
        // assigning that side. Missing either leaves bits and marks untouched.
        if (!rights.IsRightHeld(f.right))
            continue;
        if (talkAllowed) {
            // The whole side is marked without comparing old and new bits.
            f.talkChanged.SetAll(true);
            ReadBits(f.talkBits, f.talkField);
        }
        if (listenAllowed) {
            f.listenChanged.SetAll(true);
            ReadBits(f.listenBits, f.listenField);
        }
    }

    // The page option needs no right of its own.
    const uint8_t options = in.u8();
    if (asEdit)
        leaveListenActiveChanged = 1;
    // Only bit 0 counts, and without the capability the option is stored as 0.
    leaveListenActive = icom.HasCapability(kCapLeaveListenActive) ? (options & 0x01) : 0;

    if (asEdit) {
        // Marks only levels that exist in the record, in the intercom's description and in the
        // key. With 4 levels in the record and 2 in use, levels 0 and 1 are marked.
        const int talkLevels = std::min({talk, int(icom.talkLevels), CTalkKey::kLevels});
        const int listenLevels = std::min({listen, int(icom.listenLevels), CListenKey::kLevels});
        for (int level = 0; talkAllowed && level < talkLevels; ++level)
            talkLevelChanged[size_t(level)].SetRange(0, keys, true);
        for (int level = 0; listenAllowed && level < listenLevels; ++level)
            listenLevelChanged[size_t(level)].SetRange(0, keys, true);
    }
    return true;
}
