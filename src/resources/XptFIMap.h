#pragma once
// The forced and inhibited crosspoints of one port, with their changes not
// yet sent. The document keeps one map per port as the talking side (the map
// of port X says, for every listening port n, whether the crosspoint from X
// to n is forced closed or inhibited); for undo and the clipboard it builds
// the map of one port as the listening side, where element n is the talking
// port n. Element numbers are 1-based; a number outside the map touches
// nothing and reads as clear.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/BitArray.h"
#include "icom/IcomObject.h"

class CXptFIMap : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 260;
    // The record has room for this many elements in each half.
    static constexpr int kMaxElements = 1024;

    // An empty map (no elements).
    CXptFIMap() = default;
    // elements: the intercom's port count; every bit clear.
    explicit CXptFIMap(int elements);
    CXptFIMap(const CXptFIMap&) = default;
    // Copies the three sets and takes over the source's modified state.
    CXptFIMap& operator=(const CXptFIMap& source);

    int GetSize() const { return forced.GetSize(); }

    // Forcing clears the inhibit and the other way round; with notify a real
    // change sets the element's changed bit and marks the map modified.
    void SetForced(int element, int notify);
    void SetInhibited(int element, int notify);
    // Clears both; marks only when one of them was set.
    void Release(int element, int notify);
    void MarkChanged(int element);
    // Clears the changed bit; the map is no longer modified once none is left.
    void ClearChanged(int element);
    bool IsForced(int element) const { return forced.GetAt(element - 1); }
    bool IsInhibited(int element) const { return inhibited.GetAt(element - 1); }
    bool IsChanged(int element) const { return changed.GetAt(element - 1); }

    void ClearChanges() override;
    // The record: forced set (128 bytes), inhibited set (128 bytes), 4 zero
    // bytes; bit (n - 1) % 8 of byte (n - 1) / 8 is element n. Bits beyond the
    // map are ignored. An element both forced and inhibited is taken as
    // forced. As an edit (needs "Port.XPT.Force.Inhibit" and the port the
    // map belongs to, number, when not 0): only the elements of ports the
    // user may use are taken, and every one of them is marked changed whether
    // or not it differs.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    CBitArray forced;    // element n in bit n - 1
    CBitArray inhibited;
    CBitArray changed;   // a setting not yet sent to the intercom
};
