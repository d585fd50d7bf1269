/*
 * Checks the two byte forms of a key assignment and the rules for accepting one, with tables of
 * cases whose rows are named in SCOPED_TRACE. An assignment is a class, a number and an intercom,
 * with intercom 0 for the local one. The four-byte form is read against an intercom description,
 * which supplies the limits and the class numbering; the three-byte form takes no description and
 * so cannot apply them. Reading, IsValid and Assign differ in strictness, so a value one of them
 * takes may be refused by another.
 */
#include <gtest/gtest.h>

#include <array>

#include "FakeRights.h"
#include "icom/KeyAssn.h"
#include "icom/Intercom.h"

namespace {

using Wire = std::array<uint8_t, 4>;

} // namespace

TEST(KeyAssnWire, FourByteForm)
{
    // Byte 0 is the class, bytes 1 and 2 the number with the high byte first, byte 3 the intercom:
    // 03 E8 gives 1000. Refused bytes read as Empty(), which no longer holds what was on the wire,
    // so those rows cannot be written back and compared.
    struct Case { const char* name; Wire wire; KeyAssn read; bool roundTrip; };
    const Case cases[] = {
        {"IFB 5", {0x02, 0x00, 0x05, 0x00}, {2, 5, 0}, true},
        {"number in two bytes on a trunk", {0x00, 0x03, 0xE8, 0x03}, {0, 1000, 3}, true},
        {"last local port", {0x00, 0x00, 0x88, 0x00}, {0, 136, 0}, true},
        {"port beyond the local count", {0x00, 0x00, 0x89, 0x00}, KeyAssn::Empty(), false},
        {"number 0", {0x00, 0x00, 0x00, 0x00}, KeyAssn::Empty(), false},
        {"class 15 and above", {0x0F, 0x00, 0x01, 0x00}, KeyAssn::Empty(), false},
        {"cleared assignment written with class byte FF", {0xFF, 0x00, 0x01, 0x00}, KeyAssn::Empty(), false},
    };
    const CIntercom icom;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyAssn::FromWire(c.wire, false, icom), c.read);
        if (c.roundTrip) {
            Wire out{};
            c.read.ToWire(out);
            EXPECT_EQ(out, c.wire);
        }
    }

    // Class 1023 is 0x3FF, and only its low byte FF fits the class byte. Reading these bytes back
    // gives Empty(), not Cleared(), as the last row above shows.
    Wire cleared{};
    KeyAssn::Cleared().ToWire(cleared);
    EXPECT_EQ(cleared, (Wire{0xFF, 0x00, 0x01, 0x00}));
}

TEST(KeyAssnWire, OlderClassNumbering)
{
    struct Case { uint8_t wireClass; uint16_t plain; uint16_t older; };
    const Case cases[] = {{6, 6, 8}, {7, 7, 6}, {8, 8, 7}, {5, 5, 5}};
    // The numbering is a mark of the description a record is read against:
    // the file's scratch description converts, any other does not.
    const CIntercom plain;
    CIntercom olderFile;
    olderFile.olderKeyClassNumbering = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.wireClass));
        // On a trunked intercom, so that every class is valid up to 1024.
        const Wire wire{c.wireClass, 0x00, 0x01, 0x01};
        // Same bytes, two results: wire class 6 stays 6 against the plain description and becomes
        // 8 against the older one. Classes 6, 7 and 8 rotate, while 5 is the same in both
        // numberings.
        EXPECT_EQ(KeyAssn::FromWire(wire, false, plain), (KeyAssn{c.plain, 1, 1}));
        EXPECT_EQ(KeyAssn::FromWire(wire, false, olderFile), (KeyAssn{c.older, 1, 1}));
    }
}

TEST(KeyAssnWire, ValidateDropsWhatTheUserMayNotUse)
{
    FakeRights rights;
    // Only item 7 of class 0 is restricted, so port 8 proves that the check goes by number and
    // does not drop the whole class. The second argument of FromWire turns the check on; with
    // false, port 7 is read in spite of the restriction.
    rights.RestrictItem(AssignRightOfTable(0), 7);
    const CIntercom icom;
    const Wire port7{0x00, 0x00, 0x07, 0x00};
    const Wire port8{0x00, 0x00, 0x08, 0x00};
    EXPECT_EQ(KeyAssn::FromWire(port7, true, icom), KeyAssn::Empty());
    EXPECT_EQ(KeyAssn::FromWire(port7, false, icom), (KeyAssn{0, 7, 0}));
    EXPECT_EQ(KeyAssn::FromWire(port8, true, icom), (KeyAssn{0, 8, 0}));
}

TEST(KeyAssn, IsValid)
{
    // An intercom from 1 up to and including maxMatrices is a trunk, with numbers up to 1024. Any
    // other intercom number falls back to the local counts: with 2 matrices, intercom 3 may use
    // port 136 but not 1000.
    struct Case { const char* name; uint16_t maxMatrices; KeyAssn assn; bool valid; };
    const Case cases[] = {
        {"trunk number above the local count", 20, {0, 1000, 3}, true},
        {"trunk at the matrix limit", 3, {0, 1000, 3}, true},
        {"trunk up to 1024", 20, {0, 1024, 3}, true},
        {"trunk beyond 1024", 20, {0, 1025, 3}, false},
        {"intercom beyond the matrices: local count, too high", 2, {0, 1000, 3}, false},
        {"intercom beyond the matrices: local count, in range", 2, {0, 136, 3}, true},
        {"intercom 30 of 20 within the local ports", 20, {0, 136, 30}, true},
        {"intercom 30 of 20 beyond the local ports", 20, {0, 137, 30}, false},
        {"local IFB special list", 20, {14, 32, 0}, true},
        {"class 15", 20, {15, 1, 1}, false},
        {"number 0", 20, {0, 0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom;
        icom.maxMatrices = c.maxMatrices;
        EXPECT_EQ(c.assn.IsValid(icom), c.valid);
    }
}

TEST(KeyAssn, Assign)
{
    // Assign is looser than IsValid on a trunk, where it takes class 20 or number 5000 unchanged.
    // A refused local source does not leave the old value standing but turns the destination into
    // Cleared(). The result tells whether the destination differs afterwards, so clearing twice
    // returns false.
    struct Case { const char* name; KeyAssn destination; KeyAssn source; KeyAssn after; bool changed; };
    const Case cases[] = {
        {"number 0 onto port 7 clears it", {0, 7, 0}, {0, 0, 0}, KeyAssn::Cleared(), true},
        {"clearing again changes nothing", KeyAssn::Cleared(), {0, 0, 0}, KeyAssn::Cleared(), false},
        {"class 20 on a trunk taken as it is", KeyAssn::Empty(), {20, 1, 2}, {20, 1, 2}, true},
        {"trunk number beyond 1024 taken", KeyAssn::Empty(), {0, 5000, 4}, {0, 5000, 4}, true},
        {"local number beyond the count clears", {2, 5, 0}, {0, 137, 0}, KeyAssn::Cleared(), true},
        {"the same value", {2, 5, 0}, {2, 5, 0}, {2, 5, 0}, false},
    };
    const CIntercom icom;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyAssn destination = c.destination;
        EXPECT_EQ(KeyAssn::Assign(destination, c.source, icom), c.changed);
        EXPECT_EQ(destination, c.after);
    }
    EXPECT_EQ(KeyAssn::Cleared(), (KeyAssn{1023, 1, 0}));
}

TEST(KeyAssnWire, PackedForm)
{
    // Byte 0 is the intercom, the high half of byte 1 the class, and the remaining 12 bits the
    // number less one. So 300 is stored as 299, 0x12B, which with class 14 gives E1 2B, and 4096
    // is the highest number that fits.
    struct Case { const char* name; KeyAssn assn; std::array<uint8_t, 3> wire; };
    const Case cases[] = {
        {"empty", KeyAssn::Empty(), {0x00, 0x60, 0x00}},
        {"IFB 5 on intercom 3", {2, 5, 3}, {0x03, 0x20, 0x04}},
        {"highest number", {0, 4096, 0}, {0x00, 0x0F, 0xFF}},
        {"number above 256", {14, 300, 255}, {0xFF, 0xE1, 0x2B}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.assn.PackWire(), c.wire);
        EXPECT_EQ(KeyAssn::UnpackWire(c.wire), c.assn);
    }
}
