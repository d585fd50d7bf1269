// Document-wide change tracking: what counts as pending, clearing it, the
// save selection flags and the key-label report of a send-all.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "devices/PXB16.h"
#include "icom/ItemKind.h"
#include "model/KPPassword.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/PgmLstnSrc.h"
#include "model/Port.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "panels/DMT102.h"
#include "resources/AsgnGroup.h"
#include "resources/KPScreenSaver.h"
#include "resources/UPLStatement.h"
#include "resources/VoxSettings.h"
#include "icom/Capabilities.h"

namespace {

// Holds one entry for each call of RecordReport, with the lines it was given. The size therefore
// tells how often a report was shown. The vector outlives a single test, so a test that counts
// calls has to clear it first.
std::vector<std::vector<std::string>> g_reports;
void RecordReport(const std::vector<std::string>& lines) { g_reports.push_back(lines); }

} // namespace

// The helpers put a pending change straight on an item found by its specifier. The first argument
// of Spec chooses what is found under a kind and number: 1 gives the alpha and 2 the description.
class DocChanges : public DocFixture {
protected:
    DocChanges() { Rebuild(); }

    // For ports the variant picks one of several alphas: 1 is the input alpha and 2 the lookup
    // alpha. ASSERT_NE in a void helper ends the helper and not the calling test, so after a
    // failed lookup the caller goes on without a change and its own checks fail too.
    void MarkAlpha(int kind, int number, int variant = 0)
    {
        auto* alpha = dynamic_cast<CSystemAlpha*>(doc.FindItem(Spec(1, kind, number, 0, variant)));
        ASSERT_NE(alpha, nullptr) << kind;
        alpha->SetText("EDIT", 4, 0, 1);
    }
    void MarkObject(int kind, int number)
    {
        CIcomObject* item = Object(kind, number);
        ASSERT_NE(item, nullptr) << kind;
        item->SetModified();
    }
    void MarkDesc(int kind, int number)
    {
        CIcomObject* desc = doc.FindItem(Spec(2, kind, number));
        ASSERT_NE(desc, nullptr) << kind;
        desc->SetModified();
    }
};

TEST_F(DocChanges, EveryKindOfPendingChangeCounts)
{
    // A case makes one change on a fresh document. clearedByClearAll is true by default, so a row
    // has to name it just when the change must survive ClearAllChanges.
    struct Case {
        std::string name;
        std::function<void()> make;
        bool clearedByClearAll = true;
    };
    // Rows use a setter as a user edit or mark the item directly. The port row takes the last
    // port, kPorts, which a scan ending one short would miss, and program listen sources go one
    // further, to kPorts + 1. The two port rows for IFB priority and IFB listen destination set a
    // single field flag without marking the port, so those flags have to count on their own.
    std::vector<Case> cases = {
        {"DMT-102", [&] { doc.SetDMT102Bit(2, 1, !doc.IsDMT102BitSet(2, 1), 1); }},
        {"RWS-32", [&] { MarkObject(ItemKind::RWS32, 3); }},
        {"MFL-32", [&] { MarkObject(ItemKind::MFL32, 3); }},
        {"PXB-16",
         [&] {
             // Sets the address flag as well as the item's modified state. The row shows that the
             // pair is seen and cleared together, not which of the two the check reads.
             Get<CPXB16>(ItemKind::PXB16, 2).addressChanged = 1;
             MarkObject(ItemKind::PXB16, 2);
         }},
        {"GPI input", [&] { MarkObject(ItemKind::GPIInput, 4); }},
        {"DIM table", [&] { doc.SetDimTableMember(2, 1, 1, 9); }},
        {"group",
         [&] {
             Get<CAsgnGroup>(ItemKind::AssignmentGroup, 2).AddMember(KeyAssn{0, 4, 0}, 0);
         }},
        {"IFB", [&] { MarkObject(ItemKind::IFB, 5); }},
        {"IFB special list", [&] { doc.SetIFBSpecialListMember(1, 1, 1, 3); }},
        {"ISO", [&] { MarkObject(ItemKind::ISO, 1); }},
        {"keypanel", [&] { doc.SetKeyRestrict(30, 1, 0, 1, 2, 1); }},
        {"keypanel type", [&] { Get<CKeypanelConfiguration>(ItemKind::KeypanelType, 2).SetPanelTypes(0x02, 1); }},
        {"screen saver", [&] { Get<CKPScreenSaver>(ItemKind::KeypanelScreenSaver, 1).SetText("X", 0, 1); }},
        {"keypanel password", [&] { Get<CKPPassword>(ItemKind::KeypanelPasswords, 2).SetPassword("12", 1); }},
        {"DALVEX password", [&] { Get<CDalvexPassword>(ItemKind::DalvexPasswords, 1).SetPassword("ab", 1); }},
        {"port", [&] { MarkObject(ItemKind::Port, kPorts); }},
        {"IFB priority", [&] { Get<CPort>(ItemKind::Port, 3).ifbPriorityChanged = 1; }},
        {"IFB listen destination", [&] { Get<CPort>(ItemKind::Port, 3).listenDestinationChanged = 1; }},
        {"program listen source", [&] { MarkObject(ItemKind::PGMListenSources, kPorts + 1); }},
        {"party line", [&] { doc.SetPartyLineMember(5, 1, 1, 8, 1); }},
        {"party line gain", [&] { doc.SetPartyLineGain(7, 22, 3, 1); }},
        {"GPI output", [&] { MarkObject(ItemKind::GPIOutput, 2); }},
        {"special list", [&] { doc.SetSpecialListMember(3, 1, 1, 4); }},
        {"special list function",
         [&] {
             doc.SetSLFunctionAssignment(3, 1, KeyAssn{4, 2, 0}, 1);
         }},
        {"trim", [&] { doc.SetTrimOut(9, 100, 1, 1); }},
        {"VOX",
         [&] {
             // As with PXB-16, the field flag and the item's mark are set together, so both have
             // to be gone after ClearAllChanges.
             Get<CVoxSettings>(ItemKind::VoxSettings, 9).enabledChanged = 1;
             MarkObject(ItemKind::VoxSettings, 9);
         }},
        {"crosspoint force", [&] { doc.SetXptForced(1, 2, 3); }},
        {"crosspoint gain", [&] { doc.SetXptGain(2, 9, 3, 1); }},
        {"scroll flag", [&] { doc.SetLocalScrollFlag(Spec(0, ItemKind::UPLResource, 2), 0, 1); }},
        {"UPL statement",
         [&] { Get<CUPLStatement>(ItemKind::UPLStatement, 8).SetOutputType(UPLOutputType::ClearCounter); }},
        {"UPL resource", [&] { MarkObject(ItemKind::UPLResource, 1); }},
        // Special function alphas are the intercom's own texts: a change stays
        // pending even after a send.
        {"special function alpha", [&] { MarkAlpha(ItemKind::SpecialFunction, 3); }, false},
    };
    // kind is captured by value because the lambda runs in the loop further down, when this loop
    // variable no longer exists.
    for (int kind : {0, 1, 2, 3, 4, 5, 9, 13, 14})
        cases.push_back({"alpha of kind " + std::to_string(kind), [this, kind] { MarkAlpha(kind, 2); }});
    // Descriptions are tested for the same kinds as the alphas and for 32, 33, 55 and 59 as well.
    for (int kind : {0, 1, 2, 3, 4, 5, 9, 13, 14, 32, 33, 55, 59})
        cases.push_back({"description of kind " + std::to_string(kind), [this, kind] { MarkDesc(kind, 2); }});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document is needed for each case: the special function alpha stays pending after
        // ClearAllChanges and would otherwise make the following cases start with a change.
        Rebuild();
        // ASSERT ends the test here, since a change left over from elsewhere would make the check
        // after make() pass for the wrong reason.
        ASSERT_EQ(doc.HasPendingChanges(), 0);
        c.make();
        EXPECT_EQ(doc.HasPendingChanges(), 1);
        doc.ClearAllChanges();
        EXPECT_EQ(doc.HasPendingChanges(), c.clearedByClearAll ? 0 : 1);
    }
}

// These alphas are in use when the intercom has the capability and the matching option is set. The
// test makes one edit and then switches the two conditions, so the edit stays stored while its
// effect on the count comes and goes.
TEST_F(DocChanges, InputAndLookupAlphasCountOnlyWhileInUse)
{
    struct Case {
        const char* name;
        int variant, capability;
        uint16_t option;
    };
    const Case cases[] = {
        {"input alphas", 1, Capability::InputAlphas, IntercomOption::UseInputAlphas},
        {"lookup alphas", 2, Capability::LookupAlphas, IntercomOption::UseLookupAlphas},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Icom().options = 0;
        Icom().SetCapability(c.capability, true);
        Rebuild();
        MarkAlpha(ItemKind::Port, 4, c.variant);
        EXPECT_EQ(doc.HasPendingChanges(), 0) << "option off";
        // No second edit is made: the one made while the option was off starts to count as soon as
        // the option is set.
        Icom().options = c.option;
        EXPECT_EQ(doc.HasPendingChanges(), 1);
        // The edit named the kind Port with a variant, but the search has a separate kind for each
        // variant. Both ways have to reach the same alpha, that of port 4.
        EXPECT_EQ(doc.FindNextModifiedAlpha(1, c.variant == 1 ? ItemKind::PortInputAlphas : ItemKind::PortLookupAlphas),
                  4);
        // The option is still set here, so this shows that the option without the capability is
        // not enough.
        Icom().SetCapability(c.capability, false);
        EXPECT_EQ(doc.HasPendingChanges(), 0) << "capability off";
        doc.ClearAllChanges();
    }
}

// The arguments are the first number to look at, the kind and a code for the sort of change. The
// result is the first matching number from there on, or -1. Code 0 asks for the item's own state,
// 6 for the port's IFB priority and 193 for its listen destination.
TEST_F(DocChanges, FindNextModifiedItem)
{
    // The order is user edit, output, input. The change is kept in the map of input 6, so the
    // search below answers 6 and not 4.
    doc.SetXptForced(1, 4, 6);
    Get<CPort>(ItemKind::Port, 9).ifbPriorityChanged = 1;
    Get<CPort>(ItemKind::Port, 12).listenDestinationChanged = 1;
    doc.SetProgramScrollFlag(Spec(0, ItemKind::IFB, 5), 0, 1);
    doc.SetPartyLineMember(2, 1, 1, 8, 1);
    doc.SetPartyLineMember(7, 1, 1, 8, 1);

    EXPECT_EQ(doc.FindNextModifiedItem(1, ItemKind::ForcesInhibits, 0), 6) << "the map of the input";
    EXPECT_EQ(doc.FindNextModifiedItem(1, ItemKind::ForcesInhibitsOfOutput, 0), -1) << "kind 62 never";
    EXPECT_EQ(doc.FindNextModifiedItem(1, ItemKind::Port, 6), 9);
    EXPECT_EQ(doc.FindNextModifiedItem(10, ItemKind::Port, 6), -1);
    EXPECT_EQ(doc.FindNextModifiedItem(1, ItemKind::PartyLine, 6), -1) << "code 6 is for ports only";
    EXPECT_EQ(doc.FindNextModifiedItem(1, ItemKind::Port, 193), 12);
    EXPECT_EQ(doc.FindNextModifiedItem(1, ItemKind::Port, 0), -1) << "the port's own state is clean";
    // This search takes the kind first and the starting number second, the other way round from
    // FindNextModifiedItem.
    EXPECT_EQ(doc.FindNextScrollFlagChange(ItemKind::IFB, 1), 5);
    EXPECT_EQ(doc.FindNextScrollFlagChange(ItemKind::IFB, 6), -1);
    EXPECT_EQ(doc.FindNextScrollFlagChange(ItemKind::GPIInput, 1), -1);
    EXPECT_EQ(doc.FindNextModifiedItem(1, ItemKind::PartyLine, 0), 2);
    EXPECT_EQ(doc.FindNextModifiedItem(3, ItemKind::PartyLine, 0), 7);
    // A start below 1 is treated as the beginning of the list and gives the same answer as a start
    // at 1.
    EXPECT_EQ(doc.FindNextModifiedItem(-5, ItemKind::PartyLine, 0), 2);
}

TEST_F(DocChanges, SetupPagesAndKeyLabels)
{
    Icom().SetCapability(77, true);
    // The limit is above the one port enabled below, so the user edit goes through without a
    // question.
    Icom().portsWithKeyLabels = 10;
    ASSERT_EQ(doc.SetKeyLabelsEnabled(20, 1, 1), 1);
    // The label change is on port 20 and the latch change on port 15, both on page 2. With the
    // same page, just the sort of change can tell the two searches apart.
    doc.SetPortKeyLabel(1, "ABC", 20, 0, 2, 1);
    doc.SetKeyLatchDisable(15, 1, 2, 1, 0, 1);
    EXPECT_EQ(doc.FindNextModifiedSetupPage(1, 2), 15);
    EXPECT_EQ(doc.FindNextModifiedSetupPage(16, 2), -1) << "labels are told apart";
    EXPECT_EQ(doc.FindNextModifiedSetupPage(1, 1), -1);
    EXPECT_EQ(doc.FindNextKeyLabelChange(1, 2), 20);
    EXPECT_EQ(doc.FindNextKeyLabelChange(21, 2), -1);
    // A page number that does not exist gives -1, like a page without changes.
    EXPECT_EQ(doc.FindNextKeyLabelChange(1, 99), -1);
}

// The first argument is 1 to set the flags and 0 to clear them. Alphas that are not in use are
// left out, and so are those of special functions.
TEST_F(DocChanges, FlagsOnAllItems)
{
    doc.SetFlagsOnAllItems(1, kStatusSelected);
    // A missing item reads as not selected. An EXPECT_FALSE on this helper therefore does not
    // prove that the item exists.
    const auto selected = [this](int specClass, int kind, int number, int variant = 0) {
        const CIcomObject* item = doc.FindItem(Spec(specClass, kind, number, 0, variant));
        return item && item->TestFlags(kStatusSelected);
    };
    for (int kind :
         {72, 46, 45, 43, 35, 0, 1, 2, 14, 3, 44, 4, 5, 13, 33, 32, 34, 36, 40, 38, 39, 41, 47, 74, 75, 42, 9, 76})
        EXPECT_TRUE(selected(0, kind, 1)) << kind;
    EXPECT_TRUE(selected(1, ItemKind::Port, 1, 0));
    EXPECT_TRUE(selected(1, ItemKind::Port, 1, 1));
    EXPECT_FALSE(selected(1, ItemKind::Port, 1, 2)) << "lookup alphas not in use";
    EXPECT_FALSE(selected(1, ItemKind::SpecialFunction, 1));
    EXPECT_TRUE(selected(2, ItemKind::IOCard, 1));
    EXPECT_TRUE(selected(2, ItemKind::RWS, 1));

    Icom().SetCapability(Capability::LookupAlphas, true);
    Icom().options = IntercomOption::UseLookupAlphas;
    // A second flag is used because the items already carry kStatusSelected from the first pass.
    // The lookup alpha, now in use, must receive it.
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    EXPECT_TRUE(doc.FindItem(Spec(1, ItemKind::Port, 1, 0, 2))->TestFlags(kStatusArchived));
    doc.SetFlagsOnAllItems(0, kStatusSelected | kStatusArchived);
    EXPECT_FALSE(selected(0, ItemKind::Port, 1));
    EXPECT_FALSE(doc.FindItem(Spec(1, ItemKind::Port, 1, 0, 2))->TestFlags(kStatusArchived));
}

// The first argument of MarkAllItemsByFlags is an operation code in which 0 sets the flag, while 0
// clears in SetFlagsOnAllItems. Items without a change, such as the neighbours checked here, must
// stay unselected.
TEST_F(DocChanges, MarkingSelectsThePendingItemsForAPartialSave)
{
    doc.SetPartyLineMember(4, 1, 1, 8, 1);
    MarkAlpha(ItemKind::IFB, 2);
    MarkAlpha(ItemKind::Port, 3, 2); // every port variant is visited when marking
    MarkDesc(ItemKind::IOCard, 5);
    // Operation 0: set 0x04 on every item with a pending change.
    doc.MarkAllItemsByFlags(0, kStatusSelected, kStatusModified);
    EXPECT_TRUE(Object(ItemKind::PartyLine, 4)->TestFlags(kStatusSelected));
    EXPECT_FALSE(Object(ItemKind::PartyLine, 3)->TestFlags(kStatusSelected));
    EXPECT_TRUE(doc.FindItem(Spec(1, ItemKind::IFB, 2))->TestFlags(kStatusSelected));
    // Lookup alphas are not in use in this test, yet the changed one is selected. Marking does not
    // ask about use, unlike HasPendingChanges.
    EXPECT_TRUE(doc.FindItem(Spec(1, ItemKind::Port, 3, 0, 2))->TestFlags(kStatusSelected));
    EXPECT_TRUE(doc.FindItem(Spec(2, ItemKind::IOCard, 5))->TestFlags(kStatusSelected));
    EXPECT_FALSE(doc.FindItem(Spec(2, ItemKind::IOCard, 4))->TestFlags(kStatusSelected));
}

TEST_F(DocChanges, KeyLabelReportLinesInPortOrder)
{
    doc.SetKeyLabelFailureDialog(&RecordReport);
    g_reports.clear();
    // The arguments of SetSendResultBit are the result and the port. Result 1 gives the line for
    // some labels not added, and result 2 the line for none added.
    doc.ClearSendResultBits();
    doc.m_keyLabelsNotEnabled.SetAt(3, true);
    doc.SetSendResultBit(1, 3);
    doc.SetSendResultBit(2, 3);
    doc.SetSendResultBit(2, 1);
    doc.SetSendResultBit(3, 2); // no such result
    doc.SetSendResultBit(1, kPorts + 40); // beyond the ports
    // Port 5 has no failure, so the report has to reset this flag that was set beforehand, not
    // just set flags on the ports that failed.
    doc.m_keypanels.Get(5)->keepLabelChanges = 1;

    doc.ReportKeyLabelFailures();
    ASSERT_EQ(g_reports.size(), 1u);
    // Lines are grouped by rising port number, not by the order of the calls above. Within port 3
    // the order is fixed: not enabled, some not added, none added.
    const std::vector<std::string> expected = {
        "No key labels added for port 1",
        "Key labels not enabled for port 3",
        "One or more key labels not added for port 3",
        "No key labels added for port 3",
    };
    EXPECT_EQ(g_reports[0], expected);
    EXPECT_EQ(doc.m_keypanels.Get(1)->keepLabelChanges, 1);
    EXPECT_EQ(doc.m_keypanels.Get(2)->keepLabelChanges, 0);
    EXPECT_EQ(doc.m_keypanels.Get(3)->keepLabelChanges, 1);
    EXPECT_EQ(doc.m_keypanels.Get(5)->keepLabelChanges, 0);

    // A send-all without problems shows nothing and keeps no label changes.
    doc.ClearSendResultBits();
    // The earlier ClearSendResultBits must also have dropped the mark for port 3 in
    // m_keyLabelsNotEnabled, or a line would be left. With no lines the callback is not called at
    // all, so the count stays 1.
    doc.ReportKeyLabelFailures();
    EXPECT_EQ(g_reports.size(), 1u);
    for (int port = 1; port <= kPorts; ++port)
        ASSERT_EQ(doc.m_keypanels.Get(port)->keepLabelChanges, 0) << port;
    doc.SetKeyLabelFailureDialog(nullptr);
}
