// The keypanel view's slot rules: form and binding by panel type, shown and
// numbered slots, reserved keys and read-only edits.

#include <gtest/gtest.h>

#include "KeypanelFixture.h"
#include "keypanel/KeySlotRules.h"
#include "keypanel/KeypanelStrings.h"

namespace {

// Distinct pages per position, so that a binding to the wrong one shows.
KeySlotView ByPanelType(int type, int position, int keyOffset = 0)
{
    KeySlotView view;
    view.viewByPanelType = true;
    view.panelType = type;
    view.position = position;
    view.pageMap = {4, 5, 6, 7};
    view.setupPage = view.pageMap[size_t(position)];
    view.keyOffset = keyOffset;
    view.talkLevel = 0;
    view.listenLevel = 0;
    return view;
}

// The three values that tell where an edit leads. The tests compare them together, so a failure
// shows page, key and state bit side by side.
struct Expected {
    int page, key, stateBit;
};

Expected Of(const KeyEditBinding& b) { return {b.setupPage, b.key, b.stateBit}; }

bool operator==(const Expected& a, const Expected& b)
{
    return a.page == b.page && a.key == b.key && a.stateBit == b.stateBit;
}

// GoogleTest uses this operator to print both sides of a failed comparison; without it the values
// would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const Expected& e)
{
    return out << "{page " << e.page << ", key " << e.key << ", bit " << e.stateBit << "}";
}

// An edit without a key: no page and no state bit. The key stays 0, so unbound edits must be
// recognised by their page and not by the key.
constexpr Expected kUnbound{kNoSetupPage, 0, -1};

} // namespace

TEST(KeySlotRules, FormFollowsTheMainPanelsUpperRowOnlyByPanelType)
{
    struct Case { bool byType; int mainType; int form; };
    // Only the view by panel type can give the 32-key form. Types 6 and 64 appear under both views
    // to show that by setup page they get 16 keys.
    const Case cases[] = {
        {true, 6, kForm32Key},  {true, 31, kForm32Key}, {true, 43, kForm32Key}, {true, 64, kForm32Key},
        {true, 96, kForm32Key}, {true, 7, kForm16Key},  {true, 10, kForm16Key}, {true, 65, kForm16Key},
        {false, 6, kForm16Key}, {false, 64, kForm16Key},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.mainType << " by type " << c.byType);
        EXPECT_EQ(ChooseKeypanelForm(c.byType, c.mainType), c.form);
    }
}

TEST(KeySlotRules, SixteenKeyFormBindsSplitPanelsKeyByKey)
{
    struct Case { const char* name; int type, position, offset, slot; Expected talk; };
    // The state bit is 16 * position + key for the position that owns the key, so expansion 2 with
    // key 3 gives 35. Split panels shift the slot first. Type 18 at position 2 starts at key 4,
    // hence bit 32 + 4 = 36. Type 19 at offset 4 turns slot 12 into key 16, which carries over to
    // key 0 of the next position with bit 32. Type 20 starts 4 keys in, so slot 8 at offset 4 is
    // again key 16 and lands on position 3 with bit 48.
    const Case cases[] = {
        {"usual type, expansion 2", 10, 2, 0, 3, {6, 3, 35}},
        {"18 as main panel binds nothing", 18, 0, 0, 0, kUnbound},
        {"18 at 1", 18, 1, 0, 11, {5, 11, 27}},
        {"18 at 1, beyond its 12 keys", 18, 1, 0, 12, {5, 12, -1}},
        {"18 at 2", 18, 2, 0, 0, {6, 4, 36}},
        {"18 at 3, first keys", 18, 3, 0, 7, {7, 15, 63}},
        {"18 at 3, keys on the main panel's page", 18, 3, 0, 8, {4, 12, 12}},
        {"19 away from position 1", 19, 2, 0, 0, kUnbound},
        {"19 at 1, own page", 19, 1, 4, 11, {5, 15, 31}},
        {"19 at 1, continues on position 2's page", 19, 1, 4, 12, {6, 0, 32}},
        {"19 at 1, last key", 19, 1, 4, 15, {6, 3, 35}},
        {"20 away from position 2", 20, 1, 0, 0, kUnbound},
        {"20 at 2, own page", 20, 2, 0, 11, {6, 15, 47}},
        {"20 at 2, continues on position 3's page", 20, 2, 4, 8, {7, 0, 48}},
        {"25 main panel, slot 4 is key 16", 25, 0, 0, 4, {4, 15, 15}},
        {"25 main panel, other slots as usual", 25, 0, 0, 3, {4, 3, 3}},
        {"25 as expansion, as usual", 25, 1, 0, 4, {5, 4, 20}},
        {"28, first slots show keys 9-16", 28, 1, 0, 2, {5, 10, 26}},
        {"28, later slots as usual", 28, 1, 0, 9, {5, 9, 25}},
        {"49 main panel, slot 12 is key 16", 49, 0, 0, 12, {4, 15, 15}},
        {"49 as expansion, as usual", 49, 1, 0, 12, {5, 12, 28}},
        {"29 has no talk band", 29, 1, 0, 2, kUnbound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto slots = BindKeySlots(ByPanelType(c.type, c.position, c.offset));
        const SlotBinding& slot = slots[size_t(c.slot)];
        EXPECT_EQ(Of(slot.talk), c.talk);
        // Unbound slots are left out because their edits have no common key, and type 29 because
        // its talk edit is unbound while its listen edit is not; that row is checked after the
        // loop.
        if (c.type != 29 && c.talk.page != kNoSetupPage) {
            // Every edit of the slot follows the same key, each on its side and level.
            EXPECT_EQ(Of(slot.listen), c.talk);
            EXPECT_EQ(Of(slot.label), c.talk);
            // The view shows talk level 0, and the second talk column edits the level after it.
            EXPECT_EQ(slot.talk2.level, 1);
            EXPECT_EQ(slot.listen.talk, 0);
            EXPECT_TRUE(slot.label.labelMode);
        }
    }
    // Type 29 is one row of keys that talk: the listen band edits their first talk level.
    const KeyEditBinding row = BindKeySlots(ByPanelType(29, 1))[2].listen;
    // Slot 2 at position 1 gives state bit 16 + 2 = 18, the usual rule; what is special about this
    // type is the side that the listen band edits.
    EXPECT_EQ(Of(row), (Expected{5, 2, 18}));
    EXPECT_EQ(row.talk, 1);
    EXPECT_EQ(row.level, 0);

    // By setup page the same types bind as usual.
    KeySlotView byPage = ByPanelType(18, 0);
    // The view differs from the main panel case in the table by this flag alone, and there type 18
    // bound nothing.
    byPage.viewByPanelType = false;
    EXPECT_EQ(Of(BindKeySlots(byPage)[3].talk), (Expected{4, 3, 3}));
}

TEST(KeySlotRules, KeyNumbersFollowTheStateBit)
{
    // Bound slots read their state bit + 1; unbound ones their place, greyed.
    const auto expansion = BindKeySlots(ByPanelType(10, 1));
    EXPECT_EQ(expansion[0].keyNumber, 17);
    EXPECT_TRUE(expansion[0].numberEnabled);
    // At offset 4 the first slot has state bit 16 + 4 = 20 and so number 21. Slot 15 has already
    // moved on to the next position with bit 35, and the numbers run on to 36 without a break.
    const auto paged = BindKeySlots(ByPanelType(19, 1, 4));
    EXPECT_EQ(paged[0].keyNumber, 21);
    EXPECT_EQ(paged[15].keyNumber, 36);
    // Type 19 is not bound at position 0, so the number comes from the slot's place alone: offset
    // 4 plus slot 0 plus 1 gives 5.
    const auto none = BindKeySlots(ByPanelType(19, 0, 4));
    EXPECT_EQ(none[0].keyNumber, 5);
    EXPECT_FALSE(none[0].numberEnabled);
}

TEST(KeySlotRules, ThirtyTwoKeyFormBindsPositionPairs)
{
    struct Case { int type; int lowerPosition; };
    // Types that are 32-key panels or rows of one show positions 0 and 1. The other types have
    // their 32 keys on positions 2 and 3.
    const Case cases[] = {{6, 0}, {7, 0}, {43, 0}, {97, 0}, {10, 2}, {65, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        KeySlotView view = ByPanelType(c.type, 0);
        // The form is set by hand, so that types for which the chooser would pick the 16-key form
        // can be tested in this one too.
        view.form = kForm32Key;
        const auto slots = BindKeySlots(view);
        const int lower = c.lowerPosition;
        // In this form the talk edit is the lower row and the listen edit the upper one, a
        // position further on. For type 10, slot 3 is page 6 with bit 35 below and page 7 with bit
        // 51 above, numbered 36 and 52.
        EXPECT_EQ(Of(slots[3].talk), (Expected{4 + lower, 3, 3 + 16 * lower}));
        EXPECT_EQ(Of(slots[3].listen), (Expected{5 + lower, 3, 3 + 16 * (lower + 1)}));
        EXPECT_EQ(slots[3].keyNumber, 4 + 16 * lower);
        EXPECT_EQ(slots[3].upperKeyNumber, 20 + 16 * lower);
        // Both rows are taken by the two positions, which leaves no room for a second talk column
        // or a separate label band.
        EXPECT_FALSE(slots[3].talk2.IsBound());
        EXPECT_FALSE(slots[3].label.IsBound());
    }

    // Both rows show one side at one level: talk keys, listen keys or labels.
    KeySlotView view = ByPanelType(6, 0);
    view.form = kForm32Key;
    view.talkLevel = 1;
    view.listenLevel = 1;
    // Although it is called listen, the upper edit writes talk keys while the form shows the talk
    // side. Code that needs the side must read it from the binding and not from the name of the
    // edit.
    KeyEditBinding upper = BindKeySlots(view)[0].listen;
    EXPECT_EQ(upper.talk, 1);
    EXPECT_EQ(upper.level, 1);
    view.compactShowsTalk = false;
    upper = BindKeySlots(view)[0].listen;
    EXPECT_EQ(upper.talk, 0);
    EXPECT_EQ(upper.level, 1);
    // Showing labels turns the row edits themselves into label edits, since this form has no label
    // band to use.
    view.compactShowsLabels = true;
    EXPECT_TRUE(BindKeySlots(view)[0].talk.labelMode);
}

TEST(KeySlotRules, ShownSlotsFollowThePanelsKeys)
{
    // NQ832-20/10: five keys numbered from 6.
    const PanelKeyRange five = PanelKeyRangeOf(43, true, 0);
    EXPECT_EQ(five.first, 5);
    EXPECT_EQ(five.last, 9);
    KeySlotView view = ByPanelType(43, 0);
    const auto slots = BindKeySlots(view);
    for (int s = 0; s < kKeySlots; ++s) {
        SCOPED_TRACE(s);
        // The bands are listen, talk and label. A slot outside the panel's five keys hides all
        // three, and a slot inside shows all three, as labels are available here.
        const SlotBands bands = ShownBands(s, five, true, 43, true, kForm16Key);
        const bool shown = s >= 5 && s <= 9;
        EXPECT_EQ(bands, (SlotBands{shown, shown, shown}));
        if (shown) {
            // The slots keep their place on the row, so the first visible one, slot 5, is number 6
            // and the range does not renumber from 1.
            EXPECT_EQ(slots[size_t(s)].keyNumber, s + 1);
        }
    }
    // A 12-key panel shows slots 1-12; by setup page every slot shows.
    const PanelKeyRange twelve = PanelKeyRangeOf(17, true, 0);
    // Slot 11 is the twelfth and last key of the panel, so 11 and 12 test both sides of the edge.
    EXPECT_TRUE(ShownBands(11, twelve, true, 17, false, kForm16Key).talk);
    EXPECT_FALSE(ShownBands(12, twelve, true, 17, false, kForm16Key).talk);
    EXPECT_TRUE(ShownBands(12, twelve, false, 17, false, kForm16Key).talk);
    // Labels only where the port has them and the form has their band; type 29 only its listen band.
    EXPECT_FALSE(ShownBands(0, twelve, true, 17, false, kForm16Key).label);
    EXPECT_FALSE(ShownBands(0, twelve, true, 17, true, kForm32Key).label);
    EXPECT_EQ(ShownBands(0, PanelKeyRangeOf(29, true, 0), true, 29, true, kForm16Key), (SlotBands{true, false, false}));
}

TEST(KeySlotRules, TwentyKeyPanelsPageBySixteen)
{
    struct Case { bool byType; int offset; bool prev, next; int keptOffset; };
    // Sixteen slots show at a time, so a 20-key panel has two views: offset 0 with keys 1 to 16,
    // and offset 4 with keys 5 to 20. One paging button is wanted in each. By setup page an offset
    // of 4 is reset to 0.
    const Case cases[] = {
        {true, 0, false, true, 0},
        {true, 4, true, false, 4},
        {false, 4, false, false, 0}, // by setup page nothing pages
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " by type " << c.byType);
        const PanelKeyRange range = PanelKeyRangeOf(19, c.byType, c.offset);
        EXPECT_EQ(range.keyCount, 20);
        EXPECT_EQ(range.prevWanted, c.prev);
        EXPECT_EQ(range.nextWanted, c.next);
        EXPECT_EQ(range.keyOffset, c.keptOffset);
    }
    // A panel that fits the row has nothing to page back to, even if an old offset of 4 is passed
    // in.
    EXPECT_FALSE(PanelKeyRangeOf(10, true, 4).prevWanted);
    EXPECT_EQ(PrevKeysText("5"), "< 5");
    EXPECT_EQ(NextKeysText("20"), "20 >");
}

TEST(KeySlotRules, SplitKorPanelsBindOnlyTheirHalf)
{
    SlotBinding slot;
    // Both edits are bound to key 0, so any side that comes back false below was removed by the
    // rule for the panel type.
    slot.listen = slot.talk = {0, 0, 0, 0, 0, false};
    const SlotBands shown{true, true, false};
    // Type 76 keeps slot 3 and drops slot 8, and type 88 does the reverse. By setup page the split
    // is ignored and slot 8 of type 76 stays bound.
    EXPECT_EQ(BoundSides(3, shown, slot, true, 76, 16), (SlotBands{true, true, false}));
    EXPECT_EQ(BoundSides(8, shown, slot, true, 76, 16), (SlotBands{false, false, false}));
    EXPECT_EQ(BoundSides(3, shown, slot, true, 88, 16), (SlotBands{false, false, false}));
    EXPECT_EQ(BoundSides(8, shown, slot, true, 88, 16), (SlotBands{true, true, false}));
    EXPECT_EQ(BoundSides(8, shown, slot, false, 76, 16), (SlotBands{true, true, false}));
    // An edit without a binding removes its own side and leaves the other alone, whatever the
    // panel type.
    slot.talk = KeyEditBinding{};
    EXPECT_EQ(BoundSides(3, shown, slot, false, 10, 16), (SlotBands{true, false, false}));
}

TEST(KeySlotRules, ReservedKeysByCwwCountAndType)
{
    struct Case { const char* name; int slot, last, type; bool talk, byType; int position, cww; bool reserved; };
    // The reserved run is the last cww slots up to the panel's last one: with last slot 15 and a
    // count of 2 it is 14 and 15, so 13 is free. A count greater than the number of slots reserves
    // nothing. The type then decides whether the whole run, only its last key or no key is taken.
    // By setup page type 36 reserves slot 15 even though its own last slot is 9.
    const Case cases[] = {
        {"no CWW keys", 15, 15, 10, true, true, 0, 0, false},
        {"more CWW keys than slots", 3, 3, 10, true, true, 0, 5, false},
        {"before the reserved run", 13, 15, 10, true, true, 0, 2, false},
        {"type 10 reserves its last key", 15, 15, 10, true, true, 1, 2, true},
        {"type 10 not the one before", 14, 15, 10, true, true, 0, 2, false},
        {"type 4 never", 15, 14, 4, true, true, 0, 1, false},
        {"type 56 never", 14, 14, 56, true, true, 0, 1, false},
        {"type 17 never", 11, 11, 17, true, true, 0, 1, false},
        {"type 6 talk: the whole run", 14, 15, 6, true, true, 0, 2, true},
        {"type 6 listen: only the last", 14, 15, 6, false, true, 0, 2, false},
        {"type 6 listen last", 15, 15, 6, false, true, 0, 2, true},
        {"type 29 last", 15, 15, 29, false, true, 2, 1, true},
        {"other types: last at the main panel", 11, 11, 100, true, true, 0, 1, true},
        {"other types: not on an expansion", 11, 11, 100, true, true, 1, 1, false},
        {"by page, type 39: the whole run", 14, 15, 39, false, false, 3, 2, true},
        {"by page, type 7: only the last", 14, 15, 7, true, false, 0, 2, false},
        {"by page, type 7 last", 15, 15, 7, true, false, 1, 2, true},
        {"by page, type 36: slot 16", 15, 9, 36, true, false, 1, 1, true},
        {"by page, type 36 not its last key", 9, 9, 36, true, false, 0, 1, false},
        {"by page, others: slot 16 at the main panel", 15, 15, 10, true, false, 0, 1, true},
        {"by page, others: not on an expansion", 15, 15, 10, true, false, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsReservedKey(c.slot, c.last, c.type, c.talk, c.byType, c.position, c.cww), c.reserved);
    }
}

TEST(KeySlotRules, ReservedKeyNames)
{
    struct Case { int type; bool headset; int name; int upper; };
    // The two rows can name the same reserved key differently: type 29 reads Mode below and names
    // the headset above, and type 64 reads CWW below and Mode above. Where a headset or speaker
    // name is used, the flag chooses between the two.
    const Case cases[] = {
        {7, true, KpStr::HeadsetKey, KpStr::HeadsetKey},   {44, false, KpStr::SpeakerKey, KpStr::SpeakerKey},
        {29, true, KpStr::ModeKey, KpStr::HeadsetKey},     {97, false, KpStr::ModeKey, KpStr::ModeKey},
        {64, false, KpStr::CwwKey, KpStr::ModeKey},        {10, false, KpStr::CwwKey, KpStr::SpeakerKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ReservedKeyNameId(c.type, c.headset), c.name);
        EXPECT_EQ(UpperReservedKeyNameId(c.type, c.headset), c.upper);
    }
    EXPECT_STREQ(KeypanelString(KpStr::HeadsetKey), "Hdst");
    EXPECT_STREQ(KeypanelString(KpStr::SpeakerKey), "Spkr");
    EXPECT_STREQ(KeypanelString(KpStr::ModeKey), "Mode");
    EXPECT_STREQ(KeypanelString(KpStr::CwwKey), "CWW");
}

TEST(KeySlotRules, ReadOnlyEdits)
{
    const KeyAssn empty = KeyAssn::Empty();
    const KeyAssn port{0, 5, 0};
    const KeyAssn allCall{6, 2, 0};
    struct Case { const char* name; bool reserved, bound; int type; bool byType; int level; KeyAssn lower; bool readOnly; };
    // The level counts from 0, and the last assignment is the one on the level below. A second
    // level can be written only once the first is programmed, so that a key has no gap between its
    // levels. Trunk ports are locked in both views, but camera ports only by panel type.
    const Case cases[] = {
        {"writable", false, true, 10, true, 0, empty, false},
        {"reserved", true, true, 10, true, 0, port, true},
        {"unbound", false, false, 10, true, 0, port, true},
        {"trunk port by type", false, true, 3, true, 0, port, true},
        {"trunk port by page", false, true, 3, false, 0, port, true},
        {"camera port by type", false, true, 46, true, 0, port, true},
        {"camera port by page", false, true, 46, false, 0, port, false},
        {"level 2 after an empty level 1", false, true, 10, false, 1, empty, true},
        {"level 2 after a programmed level 1", false, true, 10, false, 1, port, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsKeyEditReadOnly(c.reserved, c.bound, c.type, c.byType, c.level, c.lower), c.readOnly);
    }
    // The second talk column waits for the first; an all-call ends the key.
    EXPECT_TRUE(IsSecondTalkEditReadOnly(false, true, 10, false, empty));
    // An all-call is a programmed assignment, so testing the first level for empty would not be
    // enough here.
    EXPECT_TRUE(IsSecondTalkEditReadOnly(false, true, 10, false, allCall));
    EXPECT_FALSE(IsSecondTalkEditReadOnly(false, true, 10, false, port));
    EXPECT_TRUE(IsSecondTalkEditReadOnly(false, true, 3, false, port));
    EXPECT_TRUE(IsSecondTalkEditReadOnly(false, true, 47, true, port));
    // The 32-key form: trunk ports in any view, labels always writable otherwise.
    EXPECT_TRUE(IsCompactKeyEditReadOnly(false, true, 3, true, 0, port));
    EXPECT_FALSE(IsCompactKeyEditReadOnly(false, true, 46, false, 0, port));
    // A label does not depend on the level below, so an empty first level does not lock it; the
    // same call for a key on the next line is read-only. Reservation still wins over labels in the
    // last check.
    EXPECT_FALSE(IsCompactKeyEditReadOnly(false, true, 6, true, 1, empty));
    EXPECT_TRUE(IsCompactKeyEditReadOnly(false, true, 6, false, 1, empty));
    EXPECT_TRUE(IsCompactKeyEditReadOnly(true, true, 6, true, 0, port));
}

using KeypanelViewMode = KeypanelFixture;

TEST_F(KeypanelViewMode, ChosenModeOverridesThePanelsDefaultView)
{
    Icom().SetCapability(KpCapability::KeypanelTypeInfo, true);
    EXPECT_FALSE(IsPortViewedByPanelType(doc, 12, Icom()));
    // Until the user chooses a mode, the panel's configured default view decides.
    Configuration(12).defaultView = 1;
    EXPECT_TRUE(IsPortViewedByPanelType(doc, 12, Icom()));
    // Ports count from 1 and these arrays from 0, so port 12 is entry 11. Marking the mode as
    // chosen is enough to drop the default: the stored choice is still by setup page, and it wins
    // over a default of 1.
    doc.m_portViewModeSet.SetAt(11, true);
    EXPECT_FALSE(IsPortViewedByPanelType(doc, 12, Icom()));
    doc.m_portViewByPanelType.SetAt(11, true);
    EXPECT_TRUE(IsPortViewedByPanelType(doc, 12, Icom()));
    // Without panel type information everything is by setup page.
    Icom().SetCapability(KpCapability::KeypanelTypeInfo, false);
    EXPECT_FALSE(IsPortViewedByPanelType(doc, 12, Icom()));
}

TEST_F(KeypanelViewMode, AlphaLengthFromThePanelTypeOnlyWithMixedSizes)
{
    Icom().alphaSize = 4;
    // Without mixed sizes the intercom's own length of 4 applies whatever the panel type. With
    // them, type 35 gives 8 and type 31 gives 6, and the 4 no longer matters for either.
    Icom().SetCapability(KpCapability::KeypanelAlphaSizes, false);
    EXPECT_EQ(ChooseShownAlphaLength(35, Icom()), 4);
    Icom().SetCapability(KpCapability::KeypanelAlphaSizes, true);
    EXPECT_EQ(ChooseShownAlphaLength(35, Icom()), 8);
    EXPECT_EQ(ChooseShownAlphaLength(31, Icom()), 6);
}
