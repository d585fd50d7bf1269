#pragma once
// A key assignment: what a keypanel key, a special-list function, a panel key
// or a search holds. Its class is the item kind of the target.

#include <array>
#include <cstdint>
#include <span>

class CIntercom;

struct KeyAssn {
    uint16_t assnClass = 6;
    uint16_t number = 1;
    uint8_t intercom = 0;

    static constexpr uint16_t kClearedClass = 1023;

    static constexpr KeyAssn Empty() { return KeyAssn{6, 1, 0}; }
    static constexpr KeyAssn Cleared() { return KeyAssn{kClearedClass, 1, 0}; }
    // What the status bar shows when no item is selected.
    static constexpr KeyAssn NoItem() { return KeyAssn{0xFFFF, 0xFFFF, 0xFF}; }

    void SetDefault() { *this = Empty(); }
    bool IsEmpty() const { return *this == Empty(); }

    // Class below 15, number not 0; a trunk intercom (1..maxMatrices) allows
    // numbers up to 1024, otherwise up to the local count of the class.
    bool IsValid(const CIntercom& icom) const;

    // Four-byte form of file and clipboard records: class (low byte), number
    // high, number low, intercom. Reading a value that is not valid, or (with
    // validate) one the user may not use, gives the empty assignment, and so
    // does a span shorter than four bytes. When icom is the description of a
    // setup file written with the older class numbering (its
    // olderKeyClassNumbering mark), the stored classes 7, 8, 6 are read as
    // 6, 7, 8.
    static KeyAssn FromWire(std::span<const uint8_t> bytes, bool validate, const CIntercom& icom);
    // The four wire bytes, read as one big-endian word, that FromWire reads
    // as the empty assignment whatever the counts and rights: class 6 (stored
    // as 7 under the older numbering), number 1, intercom 0. Most slots of a
    // setup hold it, so slot readers pass over it without decoding.
    static constexpr uint32_t EmptyWireWord(bool olderClassNumbering)
    {
        return (olderClassNumbering ? 7u : 6u) << 24 | 1u << 8;
    }
    // Writes four bytes; false (nothing written) when out is shorter.
    bool ToWire(std::span<uint8_t> out) const;

    // Three-byte form of the key messages: intercom; class in the top 4 bits
    // and number - 1 in the low 12 bits of the next two bytes.
    std::array<uint8_t, 3> PackWire() const;
    static KeyAssn UnpackWire(const std::array<uint8_t, 3>& bytes);
    // Fewer than three bytes unpack as the empty assignment.
    static KeyAssn UnpackWire(std::span<const uint8_t> bytes);

    // Stores source into destination when it is usable (number not 0 and
    // within the local count, or on another intercom), else the cleared
    // assignment. Returns true when destination changed.
    static bool Assign(KeyAssn& destination, const KeyAssn& source, const CIntercom& icom);

    friend bool operator==(const KeyAssn&, const KeyAssn&) = default;
};

inline bool KeyAssnEqual(const KeyAssn& a, const KeyAssn& b) { return a == b; }

inline KeyAssn& KeyAssnCopy(KeyAssn& destination, const KeyAssn& source)
{
    if (&destination != &source)
        destination = source;
    return destination;
}

