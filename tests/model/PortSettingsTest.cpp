/*
 * Checks the small per-port records: volume levels, two kinds of password and the program listen
 * source. Each test feeds bytes to Decode or values to a setter, then compares the stored state,
 * the encoded bytes and the pending marks. Loading with 0 before icom stores without marking,
 * while 1 asks the rights first and marks what it stores. Passing 1 as the last argument of
 * Encoded clears the marks as the record is written, so marks have to be checked before that call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeRights.h"
#include "RecordTestHelpers.h"
#include "icom/ItemKind.h"
#include "model/KPPassword.h"
#include "model/PgmLstnSrc.h"
#include "model/PortVolumeArray.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;

} // namespace

TEST(PortVolumeArray, ConstructionAndLevels)
{
    CPortVolumeArray unsized;
    EXPECT_EQ(unsized.GetSize(), 0);
    EXPECT_EQ(unsized.GetDefaultLevel(), 6);

    // The two arguments are the number of entries and the level each one starts with.
    CPortVolumeArray levels(4, 100);
    const CIntercom icom;
    EXPECT_EQ(Encoded(levels, icom), (Bytes{100, 100, 100, 100}));
    levels.SetLevel(2, 50, 1);
    levels.SetLevel(3, 100, 1); // the same value marks nothing
    // Entries count from 1, so with four of them both 0 and 5 fall outside. Setting them is
    // ignored, and reading them below answers 0.
    levels.SetLevel(0, 1, 1);
    levels.SetLevel(5, 1, 1);
    EXPECT_EQ(Encoded(levels, icom), (Bytes{100, 50, 100, 100}));
    EXPECT_TRUE(levels.IsLevelChanged(2));
    EXPECT_FALSE(levels.IsLevelChanged(3));
    EXPECT_EQ(levels.GetLevel(0), 0);
    EXPECT_EQ(levels.GetLevel(5), 0);

    CPortVolumeArray copy;
    // The target was built without a size, so assignment has to bring the size as well as levels
    // and marks.
    copy = levels;
    EXPECT_EQ(copy.GetSize(), 4);
    EXPECT_TRUE(copy.IsLevelChanged(2));
    EXPECT_NE(copy.IsModified(0), 0);
    Encoded(copy, icom, 1);
    EXPECT_FALSE(copy.IsLevelChanged(2));
    EXPECT_EQ(copy.IsModified(0), 0);
}

TEST(PortVolumeArray, DecodeTakesWhatTheRecordHolds)
{
    const CIntercom icom;
    struct Case { const char* name; Bytes record; Bytes stored; int result; };
    // The length of a record is not fixed here: the shorter of record and array decides how many
    // entries are taken. Two bytes {9, 8} replace entries 1 and 2 and leave 3 and 4 at 30. An
    // empty record is the one that counts as short.
    const Case cases[] = {
        {"whole", {1, 2, 3, 4}, {1, 2, 3, 4}, 1},
        {"shorter: the first entries only", {9, 8}, {9, 8, 30, 30}, 1},
        {"longer: the entries held", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}, 1},
        {"empty", {}, {30, 30, 30, 30}, kDecodeShortRecord},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPortVolumeArray levels(4, 30);
        EXPECT_EQ(levels.Decode(c.record, 0, ItemKind::CrosspointGains, 1, 0, 0, icom), c.result);
        EXPECT_EQ(Encoded(levels, icom), c.stored);
        EXPECT_EQ(levels.IsModified(0), 0);
    }
}

TEST(PortVolumeArray, EditRightByKind)
{
    const CIntercom icom;
    struct Case { const char* name; int kind; const char* withheld; int number; bool restrict; bool stored; };
    // Each of the two gain kinds has its own right, and a third kind is refused as an edit even
    // with nothing withheld. The last case restricts item 2 but decodes under number 0, so the
    // restriction does not apply and the levels are stored.
    const Case cases[] = {
        {"crosspoint gains", ItemKind::CrosspointGains, nullptr, 2, false, true},
        {"party line gains", ItemKind::PartyLineGains, nullptr, 2, false, true},
        {"crosspoint gains without their right", ItemKind::CrosspointGains, "Port.XPT.Gains", 2, false, false},
        {"party line gains without their right", ItemKind::PartyLineGains, "Port.PL.Gains", 2, false, false},
        {"the other right does not matter", ItemKind::PartyLineGains, "Port.XPT.Gains", 2, false, true},
        {"another kind", ItemKind::InputOutputGains, nullptr, 2, false, false},
        {"restricted port", ItemKind::CrosspointGains, nullptr, 2, true, false},
        {"number 0 names no port", ItemKind::CrosspointGains, nullptr, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        if (c.withheld)
            rights.Withhold(c.withheld);
        if (c.restrict)
            rights.RestrictItem(EditRightOfTable(0), 2);
        // The first level in the record equals the starting 30, which shows that an edit marks an
        // entry without comparing it.
        CPortVolumeArray levels(3, 30);
        EXPECT_EQ(levels.Decode(Bytes{30, 31, 32}, 0, c.kind, c.number, 0, 1, icom), c.stored ? 1 : 0);
        EXPECT_EQ(Encoded(levels, icom), c.stored ? (Bytes{30, 31, 32}) : (Bytes{30, 30, 30}));
        EXPECT_EQ(levels.IsModified(0) != 0, c.stored);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(levels.IsLevelChanged(i), c.stored) << "entry " << i << ", marked even when equal";
    }
}

TEST(Passwords, SetPasswordCutsAndZeroFills)
{
    struct Case { const char* name; std::string text; std::string kp; std::string dalvex; };
    const std::string forty = "1234567890123456789012345678901234567890";
    // The keypanel password holds 32 characters and the other one 20, so forty characters are cut
    // to a different length for each. The text with the embedded zero needs its explicit length of
    // 5; without it the string would already end at "12" before reaching SetPassword.
    const Case cases[] = {
        {"short", "4711", "4711", "4711"},
        {"forty characters", forty, forty.substr(0, 32), forty.substr(0, 20)},
        {"exactly the width", forty.substr(0, 32), forty.substr(0, 32), forty.substr(0, 20)},
        {"a zero ends the text", std::string("12\0" "99", 5), "12", "12"},
        {"empty", "", "", ""},
    };
    const CIntercom icom;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKPPassword kp;
        // An older, longer password is put in first so that leftovers would show: after "12" the
        // third byte must be zero and not the "d" of "old".
        kp.SetPassword("old", 0);
        kp.SetPassword(c.text, 1);
        EXPECT_EQ(kp.GetPassword(), c.kp);
        // The record is two bytes wider than the longest password, and those bytes are written as
        // zero.
        Bytes expected(34, 0);
        std::copy(c.kp.begin(), c.kp.end(), expected.begin());
        EXPECT_EQ(Encoded(kp, icom), expected);

        CDalvexPassword dalvex;
        dalvex.SetPassword(c.text, 1);
        EXPECT_EQ(dalvex.GetPassword(), c.dalvex);
        Bytes expectedDalvex(22, 0);
        std::copy(c.dalvex.begin(), c.dalvex.end(), expectedDalvex.begin());
        EXPECT_EQ(Encoded(dalvex, icom), expectedDalvex);
        EXPECT_EQ(dalvex.IsModified(0) != 0, !c.dalvex.empty()) << "marked only when it changed";
    }
}

TEST(Passwords, DecodeNeedsTheRightAsAnEdit)
{
    const CIntercom icom;
    Bytes record(34, 0);
    const std::string secret = "24680";
    std::copy(secret.begin(), secret.end(), record.begin());
    struct Case { const char* name; bool enabled; bool loaded; const char* withheld; bool stored; };
    // Rights are asked only when restrictions are enabled. Enabled but not loaded refuses the
    // edit, the same as a withheld right.
    const Case cases[] = {
        {"no restrictions", false, false, nullptr, true},
        {"right held", true, true, nullptr, true},
        {"right withheld", true, true, "KP.Menu.Passwords", false},
        {"rights not loaded", true, false, nullptr, false},
        {"another right withheld", true, true, "Icom.Passwords", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        rights.enabled = c.enabled;
        rights.loaded = c.loaded;
        if (c.withheld)
            rights.Withhold(c.withheld);
        CKPPassword kp;
        EXPECT_EQ(kp.Decode(record, 0, ItemKind::KeypanelPasswords, 1, 0, 1, icom), c.stored ? 1 : 0);
        EXPECT_EQ(kp.GetPassword(), c.stored ? secret : "");
        EXPECT_EQ(kp.IsModified(0) != 0, c.stored);
    }
    CKPPassword kp;
    // One byte less than the 34 of a full record is refused, and the load after it starts from a
    // password that is still empty.
    EXPECT_EQ(kp.Decode(std::span(record).first(33), 0, ItemKind::KeypanelPasswords, 1, 0, 0, icom),
              kDecodeShortRecord);
    EXPECT_EQ(kp.Decode(record, 0, ItemKind::KeypanelPasswords, 1, 0, 0, icom), 1);
    EXPECT_EQ(kp.GetPassword(), secret);
    EXPECT_EQ(kp.IsModified(0), 0);
}

TEST(PgmLstnSrc, DecodeRules)
{
    const CIntercom icom;
    // The source is the first two bytes, high byte first: 0x00, 0x2A is 42. The value for no
    // change is written as 0xFF, 0xFF.
    const Bytes record{0x00, 0x2A, 0, 0, 0, 0, 0, 0};
    CPgmLstnSrc source;
    EXPECT_EQ(Encoded(source, icom), (Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
    // With the option argument set, the return value is the source itself, 42, and not the usual 1
    // for a stored record.
    EXPECT_EQ(source.Decode(record, 0, ItemKind::PGMListenSources, 4, 1, 0, icom), 42);
    EXPECT_EQ(source.source, CPgmLstnSrc::kNoChange) << "option answers without storing";
    EXPECT_EQ(source.Decode(record, 0, ItemKind::PGMListenSources, 4, 0, 0, icom), 1);
    EXPECT_EQ(source.source, 42);
    EXPECT_EQ(source.IsModified(0), 0);

    FakeRights rights;
    rights.Withhold("KP.PGM.Listen.Source");
    CPgmLstnSrc edited;
    edited.Decode(record, 0, ItemKind::PGMListenSources, 4, 0, 1, icom);
    EXPECT_EQ(edited.source, CPgmLstnSrc::kNoChange);
    EXPECT_EQ(edited.IsModified(0), 0);
    // The field right is given back before port 4 is restricted, so the refusal that follows can
    // come only from the restriction. Number 5 then passes with the same record.
    rights.Grant("KP.PGM.Listen.Source");
    rights.RestrictItem(EditRightOfTable(0), 4);
    EXPECT_EQ(edited.Decode(record, 0, ItemKind::PGMListenSources, 4, 0, 1, icom), 0);
    EXPECT_EQ(edited.source, CPgmLstnSrc::kNoChange);
    EXPECT_EQ(edited.Decode(record, 0, ItemKind::PGMListenSources, 5, 0, 1, icom), 1);
    EXPECT_EQ(edited.source, 42);
    EXPECT_EQ(edited.sourceChanged, 1);
    Encoded(edited, icom, 1);
    EXPECT_EQ(edited.sourceChanged, 0);
    EXPECT_EQ(edited.IsModified(0), 0);
}
