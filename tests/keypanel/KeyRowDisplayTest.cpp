// The page chooser, the lamps, the marked key numbers and the fill walk of
// the keypanel view.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KeypanelFixture.h"
#include "keypanel/AssignmentRules.h"
#include "keypanel/KeySlotRules.h"
#include "keypanel/KeypanelStrings.h"
#include "keypanel/PageChoice.h"
#include "model/Keypanel.h"

namespace {

// Strips the entries down to their texts, so that a case can compare the whole list, order
// included.
std::vector<std::string> Texts(const PageChoice& choice)
{
    std::vector<std::string> texts;
    for (const PageChoiceEntry& entry : choice.entries)
        texts.push_back(entry.text);
    return texts;
}

} // namespace

TEST(PageChoiceTable, ByPanelTypeListsThePositionsWithAPage)
{
    // Main NQ-32 on page 3, its upper row (type 7) on page 1, expansion 2 with no page, expansion 3 "None".
    const std::array<int, 4> types{6, 7, 10, 1};
    // Pages count from 0 here and from 1 in the texts, so page 2 reads "Page 3". The upper row at
    // position 1 has a page but gets no entry, because it belongs to the 32-key main panel. The
    // last argument is the remembered page, with -1 for none.
    const std::array<int, 4> pages{2, 0, kNoSetupPage, 3};
    PageChoice choice = BuildPageChoice(true, types, pages, 4, -1);
    EXPECT_EQ(Texts(choice), (std::vector<std::string>{"Main: Page 3"}));
    // An entry packs the panel position into the high 16 bits and the setup page into the low 16
    // bits: position 0 with page 2 gives 0x00000002, and position 2 with page 2 gives 0x00020002
    // further down.
    EXPECT_EQ(choice.entries[0].data, 0x00000002u);
    EXPECT_EQ(choice.setupPage, 2) << "position 0 chooses the page";
    EXPECT_EQ(choice.position, 0);

    const std::array<int, 4> chain{10, 12, 13, 0};
    const std::array<int, 4> chainPages{0, 1, 2, 3};
    // The remembered page 2 is shown at position 2, so that entry is selected instead of the main
    // panel's.
    choice = BuildPageChoice(true, chain, chainPages, 4, 2);
    EXPECT_EQ(Texts(choice), (std::vector<std::string>{"Main: Page 1", "Exp1: Page 2", "Exp2: Page 3", "Exp3: Page 4"}));
    EXPECT_EQ(choice.position, 2);
    EXPECT_EQ(choice.selected, 2);
    EXPECT_EQ(choice.entries[2].data, 0x00020002u);

    // A remembered page no position shows falls back to the main panel's.
    choice = BuildPageChoice(true, chain, {0, 1, kNoSetupPage, kNoSetupPage}, 4, 3);
    EXPECT_EQ(choice.position, 0);
    EXPECT_EQ(choice.setupPage, 0);
    EXPECT_EQ(choice.selected, 0);
}

TEST(PageChoiceTable, BySetupPageListsEveryPage)
{
    const std::array<int, 4> types{10, 12, 0, 0};
    const std::array<int, 4> pages{1, 3, kNoSetupPage, kNoSetupPage};
    // Here each setup page gets an entry whether or not a panel shows it. Page index 1 belongs to
    // position 0 and reads "Page 2: Main"; index 3 belongs to position 1 and reads "Page 4: Exp1".
    // With nothing remembered, the main panel's page is chosen.
    PageChoice choice = BuildPageChoice(false, types, pages, 4, -1);
    EXPECT_EQ(Texts(choice),
              (std::vector<std::string>{"Page 1: ----", "Page 2: Main", "Page 3: ----", "Page 4: Exp1"}));
    // A page that no panel shows carries kNoPanelPosition in the high half, so readers of the data
    // must test for it before using it as a position.
    EXPECT_EQ(choice.entries[0].data, uint32_t(kNoPanelPosition) << 16);
    EXPECT_EQ(choice.entries[3].data, 0x00010003u);
    EXPECT_EQ(choice.setupPage, 1);
    EXPECT_EQ(choice.selected, 1);
    EXPECT_EQ(choice.position, 0);

    // Unlike the view by panel type, a remembered page that no panel shows is kept here, and it is
    // the position that reads as none.
    choice = BuildPageChoice(false, types, pages, 4, 2);
    EXPECT_EQ(choice.selected, 2);
    EXPECT_EQ(choice.position, kNoPanelPosition);
}

TEST(KeyFillWalk, StopsAtAHiddenKeyAndSkipsReadOnlyOnes)
{
    struct Case {
        const char* name;
        int start, direction;
        std::vector<int> hidden, readOnly, refusing;
        std::vector<int> offered;
        int messageId;
        bool keepUndo;
    };
    // The walk starts with the start slot itself and ends at slot 15, at slot 0, or before a
    // hidden key. Read-only keys are passed over without being offered: from 3 with 4 read-only
    // and 7 hidden, the offers are 3, 5 and 6. A refusal does not end the walk; it sets one
    // message however many keys refuse. The undo step is kept if at least one key took the value.
    const Case cases[] = {
        {"forwards to the row's end", 13, 1, {}, {}, {}, {13, 14, 15}, 0, true},
        {"backwards to the first key", 2, -1, {}, {}, {}, {2, 1, 0}, 0, true},
        {"stops at a hidden key", 3, 1, {6}, {}, {}, {3, 4, 5}, 0, true},
        {"skips a read-only key", 3, 1, {7}, {4}, {}, {3, 5, 6}, 0, true},
        {"a refusal is told once", 3, 1, {7}, {}, {4, 5}, {3, 4, 5, 6}, KpStr::MultipleDropsDenied, true},
        {"nothing taken keeps no undo", 3, -1, {1}, {}, {3, 2}, {3, 2}, KpStr::MultipleDropsDenied, false},
        {"starting on a hidden key", 3, 1, {3}, {}, {}, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto in = [](const std::vector<int>& list, int slot) {
            return std::find(list.begin(), list.end(), slot) != list.end();
        };
        std::vector<int> offered;
        // The first callback reports shown, enabled and read-only for a slot, and the second tries
        // the drop and returns whether it was taken. Recording each offer shows the order of the
        // walk and not just its result.
        const FillOutcome outcome = FillKeyRow(
            c.start, c.direction,
            [&](int slot) { return FillSlotState{!in(c.hidden, slot), true, in(c.readOnly, slot)}; },
            [&](int slot) {
                offered.push_back(slot);
                return !in(c.refusing, slot);
            });
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(outcome.messageId, c.messageId);
        EXPECT_EQ(outcome.keepUndo, c.keepUndo);
    }
    // A disabled key ends the walk as a hidden one does.
    int calls = 0;
    // Slots 0 and 1 are enabled and slot 2 is not, so exactly two offers are made.
    FillKeyRow(
        0, 1, [](int slot) { return FillSlotState{true, slot < 2, false}; },
        [&](int) {
            ++calls;
            return true;
        });
    EXPECT_EQ(calls, 2);
}

using KeyLamps = KeypanelFixture;

TEST_F(KeyLamps, LitByTheKeyStateOfTheirSide)
{
    doc.SetKeypanelPanelBit(12, 19, 1, 1); // talk state of key 20
    doc.SetKeypanelPanelBit(12, 21, 1, 0); // listen state of key 22
    // The fields are setup page, key, talk side, level, state bit and label mode. The state bit
    // counts across panel positions, so key 3 of the second position has bit 16 + 3 = 19, which is
    // key 20 for the user.
    const KeyEditBinding talk{0, 3, 1, 0, 19, false};
    const KeyEditBinding listen{0, 5, 0, 0, 21, false};
    EXPECT_TRUE(IsTalkLampLit(doc, 12, talk, true));
    EXPECT_FALSE(IsTalkLampLit(doc, 12, talk, false));
    // A state bit of -1 means that the key has no state on the panel, so its lamp stays dark.
    EXPECT_FALSE(IsTalkLampLit(doc, 12, {0, 3, 1, 0, -1, false}, true));
    EXPECT_FALSE(IsTalkLampLit(doc, 12, {0, 3, 1, 0, 21, false}, true)) << "the listen state is not the talk lamp";
    EXPECT_TRUE(IsListenLampLit(doc, 12, listen, true, 10, true));
    EXPECT_FALSE(IsListenLampLit(doc, 12, {0, 3, 0, 0, 19, false}, true, 10, true));
    // Type 29's listen band edits talk keys but shows their listen state.
    const KeyEditBinding row29{0, 5, 1, 0, 21, false};
    EXPECT_TRUE(IsListenLampLit(doc, 12, row29, true, 29, true));
    // The binding is the same as one line above, and it stays dark once the last argument is
    // false: the exception for type 29 does not reach the view by setup page.
    EXPECT_FALSE(IsListenLampLit(doc, 12, row29, true, 29, false));
}

TEST_F(KeyLamps, KeyNumbersMarkedOnKorAndType29Panels)
{
    SetAlpha(ItemKind::Port, 50, "@PGM");
    // Key 1 only listens to a function. Key 2 talks to an IFB, listens to function 8 and has the
    // port named "@PGM" on its second talk level. Key 3 has the same port on both sides, key 4 has
    // a listen port and no talk assignment, and key 0 is left empty.
    SetKey(12, false, 0, 1, 0, Function(3));
    SetKey(12, true, 0, 2, 0, Ifb(4));
    SetKey(12, false, 0, 2, 0, Function(8));
    SetKey(12, true, 0, 2, 1, Port(50));
    SetKey(12, true, 0, 3, 0, Port(8));
    SetKey(12, false, 0, 3, 0, Port(8));
    SetKey(12, false, 0, 4, 0, Port(9));
    struct Case { const char* name; int key, type; bool byType; bool marked; };
    // The KOR types mark a key that listens to a function, but neither a listened port nor the IFB
    // program arrangement of key 2. Type 29 instead compares the two sides: key 3 is equal and
    // stays plain, key 4 differs and is marked. An empty listen side is not marked under either
    // rule, even though an empty key is itself a special function.
    const Case cases[] = {
        {"KOR key listening to a function", 1, 64, true, true},
        {"the same by setup page", 1, 64, false, false},
        {"an NQ panel", 1, 10, true, false},
        {"KOR IFB program key", 2, 70, true, false},
        {"KOR empty key", 0, 64, true, false},
        {"KOR key listening to a port", 3, 64, true, false},
        {"29: listen equals talk", 3, 29, true, false},
        {"29: listen differs", 4, 29, true, true},
        {"29: empty listen", 0, 29, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsKeyNumberMarked(doc, 12, 0, c.key, c.type, c.byType, 4), c.marked);
    }
    EXPECT_TRUE(KeyStateChangeMayMisbehave(29));
    EXPECT_TRUE(KeyStateChangeMayMisbehave(3));
    EXPECT_FALSE(KeyStateChangeMayMisbehave(6));
}
