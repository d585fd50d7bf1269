// The document's edit API: one rule for values from the intercom and from
// the user, the setters that vary it, and readers fed numbers from outside.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "ScriptedPrompt.h"
#include "icom/ItemKind.h"
#include "model/KeyLabelSet.h"
#include "model/Keypanel.h"
#include "panels/DMT102.h"
#include "resources/DimTable.h"
#include "resources/SLFunction.h"
#include "resources/UPLStatement.h"
#include "resources/XptFIMap.h"

namespace {

// One field reached through a document setter: its value as an int.
struct Field {
    std::string name;
    // Returns 1 when the document took the value, and 0 when the value was equal or was refused.
    std::function<int(CMEROeditDoc&, int value, int userEdit)> set;
    std::function<int(CMEROeditDoc&)> get;
    std::function<int(CMEROeditDoc&)> pending;
    int a, b; // a differs from the initial value, b from a
};

// Port 9 becomes the assignment {0, 9, 0} and PortOf turns it back into 9. Port 0 stands for no
// assignment. PortOf gives 0 for another class, so such an assignment cannot pass for a port.
KeyAssn PortKey(int port) { return port ? KeyAssn{0, uint16_t(port), 0} : KeyAssn::Empty(); }
int PortOf(const KeyAssn& assn) { return assn.assnClass == 0 ? assn.number : 0; }

// 0 gives a blank label of eight spaces and 2 gives "LBL2". The digits start at the fourth
// character, which is where the reader in Fields picks them up.
std::string KeyLabelText(int value) { return value ? "LBL" + std::to_string(value) : std::string(8, ' '); }

CItemSpec ScrollSpec(int kind, int number)
{
    CResSpec spec;
    spec.kind = kind;
    spec.number = number;
    return spec;
}

// The setters take their arguments in different orders, so each row wraps them into one call with
// value and user edit. Beware of flipped arguments when adding a row. SetPartyLineMember takes 1
// for local and 0 for trunk, while IsMember takes 0 for local and 1 for trunk. The gain setters
// and readers take the port or output first, as in (5, 2), but the tests for a change take it
// last, as in (2, 5).
std::vector<Field> Fields()
{
    using D = CMEROeditDoc;
    std::vector<Field> fields = {
        {"party line local member", [](D& d, int v, int u) { return d.SetPartyLineMember(3, 1, u, 10, v); },
         [](D& d) { return d.IsMember(3, 10, 1, 0); }, [](D& d) { return d.IsPartyLineMemberChanged(3, 10); }, 1, 0},
        {"party line trunk member", [](D& d, int v, int u) { return d.SetPartyLineMember(3, 0, u, 11, v); },
         [](D& d) { return d.IsMember(3, 11, 1, 1); }, [](D& d) { return d.IsPartyLineMemberChanged(3, 11); }, 1, 0},
        {"special list member", [](D& d, int v, int u) { return d.SetSpecialListMember(2, v, u, 12); },
         [](D& d) { return d.IsSpecialListMember(2, 12); }, [](D& d) { return d.IsSpecialListMemberChanged(2, 12); }, 1,
         0},
        {"IFB special list member", [](D& d, int v, int u) { return d.SetIFBSpecialListMember(2, v, u, 5); },
         [](D& d) { return d.IsIFBSpecialListMember(2, 5); },
         [](D& d) { return d.IsIFBSpecialListMemberChanged(2, 5); }, 1, 0},
        {"DIM table member", [](D& d, int v, int u) { return d.SetDimTableMember(4, v, u, 30); },
         [](D& d) { return d.IsDimTableMember(4, 30); }, [](D& d) { return d.IsDimTableMemberChanged(4, 30); }, 1, 0},
        {"key latch disable", [](D& d, int v, int u) { return d.SetKeyLatchDisable(4, 1, 2, u, 5, v); },
         [](D& d) { return d.IsKeyLatchDisabled(4, 2, 5, 1); },
         [](D& d) { return d.IsKeyLatchDisableChanged(4, 2, 5, 1); }, 1, 0},
        {"key restrict", [](D& d, int v, int u) { return d.SetKeyRestrict(4, 0, 1, u, 7, v); },
         [](D& d) { return d.IsKeyRestricted(4, 1, 7, 0); }, [](D& d) { return d.IsKeyRestrictChanged(4, 1, 7, 0); }, 1,
         0},
        {"DMT-102 mode bit", [](D& d, int v, int u) { return d.SetDMT102Bit(2, 1, v, u); },
         [](D& d) { return d.IsDMT102BitSet(2, 1); },
         [](D& d) { return int(d.m_dmt102s.Get(2)->IsModeEnableChanged(1)); }, -1, -1},
        {"special list function slot",
         [](D& d, int v, int u) {
             // A value of 0 means an empty slot, and any other becomes an assignment of class 4.
             // The reader accepts class 4 alone, so a slot holding something else reads as 0.
             return d.SetSLFunctionAssignment(3, u, v ? KeyAssn{4, uint16_t(v), 0} : KeyAssn::Empty(), 2);
         },
         [](D& d) {
             const KeyAssn& k = d.m_slFunctions.Get(3)->slots[2];
             return k.assnClass == 4 ? int(k.number) : 0;
         },
         [](D& d) { return d.IsSLFunctionBitSet(3, 2); }, 5, 6},
        {"party line gain", [](D& d, int v, int u) { return d.SetPartyLineGain(5, v, 2, u); },
         [](D& d) { return d.GetPartyLineGain(5, 2); }, [](D& d) { return d.IsPartyLineGainChanged(2, 5); }, 20, 21},
        {"crosspoint gain", [](D& d, int v, int u) { return d.SetXptGain(5, v, 7, u); },
         [](D& d) { return d.GetXptGain(5, 7); }, [](D& d) { return d.IsXptGainChanged(7, 5); }, 20, 21},
        {"key assignment", [](D& d, int v, int u) { return d.SetKeyAssignment(3, u, PortKey(v), 6, 1, 0, 1); },
         [](D& d) { return PortOf(d.GetPortKeyAssn(6, 1, 1, 3, 0)); },
         [](D& d) { return d.IsKeyLevelBitSet(6, 1, 0, 3, 1); }, 9, 10},
        {"key label", [](D& d, int v, int u) { return d.SetPortKeyLabel(u, KeyLabelText(v), 6, 0, 1, 4); },
         [](D& d) {
             std::string text;
             // A blank label has to make GetLabel return false. If it returned true, stoi would be
             // given spaces without a digit and would throw.
             return d.m_keypanels.Get(6)->Labels().GetLabel(1, 4, text) ? std::stoi(text.substr(3)) : 0;
         },
         [](D& d) { return d.TestSetupPageBit(6, 1, 4); }, 1, 2},
        {"input trim", [](D& d, int v, int u) { return d.SetTrimIn(8, v, u, 1); }, [](D& d) { return d.GetTrimIn(8); },
         [](D& d) { return d.IsTrimModified(8); }, 170, 171},
        {"output trim", [](D& d, int v, int u) { return d.SetTrimOut(8, v, u, 1); },
         [](D& d) { return d.GetTrimOut(8); }, [](D& d) { return d.IsTrimModified(8); }, 170, 171},
        {"key labels enabled", [](D& d, int v, int u) { return d.SetKeyLabelsEnabled(9, u, v); },
         [](D& d) { return d.IsKeyLabelEnabled(9); }, [](D& d) { return d.m_keypanels.Get(9)->keyLabelsChanged; }, 1,
         0},
    };
    // Scroll flags of each assignable kind.
    struct Flag {
        const char* name;
        uint8_t bit;
        // Pointer to one of the three setters, which share the order specifier, value, user edit.
        // This lets a single lambda serve the three flags.
        int (D::*set)(const CItemSpec&, int, int);
    };
    const Flag flags[] = {{"local", CScrollableIcomObject::kLocalScroll, &D::SetLocalScrollFlag},
                          {"trunk", CScrollableIcomObject::kTrunkScroll, &D::SetTrunkScrollFlag},
                          {"program", CScrollableIcomObject::kProgramScroll, &D::SetProgramScrollFlag}};
    // Nine kinds with three flags make 27 more rows. Each tests one flag bit of item 2 of its
    // kind, both for its value and for its pending state.
    for (int kind : {0, 1, 2, 3, 4, 5, 9, 13, 14}) {
        for (const Flag& f : flags) {
            const CItemSpec spec = ScrollSpec(kind, 2);
            // spec and f are captured by value. f is a reference to an element of a local array,
            // and copying it keeps the row usable after this function has returned.
            fields.push_back({std::string(f.name) + " scroll flag of kind " + std::to_string(kind),
                              [spec, f](D& d, int v, int u) { return (d.*f.set)(spec, v, u); },
                              [spec, f](D& d) { return d.IsScrollFlagSet(spec, f.bit); },
                              [spec, f](D& d) { return d.IsScrollFlagChanged(spec, f.bit); }, -1, -1});
        }
    }
    return fields;
}

} // namespace

class DocEdit : public DocFixture {
protected:
    DocEdit()
    {
        Icom().SetCapability(77, true); // key labels
        // Well above the number of ports the tests enable, so that enabling key labels raises no
        // question. The test of the port limit lowers it.
        Icom().portsWithKeyLabels = 100;
        Rebuild();
    }
};

// The rule in one run, with the key assignment as example: it starts at 0, the intercom sets 9,
// the user sets 10, and the intercom's 9 is then refused until the changes are cleared. A pending
// edit protects the value, and an equal value changes and marks nothing, whoever sends it.
TEST_F(DocEdit, IntercomValuesNeverOverwritePendingEdits)
{
    for (Field& f : Fields()) {
        SCOPED_TRACE(f.name);
        const int initial = f.get(doc);
        // Binary fields (-1): a is the other value, b back to the initial one.
        const int a = f.a >= 0 ? f.a : !initial;
        // For a binary field the user's edit goes back to the initial value. It still has to count
        // as pending, because it differs from what the intercom sent last: initial 0, intercom 1,
        // user 0.
        const int b = f.b >= 0 ? f.b : initial;
        ASSERT_NE(a, initial);

        // These two calls come first, while nothing is pending, so the 0 can come from nothing but
        // the equal value.
        EXPECT_EQ(f.set(doc, initial, 0), 0) << "equal value from the intercom";
        EXPECT_EQ(f.set(doc, initial, 1), 0) << "equal value from the user";
        EXPECT_FALSE(f.pending(doc));
        EXPECT_EQ(doc.HasPendingChanges(), 0);

        EXPECT_EQ(f.set(doc, a, 0), 1) << "value from the intercom";
        EXPECT_EQ(f.get(doc), a);
        EXPECT_FALSE(f.pending(doc)) << "an intercom value marks nothing";

        ASSERT_NE(a, b);
        EXPECT_EQ(f.set(doc, b, 1), 1) << "user edit";
        EXPECT_EQ(f.get(doc), b);
        EXPECT_TRUE(f.pending(doc));
        EXPECT_EQ(doc.HasPendingChanges(), 1);

        // The value differs from the stored one, so 0 means refused here. The next line confirms
        // that the user's value is still in place.
        EXPECT_EQ(f.set(doc, a, 0), 0) << "intercom over a pending edit";
        EXPECT_EQ(f.get(doc), b);
        EXPECT_EQ(f.set(doc, b, 1), 0) << "same user edit again";

        // Clearing removes the pending mark but keeps the value b. That is why the intercom's a
        // still differs below and is taken with the result 1.
        doc.ClearAllChanges();
        EXPECT_FALSE(f.pending(doc));
        EXPECT_EQ(f.set(doc, a, 0), 1) << "after the send the intercom's value is taken";
        EXPECT_EQ(f.get(doc), a);
        EXPECT_EQ(doc.HasPendingChanges(), 0);
        // The row leaves the intercom's value behind. Starting again from a fresh document keeps
        // the rows independent of their order.
        Rebuild();
    }
}

// Items are numbered from 1 to their count, so the rows try the count plus 1, or 0. Slots, pages
// and bits are tried with numbers too high for them. The other arguments stay in range, which
// leaves the one under test as the reason for the refusal.
TEST_F(DocEdit, SettersRefuseItemsBeyondTheCount)
{
    // The limits are read from the intercom and not written as numbers, so the rows still aim just
    // past the end when the fixture's counts change.
    const CIntercom& icom = Icom();
    const int ports = icom.numPorts;
    struct Case {
        const char* name;
        std::function<int()> set;
    };
    const Case cases[] = {
        {"party line", [&] { return doc.SetPartyLineMember(icom.numPartyLines + 1, 1, 1, 1, 1); }},
        {"party line member 0", [&] { return doc.SetPartyLineMember(1, 1, 1, 0, 1); }},
        {"special list", [&] { return doc.SetSpecialListMember(icom.numSpecialLists + 1, 1, 1, 1); }},
        {"IFB special list", [&] { return doc.SetIFBSpecialListMember(icom.numIFBSpecialLists + 1, 1, 1, 1); }},
        {"DIM table", [&] { return doc.SetDimTableMember(icom.numDims + 1, 1, 1, 1); }},
        {"member bit of kind 2", [&] { return doc.SetMemberBit(1, 1, ItemKind::IFB, 1, 0); }},
        {"latch disable port", [&] { return doc.SetKeyLatchDisable(ports + 1, 1, 0, 1, 0, 1); }},
        {"restrict page", [&] { return doc.SetKeyRestrict(1, 1, 99, 1, 0, 1); }},
        {"DMT-102", [&] { return doc.SetDMT102Bit(icom.numPanels + 1, 0, 0, 1); }},
        {"DMT-102 bit", [&] { return doc.SetDMT102Bit(1, 3, 0, 1); }},
        {"special list function",
         [&] {
             return doc.SetSLFunctionAssignment(icom.numSpecialLists + 1, 1, KeyAssn{4, 1, 0}, 0);
         }},
        {"special list function slot",
         [&] {
             return doc.SetSLFunctionAssignment(1, 1, KeyAssn{4, 1, 0}, 4);
         }},
        {"party line gain of party line n + 1", [&] { return doc.SetPartyLineGain(1, 9, icom.numPartyLines + 1, 1); }},
        {"party line gain port", [&] { return doc.SetPartyLineGain(ports + 1, 9, 1, 1); }},
        {"crosspoint gain input", [&] { return doc.SetXptGain(1, 9, ports + 1, 1); }},
        {"crosspoint gain output", [&] { return doc.SetXptGain(0, 9, 1, 1); }},
        {"scroll flag", [&] { return doc.SetLocalScrollFlag(ScrollSpec(ItemKind::IFB, icom.numIFBs + 1), 1, 1); }},
        {"scroll flag of kind 6",
         [&] { return doc.SetLocalScrollFlag(ScrollSpec(ItemKind::SpecialFunction, 1), 1, 1); }},
        {"key assignment", [&] { return doc.SetKeyAssignment(0, 1, PortKey(2), ports + 1, 0, 0, 1); }},
        {"key label", [&] { return doc.SetPortKeyLabel(1, "ABC", -4, 0, 0, 0); }},
        {"trim", [&] { return doc.SetTrimIn(ports + 1, 1, 1, 1); }},
        {"key labels enabled", [&] { return doc.SetKeyLabelsEnabled(ports + 1, 1, 1); }},
        {"panel bit", [&] { return doc.SetKeypanelPanelBit(1, CKeypanel::kKeyStates, 1, 1); }},
        {"DIM name", [&] { return doc.SetDimTableName(icom.numDims + 1, "X"); }},
        {"UPL record",
         [&] { return doc.SetUPLStatementRecord(icom.numUPLStatements + 1, std::vector<uint8_t>(64, 0)); }},
        {"crosspoint force", [&] { return doc.SetXptForced(1, ports + 1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set(), 0);
    }
    // Returning 0 is not enough: a refused call must not have marked anything on its way out
    // either.
    EXPECT_EQ(doc.HasPendingChanges(), 0);
}

// SetMemberBit has no argument for the origin of the value: a change through it is a user edit and
// becomes pending. Its arguments are value, item number, kind, member and, for party lines, 1 for
// the trunk side.
TEST_F(DocEdit, MemberBitIsTheUsersPath)
{
    EXPECT_EQ(doc.SetMemberBit(1, 2, ItemKind::PartyLine, 7, 1), 1);
    EXPECT_EQ(doc.IsMember(2, 7, ItemKind::PartyLine, 1), 1);
    // The local side of the same port must stay as it was, since the call named the trunk side.
    EXPECT_EQ(doc.IsMember(2, 7, ItemKind::PartyLine, 0), 0);
    EXPECT_EQ(doc.IsPartyLineMemberChanged(2, 7), 1);
    EXPECT_EQ(doc.SetMemberBit(1, 1, ItemKind::InterPanelDim, 7, 0), 1);
    EXPECT_EQ(doc.IsDimTableMemberChanged(1, 7), 1);
}

// The last argument of the trim setters is notify. With 0 a user's value is stored and reported as
// a change, but it is not marked as pending.
TEST_F(DocEdit, TrimWithoutNotifyStoresWithoutMarking)
{
    EXPECT_EQ(doc.SetTrimIn(3, 150, 1, 0), 1);
    EXPECT_EQ(doc.GetTrimIn(3), 150);
    EXPECT_EQ(doc.IsTrimModified(3), 0);
    // With no mark on the trim, the user's 150 has no protection and the intercom's 151 replaces
    // it at once.
    EXPECT_EQ(doc.SetTrimIn(3, 151, 0, 0), 1);
    EXPECT_EQ(doc.GetTrimIn(3), 151);
}

// Key states carry no origin, and a change leaves nothing to send. The setter takes the panel
// first and the key state second, while the reader takes them the other way round. The result is 1
// for a real change and 0 for a repeated value.
TEST_F(DocEdit, PanelKeyStatesHaveNoPendingTest)
{
    EXPECT_EQ(doc.SetKeypanelPanelBit(2, 5, 1, 1), 1);
    EXPECT_EQ(doc.IsKeypanelPanelBitSet(5, 2, 1), 1);
    // The last argument tells two sets of states apart. Setting one must leave the other alone.
    EXPECT_EQ(doc.IsKeypanelPanelBitSet(5, 2, 0), 0);
    EXPECT_EQ(doc.SetKeypanelPanelBit(2, 5, 1, 1), 0);
    EXPECT_EQ(doc.SetKeypanelPanelBit(2, 5, 0, 1), 1);
    EXPECT_EQ(doc.HasPendingChanges(), 0);
}

TEST_F(DocEdit, DimTableNameComesFromTheIntercomOnly)
{
    EXPECT_EQ(doc.SetDimTableName(2, "Studio"), 1);
    // Names are stored padded with spaces to eight characters: "Studio" has six, so two are added.
    // The padded form therefore counts as equal when it comes back on the next line.
    EXPECT_EQ(doc.m_dimTables.Get(2)->name, "Studio  ");
    EXPECT_EQ(doc.SetDimTableName(2, "Studio  "), 0);
    // A name of twelve characters is refused as a whole and not cut to eight.
    EXPECT_EQ(doc.SetDimTableName(2, "Far too long"), 0);
    doc.m_dimTables.Get(2)->nameChanged = 1; // the user renamed it
    EXPECT_EQ(doc.SetDimTableName(2, "Other"), 0);
    EXPECT_EQ(doc.m_dimTables.Get(2)->name, "Studio  ");
}

// The record is made by encoding a separate statement, so its bytes are ones the decoder accepts
// and no byte values need to be written here.
TEST_F(DocEdit, UPLStatementRecordFromTheIntercom)
{
    CUPLStatement source;
    source.SetOutputType(UPLOutputType::AssertGPIOutput);
    source.SetOutputWord(0, 3);
    std::array<uint8_t, CUPLStatement::kRecordSize> record{};
    // Without this check a failed Encode could leave the buffer as zeros, and the test would go on
    // with a record that does not describe the statement above.
    ASSERT_TRUE(source.Encode(record, 0, 0, Icom()));

    EXPECT_EQ(doc.SetUPLStatementRecord(4, std::span<const uint8_t>(record).first(63)), 0) << "short record";
    EXPECT_EQ(doc.SetUPLStatementRecord(4, record), 1);
    EXPECT_EQ(doc.m_uplStatements.Get(4)->output.type, UPLOutputType::AssertGPIOutput);
    // The statement has changed but must not count as modified, because the record came from the
    // intercom.
    EXPECT_EQ(doc.m_uplStatements.Get(4)->IsModified(0), 0);
    EXPECT_EQ(doc.SetUPLStatementRecord(4, record), 0) << "equal bytes";

    doc.m_uplStatements.Get(5)->SetOutputType(UPLOutputType::ClearCounter); // a pending edit
    // A pending edit blocks the record as a whole. Statement 5 keeps the output type the user
    // chose.
    EXPECT_EQ(doc.SetUPLStatementRecord(5, record), 0);
    EXPECT_EQ(doc.m_uplStatements.Get(5)->output.type, UPLOutputType::ClearCounter);
}

// Three conditions have to meet before the label is blanked: a user edit, level 0 and the talk
// side. The first row meets them, and each of the other rows breaks exactly one.
TEST_F(DocEdit, TalkAssignmentAtLevelZeroBlanksTheKeysLabel)
{
    ASSERT_EQ(doc.SetKeyLabelsEnabled(6, 1, 1), 1);
    struct Case {
        const char* name;
        int userEdit, level, talk;
        bool blanked;
    };
    const Case cases[] = {
        {"user talk level 0", 1, 0, 1, true},
        {"user talk level 1", 1, 1, 1, false},
        {"user listen key", 1, 0, 0, false},
        {"intercom talk level 0", 0, 0, 1, false},
    };
    // Rises with each round, giving ports 2, 3, 4 and 5. The new assignment thus differs from what
    // the key holds, and the setter can return 1.
    int port = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The label is put back as a value from the intercom, so it is not itself a pending
        // change. The following ASSERT makes sure it is really there before the assignment is
        // tried.
        doc.SetPortKeyLabel(0, "LABEL", 6, 0, 1, 3);
        std::string label;
        ASSERT_EQ(doc.GetPortKeyLabelText(6, label, 1, 3), 1);
        EXPECT_EQ(doc.SetKeyAssignment(3, c.userEdit, PortKey(port++), 6, 1, c.level, c.talk), 1);
        std::string text;
        // GetPortKeyLabelText returns 0 for a blank label, so comparing with 0 tells whether the
        // label was blanked.
        EXPECT_EQ(doc.GetPortKeyLabelText(6, text, 1, 3) == 0, c.blanked);
        // Needed for the next round. The last row sends an intercom value to the same key, level
        // and side as the first row's user edit, and would be refused if that edit were still
        // pending.
        doc.ClearAllChanges();
    }
    // Without key labels on the port nothing is touched.
    ASSERT_EQ(doc.SetPortKeyLabel(0, "LABEL", 7, 0, 1, 3), 1);
    // Port 7 has a stored label but key labels were not enabled on it. The same kind of edit that
    // blanks a label on port 6 must leave this port's page bit clear.
    EXPECT_EQ(doc.SetKeyAssignment(3, 1, PortKey(9), 7, 1, 0, 1), 1);
    EXPECT_EQ(doc.TestSetupPageBit(7, 1, 3), 0);
}

// The limit covers the number of ports with key labels enabled. Reaching it is silent; going past
// it as a user asks first, and the answer decides whether the change is made.
TEST_F(DocEdit, KeyLabelPortLimitAsksFirst)
{
    ScriptedPrompt prompt;
    Icom().portsWithKeyLabels = 1;
    // One port with a limit of 1 is still allowed, so no question may appear yet.
    EXPECT_EQ(doc.SetKeyLabelsEnabled(1, 1, 1), 1);
    EXPECT_TRUE(prompt.asked.empty());

    prompt.Answer(AnswerCancel);
    // Cancel has to leave the port as it was. The result is 0, as for any other refused edit.
    EXPECT_EQ(doc.SetKeyLabelsEnabled(2, 1, 1), 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::OkCancel);
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
    // rfind with position 0 finds the text only at the very start, so this checks how the message
    // begins and leaves the rest of it open.
    EXPECT_EQ(prompt.asked[0].text.rfind("The pending changes to key label enable states would require", 0), 0u);
    EXPECT_EQ(doc.IsKeyLabelEnabled(2), 0);

    prompt.Answer(AnswerOk);
    EXPECT_EQ(doc.SetKeyLabelsEnabled(2, 1, 1), 1);
    EXPECT_EQ(doc.IsKeyLabelEnabled(2), 1);
    // The intercom's word never asks.
    EXPECT_EQ(doc.SetKeyLabelsEnabled(3, 0, 1), 1);
    // The two questions are the cancelled one and the accepted one. Port 3 went past the limit as
    // well but added none, as it came from the intercom.
    EXPECT_EQ(prompt.asked.size(), 2u);
    // Without capability 77 nobody has key labels.
    Icom().SetCapability(77, false);
    // Port 2 was enabled above, so the answer 0 comes from the missing capability and not from the
    // port's own setting.
    EXPECT_EQ(doc.IsKeyLabelEnabled(2), 0);
}

// The fourth argument of SetPortKeyLabel turns on the question about the limit for one port. With
// a limit of 1 the first label passes silently and the second asks.
TEST_F(DocEdit, KeyLabelLimitPerPortWarnsWithTheFlag)
{
    ScriptedPrompt prompt;
    Icom().keyLabelsPerPort = 1;
    ASSERT_EQ(doc.SetKeyLabelsEnabled(5, 1, 1), 1);
    EXPECT_EQ(doc.SetPortKeyLabel(1, "FIRST", 5, 1, 0, 0), 1);
    prompt.Answer(AnswerCancel);
    EXPECT_EQ(doc.SetPortKeyLabel(1, "SECOND", 5, 1, 0, 1), 0);
    EXPECT_EQ(prompt.asked.size(), 1u);
    // After Cancel the key must show no change at all. The arguments are port, page and key, so
    // this is key 1 of page 0.
    EXPECT_EQ(doc.TestSetupPageBit(5, 0, 1), 0);
    prompt.Answer(AnswerOk);
    EXPECT_EQ(doc.SetPortKeyLabel(1, "SECOND", 5, 1, 0, 1), 1);
    EXPECT_EQ(doc.TestSetupPageBit(5, 0, 1), 1);
}

// The force/inhibit map of each port holds that port as the talking side;
// callers always name (output, input).
TEST_F(DocEdit, CrosspointsKeepTheRecordOrientation)
{
    struct Case {
        const char* name;
        std::function<void()> apply;
        bool forced, inhibited, changed;
    };
    // The first argument is 1 for the user and 0 for the intercom. Either origin changes the
    // state, but just the user's leaves the crosspoint marked as changed.
    const Case cases[] = {
        {"force from the user", [&] { doc.SetXptForced(1, 3, 7); }, true, false, true},
        {"inhibit from the user", [&] { doc.SetXptInhibited(1, 3, 7); }, false, true, true},
        {"force from the intercom", [&] { doc.SetXptForced(0, 3, 7); }, true, false, false},
        {"inhibit from the intercom", [&] { doc.SetXptInhibited(0, 3, 7); }, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rebuild();
        c.apply();
        EXPECT_EQ(doc.IsXptForced(3, 7), c.forced);
        EXPECT_EQ(doc.IsXptInhibited(3, 7), c.inhibited);
        EXPECT_EQ(doc.IsXptChanged(3, 7), c.changed);
        // Swapping output and input names another crosspoint. A setter that mixed the two up would
        // show here as a sum above 0.
        EXPECT_EQ(doc.IsXptForced(7, 3) + doc.IsXptInhibited(7, 3) + doc.IsXptChanged(7, 3), 0);
        // The map of input port 7 carries output 3 as its element: bit 2 of
        // the forced (byte 0) or inhibited (byte 128) half of its record.
        CXptFIMap* map = doc.GetXptMapOfInput(7);
        // The direct accessor and the general lookup have to return the same object, or edits
        // through one would not be seen through the other.
        ASSERT_EQ(map, doc.FindItem(Spec(0, ItemKind::ForcesInhibits, 7)));
        std::array<uint8_t, CXptFIMap::kRecordSize> record{};
        ASSERT_TRUE(map->Encode(record, 0, 0, Icom()));
        // Output 3 is stored as bit 3 - 1 = 2, which gives 1 << 2 = 0x04.
        EXPECT_EQ(record[0], c.forced ? 0x04 : 0x00);
        EXPECT_EQ(record[128], c.inhibited ? 0x04 : 0x00);
        std::array<uint8_t, CXptFIMap::kRecordSize> other{};
        ASSERT_TRUE(doc.GetXptMapOfInput(3)->Encode(other, 0, 0, Icom()));
        // The map of input 3 must be blank throughout. Any bit in it would mean that the output
        // number had been used to choose the map.
        EXPECT_EQ(other, (std::array<uint8_t, CXptFIMap::kRecordSize>{}));
    }
}

// Follows one crosspoint through the pending rule: while the user's force waits, the intercom can
// neither release it nor turn it into an inhibit. Once the mark is cleared, the same release goes
// through.
TEST_F(DocEdit, CrosspointReleaseAndPendingChanges)
{
    doc.SetXptForced(1, 4, 9);
    doc.ReleaseXpt(0, 4, 9); // the intercom's word waits for the send
    EXPECT_EQ(doc.IsXptForced(4, 9), 1);
    // Returns 0 because the crosspoint is already forced and the user's change is still pending.
    EXPECT_EQ(doc.SetXptForced(0, 4, 9), 0);
    doc.SetXptInhibited(0, 4, 9);
    EXPECT_EQ(doc.IsXptForced(4, 9), 1);
    EXPECT_EQ(doc.HasPendingChanges(), 1);

    // Clears the mark of this one crosspoint and keeps the force, which is why the release below
    // still has something to release.
    doc.ClearXptChanged(4, 9);
    EXPECT_EQ(doc.IsXptChanged(4, 9), 0);
    EXPECT_EQ(doc.HasPendingChanges(), 0) << "the last changed crosspoint leaves the map unmodified";
    doc.ReleaseXpt(0, 4, 9);
    EXPECT_EQ(doc.IsXptForced(4, 9), 0);
    EXPECT_EQ(doc.HasPendingChanges(), 0);
    doc.ReleaseXpt(1, 4, 9); // neither forced nor inhibited: nothing to mark
    EXPECT_EQ(doc.IsXptChanged(4, 9), 0);
}

// Each number is passed as port, page, key, slot or channel. Readers have to answer with their
// neutral value, which is mostly 0, but also an empty assignment, a null pointer or the default
// baud rate.
TEST_F(DocEdit, ReadersTakeAnyNumberFromOutside)
{
    const int huge = 1 << 30;
    // Some values would look harmless if they were cut to 16 bits before the range check: 1 << 30
    // would become 0 and -70000 would become 61072. The check has to be made on the full number.
    for (int n : {0, -1, -70000, kPorts + 1, 1025, 65535, huge}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(doc.GetTrimIn(n), 0);
        EXPECT_EQ(doc.GetTrimOut(n), 0);
        EXPECT_EQ(doc.IsTrimModified(n), 0);
        EXPECT_EQ(doc.GetXptGain(n, 1), 0);
        EXPECT_EQ(doc.GetPartyLineGain(n, 1), 0);
        EXPECT_EQ(doc.IsXptGainChanged(n, n), 0);
        // Results that should be 0 are added up in one check. A failure tells that one of them was
        // not 0, but not which.
        EXPECT_EQ(doc.IsXptForced(n, 1) + doc.IsXptInhibited(1, n) + doc.IsXptChanged(n, n), 0);
        // This call and the next return nothing. They are here to show that a number out of range
        // is ignored without harm to the document.
        doc.ClearXptChanged(n, 1);
        doc.ReleaseXpt(1, 1, n);
        EXPECT_EQ(doc.GetXptMapOfInput(n), nullptr);
        EXPECT_EQ(doc.GetPortKeyAssn(n, 1, 0, 0, 0), KeyAssn::Empty());
        EXPECT_EQ(doc.GetPortKeyAssn(1, 1, n, n, n), KeyAssn::Empty());
        std::string text;
        EXPECT_EQ(doc.GetPortKeyLabelText(n, text, 0, 0), 0);
        EXPECT_EQ(doc.IsKeyLatchDisabled(n, 0, 0, 1) + doc.IsKeyRestricted(1, n, n, 1), 0);
        EXPECT_EQ(doc.IsKeyLevelBitSet(1, n, n, n, 1) + doc.TestSetupPageBit(1, n, n), 0);
        EXPECT_EQ(doc.IsKeypanelPanelBitSet(n, 1, 1) + doc.IsKeypanelPanelBitSet(1, n, 1), 0);
        EXPECT_EQ(doc.GetSetupPageOptions(n, 0) + doc.GetSetupPageOptions(1, n), 0);
        EXPECT_EQ(doc.GetKeypanelType(n, 0) + doc.GetKeypanelType(1, n), 0);
        EXPECT_EQ(doc.FormatKeypanelType(n, 0), "");
        EXPECT_EQ(doc.GetPortIFBListenDestination(n) + doc.GetPortIFBPriority(n), 0);
        EXPECT_EQ(doc.IsIFBListenDestinationPending(n) + doc.IsIFBPriorityPending(n), 0);
        // Program listen sources go up to kPorts + 1, one more than the ports. Positive numbers
        // are moved up by one so that kPorts + 1 becomes kPorts + 2, which is past the end.
        EXPECT_EQ(doc.GetPgmListenSource(n + (n > 0 ? 1 : 0)), 0);
        EXPECT_EQ(doc.GetVoxEnabled(n) + doc.GetVoxThreshold(n) + doc.GetVoxHoldTime(n) + doc.IsPortVoxActive(n), 0);
        EXPECT_EQ(doc.IsVoxModified(n), 0);
        EXPECT_EQ(doc.GetIFBPort(n) + doc.IsSLFunctionBitSet(n, 0) + doc.IsSLFunctionBitSet(1, n), 0);
        EXPECT_EQ(doc.IsDMT102BitSet(n, 0) + doc.IsDMT102KeyFlagSet(1, n, n, n), 0);
        // Modes count from 0, so n = 0 names a real mode bit whose value this test does not fix.
        // The check covers numbers outside the modes.
        if (n < 0 || n >= CDMT102::kModes) {
            EXPECT_EQ(doc.IsDMT102BitSet(1, n), 0);
        }
        EXPECT_EQ(doc.IsPortCardFlag4(n), 0);
        EXPECT_EQ(doc.GetPXB16Enabled(n) + int(doc.GetPXB16Address(n)), 0);
        // The answer for an unknown slot is the default rate of 9600 and not 0.
        EXPECT_EQ(doc.GetLUMOCardBaudRate(n), 9600);
        EXPECT_EQ(doc.GetLUMOChannelAddress(n, n) + uint32_t(doc.GetLUMOChannelSettingA(1, n)), 0u);
        EXPECT_EQ(doc.GetLUMOCardConfig(n, 1), nullptr);
        // Both outputs start with values that the call has to change. For an unknown group the
        // assignment becomes empty and the low four bits of flags are cleared, so 0xFFFF turns
        // into 0xFFF0 and the upper twelve bits stay.
        KeyAssn assn{0, 5, 0};
        uint16_t flags = 0xFFFF;
        doc.GetAsgnGroupEntry(n, 1, assn, flags);
        EXPECT_EQ(assn, KeyAssn::Empty());
        EXPECT_EQ(flags, 0xFFF0);
        doc.ClearAsgnGroupMemberPending(n);
        doc.SetSendResultBit(1, n);
        doc.SetSendResultBit(2, n);
    }
}

// A card's record exists when the slot holds a card of type 5, the intercom has capability 63 and
// someone has asked for the record to be created. The second argument of GetLUMOCardConfig is 1 to
// create it and 0 to look it up.
TEST_F(DocEdit, LUMOCardRecords)
{
    const int slot = 3;
    EXPECT_EQ(doc.GetLUMOCardBaudRate(slot), 9600) << "no LUMO card";
    doc.m_cardTable[slot].cardType = 5;
    doc.m_cardTable[slot].channels = 2;
    EXPECT_EQ(doc.GetLUMOCardConfig(slot, 1), nullptr) << "without capability 63";
    Icom().SetCapability(63, true);
    // The lookup still gives null although card and capability are now there, because no call has
    // created the record yet.
    EXPECT_EQ(doc.GetLUMOCardConfig(slot, 0), nullptr);
    LUMOCardConfig* config = doc.GetLUMOCardConfig(slot, 1);
    ASSERT_NE(config, nullptr);
    // The lookup must return the record made by the call above, not a second one, so that values
    // written through config are seen by the readers.
    EXPECT_EQ(doc.GetLUMOCardConfig(slot, 0), config);
    EXPECT_EQ(doc.GetLUMOCardBaudRate(slot), 9600) << "a new record starts at 9600";
    config->baudRate = 38400;
    config->cardAddress = 1;
    config->passThroughAddress = 4;
    config->deviceAddress[1] = 0x0A000001;
    // Stored on purpose for channel 2. The card has two channels, and 1 is accepted where 2 is
    // not, so the reader below must answer 0 despite this value.
    config->deviceAddress[2] = 0x0A000002;
    config->deviceChannel[1] = 7;
    EXPECT_EQ(doc.GetLUMOCardBaudRate(slot), 38400);
    EXPECT_EQ(doc.GetLUMOCardAddress1(slot) + doc.GetLUMOCardAddress4(slot), 5u);
    EXPECT_EQ(doc.GetLUMOChannelAddress(slot, 1), 0x0A000001u);
    EXPECT_EQ(doc.GetLUMOChannelAddress(slot, 2), 0u) << "beyond the card's channels";
    EXPECT_EQ(doc.GetLUMOChannelSettingB(slot, 1), 7);
    ASSERT_NE(doc.GetLUMOCardStatus(slot, 1), nullptr);
    // Deleting the status drops the settings record too. The pointer in config must not be used
    // after this call, and the baud rate falls back to 9600.
    doc.DeleteLUMOCardStatus(slot);
    EXPECT_EQ(doc.GetLUMOCardStatus(slot, 0), nullptr);
    EXPECT_EQ(doc.GetLUMOCardConfig(slot, 0), nullptr);
    EXPECT_EQ(doc.GetLUMOCardBaudRate(slot), 9600);
}

// The flags are read through the specifier, which asks the document for its item. Ports 200 and
// 201 start out differently: the local flag is set for 201 and not for 200.
TEST_F(DocEdit, ScrollFlagTestsOfASpecifier)
{
    CResSpec port;
    port.kind = ItemKind::Port;
    port.number = 201;
    EXPECT_EQ(port.IsLocalScrollFlagSet(doc), 1);
    EXPECT_EQ(port.IsPanelScrollFlagSet(doc), 1);
    port.number = 200;
    EXPECT_EQ(port.IsLocalScrollFlagSet(doc), 0);
    // A sum of 2 means that both flags are set, since each test gives 0 or 1.
    EXPECT_EQ(port.IsTrunkScrollFlagSet(doc) + port.IsProgramScrollFlagSet(doc), 2);
    EXPECT_EQ(doc.SetTrunkScrollFlag(port, 0, 1), 1);
    EXPECT_EQ(port.IsTrunkScrollFlagChanged(doc), 1);
    // Clearing the trunk flag marks that flag alone. The other two of the same port must not show
    // a change.
    EXPECT_EQ(port.IsLocalScrollFlagChanged(doc) + port.IsProgramScrollFlagChanged(doc), 0);
    EXPECT_EQ(port.IsItemModified(doc, 1), 1);
    CResSpec input;
    input.kind = ItemKind::GPIInput;
    input.number = 1;
    // GPI inputs have no scroll flags, so the flag reads as 0 and the item as unmodified instead
    // of failing.
    EXPECT_EQ(input.IsLocalScrollFlagSet(doc) + input.IsItemModified(doc, 1), 0);
}

// Port 10 is entry 9 of portSlot, since that array counts ports from 0. If the entry holds 1, the
// card is entry 2 of the card table.
TEST_F(DocEdit, PortCardFlagOfTheServingSlot)
{
    // The port map counts card slots from 0, the card table from 1.
    const size_t slot = size_t(Icom().portSlot[9]) + 1;
    // Guards the index below: a wrong slot would otherwise write outside the table.
    ASSERT_LT(slot, doc.m_cardTable.size());
    doc.m_cardTable[slot].flags = 0x0004;
    EXPECT_EQ(doc.IsPortCardFlag4(10), 1);
}
