#pragma once
// One setup page of a keypanel: 16 keys with their talk and listen
// assignments, the restrict and latch-disable bits of each key side, the
// page option, and the change marks of all of them. Not a data object of its
// own: the keypanel holds its pages and carries their records.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/FixedBits.h"
#include "model/ListenKey.h"
#include "model/TalkKey.h"

class ByteWriter;
class CIntercom;

// Form codes of the setup page record. The fixed form has 16 keys, two talk
// and one listen level whatever the intercom uses; every other code means the
// variable form of the current description. The code travels on its own: a
// variable page can be 202 bytes long too (12 keys with four levels, or 16
// keys with one talk and two listen levels) and must keep its own layout.
constexpr int kSetupPageFixedForm = 202;
constexpr int kSetupPageVariableForm = 0;

class CSetupPage {
public:
    static constexpr int kKeys = 16;

    // Every member has its initializer. Written out rather than defaulted so
    // that a keypanel's array of pages is not zeroed before it is built.
    CSetupPage() {}
    CSetupPage(const CSetupPage&) = default;
    // Every key, every bit set, the page option and its change mark.
    CSetupPage& operator=(const CSetupPage&) = default;

    // Record size of keys keys with talk and listen levels.
    static size_t PageRecordSize(int keys, int talk, int listen);
    // Record size of a form: 202 for the fixed one, else from the description.
    static size_t RecordSize(int form, const CIntercom& icom);

    bool TestRestrictBit(int key, int talk) const;
    bool TestLatchDisableBit(int key, int talk) const;
    bool IsRestrictChanged(int key, int talk) const;
    bool IsLatchDisableChanged(int key, int talk) const;
    // Set or clear the bit; true only when it changed and notify marked it.
    bool SetRestrictBit(int key, int notify, int talk, int value);
    bool SetLatchDisableBit(int key, int notify, int talk, int value);

    KeyAssn GetKeyAssn(int key, int level, int talk) const;
    // Stores through KeyAssn::Assign; true when the slot changed, marked
    // under its level when notify.
    bool SetKeyAssn(const KeyAssn& assignment, int key, int level, int talk, int notify, const CIntercom& icom);
    bool TestKeyLevelBit(int level, int key, int talk) const;

    void MarkLabelChanged(int key);
    bool IsLabelChanged(int key) const { return labelChanged.GetAt(key); }

    // Any pending assignment, restrict or latch change; the page option and
    // the labels do not count.
    bool IsModified() const;
    // Clears every change mark, the label marks unless kept; true when label
    // marks remain.
    bool ClearChanges(int keepLabelChanges);

    bool Contains(const KeyAssn& assignment) const;
    // Replaces find (the empty assignment: anything assigned) by replacement
    // on every slot in FILE mode; otherwise only on slots that already have a
    // pending change, because the intercom holds the others. Each replaced
    // slot is marked; returns how many were replaced.
    int ReplaceAssignment(const KeyAssn& find, const KeyAssn& replacement, bool fileMode);

    // Writes the page record of form into out (the size RecordSize gives);
    // false and nothing written when out is too small.
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom);
    void EncodeTo(ByteWriter& out, int form, const CIntercom& icom) const;
    // Reads a page record of keys keys with talk and listen levels (the
    // writer's geometry). asEdit applies it as a user edit under the key
    // rights; validate empties assignments the user may not use. false and
    // nothing changed when record is shorter than PageRecordSize.
    bool Decode(std::span<const uint8_t> record, bool validate, int asEdit, int keys, int talk, int listen,
                const CIntercom& icom);

    // One mark per key, held in the page.
    using KeyBits = CFixedBits<kKeys>;

    std::array<CTalkKey, kKeys> talkKeys;
    std::array<CListenKey, kKeys> listenKeys;
    KeyBits talkRestrict, listenRestrict;
    KeyBits talkLatchDisable, listenLatchDisable;
    int leaveListenActive = 0; // only meaningful with capability 62

    std::array<KeyBits, CTalkKey::kLevels> talkLevelChanged{};
    std::array<KeyBits, CListenKey::kLevels> listenLevelChanged{};
    KeyBits talkRestrictChanged, listenRestrictChanged;
    KeyBits talkLatchChanged, listenLatchChanged;
    int leaveListenActiveChanged = 0;
    KeyBits labelChanged;

private:
    static const KeyBits& Side(const KeyBits& talkSet, const KeyBits& listenSet, int talk)
    {
        return talk ? talkSet : listenSet;
    }
    static bool SetBit(KeyBits& bits, KeyBits& changed, int key, int notify, int value);
};
