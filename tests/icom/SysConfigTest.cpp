/*
 * Checks how configuration records of an intercom, and the sizing parameters exchanged with it,
 * turn into fields and back. Two builders write raw big-endian bytes, a short form of 27 bytes and
 * a versioned form that grows by sections, and tests change a few values or bytes before
 * CSysConfigRecord reads them. A valid record goes on to a CIntercom through AssignSysConfig,
 * which must leave its target alone when the record fails the length or layout limits.
 * SystemConfiguration is checked in both directions, in a basic and an extended wire form chosen
 * by its own flag. Its encoding also depends on a capability of CIntercom::Current().
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RecordWords.h"
#include "SetupFixture.h"
#include "platform/ByteIO.h"
#include "icom/Intercom.h"
#include "icom/SysConfig.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A short-form configuration: 27 bytes unless told otherwise.
Bytes ShortForm(uint8_t frames = 2, uint8_t slots = 34, uint8_t dims = 24, size_t size = 27)
{
    // Tests patch the result by index, so the offsets matter: the port count is at bytes 5 and 6,
    // the RN9X marker at 7, frames at 14 and slots at 15. The last field ends at byte 26, which
    // makes the 27 bytes.
    ByteWriter w;
    w.u8(0x21);          // status
    w.u16be(0x0101);     // ports A
    w.u16be(0x0202);     // ports B
    w.u16be(200);        // ports
    w.u8(0);             // RN9X marker
    // Offsets 8 to 18, from the party lines to the panels per port. The casts are needed because a
    // braced list in a range-for must hold one type, and plain int literals beside frames and
    // slots would not compile.
    for (uint8_t v : {uint8_t(40), uint8_t(41), uint8_t(42), uint8_t(43), uint8_t(44), uint8_t(5), frames, slots,
                      uint8_t(16), uint8_t(6), uint8_t(4)})
        w.u8(v);
    w.u16be(70);         // GPI inputs
    w.u8(dims);
    w.u8(9);             // reserved count
    w.u32be(0x01020304); // extra long
    Bytes b = w.take();
    // Cuts the record if size is below 27 and adds zeros if it is above, so a test can get the
    // length wrong while the fields that remain are right.
    b.resize(size, 0);
    return b;
}

// Input of VersionedForm. The defaults make a valid version 10 record with one frame of 136 ports,
// so a test sets only what it is about. The braces of framePorts fill the first frame and leave
// the other seven at 0.
struct Versioned {
    uint16_t version = 10;
    uint16_t ports = 136;
    uint16_t frames = 1;
    uint16_t slots = 17;
    std::array<uint16_t, 8> framePorts{136};
    const char* name = "ab c";
    size_t extra = 0;
};

// A versioned configuration holding the sections up to its version (at most
// the ten known ones), then extra bytes.
Bytes VersionedForm(const Versioned& v)
{
    // Status and version form a head of 4 bytes, with the low byte of the version at index 3. The
    // sections then add 44, 2, 2, 2, 8, 2, 4, 16, 4 and 4 bytes, so version 1 takes 48 bytes and
    // version 10 takes 92.
    ByteWriter w;
    w.u16be(0x0020);
    w.u16be(v.version);
    // Each condition is a lower bound, so a version gets its own section and those before it, in
    // wire order. Version 11 passes them all and gets the same ten sections as version 10.
    if (v.version >= 1) {
        w.u16be(v.ports);
        // The 48 and the 56 in this list are the two counts from which numPXB16Units is worked
        // out.
        for (uint16_t x : {96, 64, 62, 48, 60, 3, 120, 10, 56, 10, 256, 32, 4})
            w.u16be(x);
        w.u16be(v.frames);
        w.u16be(v.slots);
        for (uint16_t x : {15, 4, 4, 16, 2, 1})
            w.u16be(x);
    }
    if (v.version >= 2) w.u16be(0x2001);                          // options
    if (v.version >= 3) w.u16be(0x3333);                          // extra word
    if (v.version >= 4) w.u16be(6);                               // alpha size
    if (v.version >= 5) { for (uint16_t x : {51, 52, 53, 27}) w.u16be(x); }
    if (v.version >= 6) w.u16be(0x6666);                          // extra word 2
    if (v.version >= 7) { w.u16be(30); w.u16be(12); }            // groups, IFB special lists
    if (v.version >= 8) { for (uint16_t x : v.framePorts) w.u16be(x); }
    if (v.version >= 9) { w.u16be(20); w.u16be(48); }            // key labels
    if (v.version >= 10) w.text(v.name, 4, ' ');
    // Makes a record longer than its version allows, or gives a version above ten the bytes it
    // must have past the known sections.
    w.fill(0xEE, v.extra);
    return w.take();
}

} // namespace

using SysConfig = SetupFixture;

TEST_F(SysConfig, ShortFormIsValidAtExactly27Bytes)
{
    // The length is a matter of equality. A block of 28 bytes fails like one of 26, rather than
    // being read with its last byte ignored.
    for (size_t size : {26u, 27u, 28u}) {
        SCOPED_TRACE(size);
        const CSysConfigRecord r(ShortForm(2, 34, 24, size), CSysConfigRecord::kShortForm);
        EXPECT_EQ(r.valid, size == 27 ? 1 : 0);
    }
    const CSysConfigRecord r(ShortForm(), CSysConfigRecord::kShortForm);
    EXPECT_EQ(r.statusFlags, 0x21);
    EXPECT_EQ(r.portsA, 0x0101);
    EXPECT_EQ(r.portsB, 0x0202);
    EXPECT_EQ(r.numPorts, 200);
    EXPECT_EQ(r.numPartyLines, 40);
    EXPECT_EQ(r.numISOs, 44);
    EXPECT_EQ(r.numSLFunctions, 5);
    EXPECT_EQ(r.numFrames, 2);
    EXPECT_EQ(r.numCardSlots, 34);
    EXPECT_EQ(r.numPanels, 16);
    EXPECT_EQ(r.pagesPerPort, 6);
    EXPECT_EQ(r.panelsPerPort, 4);
    EXPECT_EQ(r.numGPIInputs, 70);
    EXPECT_EQ(r.numDims, 24);
    EXPECT_EQ(r.reservedCount, 9);
    EXPECT_EQ(r.extraLong, 0x01020304);
    // From here on the fields have no bytes of their own in the short form. They are either worked
    // out from other fields, like this one and numPXB16Units, or fixed for the form, like
    // keysPerPage and maxMatrices.
    EXPECT_EQ(r.numSpecialFunctions, 10);
    EXPECT_EQ(r.talkLevels, 2);
    EXPECT_EQ(r.listenLevels, 1);
    EXPECT_EQ(r.keysPerPage, 16);
    EXPECT_EQ(r.alphaSize, 4);
    EXPECT_EQ(r.maxMatrices, 20);
    EXPECT_EQ(r.numUPLStatements, 0);
    EXPECT_EQ(r.configVersion, 0);
    EXPECT_EQ(r.numPXB16Units, 5); // ceil(70 / 16)

    // A short form with 0 frames is read as having one.
    EXPECT_EQ(CSysConfigRecord(ShortForm(0), CSysConfigRecord::kShortForm).numFrames, 1);
    // The dims decide this count: 24 of them give 10 special functions, as checked above, and 0
    // give 9.
    EXPECT_EQ(CSysConfigRecord(ShortForm(2, 34, 0), CSysConfigRecord::kShortForm).numSpecialFunctions, 9);
    // No bytes at all: an empty block, never valid.
    EXPECT_EQ(CSysConfigRecord({}, CSysConfigRecord::kShortForm).valid, 0);
    EXPECT_EQ(CSysConfigRecord({}, CSysConfigRecord::kVersionedForm).valid, 0);
    // A form the program does not know.
    EXPECT_EQ(CSysConfigRecord(ShortForm(), 2).valid, 0);
}

TEST_F(SysConfig, VersionedFormLength)
{
    struct Case { const char* name; uint16_t version; size_t extra; bool valid; };
    // A known version must have exactly its length, so version 1 passes with 48 bytes and fails
    // with 49. A version above ten must have more than the ten known sections: 92 bytes fail and
    // 93 pass. Version 0 fails even with 44 extra bytes, the length of the first section.
    const Case cases[] = {
        {"version 0", 0, 0, false},
        {"version 0 with bytes", 0, 44, false},
        {"version 1 exactly", 1, 0, true},
        {"version 1 with a byte more", 1, 1, false},
        {"version 7 exactly", 7, 0, true},
        {"version 10 exactly", 10, 0, true},
        {"version 11 with exactly ten sections", 11, 0, false},
        {"version 11 with one byte more", 11, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Versioned v;
        v.version = c.version;
        v.extra = c.extra;
        const Bytes bytes = VersionedForm(v);
        const CSysConfigRecord r(bytes, CSysConfigRecord::kVersionedForm);
        EXPECT_EQ(r.valid != 0, c.valid);
    }
    // Cut short: a version-9 record that holds only eight sections.
    Versioned v;
    v.version = 8;
    Bytes bytes = VersionedForm(v);
    // Changes only the low byte of the version. The record now claims version 9, which takes 88
    // bytes, but holds the 84 of version 8.
    bytes[3] = 9;
    EXPECT_EQ(CSysConfigRecord(bytes, CSysConfigRecord::kVersionedForm).valid, 0);
}

TEST_F(SysConfig, VersionedFormSections)
{
    Versioned v1;
    v1.version = 1;
    const CSysConfigRecord one(VersionedForm(v1), CSysConfigRecord::kVersionedForm);
    ASSERT_EQ(one.valid, 1);
    EXPECT_EQ(one.statusFlags, 0x0020);
    EXPECT_EQ(one.configVersion, 1);
    EXPECT_EQ(one.numPorts, 136);
    // The versioned form has a single port count where the short form has three, so portsA and
    // portsB take the same 136.
    EXPECT_EQ(one.portsA, 136);
    EXPECT_EQ(one.portsB, 136);
    EXPECT_EQ(one.numPartyLines, 96);
    EXPECT_EQ(one.reservedCount, 3);
    EXPECT_EQ(one.numUPLResources, 120);
    EXPECT_EQ(one.numSLFunctions, 4);
    EXPECT_EQ(one.numPanels, 15);
    EXPECT_EQ(one.listenLevels, 1);
    // None of the fields from here to numGroups is in a version 1 record, so they must get fixed
    // values instead of bytes past the end. The marker and the extra long belong to the short
    // form, and the others come with later sections.
    EXPECT_EQ(one.rn9xMarker, 0);
    EXPECT_EQ(one.extraLong, -1);
    EXPECT_EQ(one.alphaSize, 4);
    EXPECT_EQ(one.maxMatrices, 20);
    EXPECT_EQ(one.options, 0);
    EXPECT_EQ(one.numGroups, 0);
    EXPECT_EQ(one.numPXB16Units, 4); // ceil(max(48, 56) / 16)

    // With all ten sections present, the values sent replace the fixed ones of version 1:
    // alphaSize becomes 6 instead of 4, and maxMatrices 27 instead of 20.
    const CSysConfigRecord ten(VersionedForm(Versioned{}), CSysConfigRecord::kVersionedForm);
    ASSERT_EQ(ten.valid, 1);
    EXPECT_EQ(ten.options, 0x2001);
    EXPECT_EQ(ten.extraWord, 0x3333);
    EXPECT_EQ(ten.alphaSize, 6);
    EXPECT_EQ(ten.alphaStamps, (std::array<uint16_t, 3>{51, 52, 53}));
    EXPECT_EQ(ten.maxMatrices, 27);
    EXPECT_EQ(ten.extraWord2, 0x6666);
    EXPECT_EQ(ten.numGroups, 30);
    EXPECT_EQ(ten.numIFBSpecialLists, 12);
    EXPECT_EQ(ten.framePorts[0], 136);
    EXPECT_EQ(ten.portsWithKeyLabels, 20);
    EXPECT_EQ(ten.keyLabelsPerPort, 48);

    struct Case { const char* raw; const char* name; };
    // The name ends at the first zero byte, loses the spaces at both ends and is put in upper
    // case, while a space inside stays. An x followed by a zero gives X although yz comes after,
    // and a leading zero gives an empty name.
    const Case names[] = {
        {"ab c", "AB C"}, {" ab ", "AB"}, {"MAIN", "MAIN"}, {"    ", ""}, {"x\0yz", "X"}, {"\0abc", ""},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        Versioned v;
        v.name = c.raw;
        Bytes bytes = VersionedForm(v);
        // The name is the last section, so these are its four bytes. Copying them raw brings a
        // zero and whatever follows it to the decoder. Each raw text must have at least four bytes
        // to read.
        std::copy(c.raw, c.raw + 4, bytes.end() - 4);
        const CSysConfigRecord r(bytes, CSysConfigRecord::kVersionedForm);
        EXPECT_EQ(r.name, c.name);
    }
}

TEST_F(SysConfig, KindFlags)
{
    struct Case {
        const char* name; Bytes bytes; int form;
        int result; int rn9x; int virn; int mero; int slave; int dalvex;
    };
    Bytes rn9x = ShortForm();
    // The record keeps its 34 slots on 2 frames, which alone would make it MERO. The case
    // therefore also shows that the marker decides first.
    rn9x[7] = 1;
    Bytes slave = ShortForm();
    // Both bytes of the port count become 0. The frame is then a slave and still a MERO, so two
    // flags are expected.
    slave[5] = slave[6] = 0;
    Versioned virn;
    virn.slots = 0;
    Versioned dalvex;
    dalvex.frames = 2;
    // 8 slots on 2 frames are 4 a frame, the most that is not yet MERO. The short form's 34 slots
    // on 2 frames are 17 a frame.
    dalvex.slots = 8;
    dalvex.framePorts = {32, 32};
    Versioned noFrames;
    // Slots per frame has no value with 0 frames. The record is valid all the same, and
    // SetKindFlags must return 1 with all five flags at 0.
    noFrames.frames = 0;
    const Case cases[] = {
        {"RN9X", rn9x, CSysConfigRecord::kShortForm, 1, 1, 0, 0, 0, 0},
        {"MERO: more than 4 slots a frame", ShortForm(), CSysConfigRecord::kShortForm, 1, 0, 0, 1, 0, 0},
        {"MERO frame without ports", slave, CSysConfigRecord::kShortForm, 1, 0, 0, 1, 1, 0},
        {"VIRN: no slots", VersionedForm(virn), CSysConfigRecord::kVersionedForm, 1, 0, 1, 0, 0, 0},
        {"DALVEX: 4 slots a frame", VersionedForm(dalvex), CSysConfigRecord::kVersionedForm, 1, 0, 0, 0, 0, 1},
        {"0 frames: no family", VersionedForm(noFrames), CSysConfigRecord::kVersionedForm, 1, 0, 0, 0, 0, 0},
        {"invalid", ShortForm(2, 34, 24, 26), CSysConfigRecord::kShortForm, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CSysConfigRecord r(c.bytes, c.form);
        CIntercom icom;
        // The flags start at 1, so a 0 afterwards proves that SetKindFlags cleared it. This goes
        // for the invalid record too: it returns 0 and clears the flags nonetheless.
        icom.isVirn = icom.isMero = icom.isRn9x = icom.isMeroSlave = icom.isDalvex = 1;
        EXPECT_EQ(r.SetKindFlags(icom), c.result);
        EXPECT_EQ(icom.isRn9x, c.rn9x);
        EXPECT_EQ(icom.isVirn, c.virn);
        EXPECT_EQ(icom.isMero, c.mero);
        EXPECT_EQ(icom.isMeroSlave, c.slave);
        EXPECT_EQ(icom.isDalvex, c.dalvex);
        EXPECT_EQ(r.IsDalvex(), c.dalvex == 1);
    }
}

TEST_F(SysConfig, AssignToADescription)
{
    Versioned v;
    v.version = 10;
    v.ports = 200;
    v.frames = 2;
    v.slots = 34;
    // The two frames have 128 + 72 = 200 ports. The 999 stands behind a third frame that the
    // record does not have; counted in, it would take the sum over 1024 and make the record
    // invalid.
    v.framePorts = {128, 72, 999, 0, 0, 0, 0, 0};
    const CSysConfigRecord r(VersionedForm(v), CSysConfigRecord::kVersionedForm);
    ASSERT_EQ(r.valid, 1);
    CIntercom icom;
    // A count that the record does not carry, set beforehand to show that the assignment leaves it
    // alone.
    icom.numKind53 = 3;
    ASSERT_TRUE(icom.AssignSysConfig(r));
    EXPECT_EQ(icom.statusFlags, 0x0020);
    EXPECT_EQ(icom.configVersion, 10);
    EXPECT_EQ(icom.numPorts, 200);
    EXPECT_EQ(icom.numPortsCopy3, 200);
    EXPECT_EQ(icom.numFrames, 2);
    EXPECT_EQ(icom.numCardSlots, 34);
    EXPECT_EQ(icom.numPanels, 15);
    EXPECT_EQ(icom.options, 0x2001);
    EXPECT_EQ(icom.alphaSize, 6);
    EXPECT_EQ(icom.maxMatrices, 27);
    EXPECT_EQ(icom.numGroups, 30);
    EXPECT_EQ(icom.keyLabelsPerPort, 48);
    EXPECT_EQ(icom.numPXB16Units, 4);
    EXPECT_EQ(icom.name, "AB C");
    EXPECT_EQ(icom.numKind53, 3);
    // From version 8 the frames' ports are the intercom's, for the frames it has.
    EXPECT_EQ(icom.framePorts, (std::array<uint16_t, 8>{128, 72, 0, 0, 0, 0, 0, 0}));

    // Before version 8 the ports are spread.
    v.version = 7;
    // The section with 128 and 72 is no longer written, so the split comes from the port count:
    // 200 ports on two frames become 104 and 96, both multiples of eight. The same intercom is
    // assigned again, which shows that the earlier split is replaced.
    const CSysConfigRecord seven(VersionedForm(v), CSysConfigRecord::kVersionedForm);
    ASSERT_TRUE(icom.AssignSysConfig(seven));
    EXPECT_EQ(icom.framePorts, (std::array<uint16_t, 8>{104, 96, 0, 0, 0, 0, 0, 0}));

    // An invalid record changes nothing.
    const CSysConfigRecord bad(ShortForm(2, 34, 24, 28), CSysConfigRecord::kShortForm);
    EXPECT_FALSE(icom.AssignSysConfig(bad));
    // These are the values of the version 7 record, the last one that was taken.
    EXPECT_EQ(icom.numPorts, 200);
    EXPECT_EQ(icom.configVersion, 7);
}

// What an intercom reports is refused when the layout is beyond what the
// program holds, and taken in bounds otherwise.
TEST_F(SysConfig, HostileConfigurations)
{
    struct Case { const char* name; Versioned v; bool valid; };
    // Starts from the valid defaults and applies the change of one case, so a record is refused
    // for what its case names and not for another field.
    const auto make = [](std::function<void(Versioned&)> change) {
        Versioned v;
        change(v);
        return v;
    };
    // Both limits are inclusive: 8 frames of 128 ports make 1024 and pass, while 9 frames or 1025
    // ports fail. Frame ports are added up for the frames the record counts. With 8 frames, 4 x
    // 300 = 1200 is too many, but the 65535 entries behind a single frame of 136 are ignored.
    const Case cases[] = {
        {"9 frames", make([](Versioned& v) { v.frames = 9; }), false},
        {"65535 frames", make([](Versioned& v) { v.frames = 65535; }), false},
        {"1025 ports", make([](Versioned& v) { v.ports = 1025; }), false},
        {"frames with more than 1024 ports",
         make([](Versioned& v) { v.frames = 8; v.framePorts = {300, 300, 300, 300, 0, 0, 0, 0}; }), false},
        {"ports of frames the intercom does not have",
         make([](Versioned& v) { v.framePorts = {136, 65535, 65535, 0, 0, 0, 0, 65535}; }), true},
        {"frame ports before version 8 are not looked at", make([](Versioned& v) { v.version = 7; v.frames = 8; }),
         true},
        {"0 frames", make([](Versioned& v) { v.frames = 0; }), true},
        {"8 frames of 128", make([](Versioned& v) {
             v.frames = 8;
             v.ports = 1024;
             v.slots = 136;
             v.framePorts = {128, 128, 128, 128, 128, 128, 128, 128};
         }),
         true},
        {"no slots, many frames", make([](Versioned& v) { v.frames = 8; v.slots = 0; v.framePorts = {8}; }), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CSysConfigRecord r(VersionedForm(c.v), CSysConfigRecord::kVersionedForm);
        EXPECT_EQ(r.valid != 0, c.valid);
        CIntercom icom;
        icom.name = "KEEP";
        EXPECT_EQ(icom.AssignSysConfig(r), c.valid);
        // Runs for refused records as well, as does the layout below. The intercom must end up
        // with a layout within bounds whatever AssignSysConfig answered.
        r.SetKindFlags(icom);
        if (!c.valid) {
            EXPECT_EQ(icom.name, "KEEP");
        }
        icom.RecalcSlotLayout();
        ExpectLayoutWithinBounds(icom);
        // Holds for the record with 0 frames too, so by now the intercom has at least one.
        EXPECT_GE(icom.numFrames, 1);
        EXPECT_LE(icom.numFrames, 8);
    }

    // Short form: one byte of frames can still name too many.
    const CSysConfigRecord tooMany(ShortForm(9, 153), CSysConfigRecord::kShortForm);
    // 153 slots are 17 for each of the 9 frames, so the slots agree with the frames and the frame
    // count itself is what fails.
    EXPECT_EQ(tooMany.valid, 0);
    Bytes ports = ShortForm();
    ports[5] = 0x04;
    ports[6] = 0x01; // 1025
    EXPECT_EQ(CSysConfigRecord(ports, CSysConfigRecord::kShortForm).valid, 0);
}

TEST_F(SysConfig, SizingParametersDefaults)
{
    SystemConfiguration s;
    // Values other than the defaults, so the test sees SetDefaults overwrite them and not just
    // find them right.
    s.numPorts = 1;
    s.extended = 1;
    s.SetDefaults();
    EXPECT_EQ(s.numPorts, 136);
    EXPECT_EQ(s.numPortsCopy2, 136);
    EXPECT_EQ(s.reservedA, 7);
    EXPECT_EQ(s.reservedC, 4);
    EXPECT_EQ(s.framePorts, (std::array<uint16_t, 8>{136}));
    EXPECT_EQ(s.numCardSlots, 17);
    EXPECT_EQ(s.keyBytesPerPage, 2);
    EXPECT_EQ(s.extended, 0);
    EXPECT_EQ(s.requestFlag, 0);
    EXPECT_EQ(s.maxIFBPriority, 3);
    EXPECT_EQ(s.keyLabelsPerPort, 64);
}

namespace {

// Sizing parameters in which every word has a value of its own.
SystemConfiguration DistinctParameters(bool extended)
{
    // The fields are numbered from 1 in the order of the extended wire form, so word n belongs at
    // offset 2 * (n - 1) there: numSpecialFunctions is the 20th and sits at 38. Moving or adding a
    // field changes the numbers in the tables of the tests below.
    SystemConfiguration s;
    s.extended = extended;
    uint16_t v = 1;
    for (uint16_t* f : {&s.reservedA, &s.numPorts, &s.numPartyLines, &s.numIFBs, &s.numSpecialLists,
                        &s.numGPIOutputs, &s.numISOs, &s.numUPLResources, &s.extraA, &s.numGroups,
                        &s.numIFBSpecialLists, &s.extraB[0], &s.extraB[1]})
        *f = v++;
    for (uint16_t& f : s.extendedA)
        f = v++;
    for (uint16_t* f : {&s.numSpecialFunctions, &s.numGPIInputs, &s.numBI, &s.numUPLStatements, &s.numDims,
                        &s.extraC[0], &s.extraC[1]})
        *f = v++;
    for (uint16_t& f : s.extendedB)
        f = v++;
    for (uint16_t* f : {&s.numSLFunctions, &s.reservedB, &s.numPortsCopy1, &s.numPortsCopy2, &s.numPortsCopy3,
                        &s.numFrames, &s.panelsPerPort, &s.pagesPerPort, &s.keysPerPage, &s.talkLevels,
                        &s.listenLevels, &s.reservedC, &s.maxIFBPriority, &s.alphaSize, &s.portsWithKeyLabels,
                        &s.keyLabelsPerPort})
        *f = v++;
    for (uint16_t& f : s.extendedC)
        f = v++;
    s.options = v++;
    for (uint16_t& f : s.framePorts)
        f = v++;
    s.numCardSlots = v++;
    s.keyBytesPerPage = v++;
    s.extraD = v++;
    // Replaces the 39 from the counter, which is above the limit of 8 frames and would make Decode
    // refuse the encoded form.
    s.numFrames = 3; // frames 1 to 8
    // A keypanel geometry whose records a setup file can hold.
    s.panelsPerPort = 5;
    s.pagesPerPort = 6;
    s.keysPerPage = 24;
    s.talkLevels = 3;
    s.listenLevels = 2;
    return s;
}

} // namespace

TEST_F(SysConfig, SizingParametersWireForms)
{
    // Encode asks the current intercom, not the parameters, whether to send the alpha size.
    // Without this capability the word 47 expected below would be 0.
    CIntercom::Current().SetCapability(Capability::AlphaSizeConfiguration, true);
    const SystemConfiguration s = DistinctParameters(false);
    Bytes basic(SystemConfiguration::kBasicSize);
    ASSERT_TRUE(s.Encode(basic));
    struct Case { size_t offset; uint16_t word; };
    // The numbers jump where the basic form leaves fields out. After 13 at offset 24 comes 20 at
    // 26, without the six words of extendedA, and after 26 at 38 comes 34 at 40, without
    // extendedB. Only the first word of extendedC, 50, is sent.
    const Case basicWords[] = {
        {0, 1},   {2, 2},   {16, 9},  {24, 13}, {26, 20}, {38, 26}, {40, 34}, {50, 3},
        {64, 46}, {66, 47}, {68, 50}, {70, 56}, {72, 65}, {74, 66}, {76, 67},
    };
    for (const auto& c : basicWords) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(WordAt(basic, c.offset), c.word);
    }

    const SystemConfiguration e = DistinctParameters(true);
    Bytes extended(SystemConfiguration::kExtendedSize + 5, 0xAA);
    ASSERT_TRUE(e.Encode(extended));
    // Here there are no gaps: 67 is at offset 132, and the form ends at 134 bytes. The word at 76
    // is numFrames, 3 in place of the counted 39.
    const Case extendedWords[] = {
        {0, 1},   {24, 13}, {26, 14}, {36, 19}, {38, 20}, {50, 26}, {52, 27}, {64, 33}, {66, 34},
        {76, 3},  {90, 46}, {92, 47}, {94, 48}, {96, 49}, {98, 50}, {108, 55}, {110, 56}, {112, 57},
        {126, 64}, {128, 65}, {130, 66}, {132, 67},
    };
    for (const auto& c : extendedWords) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(WordAt(extended, c.offset), c.word);
    }
    EXPECT_EQ(extended[134], 0xAA); // nothing past the form

    // Too small a buffer: nothing written.
    Bytes small(SystemConfiguration::kExtendedSize - 1, 0x55);
    EXPECT_FALSE(e.Encode(small));
    EXPECT_EQ(small, Bytes(SystemConfiguration::kExtendedSize - 1, 0x55));

    // An intercom that cannot configure its alpha size is sent 0.
    CIntercom::Current().SetCapability(Capability::AlphaSizeConfiguration, false);
    ASSERT_TRUE(s.Encode(basic));
    EXPECT_EQ(WordAt(basic, 66), 0);
}

TEST_F(SysConfig, SizingParametersDecode)
{
    CIntercom::Current().SetCapability(Capability::AlphaSizeConfiguration, true);
    // The extended form comes back as it went.
    const SystemConfiguration e = DistinctParameters(true);
    Bytes wire(SystemConfiguration::kExtendedSize);
    ASSERT_TRUE(e.Encode(wire));
    SystemConfiguration back;
    // The object's own flag chooses the form to read, so it has to be set before Decode.
    back.extended = 1;
    ASSERT_TRUE(back.Decode(wire));
    Bytes again(SystemConfiguration::kExtendedSize);
    ASSERT_TRUE(back.Encode(again));
    // Comparing the two encodings checks every word of the form, without a list of fields to keep
    // up to date.
    EXPECT_EQ(again, wire);

    // The basic form: extended-only fields are 0, the frames' ports spread.
    struct Case { const char* name; uint16_t frames; uint16_t ports; std::array<uint16_t, 8> split; };
    // A single frame takes the 140 ports as they are. Three frames get 48 each, a multiple of
    // eight, so the parts add up to 144 and may exceed the port count.
    const Case cases[] = {
        {"one frame", 1, 140, {140}},
        {"0 frames count as one", 0, 140, {140}},
        {"three frames", 3, 140, {48, 48, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SystemConfiguration s = DistinctParameters(false);
        s.numFrames = c.frames;
        s.numPorts = c.ports;
        // An alpha size of 0, which is what an intercom unable to configure it is sent, must be
        // read back as 4.
        s.alphaSize = 0;
        Bytes basic(SystemConfiguration::kBasicSize);
        ASSERT_TRUE(s.Encode(basic));
        SystemConfiguration d;
        ASSERT_TRUE(d.Decode(basic));
        EXPECT_EQ(d.framePorts, c.split);
        EXPECT_EQ(d.extendedA, (std::array<uint16_t, 6>{}));
        EXPECT_EQ(d.extendedB, (std::array<uint16_t, 7>{}));
        EXPECT_EQ(d.extendedC, (std::array<uint16_t, 6>{50, 0, 0, 0, 0, 0}));
        EXPECT_EQ(d.portsWithKeyLabels, 0);
        EXPECT_EQ(d.keyLabelsPerPort, 0);
        EXPECT_EQ(d.alphaSize, 4);
        // The frame count keeps the 0 that was sent. Only the split of the ports treats it as one
        // frame.
        EXPECT_EQ(d.numFrames, c.frames);
        EXPECT_EQ(d.numCardSlots, 65);
        EXPECT_EQ(d.options, 56);
    }

    // Too few bytes or a layout beyond the program's: nothing changes.
    struct Bad { const char* name; bool extended; std::function<void(Bytes&)> change; };
    // Offsets 50 and 76 are the frame count in the basic and the extended form, 2 is the port
    // count and 112 the first frame's ports. In the last case 1024 + 58 + 59 = 1141 ports on three
    // frames, above the limit although no single frame is.
    const Bad bad[] = {
        {"basic, one byte short", false, [](Bytes& b) { b.pop_back(); }},
        {"extended, one byte short", true, [](Bytes& b) { b.pop_back(); }},
        {"basic, 9 frames", false, [](Bytes& b) { b[50] = 0; b[51] = 9; }},
        {"extended, 65535 frames", true, [](Bytes& b) { b[76] = b[77] = 0xFF; }},
        {"basic, 1025 ports", false, [](Bytes& b) { b[2] = 0x04; b[3] = 0x01; }},
        {"extended, frames with more than 1024 ports", true, [](Bytes& b) { b[112] = 0x04; b[113] = 0x00; }},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        SystemConfiguration s = DistinctParameters(c.extended);
        Bytes bytes(s.WireSize());
        ASSERT_TRUE(s.Encode(bytes));
        c.change(bytes);
        SystemConfiguration d;
        d.extended = c.extended;
        // The encoded value is 24, so a Decode that stored some fields before it failed would be
        // noticed.
        d.numDims = 77;
        EXPECT_FALSE(d.Decode(bytes));
        EXPECT_EQ(d.numDims, 77);
    }
    SystemConfiguration d;
    EXPECT_FALSE(d.Decode({}));
}

TEST_F(SysConfig, SizeTestAnswer)
{
    // One byte of flags and four big-endian values of 4 bytes, 17 bytes in all. Bytes 1 to 4 are
    // 00 00 01 00, which is 256.
    const Bytes bytes = {0x03, 0, 0, 1, 0, 0, 0, 0, 0xFF, 0x00, 0x10, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78};
    SizeTestResult r;
    ASSERT_TRUE(r.Decode(bytes));
    EXPECT_EQ(r.resultFlags, SizeTestResult::kNotEnoughRAM | SizeTestResult::kNotEnoughFlash);
    EXPECT_EQ(r.ramRequired, 256u);
    EXPECT_EQ(r.ramAvailable, 255u);
    EXPECT_EQ(r.flashRequired, 0x00100000u);
    EXPECT_EQ(r.flashAvailable, 0x12345678u);
    SizeTestResult shortOne;
    // One byte is missing from the last value only. The RAM values are complete, yet they must not
    // be stored either.
    EXPECT_FALSE(shortOne.Decode(std::span<const uint8_t>(bytes).first(16)));
    EXPECT_EQ(shortOne.ramRequired, 0u);
}
