/*
 * Checks the rules behind the controls without creating any widget: which typed characters a field
 * takes, which colours and picture cells a state selects, progress arithmetic, resource kind
 * choice, combo entries, icon grid geometry and the saved tool bar format. Most tests are tables
 * whose rows set several competing states at once, so that a row fixes which state wins. The combo
 * entry tests also follow the order of calls, since a deferred store keeps pending entries outside
 * the list until a look-up brings one in.
 */
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <string>
#include <vector>

#include "icom/Intercom.h"
#include "ui/BitmapMatrixGrid.h"
#include "ui/ComboEntryStore.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/EditFilters.h"
#include "ui/ResourceKindTable.h"
#include "ui/ToolBarState.h"

namespace {

// Default system colours shared by the colour tests; expectations refer to its members, so they
// hold whatever the defaults are.
const SystemColors kSystem{};

// ---- Character filters ----

TEST(EditFilters, AlphaTable)
{
    struct Case {
        char32_t c;
        bool restricted;
        bool locked;
        CharVerdict verdict;
    };
    // Beep refuses a character audibly, while Drop, the answer of a locked field, is a separate
    // verdict. The rows on either side of the accepted range, 0x1F and the brace, fix its edges.
    const Case cases[] = {
        {U' ', true, false, CharVerdict::Accept},    {U'_', true, false, CharVerdict::Accept},
        {U'A', true, false, CharVerdict::Accept},    {U'z', true, false, CharVerdict::Accept},
        {U'@', true, false, CharVerdict::Accept},    {U'[', true, false, CharVerdict::Accept},
        {U'|', true, false, CharVerdict::Beep},      {U'`', true, false, CharVerdict::Beep},
        {U'{', true, false, CharVerdict::Beep},      {U'}', true, false, CharVerdict::Beep},
        {U'~', true, false, CharVerdict::Beep},      {0x7F, true, false, CharVerdict::Beep},
        {0xE9, true, false, CharVerdict::Beep},      {0x1F, true, false, CharVerdict::Beep},
        {kBackspaceChar, true, false, CharVerdict::Accept},
        // Unrestricted: anything printable.
        {U'|', false, false, CharVerdict::Accept},   {0xE9, false, false, CharVerdict::Accept},
        {0x1F, false, false, CharVerdict::Beep},
        // A locked field takes nothing, not even Backspace.
        {U'A', true, true, CharVerdict::Drop},       {kBackspaceChar, true, true, CharVerdict::Drop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "char " << uint32_t(c.c) << " restricted " << c.restricted);
        EXPECT_EQ(AlphaCharVerdict(c.c, c.restricted, c.locked), c.verdict);
    }
    int accepted = 0;
    for (char32_t c = 0; c < 0x100; ++c)
        accepted += IsAlphaTableChar(c);
    // Space (32) to z (122) spans 91 characters; without the backquote, refused above, 90 remain.
    // The sweep catches a table entry gained or lost that no row names.
    EXPECT_EQ(accepted, 90);
}

TEST(EditFilters, NumberModes)
{
    NumEditModes plain;
    NumEditModes any;
    any.anyShortcut = true;
    NumEditModes hex;
    hex.hexDigits = true;
    NumEditModes dialAndDots;
    // Both modes are on here to show which one rules: the dot is refused although dottedDecimal
    // alone accepts it.
    dialAndDots.dialling = true;
    dialAndDots.dottedDecimal = true;
    NumEditModes dots;
    dots.dottedDecimal = true;
    NumEditModes colon;
    colon.colonHex = true;
    NumEditModes letters;
    letters.lettersAndDigits = true;
    NumEditModes all;
    all.anyCharacter = true;

    struct Case {
        const char* name;
        NumEditModes modes;
        char32_t c;
        bool locked;
        CharVerdict verdict;
    };
    // The ANY shortcut has a verdict of its own, so the caller can tell it from an accepted
    // letter. It answers to a in either case and to no other letter tried here.
    const Case cases[] = {
        {"digit", plain, U'7', false, CharVerdict::Accept},
        {"backspace", plain, kBackspaceChar, false, CharVerdict::Accept},
        {"letter refused", plain, U'a', false, CharVerdict::Beep},
        {"locked digit", plain, U'7', true, CharVerdict::Drop},
        {"locked backspace", plain, kBackspaceChar, true, CharVerdict::Drop},
        {"ANY by a", any, U'a', false, CharVerdict::AnyShortcut},
        {"ANY by A", any, U'A', false, CharVerdict::AnyShortcut},
        {"ANY mode other letter", any, U'b', false, CharVerdict::Beep},
        {"hex digit", hex, U'F', false, CharVerdict::Accept},
        {"hex refuses g", hex, U'g', false, CharVerdict::Beep},
        {"dialling hash", dialAndDots, U'#', false, CharVerdict::Accept},
        {"dialling refuses dot", dialAndDots, U'.', false, CharVerdict::Beep},
        {"dotted", dots, U'.', false, CharVerdict::Accept},
        {"dotted refuses colon", dots, U':', false, CharVerdict::Beep},
        {"colon hex colon", colon, U':', false, CharVerdict::Accept},
        {"colon hex digit", colon, U'b', false, CharVerdict::Accept},
        {"letters", letters, U'Q', false, CharVerdict::Accept},
        {"letters refuse dash", letters, U'-', false, CharVerdict::Beep},
        {"any character", all, U'%', false, CharVerdict::Accept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NumCharVerdict(c.c, c.modes, c.locked), c.verdict);
    }
}

TEST(EditFilters, DateAndTime)
{
    // The second argument chooses between date and time: true takes the slash and refuses the
    // colon, false does the opposite. Digits pass for a time, letters fail for a date.
    EXPECT_EQ(DateTimeCharVerdict(U'/', true), CharVerdict::Accept);
    EXPECT_EQ(DateTimeCharVerdict(U':', true), CharVerdict::Beep);
    EXPECT_EQ(DateTimeCharVerdict(U':', false), CharVerdict::Accept);
    EXPECT_EQ(DateTimeCharVerdict(U'/', false), CharVerdict::Beep);
    EXPECT_EQ(DateTimeCharVerdict(U'9', false), CharVerdict::Accept);
    EXPECT_EQ(DateTimeCharVerdict(U'x', true), CharVerdict::Beep);
}

// ---- State colours ----

TEST(ControlColors, EditPrecedence)
{
    // Starts from a default look and applies the setter, so that a row names only the flags that
    // differ.
    auto look = [](auto set) {
        EditLook l;
        set(l);
        return l;
    };
    struct Case {
        const char* name;
        EditLook look;
        ColorPair expected;
    };
    // Background and text are decided separately. For the background, VIEW beats locked, locked
    // beats changed, and changed beats highlighted; a selection or a shown read-only state comes
    // before VIEW. A mark changes the text only: marked with changed gives the mark's text on the
    // changed background. Read-only colours need both the style and its highlight flag.
    const Case cases[] = {
        {"normal", EditLook{}, {kSystem.windowText, kSystem.window}},
        {"selected", look([](EditLook& l) { l.selected = l.locked = l.viewState = true; }),
         {kSystem.highlightText, kSystem.highlight}},
        {"selected highlighted", look([](EditLook& l) { l.selected = l.highlighted = true; }),
         {StateText::SelectedHighlighted, kSystem.highlight}},
        {"read-only shown", look([](EditLook& l) { l.readOnlyStyle = l.readOnlyHighlight = l.viewState = true; }),
         {kSystem.buttonShadow, kSystem.buttonFace}},
        {"read-only not shown", look([](EditLook& l) { l.readOnlyHighlight = true; }),
         {kSystem.windowText, kSystem.window}},
        {"VIEW over changed", look([](EditLook& l) { l.viewState = l.changed = l.locked = true; }),
         {kSystem.windowText, StateColor::ViewState}},
        {"locked over changed", look([](EditLook& l) { l.locked = l.changed = true; }),
         {kSystem.windowText, StateColor::Locked}},
        {"changed over highlighted", look([](EditLook& l) { l.changed = l.highlighted = true; }),
         {kSystem.windowText, StateColor::Changed}},
        {"highlighted", look([](EditLook& l) { l.highlighted = true; }),
         {kSystem.windowText, StateColor::Highlighted}},
        {"negative mark", look([](EditLook& l) { l.marked = true; l.changed = true; }),
         {StateText::NegativeMark, StateColor::Changed}},
        {"positive mark over dim", look([](EditLook& l) { l.marked = l.positiveMark = l.dimmed = true; }),
         {StateText::PositiveMark, kSystem.window}},
        {"strong dim", look([](EditLook& l) { l.dimmed = l.dimStrong = true; }), {StateText::DimStrong, kSystem.window}},
        {"weak dim", look([](EditLook& l) { l.dimmed = true; }), {StateText::DimWeak, kSystem.window}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditColors(c.look, kSystem), c.expected);
    }
}

TEST(ControlColors, StaticsAddressesAndCombos)
{
    StaticLook s;
    EXPECT_EQ(StaticColors(s, kSystem), (ColorPair{StateText::StaticDefault, kSystem.buttonFace}));
    // The tint flag alone has no effect: until viewState is set as well, the locked colour shows
    // through.
    s.viewTint = true;
    s.locked = true;
    EXPECT_EQ(StaticColors(s, kSystem).background, StateColor::Locked); // no VIEW state
    s.viewState = true;
    EXPECT_EQ(StaticColors(s, kSystem).background, StateColor::ViewState);
    // An opaque static takes the window colour in place of the button face.
    StaticLook opaque;
    opaque.opaque = true;
    EXPECT_EQ(StaticColors(opaque, kSystem).background, kSystem.window);

    AddressLook a;
    // Locked beats changed here as in the edit fields, and disabled then overrides both with the
    // grey pair.
    a.changed = a.locked = true;
    EXPECT_EQ(AddressColors(a, kSystem).background, StateColor::Locked);
    a.disabled = true;
    EXPECT_EQ(AddressColors(a, kSystem), (ColorPair{kSystem.buttonShadow, kSystem.buttonFace}));

    // Purple wins over red over green.
    EXPECT_EQ(ComboItemColors(ComboColor::Red | ComboColor::Purple, false, kSystem).text, RgbRef(128, 0, 128));
    EXPECT_EQ(ComboItemColors(ComboColor::Red | ComboColor::Purple, true, kSystem).text, RgbRef(255, 0, 255));
    EXPECT_EQ(ComboItemColors(ComboColor::Green | ComboColor::Red, false, kSystem).text, RgbRef(128, 0, 0));
    EXPECT_EQ(ComboItemColors(ComboColor::Highlight, false, kSystem).background, StateColor::Highlighted);
    EXPECT_EQ(ComboItemColors(ComboColor::Highlight, true, kSystem),
              (ColorPair{StateText::SelectedHighlighted, kSystem.highlight}));
    EXPECT_EQ(ComboFieldColors(true, kSystem).background, StateColor::ViewState);
}

TEST(ControlColors, ListComboEntries)
{
    EntryLook markedAndRestricted;
    markedAndRestricted.marked = markedAndRestricted.restricted = true;
    EXPECT_EQ(ComboEntryColors(markedAndRestricted, kSystem), (ColorPair{kSystem.windowText, StateColor::Locked}));
    // Selection moves the locked colour from the background to the text, so that the restriction
    // still shows on the highlight bar.
    markedAndRestricted.selected = true;
    EXPECT_EQ(ComboEntryColors(markedAndRestricted, kSystem), (ColorPair{StateColor::Locked, kSystem.highlight}));

    EntryLook marked;
    marked.marked = true;
    // For a marked entry the VIEW state decides the background; once it is cleared and the entry
    // selected, the mark shows in the text instead.
    marked.viewState = true;
    EXPECT_EQ(ComboEntryColors(marked, kSystem), (ColorPair{kSystem.windowText, StateColor::ViewState}));
    marked.viewState = false;
    marked.selected = true;
    EXPECT_EQ(ComboEntryColors(marked, kSystem), (ColorPair{StateText::SelectedHighlighted, kSystem.highlight}));

    EntryLook unavailable;
    unavailable.unavailable = true;
    EXPECT_EQ(ComboEntryColors(unavailable, kSystem).background, StateColor::Changed);
    // Disabled greys the entry out and hides that it is unavailable.
    unavailable.disabled = true;
    EXPECT_EQ(ComboEntryColors(unavailable, kSystem), (ColorPair{kSystem.buttonShadow, kSystem.buttonFace}));
}

// ---- Pictures ----

TEST(ControlPictures, CheckBoxAndRadioImages)
{
    struct Case {
        const char* name;
        BoxLook look;
        int check;
        int radio;
    };
    auto with = [](auto set) {
        BoxLook l;
        set(l);
        return l;
    };
    // Expected picture numbers for a check box and a radio button with the same look. The two
    // differ where highlighted or modified decides: a radio button has no such pictures, so
    // highlighted and disabled gives 11 for the box but 2 for the radio. In the other rows
    // disabled beats VIEW, VIEW beats read-only and modified, read-only beats pushed, and pushed
    // beats modified.
    const Case cases[] = {
        {"plain", BoxLook{}, 0, 0},
        {"checked", with([](BoxLook& l) { l.checked = true; }), 1, 1},
        {"disabled", with([](BoxLook& l) { l.disabled = l.viewState = true; }), 2, 2},
        {"disabled checked", with([](BoxLook& l) { l.disabled = l.checked = true; }), 4, 4},
        {"highlighted beats disabled", with([](BoxLook& l) { l.disabled = l.highlighted = true; }), 11, 2},
        {"highlighted modified checked", with([](BoxLook& l) { l.highlighted = l.modified = l.checked = true; }), 13, 1},
        {"highlighted checked", with([](BoxLook& l) { l.highlighted = l.checked = true; }), 12, 1},
        {"VIEW", with([](BoxLook& l) { l.viewState = l.readOnly = l.modified = true; }), 9, 9},
        {"VIEW checked", with([](BoxLook& l) { l.viewState = l.checked = true; }), 10, 10},
        {"read-only", with([](BoxLook& l) { l.readOnly = l.pushed = true; }), 7, 7},
        {"pushed checked", with([](BoxLook& l) { l.pushed = l.checked = l.modified = true; }), 3, 3},
        {"modified", with([](BoxLook& l) { l.modified = true; }), 5, 0},
        {"modified checked", with([](BoxLook& l) { l.modified = l.checked = true; }), 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckBoxImage(c.look), c.check);
        EXPECT_EQ(RadioImage(c.look), c.radio);
    }
}

TEST(ControlPictures, BoxStripByScreenAndItemHeight)
{
    // The box is 13 pixels on the 1024 screen and 16 on the 1280 one; the next checks build on
    // these two sizes.
    EXPECT_EQ(BoxSizeForScreen(1024), 13);
    EXPECT_EQ(BoxSizeForScreen(1280), 16);
    // A wide screen, an item 14 pixels high: the 13-pixel fallback images.
    EXPECT_EQ(BoxImageSource(3, false, BoxSizeForScreen(1280), 14), (BoxSource{65, 13, 42, 0, 0}));
    // Images lie one pixel apart: picture 3 of 16 pixels starts at 3 * 17 = 51, and picture 10 of
    // 13 pixels at 10 * 14 = 140. A true second argument selects the row one box height down. The
    // last number centres the box: (20 - 16) / 2 = 2.
    EXPECT_EQ(BoxImageSource(3, true, 16, 20), (BoxSource{68, 16, 51, 16, 2}));
    EXPECT_EQ(BoxImageSource(10, true, 13, 17), (BoxSource{65, 13, 140, 13, 2}));
}

TEST(ControlPictures, LampCellsAndSpinner)
{
    // s = 3t + r -> start cell, and the pair of cells it shows.
    const char kCells[] = {'o', 'o', 'a', 'a', 'o', 'e', 'e', 'a', 'e', 'o'};
    for (int t = 0; t < 3; ++t)
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(testing::Message() << "t " << t << " r " << r);
            const int k = LampStartCell(t == 1, r == 1, t == 2, r == 2);
            // Transmit is the left cell of the pair and receive the right one; t = 1 and r = 2
            // expect a, e, which start at cell 7.
            const char expect[] = {"oae"[t], "oae"[r]};
            EXPECT_EQ(kCells[k], expect[0]);
            EXPECT_EQ(kCells[k + 1], expect[1]);
        }
    EXPECT_EQ(LampStartCell(true, false, false, true), 7); // transmit active, receive error
    // Transmit is both active and in error, receive active: the pair e, a starts at cell 6.
    EXPECT_EQ(LampStartCell(true, true, true, false), 6);  // the error outranks activity

    // The flags rank from left to right, so the first one that is true picks the image.
    EXPECT_EQ(SpinnerImage(true, true, true), 4);
    EXPECT_EQ(SpinnerImage(false, true, true), 3);
    EXPECT_EQ(SpinnerImage(false, false, true), 1);
    EXPECT_EQ(PictureButtonDefaultBitmap(36, 40), kPictureSmall);
    EXPECT_EQ(PictureButtonDefaultBitmap(40, 33), kPictureSmall);
    // Both measures must be large enough: a width of 36 or a height of 33 alone already gives the
    // small picture, while 37 by 34 gets the default.
    EXPECT_EQ(PictureButtonDefaultBitmap(37, 34), kPictureDefault);
}

TEST(ControlMessages, ButtonsHelpAndPoints)
{
    EXPECT_EQ(GetButtonMessages(1), (ButtonMessages{0x8433, 0x8432, 0x0100}));
    EXPECT_EQ(GetButtonMessages(2), (ButtonMessages{0x8435, 0x8434, 0x0200}));
    EXPECT_EQ(GetButtonMessages(3), (ButtonMessages{0x8437, 0x8436, 0x0400}));
    // Only buttons 1 to 3 have messages; another number yields the empty set instead of values
    // continued from the pattern.
    EXPECT_EQ(GetButtonMessages(4), ButtonMessages{});
    // 0x10012 is 0x10000 plus 18; pane 0 has an id of its own outside that range.
    EXPECT_EQ(StatusPaneHelpId(18), 0x10012u);
    EXPECT_EQ(StatusPaneHelpId(0), 0x50000u);
    // A negative x has to survive packing, as points left of the origin occur, and must not
    // disturb y.
    EXPECT_EQ(PointX(PackPoint(-5, 700)), -5);
    EXPECT_EQ(PointY(PackPoint(-5, 700)), 700);
}

// ---- Progress ----

TEST(ProgressMeter, AdvanceRules)
{
    // The calls form one sequence on a single meter, so a check depends on the percentage left by
    // those before it. SetPos returns true when there is something new to draw.
    CProgressMeter m;
    EXPECT_FALSE(m.SetPos(5, 10, 200)); // not created yet
    m.SetCreated(true);

    // A total of zero has no percentage; the call is refused and the value stays 0.
    EXPECT_FALSE(m.SetPos(5, 0, 200)); // total 0
    EXPECT_EQ(m.Percent(), 0);

    // 1 of 4 is 25 %, and a quarter of the 200 pixels is 50.
    EXPECT_TRUE(m.SetPos(1, 4, 200));
    EXPECT_EQ(m.Percent(), 25);
    EXPECT_EQ(m.FilledWidth(), 50);

    // A smaller percentage neither draws nor is kept for the next repaint.
    EXPECT_FALSE(m.SetPos(1, 10, 200));
    EXPECT_EQ(m.Percent(), 25);
    EXPECT_EQ(m.FilledWidth(), 50);
    EXPECT_FALSE(m.SetPos(1, 4, 200)); // the same percentage: nothing

    // Beyond the total: 100 %, and nothing after that.
    EXPECT_TRUE(m.SetPos(9, 4, 200));
    EXPECT_EQ(m.Percent(), 100);
    EXPECT_EQ(m.FilledWidth(), 200);
    EXPECT_FALSE(m.SetPos(5, 4, 200));

    // Clear resets the highest percentage, without which the 50 % below would be refused after 100
    // %. The meter stays created, so SetCreated is not needed again.
    m.Clear();
    EXPECT_EQ(m.HighestPercent(), 0);
    EXPECT_TRUE(m.SetPos(1, 2, 200));
    // The width follows the new size without another SetPos: 50 % of 100 pixels is 50.
    m.Resize(100);
    EXPECT_EQ(m.FilledWidth(), 50);

    // Large counts do not overflow.
    m.Clear();
    // Both counts lie far beyond 32 bits, yet 3 of 4 still gives 75 % and 750 of 1000 pixels.
    EXPECT_TRUE(m.SetPos(uint64_t(3) << 40, uint64_t(4) << 40, 1000));
    EXPECT_EQ(m.Percent(), 75);
    EXPECT_EQ(m.FilledWidth(), 750);
}

// ---- Resource kinds ----

class ResourceKinds : public testing::Test {
protected:
    // Selects afresh from the current state of icom at each call, so a test can change a
    // capability or a count and simply ask again.
    std::vector<int> Types(ResourceComboMode mode)
    {
        std::vector<int> out;
        for (const auto& choice : SelectResourceKinds(mode, icom))
            out.push_back(choice.type);
        return out;
    }
    static bool Has(const std::vector<int>& v, int type) { return std::find(v.begin(), v.end(), type) != v.end(); }
    // Google Test builds a new fixture for each test, so changes to capabilities and counts do not
    // carry over.
    CIntercom icom;
};

TEST_F(ResourceKinds, AllKindsByCapability)
{
    // Clears the capabilities first, so that the list below does not depend on what a new intercom
    // starts with.
    for (int bit = 0; bit < kCapabilityCount; ++bit)
        icom.SetCapability(bit, false);
    std::vector<int> all = Types(ResourceComboMode::All);
    // Without capabilities: the kinds that need none and have items, and Alphas.
    EXPECT_EQ(all, (std::vector<int>{35, 0, 1, 2, 3, 44, 4, 5, 33, 32, 34, 36, 40, kResourceKindAlphas}));
    EXPECT_TRUE(Has(all, kResourceKindAlphas));
    EXPECT_FALSE(Has(all, kResourceKindDescriptions));
    EXPECT_FALSE(Has(all, 38));
    EXPECT_FALSE(Has(all, 55));
    EXPECT_FALSE(Has(all, 59));
    EXPECT_FALSE(Has(all, 45)); // capability 50

    struct Case {
        int capability;
        int type;
    };
    // Capability and the kind it opens. 3 and 22 appear twice because each opens two kinds.
    const Case cases[] = {{39, 43}, {100, 76}, {75, 14}, {73, 13}, {3, 38}, {3, 39}, {18, 41}, {74, 47},
                          {94, 74}, {99, 75}, {22, 42}, {22, 9}, {13, kResourceKindDescriptions}, {50, 45},
                          {55, 46}, {84, 72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "capability " << c.capability << " type " << c.type);
        icom.SetCapability(c.capability, true);
        EXPECT_TRUE(Has(Types(ResourceComboMode::All), c.type));
        // Switched off again so that the next row is tested on its own capability alone.
        icom.SetCapability(c.capability, false);
    }

    // Party line gains need party lines as well as capability 3.
    icom.SetCapability(3, true);
    // With no party lines kind 1 goes as well, having no items; kind 38 depends on the capability
    // only and stays.
    icom.numPartyLines = 0;
    all = Types(ResourceComboMode::All);
    EXPECT_TRUE(Has(all, 38));
    EXPECT_FALSE(Has(all, 39));
    EXPECT_FALSE(Has(all, 1));
}

TEST_F(ResourceKinds, ListOrderAndTexts)
{
    // With the capabilities on, kind 43 takes its place right after the ports, so the order comes
    // from the table and not from the time a kind was enabled.
    for (int bit = 0; bit < kCapabilityCount; ++bit)
        icom.SetCapability(bit, true);
    const auto all = SelectResourceKinds(ResourceComboMode::All, icom);
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0], (ResourceKindChoice{35, "Keypanels"}));
    EXPECT_EQ(all[1], (ResourceKindChoice{0, "Ports"}));
    EXPECT_EQ(all[2], (ResourceKindChoice{43, "Keypanel Types"}));
    EXPECT_EQ(all.size(), ResourceKindRows().size() - 2); // every row but 55 and 59
}

TEST_F(ResourceKinds, AlphaAndDescriptionModes)
{
    const std::vector<int> alphas = Types(ResourceComboMode::Alphas);
    EXPECT_EQ(alphas, (std::vector<int>{0, 1, 2, 14, 3, 4, 5, 13, 9}));
    EXPECT_FALSE(Has(alphas, 33)); // GPI inputs carry no alphas

    // 89 and 90 are switched together, so this test shows that the pair opens kinds 55 and 59, not
    // which opens which.
    icom.SetCapability(89, false);
    icom.SetCapability(90, false);
    std::vector<int> descs = Types(ResourceComboMode::Descriptions);
    EXPECT_TRUE(Has(descs, 33));
    EXPECT_FALSE(Has(descs, 55));
    EXPECT_FALSE(Has(descs, 59));
    icom.SetCapability(89, true);
    icom.SetCapability(90, true);
    descs = Types(ResourceComboMode::Descriptions);
    EXPECT_TRUE(Has(descs, 55));
    EXPECT_TRUE(Has(descs, 59));
    // A kind without items is left out of this mode too.
    icom.numGPIInputs = 0;
    EXPECT_FALSE(Has(Types(ResourceComboMode::Descriptions), 33));
}

// ---- List combo entries ----

class RecordingListener : public ComboEntryListener {
public:
    // Keeps the insert positions in call order, so a test can compare the whole sequence of
    // notices at once.
    void BeforeInsert(int index) override { inserts.push_back(index); }
    void AfterInsert() override { ++afterInserts; }
    void BeforeReset() override { ++resets; }
    void AfterReset() override {}
    void EntriesChanged(int first, int last) override { changes.push_back({first, last}); }
    std::vector<int> inserts;
    int afterInserts = 0;
    int resets = 0;
    std::vector<std::pair<int, int>> changes;
};

TEST(ComboEntryStore, NormalMode)
{
    CComboEntryStore store;
    EXPECT_EQ(store.AddItem(7, "Seven", 0), 0);
    // Inserting at 0 moves Seven to index 1, as the value checks below show.
    EXPECT_EQ(store.InsertItem(0, 3, "Three", EntryFlag::Marked), 0);
    EXPECT_EQ(store.InsertItem(5, 9, "Nine", 0), -1); // beyond the end
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.GetItemValue(0), 3);
    EXPECT_EQ(store.GetItemValue(1), 7);
    // Index 2 is one past the end; reading there gives 0, which an entry may also hold, so the
    // result alone does not prove that an entry exists.
    EXPECT_EQ(store.GetItemValue(2), 0);
    store.SetItemValue(2, 99); // index = count changes nothing
    EXPECT_EQ(store.GetItemValue(1), 7);
    EXPECT_EQ(store.FindItemByValue(7), 1);
    EXPECT_EQ(store.FindItemByValue(8), -1);

    // Texts of normal-mode records are cut to 63 characters, never inside a character.
    store.AddItem(1, std::string(70, 'x'), 0);
    EXPECT_EQ(store.Text(2).size(), 63u);
    // The accented letter takes two bytes in UTF-8, 64 bytes in total. A cut at 63 would split it,
    // so the whole letter goes and 62 bytes remain.
    store.AddItem(2, std::string(62, 'x') + "\xC3\xA9", 0);
    EXPECT_EQ(store.Text(3).size(), 62u);
}

TEST(ComboEntryStore, HoldsEntriesAndMarksChangeOnlyOnADifference)
{
    CComboEntryStore store;
    RecordingListener listener;
    store.SetListener(&listener);
    store.AddItem(1, "One", 0);
    store.AddItem(2, std::string(70, 'x'), 0);
    using Rows = std::vector<std::pair<int, std::string>>;
    struct Case {
        Rows rows;
        bool held;
    };
    // HoldsEntries compares values, texts and order, and shortens the given text as AddItem does:
    // 70 and 63 times x both match the stored entry.
    const Case cases[] = {
        {{{1, "One"}, {2, std::string(70, 'x')}}, true}, // the long text as AddItem keeps it
        {{{1, "One"}, {2, std::string(63, 'x')}}, true},
        {{{1, "One"}, {2, std::string(64, 'y')}}, false},
        {{{2, std::string(70, 'x')}, {1, "One"}}, false}, // order
        {{{1, "One"}, {3, std::string(70, 'x')}}, false}, // value
        {{{1, "One"}}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.HoldsEntries(c.rows), c.held) << c.rows.size();
    // The rows still match the list itself; the waiting entry alone turns the answer to false.
    store.AddPendingItem(5, "Five", 0);
    EXPECT_FALSE(store.HoldsEntries(cases[0].rows)) << "a pending entry would join the list";

    // Setting a flag an entry already has tells the view nothing.
    store.SetFlags(0, EntryFlag::Marked, false);
    EXPECT_TRUE(listener.changes.empty());
    store.SetFlags(0, EntryFlag::Marked, true);
    store.SetFlags(0, EntryFlag::Marked, true);
    EXPECT_EQ(listener.changes, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(ComboEntryStore, DeferredFillCapacityAndPending)
{
    CComboEntryStore store;
    RecordingListener listener;
    store.SetListener(&listener);
    // Allows three entries. The test then fills two places directly and leaves the third to be
    // taken by a pending entry.
    store.BeginDeferredFill(3);
    EXPECT_TRUE(store.IsDeferred());
    EXPECT_EQ(store.AddItem(5, "B", 0), 0);
    EXPECT_EQ(store.GetItemValue(0), 0); // the caller sets the value
    store.SetItemValue(0, 5);
    // A goes in front of B, so B with value 5 is now at index 1 and the free place is index 2.
    EXPECT_EQ(store.InsertItem(0, 0, "A", 0), 0);
    store.SetItemValue(0, 4);
    store.AddPendingItem(9, "Z", EntryFlag::Marked);
    store.AddPendingItem(8, "Y", 0);
    // Pending entries are not counted, although two of them wait.
    EXPECT_EQ(store.Count(), 2);

    // A pending entry joins the list once; the second look-up finds it there.
    EXPECT_EQ(store.FindItemByValue(9), 2);
    EXPECT_EQ(store.Flags(2), EntryFlag::Marked);
    EXPECT_FALSE(store.IsPending(9));
    EXPECT_EQ(store.FindItemByValue(9), 2);
    EXPECT_EQ(store.Count(), 3);

    // The store is full: the other pending entry cannot join and stays pending.
    EXPECT_EQ(store.FindItemByValue(8), -1);
    EXPECT_TRUE(store.IsPending(8));
    EXPECT_EQ(store.AddItem(1, "Q", 0), -1);
    EXPECT_EQ(store.Count(), 3);
    // B at 0, A at 0, then Z at 2. The two attempts on the full store sent no notice.
    EXPECT_EQ(listener.inserts, (std::vector<int>{0, 0, 2}));

    // Reset keeps the mode and the capacity.
    store.ResetContent();
    EXPECT_TRUE(store.IsDeferred());
    EXPECT_EQ(store.Count(), 0);
    // Y was still waiting; the reset drops pending entries together with the list.
    EXPECT_EQ(store.PendingCount(), 0u);
    EXPECT_EQ(store.AddItem(1, "Q", 0), 0);
}

TEST(ComboEntryStore, FirstSelectable)
{
    CComboEntryStore store;
    store.BeginDeferredFill(4);
    store.AddItem(0, "R", EntryFlag::Restricted);
    store.AddItem(0, "U", EntryFlag::Unavailable);
    store.AddPendingItem(3, "P3", EntryFlag::Restricted);
    store.AddPendingItem(4, "P4", 0);
    // Neither listed entry can be chosen, so the pending ones are tried. P3 is restricted and
    // passed over, and P4 joins at index 2.
    EXPECT_EQ(store.FindFirstSelectable(), 2);
    EXPECT_EQ(store.GetItemValue(2), 4);
    // Asking again finds P4 in the list and returns the same index without adding anything.
    EXPECT_EQ(store.FindFirstSelectable(), 2);
    store.SetFlags(2, EntryFlag::Restricted, true);
    EXPECT_EQ(store.FindFirstSelectable(), -1); // P3 is restricted too
}

TEST(ComboEntryStore, StableSortOfManyEqualTexts)
{
    // The order is checked below with std::string comparison, which goes by bytes; the C locale
    // makes collation agree with that. The setting applies to the whole process.
    std::setlocale(LC_COLLATE, "C");
    CComboEntryStore store;
    store.BeginDeferredFill(600);
    // Many equal texts among a few others: the sort keeps every entry once
    // and equal texts in the order they were added.
    for (int i = 0; i < 500; ++i) {
        // Gives 10 times Alpha, 70 times Zulu and 420 times Mike; the multiples of 350 go to Alpha
        // because that test comes first.
        const char* text = (i % 50 == 0) ? "Alpha" : (i % 7 == 0 ? "Zulu" : "Mike");
        ASSERT_EQ(store.AddItem(0, text, 0), i);
        // The value records the order of adding, starting at 1 because an entry whose value was
        // not set reads as 0.
        store.SetItemValue(i, i + 1);
    }
    store.SortByText(0, store.Count() - 1);
    ASSERT_EQ(store.Count(), 500);
    // One slot more than there are entries, so the values 1 to 500 serve as indexes directly.
    std::vector<bool> seen(501, false);
    for (int i = 0; i < store.Count(); ++i) {
        const int v = store.GetItemValue(i);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 500);
        EXPECT_FALSE(seen[size_t(v)]) << "value " << v << " twice";
        seen[size_t(v)] = true;
        if (i > 0) {
            EXPECT_LE(store.Text(i - 1), store.Text(i));
            if (store.Text(i - 1) == store.Text(i)) {
                // Among equal texts the values must rise, which shows that the sort kept the order
                // of adding.
                EXPECT_LT(store.GetItemValue(i - 1), v);
            }
        }
    }
    EXPECT_EQ(store.Text(0), "Alpha");
    EXPECT_EQ(store.Text(499), "Zulu");

    // A part of the list, and ranges outside it.
    CComboEntryStore part;
    for (const char* t : {"d", "c", "b", "a"})
        part.AddItem(0, t, 0);
    // Both bounds are included: only c and b are exchanged, and d and a stay outside.
    part.SortByText(1, 2);
    EXPECT_EQ(part.Text(0) + part.Text(1) + part.Text(2) + part.Text(3), "dbca");
    // Bounds beyond the list are cut to it, so the whole list is sorted and a comes first, d last.
    part.SortByText(-5, 50);
    EXPECT_EQ(part.Text(0) + part.Text(3), "ad");
    part.SortByText(3, 1); // nothing
    EXPECT_EQ(part.Count(), 4);
}

TEST(ComboEntryStore, PrefixSearch)
{
    CComboEntryStore store;
    for (const char* t : {"x-ray", "ABC", "abd", "Abe"})
        store.AddItem(0, t, 0);
    // Case is ignored and the first match in list order wins: ABC at index 1, before abd and Abe.
    EXPECT_EQ(store.FindByPrefix("ab"), 1);
    EXPECT_EQ(store.FindByPrefix("abd"), 2);
    EXPECT_EQ(store.FindByPrefix("X"), 0);
    EXPECT_EQ(store.FindByPrefix("q"), -1);
    // ABC is shorter than the search text, so it is no match even though its letters agree.
    EXPECT_EQ(store.FindByPrefix("abcdefgh"), -1);
}

// ---- Icon grid ----

TEST(BitmapMatrixGrid, SizesFromTheWindow)
{
    struct Case {
        const char* name;
        int rows, columns, width, height;
        bool settings;
        int cellW, cellH, icon, strip, xOff, yOff, winW, winH;
    };
    // The cell is the window divided by the grid, rounded down: 180 / 7 = 25, and the window
    // height becomes 7 * 25 - 1 = 174. The offsets centre the icon, (30 - 24) / 2 = 3. In the last
    // row 40 rows are limited to 16 and 0 columns raised to 1, so a cell is 2 high and the
    // 16-pixel icon gets the offset (2 - 16) / 2 = -7.
    const Case cases[] = {
        {"settings row 150 x 24", 1, 6, 150, 24, true, 25, 24, 16, 70, 4, 4, 150, 23},
        {"settings column 30 x 180", 7, 1, 30, 180, true, 30, 25, 24, 71, 3, 0, 30, 174},
        {"status 3 x 5 large", 3, 5, 150, 90, false, 30, 30, 24, 73, 3, 3, 150, 89},
        {"status 3 x 5 small", 3, 5, 100, 60, false, 20, 20, 16, 72, 2, 2, 100, 59},
        {"rows clamped", 40, 0, 32, 32, true, 32, 2, 16, 70, 8, -7, 32, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBitmapMatrixGrid g;
        g.Setup(c.rows, c.columns, c.width, c.height, c.settings);
        EXPECT_EQ(g.CellWidth(), c.cellW);
        EXPECT_EQ(g.CellHeight(), c.cellH);
        EXPECT_EQ(g.IconSize(), c.icon);
        EXPECT_EQ(g.StripId(), c.strip);
        EXPECT_EQ(g.XOffset(), c.xOff);
        EXPECT_EQ(g.YOffset(), c.yOff);
        EXPECT_EQ(g.WindowWidth(), c.winW);
        EXPECT_EQ(g.WindowHeight(), c.winH);
    }
}

TEST(BitmapMatrixGrid, CellsAndPlacement)
{
    CBitmapMatrixGrid g;
    g.Setup(3, 5, 150, 90, false);
    g.SetCell(1, 2, 10);
    g.SetCell(16, 0, 3); // outside: ignored
    EXPECT_EQ(g.Cell(1, 2), 10);
    EXPECT_EQ(g.Cell(16, 0), 0);
    // Cells are 30 by 30 with an offset of 3, so column 2 starts at 2 * 30 + 3 = 63 and row 1 at
    // 33. Icon 10 lies at 10 * 24 = 240 in the strip.
    EXPECT_EQ(g.CellPlacement(1, 2, false), (CBitmapMatrixGrid::Placement{63, 33, 24, 240}));
    // Status grid value cells sit close together.
    EXPECT_EQ(g.CellPlacement(1, 2, true), (CBitmapMatrixGrid::Placement{2 * 27 + 3, 33, 25, 240}));
    // Row 0 keeps the normal spacing of 30 even for value cells; the closer step of 27 applied in
    // row 1 above.
    EXPECT_EQ(g.CellPlacement(0, 2, true).x, 63);
    EXPECT_EQ(g.CellPlacement(1, 0, true).x, 3);
}

TEST(BitmapMatrixGrid, RefreshTables)
{
    std::array<bool, 10> settings{};
    settings[1] = true; // flag 2
    settings[7] = true; // flag 8
    // Icons are packed from the left and unused places are 0. Ten settings share six places, so
    // with all of them set some icons do not appear, such as the 5 seen here.
    EXPECT_EQ(SettingsRowIcons(settings), (std::array<int, 6>{1, 5, 0, 0, 0, 0}));
    settings.fill(true);
    EXPECT_EQ(SettingsRowIcons(settings), (std::array<int, 6>{6, 1, 2, 3, 4, 8}));
    settings.fill(false);
    settings[9] = true;
    EXPECT_EQ(SettingsRowIcons(settings), (std::array<int, 6>{10, 0, 0, 0, 0, 0}));

    std::array<bool, 7> column{};
    column[4] = column[6] = true;
    // Entry 4 gives icon 8 and entry 6 gives icon 5, moved up to the first two places; the full
    // column below shows the same order without gaps.
    EXPECT_EQ(SettingsColumnIcons(column), (std::array<int, 7>{8, 5, 0, 0, 0, 0, 0}));
    column.fill(true);
    EXPECT_EQ(SettingsColumnIcons(column), (std::array<int, 7>{1, 2, 3, 4, 8, 9, 5}));

    std::array<bool, 4> status{false, true, false, true};
    // Entries 1 and 3 give icons 7 and 9. The fifth place stays 0 as there are only four flags.
    EXPECT_EQ(StatusRowIcons(status), (std::array<int, 5>{7, 9, 0, 0, 0}));
}

// ---- Tool bar state ----

TEST(ToolBarState, RoundTripAndNames)
{
    ToolBarSavedState s{1, 0, {32849, 0, 33011, 33015}};
    const std::vector<uint8_t> bytes = EncodeToolBarState(s);
    // Two 32-bit numbers form the header, then four bytes follow for each of the four buttons, 24
    // bytes in total. The low byte comes first, so bytes 0 and 4 show the two header numbers.
    ASSERT_EQ(bytes.size(), 8u + 16u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], 0);
    ToolBarSavedState back;
    ASSERT_TRUE(DecodeToolBarState(bytes, back));
    EXPECT_EQ(back, s);

    EXPECT_EQ(ToolBarStateKey("Varnu", "QorvixV3", "Intercoms\\Main\\Users\\Ann"),
              "Software\\Varnu\\QorvixV3\\Intercoms\\Main\\Users\\Ann\\Toolbars");
    EXPECT_EQ(ToolBarStateKey("Varnu", "QorvixV3", ""), "");
    EXPECT_EQ(ToolBarValueName(3), "ToolBarEx3");
    // Option values outside the known range, below or above, fall back to no text.
    EXPECT_EQ(EffectiveTextOption(-1), ToolBarText::None);
    EXPECT_EQ(EffectiveTextOption(7), ToolBarText::None);
    EXPECT_EQ(EffectiveTextOption(1), ToolBarText::SelectiveRight);
}

TEST(ToolBarState, DamagedValuesAreRefused)
{
    // Put into the output before each attempt, so that a decoder which writes part of a result
    // before it fails is noticed.
    const ToolBarSavedState kept{1, 1, {5}};
    std::vector<uint8_t> tooMany(8 + 4 * (kMaxSavedToolBarButtons + 1), 0);
    // Nothing at all, half a header, a header with two bytes of a button, and one button more than
    // the limit.
    const std::vector<std::vector<uint8_t>> bad = {
        {}, {1, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 1, 2}, tooMany};
    for (const auto& value : bad) {
        SCOPED_TRACE(value.size());
        ToolBarSavedState out = kept;
        std::string error;
        EXPECT_FALSE(DecodeToolBarState(value, out, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out, kept);
    }
    ToolBarSavedState empty;
    // Eight bytes are a complete header without buttons, which is valid: the numbers 0 and 2 and
    // an empty list.
    ASSERT_TRUE(DecodeToolBarState(std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0, 0}, empty));
    EXPECT_EQ(empty, (ToolBarSavedState{0, 2, {}}));
}

} // namespace
