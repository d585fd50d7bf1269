// Typed, applied, stored and moved key assignments: the rules a key edit
// asks, over a real document with the default alphas.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "FakeRights.h"
#include "KeypanelFixture.h"
#include "icom/Rights.h"
#include "keypanel/AssignmentRules.h"
#include "keypanel/KeySlotRules.h"
#include "keypanel/KeypanelStrings.h"
#include "model/Matrix.h"

namespace {

// Keys and levels count from zero: key 0 is the one messages call key number one, and level 0 is
// the first talk level. Fields not set here keep their defaults, which let an edit through; the
// tests switch on single flags such as quiet or locked afterwards.
KeyTextTarget TalkKey(int port, int key, int level)
{
    KeyTextTarget target;
    target.port = port;
    target.setupPage = 0;
    target.key = key;
    target.level = level;
    target.talk = true;
    return target;
}

KeyTextTarget ListenKey(int port, int key)
{
    KeyTextTarget target = TalkKey(port, key, 0);
    target.talk = false;
    return target;
}

// Rights are looked up by number, reached from the item kind through its restriction table. Taking
// the same path here makes the restriction hit the right that the rules ask for.
int PortAssignRight() { return AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)); }

} // namespace

TEST(KeySpecialFunctions, AcceptedOrRefusedWithItsMessage)
{
    const KeyAssn port{ItemKind::Port, 5, 0};
    const KeyAssn list{ItemKind::SpecialList, 2, 0};
    const KeyAssn partyLine{ItemKind::PartyLine, 1, 0};
    struct Case {
        const char* name;
        int function;
        bool talk;
        int key, level;
        // What the key holds on its first talk level. The DIM cases depend on it, because DIM sits
        // on level two and acts on the assignment below it.
        KeyAssn levelZero;
        // Capabilities 44, 62 and 78 in turn open AT on listen keys, DIM over a special list, and
        // the PPL and PPLI functions.
        bool cap44, cap62, cap78;
        // An empty verdict means accepted with no message; a refusal pairs false with its message
        // id.
        RuleVerdict verdict;
    };
    // The order of the checks shows in the messages. AC on key 1 and level 2 breaks two rules and
    // reports the level. A missing capability is reported before the wrong side: listen PPLI
    // without 78 is "not a system alpha", while listen PPL with 78 is "talk only". Capability 62
    // also changes the DIM refusal over a party line, since the message must then mention lists
    // too.
    const Case cases[] = {
        {"talk empty", 1, true, 0, 3, port, false, false, false, {}},
        {"talk AC on key 2, level 1", 2, true, 1, 0, port, false, false, false, {}},
        {"talk AC on key 1", 2, true, 0, 0, port, false, false, false, {false, KpStr::AcNotOnKeyOne}},
        {"talk AC on level 2", 2, true, 1, 1, port, false, false, false, {false, KpStr::AcOnlyLevelOne}},
        {"talk AC on key 1, level 2", 2, true, 0, 1, port, false, false, false, {false, KpStr::AcOnlyLevelOne}},
        {"talk DIM over a port", 7, true, 3, 1, port, false, false, false, {}},
        {"talk DIM on level 1", 7, true, 3, 0, port, false, false, false, {false, KpStr::DimNeedsPortOnLevelOne}},
        {"talk DIM over a party line", 7, true, 3, 1, partyLine, false, false, false,
         {false, KpStr::DimNeedsPortOnLevelOne}},
        {"talk DIM over a list without 62", 7, true, 3, 1, list, false, false, false,
         {false, KpStr::DimNeedsPortOnLevelOne}},
        {"talk DIM over a list with 62", 7, true, 3, 1, list, false, true, false, {}},
        {"talk DIM over a party line with 62", 7, true, 3, 1, partyLine, false, true, false,
         {false, KpStr::DimNeedsPortOrListOnLevelOne}},
        {"talk PPL without 78", 9, true, 3, 0, port, false, false, false, {false, KpStr::NotSystemAlpha}},
        {"talk PPLI with 78", 10, true, 3, 0, port, false, false, true, {}},
        {"talk AT", 8, true, 3, 0, port, true, false, false, {false, KpStr::TalkKeyInvalid}},
        {"talk AF", 3, true, 3, 0, port, false, false, false, {false, KpStr::TalkKeyInvalid}},
        {"listen empty", 1, false, 0, 0, port, false, false, false, {}},
        {"listen AF", 3, false, 0, 0, port, false, false, false, {}},
        {"listen AC", 2, false, 4, 0, port, false, false, false, {false, KpStr::AcOnlyLevelOne}},
        {"listen DIM", 7, false, 4, 0, port, false, true, false, {false, KpStr::DimNeedsPortOnLevelOne}},
        {"listen PPL with 78", 9, false, 4, 0, port, false, false, true, {false, KpStr::PplTalkOnly}},
        {"listen PPLI without 78", 10, false, 4, 0, port, false, false, false, {false, KpStr::NotSystemAlpha}},
        {"listen AT with 44", 8, false, 4, 0, port, true, false, false, {}},
        {"listen AT without 44", 8, false, 4, 0, port, false, false, false, {false, KpStr::NotSystemAlpha}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new intercom per case keeps capabilities from leaking from one case into the next.
        CIntercom icom;
        icom.SetCapability(KpCapability::ListenFunction8, c.cap44);
        icom.SetCapability(KpCapability::DimWithSpecialList, c.cap62);
        icom.SetCapability(KpCapability::PplFunctions, c.cap78);
        EXPECT_EQ(CheckSpecialFunctionOnKey(c.function, c.talk, c.key, c.level, c.levelZero, icom), c.verdict);
    }
    EXPECT_STREQ(KeypanelString(KpStr::AcNotOnKeyOne), "The AC function is not a valid assignment for key number one.");
}

TEST(KeyTypedText, UpperCasedAndPaddedWithBlanks)
{
    // The accented letter comes back unchanged; the ASCII letters are the ones raised.
    EXPECT_EQ(UpperCaseTyped("pl05-é"), "PL05-é");
    EXPECT_EQ(FitKeyText("AC", 4), "AC  ");
    // Text that is too long is cut without any error, so "N0051" turns into "N005", which is the
    // default alpha of port 5.
    EXPECT_EQ(FitKeyText("N0051", 4), "N005");
    EXPECT_EQ(FitKeyText("", 6), "      ");
}

using KeyParse = KeypanelFixture;

TEST_F(KeyParse, ExactAlphaOfItemsInKindOrder)
{
    SetAlpha(ItemKind::Port, 7, "Desk");
    SetAlpha(ItemKind::Port, 9, "SAME");
    SetAlpha(ItemKind::PartyLine, 3, "SAME");
    struct Case { const char* text; bool accepted; KeyAssn assignment; int message; };
    // The lookup takes the text as given, apart from padding it to alpha length. Raising typed
    // letters is a separate step, which is why "DESK" doesn't find "Desk" here.
    const Case cases[] = {
        {"N005", true, Port(5), 0},
        {"PL05", true, PartyLine(5), 0},
        {"IF03", true, Ifb(3), 0},
        {"Desk", true, Port(7), 0},
        {"DESK", false, KeyAssn::Cleared(), KpStr::NotSystemAlpha}, // case matters
        {"SAME", true, Port(9), 0},                                 // ports before party lines
        {"", true, KeyAssn::Empty(), 0},
        {"  ", true, KeyAssn::Empty(), 0},
        {"----", true, KeyAssn::Empty(), 0}, // the empty function's own alpha
        {"XXXX", false, KeyAssn::Cleared(), KpStr::NotSystemAlpha},
        {"AC", true, Function(2), 0}, // padded to "AC  "
        {"N", false, KeyAssn::Cleared(), KpStr::NotSystemAlpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Key 3 on level 0 is a place where AC is allowed, so the cases test the text lookup and
        // not the position rules.
        const ParseOutcome outcome = ParseKeyText(doc, c.text, TalkKey(12, 3, 0), Icom());
        EXPECT_EQ(outcome.accepted, c.accepted);
        // A refused outcome's assignment isn't compared, so the Cleared() entries in the table
        // state no rule about it.
        if (c.accepted) {
            EXPECT_EQ(outcome.assignment, c.assignment);
        }
        EXPECT_EQ(outcome.messageId, c.message);
    }
}

TEST_F(KeyParse, KeyStateAndSideDecide)
{
    // The DIM function reads the key's first talk level in the document.
    Icom().SetCapability(KpCapability::DimWithSpecialList, false);
    // Level index 1 is the second talk level, the place for DIM. The first try fails because the
    // document holds no port on level 0 of this key; once Port(40) is stored there, the same
    // target is accepted.
    const KeyTextTarget dim = TalkKey(12, 3, 1);
    EXPECT_EQ(ParseKeyText(doc, "DIM", dim, Icom()).messageId, KpStr::DimNeedsPortOnLevelOne);
    SetKey(12, true, 0, 3, 0, Port(40));
    EXPECT_EQ(ParseKeyText(doc, "DIM", dim, Icom()).assignment, Function(7));

    // Locked, read-only or typed outside the keypanel view: refused without a word.
    for (auto refuse : {&KeyTextTarget::locked, &KeyTextTarget::readOnly}) {
        KeyTextTarget target = TalkKey(12, 3, 0);
        target.*refuse = true;
        const ParseOutcome outcome = ParseKeyText(doc, "N005", target, Icom());
        EXPECT_FALSE(outcome.accepted);
        // Message id 0 doesn't mean success. Callers have to look at accepted to tell a silent
        // refusal from an accepted text.
        EXPECT_EQ(outcome.messageId, 0);
    }
    KeyTextTarget elsewhere = TalkKey(12, 3, 0);
    elsewhere.keypanelViewCurrent = false;
    EXPECT_FALSE(ParseKeyText(doc, "N005", elsewhere, Icom()).accepted);

    // A fill asks quietly.
    KeyTextTarget quiet = TalkKey(12, 0, 0);
    quiet.quiet = true;
    // AC on key 0 would normally report AcNotOnKeyOne. Quiet mode drops the message but not the
    // refusal.
    const ParseOutcome refused = ParseKeyText(doc, "AC", quiet, Icom());
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.messageId, 0);

    // A label takes any text.
    KeyTextTarget label = TalkKey(12, 3, 0);
    label.labelMode = true;
    // This text is no alpha and is longer than four characters, so label mode has to bypass the
    // item lookup.
    EXPECT_TRUE(ParseKeyText(doc, "anything", label, Icom()).accepted);
}

using KeyResolve = KeypanelFixture;

TEST_F(KeyResolve, SharedAlphaAsksWhichItem)
{
    SetAlpha(ItemKind::Port, 9, "SAME");
    SetAlpha(ItemKind::PartyLine, 3, "SAME");
    FakeRights rights;
    std::vector<KeyAssn> offered;
    std::optional<KeyAssn> pick;
    // Captures by reference: changing pick later changes the next answer, and offered holds the
    // candidates of the latest question. An empty pick stands for a dismissed choice.
    const AssignmentChooser choose = [&](const std::vector<KeyAssn>& candidates) {
        offered = candidates;
        return pick;
    };
    const KeyAssn current = Port(1);

    pick = PartyLine(3);
    ResolveOutcome outcome = ResolveKeyText(doc, "SAME", TalkKey(12, 3, 0), current, false, choose, Icom());
    // Candidates come in the same kind order in which a plain parse searches, so the first one is
    // also the answer when the choice is dismissed.
    EXPECT_EQ(offered, (std::vector<KeyAssn>{Port(9), PartyLine(3)}));
    EXPECT_TRUE(outcome.result);
    EXPECT_TRUE(outcome.commit);
    EXPECT_EQ(outcome.assignment, PartyLine(3));

    // Dismissed: the first match stays.
    pick.reset();
    outcome = ResolveKeyText(doc, "SAME", TalkKey(12, 3, 0), current, false, choose, Icom());
    EXPECT_EQ(outcome.assignment, Port(9));

    // A restricted pick is ignored.
    rights.RestrictItem(AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::PartyLine)), 3);
    pick = PartyLine(3);
    outcome = ResolveKeyText(doc, "SAME", TalkKey(12, 3, 0), current, false, choose, Icom());
    EXPECT_TRUE(outcome.commit);
    EXPECT_EQ(outcome.assignment, Port(9));

    // One match asks nothing.
    offered.clear();
    ResolveKeyText(doc, "N005", TalkKey(12, 3, 0), current, false, choose, Icom());
    EXPECT_TRUE(offered.empty());
}

TEST_F(KeyResolve, LocalIntercomBeforeTrunkedOnes)
{
    // Trunked intercom 3 names its IFB 2 "CAM " and "FAR ".
    doc.m_definedMatrices.SetAt(3, true);
    doc.SetItemCount(ItemKind::IFB, 10, 3);
    ASSERT_NE(doc.GetMatrix(3), nullptr);
    doc.GetMatrix(3)->CreateAlpha(2, ItemKind::IFB);
    CSystemAlpha* far = doc.GetMatrix(3)->GetAlpha(ItemKind::IFB, 2);
    far->SetText("CAM ", 4, 0, 0);
    SetAlpha(ItemKind::IFB, 4, "CAM ");

    std::vector<KeyAssn> offered;
    const AssignmentChooser dismiss = [&](const std::vector<KeyAssn>& candidates) {
        offered = candidates;
        return std::optional<KeyAssn>{};
    };
    ResolveOutcome outcome = ResolveKeyText(doc, "CAM", TalkKey(12, 3, 0), Port(1), false, dismiss, Icom());
    EXPECT_EQ(outcome.assignment, Ifb(4));
    // The third field of an assignment is the intercom number. The local IFB 4 is listed ahead of
    // IFB 2 of intercom 3 despite its higher item number.
    EXPECT_EQ(offered, (std::vector<KeyAssn>{Ifb(4), KeyAssn{ItemKind::IFB, 2, 3}}));

    // Renaming the local IFB leaves the trunked one as the sole match, so it is taken without a
    // local item in front of it.
    SetAlpha(ItemKind::IFB, 4, "IF04");
    outcome = ResolveKeyText(doc, "CAM", TalkKey(12, 3, 0), Port(1), false, dismiss, Icom());
    EXPECT_EQ(outcome.assignment, (KeyAssn{ItemKind::IFB, 2, 3}));
}

TEST_F(KeyResolve, RestrictedOrRefusedKeepsTheOldAssignment)
{
    FakeRights rights;
    rights.RestrictItem(PortAssignRight(), 5);
    const KeyAssn current = Port(1);

    // An empty chooser will do here because "N005" has a single match and nothing is asked.
    ResolveOutcome outcome = ResolveKeyText(doc, "N005", TalkKey(12, 3, 0), current, false, {}, Icom());
    // Two kinds of "not stored" are told apart. A restricted item gives a true result with commit
    // off and restricted set, while text that breaks a rule gives a false result and a message id.
    // In both cases the assignment is the one passed in, so using it changes nothing.
    EXPECT_TRUE(outcome.result);
    EXPECT_FALSE(outcome.commit);
    EXPECT_TRUE(outcome.restricted);
    EXPECT_EQ(outcome.assignment, current);

    outcome = ResolveKeyText(doc, "AC", TalkKey(12, 0, 0), current, false, {}, Icom());
    EXPECT_FALSE(outcome.result);
    EXPECT_FALSE(outcome.commit);
    EXPECT_EQ(outcome.messageId, KpStr::AcNotOnKeyOne);
    EXPECT_EQ(outcome.assignment, current);

    // A label is stored as typed, fitted to eight characters.
    KeyTextTarget label = TalkKey(12, 3, 0);
    label.labelMode = true;
    outcome = ResolveKeyText(doc, "Cam 2", label, current, false, {}, Icom());
    EXPECT_TRUE(outcome.commit);
    EXPECT_EQ(outcome.labelText, "Cam 2   ");
}

using KeyApply = KeypanelFixture;

TEST_F(KeyApply, RefusesWhatTypingWouldRefuse)
{
    FakeRights rights;
    rights.RestrictItem(PortAssignRight(), 5);
    struct Case { const char* name; KeyAssn offered; int key; bool quiet; bool taken; int message; bool restricted; };
    const Case cases[] = {
        {"a port", Port(6), 3, false, true, 0, false},
        {"a restricted port", Port(5), 3, false, false, 0, true},
        {"a restricted port, quietly", Port(5), 3, true, false, 0, false},
        {"AC on key 1", Function(2), 0, false, false, KpStr::AcNotOnKeyOne, false},
        {"AC on key 1, quietly", Function(2), 0, true, false, 0, false},
        {"the empty function", KeyAssn::Empty(), 3, false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyTextTarget target = TalkKey(12, c.key, 0);
        target.quiet = c.quiet;
        const ApplyOutcome outcome = CheckApplyAssignment(doc, c.offered, target, false, 0, Icom());
        EXPECT_EQ(outcome.taken, c.taken);
        EXPECT_EQ(outcome.messageId, c.message);
        EXPECT_EQ(outcome.restricted, c.restricted);
    }
    // Withheld after the loop, because the loop expects the empty function to be taken. From here
    // on the same assignment is turned down without a message.
    rights.WithholdFeature(KpFeature::AssignEmptyFunction);
    const ApplyOutcome empty = CheckApplyAssignment(doc, KeyAssn::Empty(), TalkKey(12, 3, 0), false, 0, Icom());
    EXPECT_FALSE(empty.taken);
    EXPECT_EQ(empty.messageId, 0);
}

using KeyCommit = KeypanelFixture;

TEST_F(KeyCommit, NewFirstTalkLevelClearsADimUnlessItCanBeDimmed)
{
    struct Case { const char* name; KeyAssn first; bool cap62; bool dimKept; };
    // DIM survives over a port, and over a special list when capability 62 is present. The IFB
    // case shows that the capability doesn't extend to other item kinds.
    const Case cases[] = {
        {"a port", Port(8), false, true},
        {"a party line", PartyLine(2), false, false},
        {"the empty function", KeyAssn::Empty(), false, false},
        {"a special list without 62", SpecialList(2), false, false},
        {"a special list with 62", SpecialList(2), true, true},
        {"an IFB with 62", Ifb(2), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An edit mark left by an earlier case could otherwise satisfy the IsKeyLevelBitSet check
        // at the end of the loop.
        doc.ClearAllChanges();
        Icom().SetCapability(KpCapability::DimWithSpecialList, c.cap62);
        // Both levels are set again for each case, since the case before may have replaced the
        // port and emptied the DIM.
        SetKey(12, true, 0, 3, 0, Port(40));
        SetKey(12, true, 0, 3, 1, Function(7));
        StoreKeyAssignment(doc, TalkKey(12, 3, 0), c.first, Icom());
        EXPECT_EQ(Key(12, true, 0, 3, 0), c.first);
        // A removed DIM leaves the empty function on level 2, not a cleared assignment.
        EXPECT_EQ(Key(12, true, 0, 3, 1), c.dimKept ? Function(7) : KeyAssn::Empty());
        EXPECT_TRUE(doc.IsKeyLevelBitSet(12, 0, 0, 3, 1)) << "stored as a user edit";
    }
    // Another level-2 assignment stays whatever level 1 becomes.
    SetKey(12, true, 0, 4, 1, Port(9));
    StoreKeyAssignment(doc, TalkKey(12, 4, 0), PartyLine(2), Icom());
    EXPECT_EQ(Key(12, true, 0, 4, 1), Port(9));
}

TEST_F(KeyCommit, MovedTalkKeyEmptiesItsLevelAndThoseAbove)
{
    // The level count is set before the rebuild and the keys are filled after it, so that the
    // document is set up with four talk levels to fill.
    Icom().talkLevels = 4;
    Rebuild();
    // Ports 20 to 23 give every level its own value, so a wrongly emptied or kept level can be
    // recognized.
    for (int level = 0; level < 4; ++level)
        SetKey(12, true, 0, 5, level, Port(20 + level));
    SetKey(12, false, 0, 5, 0, Port(30));

    // Moving from level index 1 empties indexes 1, 2 and 3. Port 20 on level 0 stays, and so does
    // the listen side of the same key.
    EXPECT_TRUE(EmptyMovedKey(doc, TalkKey(12, 5, 1)));
    EXPECT_EQ(Key(12, true, 0, 5, 0), Port(20));
    for (int level = 1; level < 4; ++level)
        EXPECT_EQ(Key(12, true, 0, 5, level), KeyAssn::Empty()) << level;
    EXPECT_EQ(Key(12, false, 0, 5, 0), Port(30));

    // Without the right to assign the empty function the key stays.
    {
        // The rights object isn't passed to any call; it takes effect while it exists. The block
        // ends its life, so the same move succeeds right after it.
        FakeRights rights;
        rights.WithholdFeature(KpFeature::AssignEmptyFunction);
        // A false return means that nothing was changed, so a caller can tell that the source key
        // still holds its assignment.
        EXPECT_FALSE(EmptyMovedKey(doc, ListenKey(12, 5)));
        EXPECT_EQ(Key(12, false, 0, 5, 0), Port(30));
    }
    EXPECT_TRUE(EmptyMovedKey(doc, ListenKey(12, 5)));
    EXPECT_EQ(Key(12, false, 0, 5, 0), KeyAssn::Empty());
}
