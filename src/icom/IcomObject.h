#pragma once
// The base of every data object of the setup: a status byte, the change
// tracking operations and the fixed-record codec that setup files, the
// clipboard and some messages share.

#include <cstddef>
#include <cstdint>
#include <span>

class CIntercom;

// Bits of the status byte.
constexpr uint8_t kStatusArchived = 0x01;   // belongs to the setup file last read or written
constexpr uint8_t kStatusModified = 0x02;   // a change the intercom or the saved file lacks
constexpr uint8_t kStatusSelected = 0x04;   // chosen for a partial save or send
constexpr uint8_t kStatusRestricted = 0x08; // the current user may not touch the item

// What Decode answers when the caller holds fewer bytes than the record.
constexpr int kDecodeShortRecord = -1;

class CIcomObject {
public:
    CIcomObject() = default;
    virtual ~CIcomObject() = default;

    // Takes over the source's modified state only; nothing on itself.
    virtual CIcomObject& AssignState(const CIcomObject& source);
    virtual void ClearModified();
    virtual void SetModified();
    // Drops every pending change mark the object holds.
    virtual void ClearChanges();
    // ownStateOnly lets objects with linked parts answer for themselves alone.
    virtual int IsModified(int ownStateOnly) const;
    virtual int TestFlags(int mask) const;
    virtual int TestFlag1() const;
    virtual int TestFlag4() const;
    virtual void SetFlags(int mask, int on);

    // Applies a record. asEdit 0: the setup's own data, stored as it stands,
    // nothing marked. asEdit 1: a user edit: nothing on an item the user may
    // not use (number 0 names no item), each field only under its right, every
    // stored field marked. A record shorter than RecordSize changes nothing
    // and answers kDecodeShortRecord. form is a form code most classes ignore.
    virtual int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option,
                       int asEdit, const CIntercom& icom) = 0;
    // Writes every byte of the record, reserved ones as zero; writes nothing
    // and answers false when out is smaller than RecordSize.
    virtual bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) = 0;
    virtual size_t RecordSize(int form, const CIntercom& icom) const = 0;

    // Bulk marking over the whole document, see the .cpp for the two tests.
    virtual void MarkByFlags(int op, int mask, int test);

protected:
    // Copying an object takes over the modified state, as every data class's
    // assignment does before copying its own fields.
    CIcomObject(const CIcomObject&) = default;
    CIcomObject& operator=(const CIcomObject& source)
    {
        AssignState(source);
        return *this;
    }

private:
    uint8_t status = 0;
};

// An item that can be assigned to keys and so appears in keypanel scroll lists.
class CScrollableIcomObject : public CIcomObject {
public:
    // Bits of scrollFlags and scrollChanged.
    static constexpr uint8_t kLocalScroll = 0x01;
    static constexpr uint8_t kTrunkScroll = 0x02;
    static constexpr uint8_t kProgramScroll = 0x04;
    static constexpr uint8_t kPanelScroll = 0x08; // the DMT-102 and RWS panel lists
    // A new resource appears in the local, trunk and program scroll lists.
    static constexpr uint8_t kNewResourceScroll = kLocalScroll | kTrunkScroll | kProgramScroll;

    virtual CScrollableIcomObject& Assign(const CScrollableIcomObject& source);

    // Set or clear one scroll flag; with notify, a real change is also marked
    // in scrollChanged and on the object.
    void SetLocalScrollFlag(int on, int notify) { SetScrollFlag(kLocalScroll, on, notify); }
    void SetTrunkScrollFlag(int on, int notify) { SetScrollFlag(kTrunkScroll, on, notify); }
    void SetProgramScrollFlag(int on, int notify) { SetScrollFlag(kProgramScroll, on, notify); }
    void SetPanelScrollFlag(int on, int notify) { SetScrollFlag(kPanelScroll, on, notify); }

    uint8_t scrollFlags = 0;
    uint8_t scrollChanged = 0; // which scroll flags have a pending change

protected:
    CScrollableIcomObject() = default;
    CScrollableIcomObject(const CScrollableIcomObject&) = default;
    CScrollableIcomObject& operator=(const CScrollableIcomObject&) = default;

    // The scroll byte that starts the record of every assignable resource.
    // asEdit 0: it replaces the flags. asEdit 1: only the flags the user may
    // change on this item (the access mask) are taken; they join the pending
    // scroll changes, so a change still waiting to be sent is never dropped,
    // and the object is marked even when no flag changes its value.
    void DecodeScrollByte(uint8_t value, int kind, int number, int asEdit);

private:
    void SetScrollFlag(uint8_t bit, int on, int notify);
};
