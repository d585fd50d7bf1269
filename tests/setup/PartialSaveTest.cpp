// The choice of a partial save and the file it writes, through the real
// setup-file writer, scan and reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "FakeRights.h"
#include "SetupFileFixture.h"
#include "icom/IcomObject.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "model/PartyLine.h"
#include "model/Port.h"
#include "model/SystemDesc.h"
#include "resources/IFB.h"
#include "icom/SystemAlpha.h"
#include "setup/PartialSave.h"
#include "ui/ResourceKindTable.h"

namespace {

// (spec class, kind, number, variant) of an object, alpha or description.
using ObjectKey = std::tuple<int, int, int, int>;

// Every object, alpha and description of the local intercom with a status bit.
std::set<ObjectKey> Marked(const CMEROeditDoc& doc, int mask)
{
    // A set makes the result independent of the order of the walk, so tests can compare it with a
    // literal list. The first key field is 0 for an object, 1 for an alpha and 2 for a
    // description.
    std::set<ObjectKey> out;
    const CIntercom& icom = CIntercom::Current();
    for (int kind = 0; kind <= ItemKind::kLast; ++kind) {
        // Kinds 10 and 11 only name the port alpha sets of kind 0.
        if (kind == ItemKind::PortInputAlphas || kind == ItemKind::PortLookupAlphas)
            continue;
        // Item numbers start at 1 and include the maximum. A number without an object, alpha or
        // description gives a null lookup and is left out of the set.
        for (int n = 1; n <= icom.GetMaxCount(kind); ++n) {
            CResSpec object;
            object.kind = kind;
            object.number = n;
            if (const CIcomObject* o = doc.FindItem(object); o && o->TestFlags(mask))
                out.insert({0, kind, n, 0});
            // Kind 0, the ports, has three alpha sets, told apart by variant; every other kind is
            // looked up with variant 0 alone.
            for (int variant = 0; variant < (kind == 0 ? 3 : 1); ++variant) {
                CAlphaSpec alpha;
                alpha.kind = kind;
                alpha.number = n;
                alpha.variant = variant;
                if (const CIcomObject* o = doc.FindItem(alpha); o && o->TestFlags(mask))
                    out.insert({1, kind, n, variant});
            }
            CDescSpec desc;
            desc.kind = kind;
            desc.number = n;
            if (const CIcomObject* o = doc.FindItem(desc); o && o->TestFlags(mask))
                out.insert({2, kind, n, 0});
        }
    }
    return out;
}

// Keeps the order of the rows, so a comparison with a literal vector checks the order of the list
// as well as its content.
std::vector<int> Numbers(const std::vector<PartialSaveRow>& rows)
{
    std::vector<int> out;
    for (const PartialSaveRow& row : rows)
        out.push_back(row.number);
    return out;
}

// Records what the end of the choice hands to the link.
struct RecordingRequests : PartialSaveRequests {
    // Counts each request but keeps the item of a marked one only. A test can thus tell "walked,
    // nothing marked" (calls above 0, marked empty) from "never walked".
    void RequestItemsOfKind(int kind, int type, bool mark, int item) override
    {
        ++calls;
        if (mark)
            marked.insert({kind, type, item});
    }
    void ResetProgressCounters() override { ++resets; }
    void CountPendingMessages() override { ++counts; }
    int calls = 0, resets = 0, counts = 0;
    std::set<std::tuple<int, int, int>> marked;
};

} // namespace

// Blocks every file holds whatever is chosen.
constexpr uint16_t kSigBlockNames = 32;
constexpr uint16_t kSigIntercomConfiguration = 84;

// The choice lives as kStatusSelected marks on the document's own objects. Tests can therefore set
// marks directly, and a second CPartialSaveSelection over the same document sees what an earlier
// one chose.
class PartialSave : public SetupFileFixture {
protected:
    // An intercom with descriptions, so that every group of the choice is
    // offered and stored.
    PartialSave()
    {
        // The capability goes on before the document data is created, so that the creation already
        // runs with descriptions enabled.
        CIntercom::Current().capabilities.SetAt(kCapDescriptions, true);
        doc.CreateDocumentData(1);
    }
    static constexpr int kCapDescriptions = 13;
    CPartialSaveSelection Selection() { return CPartialSaveSelection(doc, CIntercom::Current()); }
    CIcomObject* PortAlpha(int n, int variant)
    {
        CAlphaSpec spec;
        spec.kind = 0;
        spec.number = n;
        spec.variant = variant;
        return doc.FindItem(spec);
    }
    // A missing object counts as not selected, so a failed lookup makes an expectation of true
    // fail instead of dereferencing null.
    static bool IsSelected(const CIcomObject* object) { return object && object->TestFlags(kStatusSelected); }
};

TEST_F(PartialSave, AfterACompleteFileNothingIsPreselected)
{
    // The mark is set before the save, so the test also shows that a selection does not come back
    // once the complete file has been read.
    doc.m_ports.Get(2)->SetFlags(kStatusSelected, 1);
    SaveComplete(dir.File("full.mro"));
    ASSERT_EQ(Read(dir.File("full.mro"), 1), kSetupFileDone);
    CPartialSaveSelection selection = Selection();
    selection.Preselect();
    EXPECT_TRUE(Marked(doc, kStatusSelected).empty());
    selection.SetType(ItemKind::Port, 0);
    // Rows(false, ...) lists the items not chosen and Rows(true, ...) the chosen ones. With no
    // marks, all ports stand in the first list and the second is empty.
    EXPECT_EQ(selection.Rows(false, 8).size(), size_t(CIntercom::Current().numPorts));
    EXPECT_TRUE(selection.Rows(true, 8).empty());
}

TEST_F(PartialSave, PreselectsChangedAndArchivedItems)
{
    doc.m_ports.Get(3)->SetFlags(kStatusModified, 1);
    doc.m_ports.Get(5)->SetFlags(kStatusArchived, 1);
    doc.m_ifbAlphas.Get(2)->SetFlags(kStatusArchived, 1);
    doc.m_ports.Get(9)->SetFlags(kStatusSelected, 1); // left from an earlier choice
    CPartialSaveSelection selection = Selection();
    selection.Preselect();
    // Port 9 is absent although it was marked above: Preselect drops old marks before it adds the
    // modified and archived items.
    EXPECT_EQ(Marked(doc, kStatusSelected),
              (std::set<ObjectKey>{{0, 0, 3, 0}, {0, 0, 5, 0}, {1, ItemKind::IFB, 2, 0}}));
    selection.SetType(ItemKind::Port, 0);
    EXPECT_EQ(Numbers(selection.Rows(true, 8)), (std::vector<int>{3, 5}));
    const std::vector<PartialSaveRow> rows = selection.Rows(true, 8);
    // Both ports are preselected, but the row's changed field tells why: port 3 is modified, while
    // port 5 is merely archived.
    EXPECT_TRUE(rows[0].changed);
    EXPECT_FALSE(rows[1].changed);
}

TEST_F(PartialSave, RowsCarryTheAlphaTextsAndTheUsersRestrictions)
{
    CSystemAlpha* alpha = doc.m_portAlphas0.Get(4);
    alpha->SetText("DESK", 4, 0, 0);
    FakeRights rights;
    // The restriction is entered under an edit right, which is reached in two steps: from the kind
    // to its restriction table, then from the table to the right.
    rights.RestrictItem(EditRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)), 4);
    rights.WithholdFeature(10);
    CPartialSaveSelection selection = Selection();
    selection.SetType(ItemKind::Port, 0);
    const std::vector<PartialSaveRow> rows = selection.Rows(false, 4);
    // Nothing is selected, so the unchosen list starts at port 1 and index 3 is port 4. The
    // assertion keeps the indexing below within the list.
    ASSERT_GE(rows.size(), size_t(4));
    EXPECT_EQ(rows[3].alphaText, "DESK");
    EXPECT_EQ(rows[3].numberText, alpha->GetText(4, 2));
    EXPECT_TRUE(rows[3].restricted);
    EXPECT_FALSE(rows[2].restricted);
    // A kind closed by its feature right is restricted on every item.
    selection.SetType(ItemKind::ForcesInhibits, 0);
    EXPECT_TRUE(selection.Rows(false, 4).at(0).restricted);
}

TEST_F(PartialSave, AddingAPortAlphaSelectsBothStoredSets)
{
    struct Case {
        const char* name;
        bool capability, option, lookupSelected;
    };
    // Lookup alphas are chosen along with the port alphas only when the intercom has the
    // capability and the option is switched on; the middle row has the first without the second.
    const Case cases[] = {
        {"no lookup alphas", false, false, false},
        {"capable but not used", true, false, false},
        {"used", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom::Current().capabilities.SetAt(33, c.capability);
        CIntercom::Current().options = c.option ? IntercomOption::UseLookupAlphas : 0;
        // The cases share one document, so marks from the previous case are cleared first.
        doc.SetFlagsOnAllItems(0, kStatusSelected);
        CPartialSaveSelection selection = Selection();
        selection.SetType(kResourceKindAlphas, ItemKind::Port);
        const int chosen[] = {4};
        selection.SetSelected(chosen, true);
        EXPECT_TRUE(IsSelected(PortAlpha(4, 0)));
        EXPECT_TRUE(IsSelected(PortAlpha(4, 1)));
        EXPECT_EQ(IsSelected(PortAlpha(4, 2)), c.lookupSelected);
        // An alpha and the port it belongs to carry separate marks; choosing the alpha must not
        // pull the port into the file.
        EXPECT_FALSE(doc.m_ports.Get(4)->TestFlags(kStatusSelected));
        // Two or three alpha sets are marked, yet the list shows port 4 once, as one row stands
        // for all its sets.
        EXPECT_EQ(Numbers(selection.Rows(true, 8)), (std::vector<int>{4}));
        selection.SetSelected(chosen, false);
        // Removing must reach the same sets as adding did. In the last case a forgotten lookup set
        // would still show up here.
        EXPECT_TRUE(Marked(doc, kStatusSelected).empty());
    }
}

TEST_F(PartialSave, AddAndRemoveIgnoreNumbersOutsideTheKind)
{
    CPartialSaveSelection selection = Selection();
    selection.SetType(ItemKind::IFB, 0);
    // Zero, a negative number and one past the last IFB surround the valid 2. The bad numbers are
    // skipped one by one and do not stop the call.
    const int numbers[] = {0, -3, CIntercom::Current().numIFBs + 1, 2};
    selection.SetSelected(numbers, true);
    EXPECT_EQ(Marked(doc, kStatusSelected), (std::set<ObjectKey>{{0, ItemKind::IFB, 2, 0}}));
}

TEST_F(PartialSave, AdvancedSelectionActsOnTheChosenClassOfItems)
{
    // Port 1 changed, 2 restricted, 3 archived, 4 none of these; 5 and 6
    // have only a pending IFB priority or listen destination, which their
    // own change test sees.
    const auto prepare = [this](bool allSelected) {
        // Sets every selection mark to the same starting state. The other flags are set to the
        // same values on each call, so repeated calls leave the classes of ports 1 to 6 as
        // described.
        doc.SetFlagsOnAllItems(allSelected ? 1 : 0, kStatusSelected);
        doc.m_ports.Get(1)->SetFlags(kStatusModified, 1);
        doc.m_ports.Get(5)->ifbPriorityChanged = 1;
        doc.m_ports.Get(6)->listenDestinationChanged = 1;
        doc.m_ports.Get(2)->SetFlags(kStatusRestricted, 1);
        doc.m_ports.Get(3)->SetFlags(kStatusArchived, 1);
        // An archived item of another kind: it would be caught by the Archived choice if the
        // current-type scope were not kept.
        doc.m_ifbs.Get(1)->SetFlags(kStatusArchived, 1);
    };
    struct Case {
        PartialSaveItems items;
        std::vector<int> acted; // among ports 1 to 6
    };
    // The choices after All come in complementary pairs over ports 1 to 6: Changed {1, 5, 6} and
    // Unchanged {2, 3, 4}, for example, share no port and together cover all six.
    const Case cases[] = {
        {PartialSaveItems::All, {1, 2, 3, 4, 5, 6}},      {PartialSaveItems::Changed, {1, 5, 6}},
        {PartialSaveItems::Unchanged, {2, 3, 4}},         {PartialSaveItems::Restricted, {2}},
        {PartialSaveItems::Unrestricted, {1, 3, 4, 5, 6}}, {PartialSaveItems::Archived, {3}},
        {PartialSaveItems::Unarchived, {1, 2, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        for (bool add : {true, false}) {
            SCOPED_TRACE(testing::Message() << "choice " << int(c.items) << (add ? " add" : " remove"));
            // Adding starts from nothing selected and removing from everything selected, so each
            // port acted on visibly changes its state.
            prepare(!add);
            CPartialSaveSelection selection = Selection();
            selection.SetType(ItemKind::Port, 0);
            selection.ApplyAdvanced(c.items, PartialSaveScope::CurrentType, add);
            for (int n = 1; n <= 6; ++n) {
                const bool acted = std::find(c.acted.begin(), c.acted.end(), n) != c.acted.end();
                // For Archived, adding must leave port 3 alone selected among the six, and
                // removing must leave port 3 alone unselected.
                EXPECT_EQ(selection.IsSelected(n), add ? acted : !acted) << "port " << n;
            }
            // The current type only: the IFBs keep their state.
            EXPECT_EQ(doc.m_ifbs.Get(1)->TestFlags(kStatusSelected) != 0, !add);
        }
    }
    // All resources reaches the other kinds, alphas and descriptions too.
    prepare(false);
    doc.m_partyLineDescs.Get(2)->SetFlags(kStatusArchived, 1);
    CPartialSaveSelection selection = Selection();
    selection.ApplyAdvanced(PartialSaveItems::Archived, PartialSaveScope::AllResources, true);
    // IFB 1, untouched under the narrow scope, is now included, and the description appears under
    // key class 2.
    EXPECT_EQ(Marked(doc, kStatusSelected),
              (std::set<ObjectKey>{{0, 0, 3, 0}, {0, ItemKind::IFB, 1, 0}, {2, ItemKind::PartyLine, 2, 0}}));
    // Unchanged over all resources leaves exactly what has a pending change.
    prepare(true);
    selection.ApplyAdvanced(PartialSaveItems::Unchanged, PartialSaveScope::AllResources, false);
    EXPECT_EQ(Marked(doc, kStatusSelected), (std::set<ObjectKey>{{0, 0, 1, 0}, {0, 0, 5, 0}, {0, 0, 6, 0}}));
    // On the alphas of one kind, the scope is those alphas.
    selection.SetType(kResourceKindAlphas, ItemKind::IFB);
    selection.ApplyAdvanced(PartialSaveItems::All, PartialSaveScope::CurrentType, true);
    // The last IFB number is checked to show that the action reaches the end of the range. The IFB
    // objects were deselected by the step before and must stay so.
    EXPECT_TRUE(doc.m_ifbAlphas.Get(CIntercom::Current().numIFBs)->TestFlags(kStatusSelected));
    EXPECT_FALSE(doc.m_ifbs.Get(2)->TestFlags(kStatusSelected));
}

TEST_F(PartialSave, EmptySelectionAsksBeforeAnEmptyFile)
{
    // An answer of 0 means that no reply is scripted, because no question is expected in that
    // case.
    struct Case {
        const char* name;
        bool anySelected;
        int answer;
        int result;
        size_t questions;
    };
    const Case cases[] = {
        {"selection", true, 0, AnswerOk, 0},
        {"empty, OK", false, AnswerOk, AnswerOk, 1},
        {"empty, Cancel", false, AnswerCancel, AnswerCancel, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prompt for each case makes the count of questions start from zero.
        ScriptedPrompt local;
        if (c.answer)
            local.Answer(c.answer);
        doc.SetFlagsOnAllItems(0, kStatusSelected);
        if (c.anySelected)
            doc.m_ifbDescs.Get(3)->SetFlags(kStatusSelected, 1);
        RecordingRequests requests;
        // The temporary selection works on the marks just set in the document, so it needs no
        // SetType or Preselect call first.
        EXPECT_EQ(Selection().Finish(&requests), c.result);
        ASSERT_EQ(local.asked.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(local.asked[0].text, kEmptyPartialSaveText);
            EXPECT_EQ(local.asked[0].buttons, PromptButtons::OkCancel);
        }
        // Requests go out even for an empty choice, whatever the answer, but the progress counters
        // are reset and the messages counted only if something is selected.
        EXPECT_GT(requests.calls, 0);
        EXPECT_EQ(requests.resets, c.anySelected ? 1 : 0);
        EXPECT_EQ(requests.counts, c.anySelected ? 1 : 0);
        if (c.anySelected) {
            EXPECT_EQ(requests.marked,
                      (std::set<std::tuple<int, int, int>>{{ItemKind::IFB, kResourceKindDescriptions, 3}}));
        }
    }
}

TEST_F(PartialSave, FileHoldsExactlyTheChosenItemsAndReopeningPreselectsThem)
{
    CPartialSaveSelection selection = Selection();
    selection.Preselect();
    // For plain objects the type is the kind itself and the second value is 0. For alphas and
    // descriptions the type names the group and the second value the kind.
    const auto choose = [&selection](int type, int kind, std::vector<int> numbers) {
        selection.SetType(type, kind);
        selection.SetSelected(numbers, true);
    };
    choose(ItemKind::Port, 0, {2, 7});
    choose(ItemKind::Keypanel, 0, {3});
    choose(ItemKind::IFB, 0, {1});
    choose(kResourceKindAlphas, ItemKind::Port, {4});
    choose(kResourceKindAlphas, ItemKind::PartyLine, {5});
    choose(kResourceKindDescriptions, ItemKind::SpecialList, {2});
    const std::set<ObjectKey> chosen = Marked(doc, kStatusSelected);
    // The sum is 2 ports, 1 keypanel, 1 IFB, 2 port alpha sets, 1 party line alpha and 1
    // description.
    ASSERT_EQ(chosen.size(), size_t(8)); // the port alpha counts twice
    // Finish also works without a receiver for the requests; the choice is then just confirmed.
    ASSERT_EQ(selection.Finish(nullptr), AnswerOk);
    // Items archived by an earlier file are not saved unless chosen.
    doc.m_partyLines.Get(1)->SetFlags(kStatusArchived, 1);

    ASSERT_EQ(SavePartialSetupFile(dir.File("part.mro"), doc, 0, false), kSetupFileDone);
    const std::vector<uint8_t> bytes = FileBytes(dir.File("part.mro"));
    ASSERT_GT(bytes.size(), size_t(kPartialMarkOffset));
    EXPECT_EQ(bytes[kPartialMarkOffset], 'P');
    EXPECT_EQ(doc.m_partialFile, 1);
    EXPECT_EQ(Marked(doc, kStatusArchived), chosen);

    // Read into a document that starts with nothing archived or selected.
    doc.CreateDocumentData(1);
    ASSERT_EQ(Read(dir.File("part.mro"), 1), kSetupFileDone);
    EXPECT_EQ(doc.m_partialFile, 1);
    // The marks were gone after the document was created anew, so these come from the file alone.
    EXPECT_EQ(Marked(doc, kStatusArchived), chosen);

    // Reopening the dialog pre-selects what the file held, plus later changes.
    doc.m_ifbs.Get(4)->SetFlags(kStatusModified, 1);
    CPartialSaveSelection again = Selection();
    again.Preselect();
    // The expected set is the union of the archived items from the file and the one modified
    // since, IFB 4.
    std::set<ObjectKey> expected = chosen;
    expected.insert({0, ItemKind::IFB, 4, 0});
    EXPECT_EQ(Marked(doc, kStatusSelected), expected);
}

TEST_F(PartialSave, EmptyChoiceWritesAPartialFileWithoutItems)
{
    // Everything is archived and nothing selected, so an item written because of its archived mark
    // would show up as a record below.
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    doc.SetFlagsOnAllItems(0, kStatusSelected);
    ASSERT_EQ(SavePartialSetupFile(dir.File("empty.mro"), doc, 0, false), kSetupFileDone);
    const std::vector<uint8_t> bytes = FileBytes(dir.File("empty.mro"));
    EXPECT_EQ(bytes[kPartialMarkOffset], 'P');
    // Only the file's own blocks hold records: its block names and the
    // intercom's configuration.
    for (const FileBlock& block : ListBlocks(bytes)) {
        // The other blocks may still stand in the file, but none of their items may be present.
        if (block.signature != kSigBlockNames && block.signature != kSigIntercomConfiguration) {
            EXPECT_EQ(block.present, 0) << "signature " << block.signature;
        }
    }
    // The document is created anew before reading, so the empty result below reflects what the
    // file holds and not marks left from the save.
    doc.CreateDocumentData(1);
    ASSERT_EQ(Read(dir.File("empty.mro"), 1), kSetupFileDone);
    EXPECT_TRUE(Marked(doc, kStatusArchived).empty());
}

