// The key search walk over a port's keypanel and the gains display of the
// key edits, over a real document.

#include <gtest/gtest.h>

#include "FakeRights.h"
#include "KeypanelFixture.h"
#include "keypanel/KeyDragData.h"
#include "keypanel/KeyGains.h"
#include "keypanel/KeySearch.h"
#include "resources/IFB.h"

using KeySearch = KeypanelFixture;

// Pins the order of the walk: within a page the first listen level comes first, then the talk
// levels one by one with the keys running inside each level, and then the next page.
TEST_F(KeySearch, WalksPagesSidesAndLevelsAndWrapsToPageZero)
{
    const int pages = Icom().pagesPerPort;
    ASSERT_GE(pages, 2);
    const KeyAssn target = Port(77);
    // Four talk levels are needed for the target placed at level index 3. Two listen levels let
    // the test place one where the walk must not look.
    Icom().talkLevels = 4;
    Icom().listenLevels = 2;
    Rebuild();
    SetKey(12, false, 1, 2, 0, target); // page 2, listen key 3
    SetKey(12, true, 0, 0, 3, target);  // page 1, talk level 4, key 1
    SetKey(12, false, 0, 9, 1, target); // second listen level: never searched

    // On page 0 the listen keys and talk levels 0 to 2 hold no match, so the first hit is key 0 at
    // talk level 3. The target at listen level 1 would have come earlier if that level were
    // searched. The next position is key 1 of the same level, ready to be passed back in.
    KeySearchHit hit = FindKeyAssnOnPort(doc, 12, target, pages);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.key, (KeySearchPosition{0, 0, 3, true}));
    EXPECT_EQ(hit.next, (KeySearchPosition{0, 1, 3, true}));

    // Continuing from next instead of from the hit itself keeps the search from finding the same
    // key again.
    hit = FindKeyAssnOnPort(doc, 12, target, pages, hit.next);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.key, (KeySearchPosition{1, 2, 0, false}));

    // From there the walk runs past the last page back to page 0.
    hit = FindKeyAssnOnPort(doc, 12, target, pages, hit.next);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.key, (KeySearchPosition{0, 0, 3, true}));

    // The listen keys of a page come before its talk keys.
    SetKey(12, false, 0, 15, 0, target);
    // Even the last listen key, 15, comes before talk key 0, so the listen row is finished before
    // the talk side begins.
    EXPECT_EQ(FindKeyAssnOnPort(doc, 12, target, pages).key, (KeySearchPosition{0, 15, 0, false}));

    // An assignment that is nowhere on the port ends the search with no hit, so wrapping around
    // does not make it endless.
    EXPECT_FALSE(FindKeyAssnOnPort(doc, 12, Port(78), pages).found);
    EXPECT_FALSE(FindKeyAssnOnPort(doc, 13, target, pages).found);
    // The same number on another intercom is another assignment.
    EXPECT_FALSE(FindKeyAssnOnPort(doc, 12, Port(77, 2), pages).found);
}

TEST_F(KeySearch, EmptyTargetFindsTheFirstProgrammedKey)
{
    // With the port still unprogrammed, an empty target finds nothing, although every key would
    // match it literally. It stands for any programmed key.
    EXPECT_FALSE(FindKeyAssnOnPort(doc, 12, KeyAssn::Empty(), Icom().pagesPerPort).found);
    SetKey(12, true, 1, 6, 1, PartyLine(3));
    SetKey(12, true, 2, 0, 0, Port(3));
    const KeySearchHit hit = FindKeyAssnOnPort(doc, 12, KeyAssn::Empty(), Icom().pagesPerPort);
    ASSERT_TRUE(hit.found);
    // The party line on page 1 wins over the port on page 2, although it sits on the second talk
    // level: page order comes before level order.
    EXPECT_EQ(hit.key, (KeySearchPosition{1, 6, 1, true}));
}

TEST(KeySearchFocusTable, FoundKeyShowsItsPairOfTalkLevels)
{
    using F = KeySearchFocus;
    struct Case { KeySearchPosition found; KeySearchFocus focus; };
    // The focus holds the first talk level of the shown pair, the field and the key. Levels 0 and
    // 1 share pair 0, and levels 2 and 3 share pair 2, so level 3 lands in the second talk field
    // of pair 2.
    const Case cases[] = {
        {{0, 4, 0, false}, {0, F::Listen, 4}},  {{0, 4, 0, true}, {0, F::Talk, 4}},
        {{0, 4, 1, true}, {0, F::SecondTalk, 4}}, {{0, 4, 2, true}, {2, F::Talk, 4}},
        {{0, 4, 3, true}, {2, F::SecondTalk, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.found.level << " talk " << c.found.talk);
        EXPECT_EQ(FocusForFoundKey(c.found), c.focus);
    }
}

namespace {

// A gain table whose entries 0-20 are used, each named after its index.
CXptGainTable NamedTable(uint8_t unity)
{
    CXptGainTable table;
    for (int i = 0; i <= 20; ++i) {
        CXptGain& entry = table.entries[size_t(i)];
        entry.index = i;
        // The unity entry gets the special mixer value, while the other entries get values that
        // follow their index.
        entry.mixerValue = uint16_t(i == unity ? CXptGain::kUnityValue : 100 * i);
        const std::string name = "G" + std::to_string(i);
        // The name is stored at all three alpha lengths, so a lookup at any of them finds a text.
        for (int size : {4, 6, 8})
            entry.alpha.SetText(name, size, 0, 0);
    }
    table.unityIndex = unity;
    return table;
}

} // namespace

using KeyGains = KeypanelFixture;

TEST_F(KeyGains, WhichKeysShowALevel)
{
    const int port = 12;
    doc.SetXptGain(port, 4, 30, 0);        // port 30 heard at level 4
    doc.SetPartyLineGain(port, 9, 2, 0);   // party line 2 at level 9
    // An IFB has no gain of its own in this test: IFB 5 puts out on port 44, and the level 11 set
    // for that port is what the key should show.
    doc.m_ifbs.Get(5)->outputPort = 44;
    doc.SetXptGain(port, 11, 44, 0);
    const CXptGainTable table = NamedTable(6);

    struct Case {
        const char* name;
        bool talk;
        int level;
        KeyAssn assignment;
        KeyAssn listen; // the same key's first listen level
        bool readOnly;
        int gain;
    };
    // A talk key shows a level only when the same key's first listen level holds a function that
    // listens to the talk target. Functions 3, 4, 5, 6 and 8 do so for a port, while 7 and an
    // empty listen key do not. An IFB needs function 8, as 3 is not enough. Assignments on another
    // intercom are read-only on either side, and so is a plain listen IFB.
    const Case cases[] = {
        {"listen port", false, 0, Port(30), KeyAssn::Empty(), false, 4},
        {"listen party line", false, 0, PartyLine(2), KeyAssn::Empty(), false, 9},
        {"listen IFB", false, 0, Ifb(5), KeyAssn::Empty(), true, 0},
        {"listen port of another intercom", false, 0, Port(30, 1), KeyAssn::Empty(), true, 0},
        {"talk port, listen AF", true, 0, Port(30), Function(3), false, 4},
        {"talk port, listen AL", true, 0, Port(30), Function(4), false, 4},
        {"talk port, listen AR", true, 0, Port(30), Function(5), false, 4},
        {"talk port, listen AM", true, 0, Port(30), Function(6), false, 4},
        {"talk port, listen AT", true, 0, Port(30), Function(8), false, 4},
        {"talk port, listen DIM", true, 0, Port(30), Function(7), true, 0},
        {"talk port, listen empty", true, 0, Port(30), KeyAssn::Empty(), true, 0},
        {"talk port on level 2", true, 1, Port(30), Function(3), true, 0},
        {"talk party line, listen AF", true, 0, PartyLine(2), Function(3), false, 9},
        {"talk IFB, listen AT", true, 0, Ifb(5), Function(8), false, 11},
        {"talk IFB, listen AF", true, 0, Ifb(5), Function(3), true, 0},
        {"talk IFB without a port", true, 0, Ifb(6), Function(8), true, 0},
        {"talk port of another intercom", true, 0, Port(30, 3), Function(3), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Page 0 and key 2 here must match the edit below, because the rule for talk keys reads
        // this listen assignment back from the document.
        SetKey(port, false, 0, 2, 0, c.listen);
        const KeyGainEdit edit{c.talk, c.level, c.assignment, port, 0, 2};
        const KeyGainDisplay display = ComputeKeyGain(doc, edit, false, 4, Icom(), table);
        EXPECT_EQ(display.readOnly, c.readOnly);
        // Gain and text are compared only for a writable level; the tables give 0 as a filler for
        // the read-only cases.
        if (!c.readOnly) {
            EXPECT_EQ(display.gain, c.gain);
            // The text is padded with spaces to four characters: level 4 reads "G4" and two
            // spaces, level 11 reads "G11" and one.
            EXPECT_EQ(display.text, "G" + std::to_string(c.gain) + (c.gain < 10 ? "  " : " "));
        }
    }

    // With the option to pick up all talk levels, every talk level shows one.
    Icom().options |= IntercomOption::PickupAllTalkLevels;
    SetKey(port, false, 0, 2, 0, Function(3));
    EXPECT_FALSE(ComputeKeyGain(doc, {true, 1, Port(30), port, 0, 2}, false, 4, Icom(), table).readOnly);
}

TEST_F(KeyGains, LevelsAreColouredAgainstTheTablesUnity)
{
    const int port = 12;
    const KeyGainEdit edit{false, 0, Port(30), port, 0, 2};
    struct Case { uint8_t unity; int gain; bool shown, on; };
    // At unity no colour is shown; below it the two-colour mark is on, and above it the mark is
    // off. With unity at 10, gains 8 and 6 are both below. A table without a unity index is judged
    // against 6, so gain 6 shows nothing and 7 counts as above.
    const Case cases[] = {
        {6, 6, false, false}, {6, 4, true, true},     {6, 8, true, false},
        {10, 10, false, false}, {10, 8, true, true},  {10, 6, true, true}, // index 6 is not unity here
        {CXptGainTable::kNoIndex, 6, false, false},   {CXptGainTable::kNoIndex, 7, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unity " << int(c.unity) << " gain " << c.gain);
        doc.SetXptGain(port, c.gain, 30, 0);
        const KeyGainDisplay display = ComputeKeyGain(doc, edit, false, 4, Icom(), NamedTable(c.unity));
        EXPECT_EQ(display.gain, c.gain);
        EXPECT_EQ(display.twoColourShown, c.shown);
        // The on state has a meaning only while the mark is shown, so it is not compared
        // otherwise.
        if (c.shown) {
            EXPECT_EQ(display.twoColourOn, c.on);
        }
    }
}

TEST_F(KeyGains, ChangesAndRights)
{
    const int port = 12;
    const CXptGainTable table = NamedTable(6);
    // Both gains are stored with a last argument of 1, where the other gain tests pass 0, and both
    // are expected to read as changed below.
    doc.SetXptGain(port, 3, 30, 1);
    doc.SetPartyLineGain(port, 3, 2, 1);
    const KeyGainEdit toPort{false, 0, Port(30), port, 0, 2};
    const KeyGainEdit toLine{false, 0, PartyLine(2), port, 0, 2};

    KeyGainDisplay display = ComputeKeyGain(doc, toPort, false, 6, Icom(), table);
    EXPECT_TRUE(display.changed);
    EXPECT_FALSE(display.rightsHighlight);
    EXPECT_EQ(display.text, "G3  ") << "6-character keys show the 4-character level";

    // A restricted port, or a missing gains right, shows the lock and no change.
    display = ComputeKeyGain(doc, toPort, true, 4, Icom(), table);
    EXPECT_TRUE(display.rightsHighlight);
    EXPECT_FALSE(display.changed);
    // The rights object is created only after the checks that need every right to be present.
    FakeRights rights;
    rights.WithholdFeature(11);
    EXPECT_TRUE(ComputeKeyGain(doc, toPort, false, 4, Icom(), table).rightsHighlight);
    // Port gains and party line gains depend on separate rights: withholding feature 11 locks the
    // port edit but leaves the party line edit writable and still marked as changed. Feature 12
    // then locks that one too.
    display = ComputeKeyGain(doc, toLine, false, 4, Icom(), table);
    EXPECT_FALSE(display.rightsHighlight);
    EXPECT_TRUE(display.changed);
    rights.WithholdFeature(12);
    EXPECT_TRUE(ComputeKeyGain(doc, toLine, false, 4, Icom(), table).rightsHighlight);
}

TEST(KeyDragDataTest, BlockLayoutAndSignatureLimit)
{
    KeyDragData data;
    data.signature = std::string(80, 'S'); // longer than the field: cut, zero-terminated
    // The number 0x0102 has two different bytes, so the byte order shows in the encoded block.
    data.assignment = KeyAssn{ItemKind::PartyLine, 0x0102, 3};
    data.isLabel = 1;
    const auto block = EncodeKeyDragData(data);
    // The block has a fixed size, with the signature in bytes 0 to 63, the assignment from 64, the
    // whole key from 72 and the label flag from 128.
    ASSERT_EQ(block.size(), 152u);
    EXPECT_EQ(block[62], 'S');
    EXPECT_EQ(block[63], 0);
    // Kind, a zero filler byte, the number with its low byte first (0x02, 0x01) and then the
    // intercom.
    EXPECT_EQ((std::vector<uint8_t>(block.begin() + 64, block.begin() + 69)),
              (std::vector<uint8_t>{ItemKind::PartyLine, 0, 0x02, 0x01, 3}));
    EXPECT_EQ(block[72], 0) << "the whole key is the owner's to add";
    EXPECT_EQ(block[128], 1);

    KeyDragData back;
    ASSERT_TRUE(DecodeKeyDragData(block, back));
    // The round trip loses the part of the signature that was cut: 80 characters come back as 63,
    // since the last byte of the field holds the terminator.
    EXPECT_EQ(back.signature, std::string(63, 'S'));
    EXPECT_EQ(back.assignment, data.assignment);
    EXPECT_EQ(back.isLabel, 1u);
    // One byte less than the full 152 is refused, so a truncated block is not decoded in part.
    EXPECT_FALSE(DecodeKeyDragData(std::span<const uint8_t>(block.data(), 151), back)) << "a short block";
}
