// The document container: the rebuild from the description, lookups by
// specifier, and the copies undo records keep of every kind of item.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ScopedRestore.h"
#include "DocFixture.h"
#include "FakeRights.h"
#include "ScriptedPrompt.h"
#include "devices/PXB16.h"
#include "icom/ItemKind.h"
#include "model/KPPassword.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/Matrix.h"
#include "model/PartyLine.h"
#include "model/PgmLstnSrc.h"
#include "model/Port.h"
#include "model/PortVolumeArray.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "panels/DMT102.h"
#include "panels/MFL32.h"
#include "panels/RWS32.h"
#include "platform/WindowMessages.h"
#include "resources/AsgnGroup.h"
#include "resources/DigitalInput.h"
#include "resources/DimTable.h"
#include "resources/IFB.h"
#include "resources/IFBSpecialList.h"
#include "resources/ISO.h"
#include "resources/KPScreenSaver.h"
#include "resources/Relay.h"
#include "resources/SLFunction.h"
#include "resources/SpecialList.h"
#include "resources/Trim.h"
#include "resources/UPLResource.h"
#include "resources/UPLStatement.h"
#include "resources/VoxSettings.h"
#include "resources/XptFIMap.h"

namespace {

// Checks that CreateDocumentData builds the arrays that the intercom's counts call for, that
// specifiers find the right objects, and that snapshots bring an item back with both its values
// and its pending marks. The first number of a Spec picks the space: 0 for objects, 1 for alphas,
// 2 for descriptions and 3 for one kind of value across the ports. The snapshot tests share a
// pattern: rebuild, CloneItem, change the item, CopyItemInto, compare. Recorder stands in for a
// view and notes its updates, and RecordOf turns an object into bytes so that whole records can be
// compared.
class Recorder : public DocumentObserver {
public:
    void OnUpdate(DocumentObserver* sender, int hint, int hintObject) override
    {
        hints.push_back(hint);
        senders.push_back(sender);
        objects.push_back(hintObject);
    }
    // The three vectors grow together, so one index gives the hint, sender and object of the same
    // update.
    std::vector<int> hints;
    std::vector<DocumentObserver*> senders;
    std::vector<int> objects;
};

std::vector<uint8_t> RecordOf(CIcomObject& object)
{
    // The object states its own record size for the current intercom, so the buffer follows the
    // settings in force. A failed Encode is noted by EXPECT but the bytes are returned all the
    // same, so comparisons made with them then mean little.
    std::vector<uint8_t> bytes(object.RecordSize(0, CIntercom::Current()));
    EXPECT_TRUE(object.Encode(bytes, 0, 0, CIntercom::Current()));
    return bytes;
}

} // namespace

using DocumentData = DocFixture;

TEST_F(DocumentData, ArraysHoldOneObjectPerItemWithElementZeroEmpty)
{
    Icom().numPartyLines = 0; // a kind with no items still gets its array of one empty element
    Rebuild();
    const CIntercom& icom = Icom();
    struct Case {
        int specClass, kind, variant, count;
    };
    // The counts are of usable items; the array itself has one element more. A port's parts lie in
    // arrays of the same length as the ports, except that PGMListenSources runs one further, and a
    // count of 0 still gives an array with its empty element.
    const Case cases[] = {
        {0, ItemKind::Port, 0, kPorts},
        {0, ItemKind::Keypanel, 0, kPorts},
        {0, ItemKind::KeypanelType, 0, kPorts},
        {0, ItemKind::ForcesInhibits, 0, kPorts},
        {0, ItemKind::CrosspointGains, 0, kPorts},
        {0, ItemKind::InputOutputGains, 0, kPorts},
        {0, ItemKind::VoxSettings, 0, kPorts},
        {0, ItemKind::PGMListenSources, 0, kPorts + 1},
        {0, ItemKind::PartyLine, 0, 0},
        {0, ItemKind::IFB, 0, icom.numIFBs},
        {0, ItemKind::SpecialList, 0, icom.numSpecialLists},
        {0, ItemKind::SpecialListFunction, 0, icom.numSpecialLists},
        {0, ItemKind::GPIOutput, 0, icom.numGPIOutputs},
        {0, ItemKind::ISO, 0, icom.numISOs},
        {0, ItemKind::UPLResource, 0, icom.numUPLResources},
        {0, ItemKind::AssignmentGroup, 0, icom.numGroups},
        {0, ItemKind::IFBSpecialList, 0, icom.numIFBSpecialLists},
        {0, ItemKind::InterPanelDim, 0, icom.numDims},
        {0, ItemKind::GPIInput, 0, icom.numGPIInputs},
        {0, ItemKind::DMT102, 0, icom.numPanels},
        {0, ItemKind::RWS32, 0, icom.numPanels},
        {0, ItemKind::MFL32, 0, icom.numPanels},
        {0, ItemKind::PXB16, 0, icom.numPXB16Units},
        {0, ItemKind::UPLStatement, 0, icom.numUPLStatements},
        {0, ItemKind::KeypanelScreenSaver, 0, 1},
        {0, ItemKind::KeypanelPasswords, 0, 2},
        {0, ItemKind::DalvexPasswords, 0, 1},
        {1, ItemKind::Port, 0, kPorts},
        {1, ItemKind::Port, 1, kPorts},
        {1, ItemKind::Port, 2, kPorts},
        {1, ItemKind::SpecialFunction, 0, icom.numSpecialFunctions},
        {1, ItemKind::MTX, 0, icom.maxMatrices + 1},
        {1, ItemKind::IFB, 0, icom.numIFBs},
        {2, ItemKind::Port, 0, kPorts},
        {2, ItemKind::RWS, 0, icom.numPanels},
        {2, ItemKind::IOCard, 0, icom.numCardSlots},
        {2, ItemKind::GPIInput, 0, icom.numGPIInputs},
        {2, ItemKind::InterPanelDim, 0, icom.numDims},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "class " << c.specClass << " kind " << c.kind << " variant " << c.variant);
        const CItemArray* array = doc.FindItemArray(Spec(c.specClass, c.kind, 1, 0, c.variant));
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->GetSize(), c.count + 1);
        EXPECT_EQ(array->GetAt(0), nullptr);
        for (int n = 1; n <= c.count; ++n)
            ASSERT_NE(array->GetAt(n), nullptr) << n;
        // One past the count must answer null and not read beyond the array. For the party lines,
        // set to 0 above, that is number 1.
        EXPECT_EQ(doc.FindItem(Spec(c.specClass, c.kind, c.count + 1, 0, c.variant)), nullptr);
    }
    EXPECT_EQ(doc.FindItem(Spec(0, ItemKind::PartyLine, 1)), nullptr);
    EXPECT_EQ(doc.m_cardTable.size(), size_t(icom.numCardSlots) + 1);
    EXPECT_EQ(doc.m_liveStatusCount, kPorts + 1);
    EXPECT_EQ(doc.m_liveStatus[0].status, 127);
    EXPECT_EQ(doc.m_keyLabelsNotEnabled.GetSize(), kPorts + 1);
    // Integer division: with 256 ports, 262 / 8 gives 32. The tables around it differ in their
    // extra elements: one for the key labels, two for the defined matrices and none for the
    // duplicate marks.
    EXPECT_EQ(doc.m_statusSummary.GetSize(), (kPorts + 6) / 8);
    EXPECT_EQ(doc.m_definedMatrices.GetSize(), icom.maxMatrices + 2);
    EXPECT_EQ(doc.m_uplDuplicateMarks.GetSize(), icom.numUPLStatements);
}

TEST_F(DocumentData, InitialObjects)
{
    Rebuild();
    const uint8_t localAndPanel = CScrollableIcomObject::kLocalScroll | CScrollableIcomObject::kPanelScroll;
    const uint8_t trunkAndProgram = CScrollableIcomObject::kTrunkScroll | CScrollableIcomObject::kProgramScroll;
    // 200 and 201 lie on the two sides of a border: ports above 200 start with all four scroll
    // flags, the others with trunk and program alone. 1 and 256 are the ends of the port range.
    for (int n : {1, 7, 200, 201, 256}) {
        SCOPED_TRACE(n);
        CPort& port = Get<CPort>(ItemKind::Port, n);
        EXPECT_EQ(port.scrollFlags, n > 200 ? trunkAndProgram | localAndPanel : trunkAndProgram);
        EXPECT_EQ(port.listenDestination, n);
        EXPECT_EQ(port.ifbPriority, 1);
        EXPECT_EQ(port.trunkIfbPriority, 1);
        EXPECT_EQ(port.trunkPriority, 1);
        // The links must lead to the very objects in the arrays, not to copies, so that an edit
        // made by either way is seen by the other.
        EXPECT_EQ(port.GetKeypanel(), Object(ItemKind::Keypanel, n));
        EXPECT_EQ(port.GetPanelConfiguration(), Object(ItemKind::KeypanelType, n));
        EXPECT_EQ(port.GetVoxSettings(), Object(ItemKind::VoxSettings, n));
        EXPECT_EQ(Get<CKeypanel>(ItemKind::Keypanel, n).GetPageCount(), Icom().pagesPerPort);
        EXPECT_EQ(Get<CPortVolumeArray>(ItemKind::CrosspointGains, n).GetSize(), kPorts);
        EXPECT_EQ(Get<CPortVolumeArray>(ItemKind::CrosspointGains, n).GetLevel(kPorts), kUnity);
        EXPECT_EQ(Get<CPortVolumeArray>(ItemKind::PartyLineGains, n).GetSize(), Icom().numPartyLines);
        EXPECT_EQ(Get<CPortVolumeArray>(ItemKind::PartyLineGains, n).GetLevel(1), kUnity);
        EXPECT_EQ(Get<CTrim>(ItemKind::InputOutputGains, n).inputGain, Icom().unityInputTrim);
        EXPECT_EQ(Get<CTrim>(ItemKind::InputOutputGains, n).outputGain, Icom().unityOutputTrim);
        EXPECT_EQ(Get<CVoxSettings>(ItemKind::VoxSettings, n).threshold, 195);
        EXPECT_EQ(Get<CVoxSettings>(ItemKind::VoxSettings, n).holdTime, 5);
        EXPECT_EQ(Get<CXptFIMap>(ItemKind::ForcesInhibits, n).GetSize(), kPorts + 1);
    }
    EXPECT_EQ(Get<CPgmLstnSrc>(ItemKind::PGMListenSources, kPorts + 1).source, 0xFFFF);
    EXPECT_EQ(Get<CIFB>(ItemKind::IFB, 1).dimLevel, kMute);
    EXPECT_EQ(Get<CIFB>(ItemKind::IFB, 1).scrollFlags, 0x07);
    EXPECT_EQ(Get<CISO>(ItemKind::ISO, 1).scrollFlags, 0x07);
    EXPECT_EQ(Get<CRelay>(ItemKind::GPIOutput, 1).scrollFlags, 0x07);
    EXPECT_EQ(Get<CUPLResource>(ItemKind::UPLResource, 1).scrollFlags, 0x07);
    // Two digits for the number, then blanks up to eight characters: the word, a blank and 05 take
    // six, so two follow.
    EXPECT_EQ(Get<CDimTable>(ItemKind::InterPanelDim, 5).name, "Dim 05  ");
    EXPECT_EQ(doc.FindItem(Spec(1, ItemKind::Port, 7))->IsModified(0), 0);
    auto* alpha = dynamic_cast<CSystemAlpha*>(doc.FindItem(Spec(1, ItemKind::Port, 7)));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetText(4, 0), "N007");
    // Special function alphas come out flagged after a plain rebuild, with no rights set up by
    // this test, while the port alpha does not.
    for (int n = 1; n <= Icom().numSpecialFunctions; ++n)
        EXPECT_TRUE(doc.FindItem(Spec(1, ItemKind::SpecialFunction, n))->TestFlags(kStatusRestricted)) << n;
    EXPECT_FALSE(doc.FindItem(Spec(1, ItemKind::Port, 7))->TestFlags(kStatusRestricted));
    EXPECT_EQ(doc.HasPendingChanges(), 0);
}

TEST_F(DocumentData, ScreenSaverTextByFamily)
{
    struct Case {
        const char* name;
        int dalvex, virn;
        bool meroCS;
        const char* line1;
    };
    // The rows also fix the order of the choice: the second has isVirn and capability 43 set
    // together, and isVirn wins. Each row sets all three values, so nothing is left over from the
    // row before.
    const Case cases[] = {
        {"DALVEX", 1, 0, false, "DALVEX"},
        {"VIRN", 0, 1, true, "  VIRN"},
        {"MERO-CS", 0, 0, true, " MERO-CS"},
        {"MERO", 0, 0, false, "  MERO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Icom().isDalvex = c.dalvex;
        Icom().isVirn = c.virn;
        Icom().SetCapability(43, c.meroCS);
        Rebuild();
        auto& saver = Get<CKPScreenSaver>(ItemKind::KeypanelScreenSaver, 1);
        std::string line1 = c.line1;
        // A line is exactly 40 characters, filled up with blanks, and the leading blanks of some
        // rows belong to the text. Putting these texts in during a rebuild must not count as an
        // edit.
        line1.resize(40, ' ');
        std::string line2 = "Intercom";
        line2.resize(40, ' ');
        EXPECT_EQ(saver.GetText(0), line1);
        EXPECT_EQ(saver.GetText(1), line2);
        EXPECT_FALSE(saver.IsLineChanged(0));
        EXPECT_EQ(saver.IsModified(0), 0);
    }
}

TEST_F(DocumentData, RestrictedFlagsFollowTheUsersRights)
{
    FakeRights rights;
    // The rights have to be set before Rebuild, because the rebuild works out the flags. That is
    // also why the change of loaded further down needs a second Rebuild before it shows.
    rights.RestrictItem(EditRightOfTable(0), 5); // port 5
    rights.RestrictItem(EditRightOfTable(2), 3); // IFB 3
    rights.RestrictItem(EditRightOfTable(12), 2); // UPL statement 2
    rights.RestrictItem(EditRightOfTable(17), 4); // I/O card 4
    rights.WithholdFeature(29); // screen saver
    rights.WithholdFeature(192); // PXB-16 units
    Rebuild();

    const auto restricted = [this](int specClass, int kind, int number, int variant = 0) {
        const CIcomObject* item = doc.FindItem(Spec(specClass, kind, number, 0, variant));
        EXPECT_NE(item, nullptr) << kind << "/" << number;
        // The null test is needed although EXPECT_NE came before it, because an EXPECT does not
        // end the lambda. A missing item then counts as not restricted.
        return item && item->TestFlags(kStatusRestricted);
    };
    // Everything a port owns takes the port's flag; its force/inhibit map never has one.
    for (int kind :
         {ItemKind::Port, ItemKind::Keypanel, ItemKind::KeypanelType, ItemKind::VoxSettings, ItemKind::CrosspointGains,
          ItemKind::PartyLineGains, ItemKind::InputOutputGains, ItemKind::PGMListenSources}) {
        EXPECT_TRUE(restricted(0, kind, 5)) << kind;
        EXPECT_FALSE(restricted(0, kind, 6)) << kind;
    }
    for (int variant : {0, 1, 2})
        EXPECT_TRUE(restricted(1, ItemKind::Port, 5, variant));
    EXPECT_TRUE(restricted(2, ItemKind::Port, 5));
    EXPECT_FALSE(restricted(0, ItemKind::ForcesInhibits, 5));
    EXPECT_TRUE(restricted(0, ItemKind::IFB, 3));
    EXPECT_TRUE(restricted(1, ItemKind::IFB, 3));
    EXPECT_TRUE(restricted(2, ItemKind::IFB, 3));
    EXPECT_FALSE(restricted(0, ItemKind::IFB, 4));
    EXPECT_TRUE(restricted(0, ItemKind::UPLStatement, 2));
    EXPECT_TRUE(restricted(2, ItemKind::IOCard, 4));
    EXPECT_TRUE(restricted(0, ItemKind::KeypanelScreenSaver, 1));
    EXPECT_FALSE(restricted(0, ItemKind::KeypanelPasswords, 1));
    EXPECT_TRUE(restricted(0, ItemKind::PXB16, 1));
    EXPECT_FALSE(restricted(1, ItemKind::MTX, 1));

    // With restrictions in force but no rights loaded every item is flagged,
    // the force/inhibit maps and the matrix alphas still not.
    rights.loaded = false;
    Rebuild();
    EXPECT_TRUE(restricted(0, ItemKind::Port, 6));
    EXPECT_TRUE(restricted(0, ItemKind::DalvexPasswords, 1));
    EXPECT_FALSE(restricted(0, ItemKind::ForcesInhibits, 6));
    EXPECT_FALSE(restricted(1, ItemKind::MTX, 1));
}

TEST_F(DocumentData, RebuildTellsEveryViewToReload)
{
    Recorder first, second;
    doc.AddObserver(&first);
    doc.AddObserver(&second);
    doc.AddObserver(&first); // registering twice tells it once
    Rebuild();
    EXPECT_EQ(first.hints, std::vector<int>{kHintDocumentRebuilt});
    EXPECT_EQ(second.hints, std::vector<int>{kHintDocumentRebuilt});
    EXPECT_EQ(first.senders, std::vector<DocumentObserver*>{nullptr});
    EXPECT_EQ(first.objects, std::vector<int>{0});
    doc.RemoveObserver(&second);
    // A rebuild that keeps the matrices is announced as well, while the removed observer stays at
    // its one hint.
    Rebuild(0);
    EXPECT_EQ(first.hints.size(), 2u);
    EXPECT_EQ(second.hints.size(), 1u);
}

TEST_F(DocumentData, SecondCallDuringARebuildChangesNothing)
{
    Rebuild();
    Recorder views;
    doc.AddObserver(&views);
    CIcomObject* port = Object(ItemKind::Port, 1);
    // Makes a rebuild visible: had the call below gone through, m_ports would hold 17 elements, 16
    // ports and the empty one, instead of kPorts + 1. The refused call must also leave
    // creatingDocument at 1, since the flag belongs to the rebuild already at work.
    Icom().SetPortCount(16);
    Icom().creatingDocument = 1; // a rebuild is running
    EXPECT_EQ(doc.CreateDocumentData(1), 0);
    EXPECT_EQ(Object(ItemKind::Port, 1), port);
    EXPECT_EQ(doc.m_ports.GetSize(), kPorts + 1);
    EXPECT_TRUE(views.hints.empty());
    EXPECT_EQ(Icom().creatingDocument, 1u);

    Icom().creatingDocument = 0;
    Rebuild();
    EXPECT_EQ(doc.m_ports.GetSize(), 17);
    EXPECT_EQ(Icom().creatingDocument, 0u);
}

TEST_F(DocumentData, OutOfMemoryIsReportedAndLeavesTheRebuildPossible)
{
    ScriptedPrompt prompt;
    Recorder views;
    doc.AddObserver(&views);
    // The limit makes the creation stop part-way: after 1000 objects port 1 exists but the UPL
    // resources do not.
    CMEROeditDoc::SetObjectLimitForTest(1000);
    // Takes the limit off on every way out, also when the ASSERT below returns early; it is set
    // through a static function and would otherwise reach the tests that follow. Now() runs it
    // ahead of time for the last part of the test.
    AtScopeEnd noLimit([] { CMEROeditDoc::SetObjectLimitForTest(-1); });
    EXPECT_EQ(doc.CreateDocumentData(1), 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Insufficient memory:  failed during creation of document data.");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
    // The failing call must clear the flag itself, or the Rebuild at the end would be refused as a
    // second call.
    EXPECT_EQ(Icom().creatingDocument, 0u);
    EXPECT_TRUE(views.hints.empty());
    // What was built stays; nothing beyond it exists.
    EXPECT_NE(Object(ItemKind::Port, 1), nullptr);
    EXPECT_EQ(doc.FindItem(Spec(0, ItemKind::UPLResource, 1)), nullptr);

    noLimit.Now();
    Rebuild();
    EXPECT_NE(doc.FindItem(Spec(0, ItemKind::UPLResource, 1)), nullptr);
}

TEST_F(DocumentData, RebuildWithoutMatricesKeepsThem)
{
    Rebuild();
    auto* alpha = dynamic_cast<CSystemAlpha*>(doc.FindItem(Spec(1, ItemKind::MTX, 3)));
    ASSERT_NE(alpha, nullptr);
    alpha->SetText("EAST", 4, 0, 0);
    CMatrix* matrix = doc.GetMatrix(2);
    ASSERT_NE(matrix, nullptr);
    matrix->SetCount(ItemKind::IFB, 12);

    Rebuild(0);
    // The pointer is compared, not just the text: Rebuild(0) keeps the matrix alpha objects
    // themselves, so references to them stay good. Rebuild(1) starts the matrices again, and the
    // IFB count of 12 drops to 0.
    EXPECT_EQ(doc.FindItem(Spec(1, ItemKind::MTX, 3)), alpha);
    EXPECT_EQ(alpha->GetText(4, 0), "EAST");
    EXPECT_EQ(doc.GetIFBCount(2), 12);

    Rebuild(1);
    EXPECT_EQ(doc.GetIFBCount(2), 0);
}

TEST_F(DocumentData, LookupMisses)
{
    // Set before Rebuild so that matrix 2 exists and matrix 5 does not, which two of the cases
    // below need.
    Icom().maxMatrices = 3;
    Rebuild();
    struct Case {
        const char* name;
        CItemSpec spec;
        bool found;
    };
    // Special functions have alphas but no objects, so number 2 is missed in class 0 and found in
    // class 1. Port alphas have the variants 0 to 2, which makes 3 the first miss. A number of 0
    // or less, or one above the count, gives null.
    const Case cases[] = {
        {"item 0", Spec(0, ItemKind::IFB, 0), false},
        {"beyond the count", Spec(0, ItemKind::IFB, Icom().numIFBs + 1), false},
        {"negative number", Spec(0, ItemKind::IFB, -3), false},
        {"special function object", Spec(0, ItemKind::SpecialFunction, 2), false},
        {"special function alpha", Spec(1, ItemKind::SpecialFunction, 2), true},
        {"kind without array", Spec(0, 8, 1), false},
        {"kind 62 object", Spec(0, ItemKind::ForcesInhibitsOfOutput, 1), false},
        {"unknown kind", Spec(0, 1023, 1), false},
        {"port alpha variant 3", Spec(1, ItemKind::Port, 1, 0, 3), false},
        {"port lookup alpha", Spec(1, ItemKind::Port, 1, 0, 2), true},
        {"alpha of a missing matrix", Spec(1, ItemKind::IFB, 1, 5), false},
        {"alpha of a kind a matrix lacks", Spec(1, ItemKind::AssignmentGroup, 1, 2), false},
        {"unknown spec class", Spec(7, ItemKind::Port, 1), false},
        {"description of kind 55", Spec(2, ItemKind::RWS, 1), true},
        {"description of kind 7", Spec(2, ItemKind::MTX, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc.FindItem(c.spec) != nullptr, c.found);
    }
    EXPECT_EQ(doc.FindItemArray(Spec(0, ItemKind::SpecialFunction, 1)), nullptr);
    EXPECT_EQ(doc.FindItemArray(Spec(1, ItemKind::Port, 1, 0, 3)), nullptr);
    EXPECT_EQ(doc.FindItemArray(Spec(2, ItemKind::ForcesInhibits, 1)), nullptr);
    // Matrix 5 lies beyond the three set above, so the count is 0 also for kinds that a matrix
    // does hold.
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 9, 13, 14})
        EXPECT_EQ(doc.GetItemCount(kind, 5), 0) << kind;
    EXPECT_EQ(doc.GetSpecialFunctionCount(1), 0);
    // Both ends are tried: the index has to be checked against 0 and against the number of
    // matrices before it is used.
    EXPECT_EQ(doc.GetMatrix(-1), nullptr);
    EXPECT_EQ(doc.GetMatrix(1 << 30), nullptr);
}

TEST_F(DocumentData, MatrixCounts)
{
    Rebuild();
    // Set under SpecialListFunction and read back as the special list count: within a matrix the
    // two kinds share one count.
    doc.SetItemCount(ItemKind::SpecialListFunction, 7, 2);
    doc.SetItemCount(ItemKind::ISO, 3, 2);
    doc.SetItemCount(ItemKind::AssignmentGroup, 9, 2); // no place in a matrix
    doc.SetItemCount(ItemKind::IFB, 4, 40); // no such matrix
    EXPECT_EQ(doc.GetSpecialListCount(2), 7);
    EXPECT_EQ(doc.GetISOCount(2), 3);
    EXPECT_EQ(doc.GetGroupCount(2), 0);
    EXPECT_EQ(doc.GetISOCount(0), Icom().numISOs);
    // Matrix 0 is the local intercom, so the count goes into the intercom's own numISOs and not
    // into a matrix.
    doc.SetItemCount(ItemKind::ISO, 11, 0);
    EXPECT_EQ(Icom().numISOs, 11);
}

// ---------------------------------------------------------------------------
// Clone and restore

using DocumentClone = DocFixture;

TEST_F(DocumentClone, EveryObjectKindRestoresValuesAndState)
{
    Rebuild();
    // Per kind: a change of a value that the kind's record carries.
    struct Case {
        int kind;
        std::function<void(CIcomObject&)> change;
    };
    const auto as = [](auto fn) { return fn; };
    const Case cases[] = {
        {ItemKind::Port, as([](CIcomObject& o) { dynamic_cast<CPort&>(o).listenDestination = 99; })},
        {ItemKind::PartyLine, as([](CIcomObject& o) { dynamic_cast<CPartyLine&>(o).SetMember(4, 1, 1, 1); })},
        {ItemKind::IFB, as([](CIcomObject& o) { dynamic_cast<CIFB&>(o).outputPort = 12; })},
        {ItemKind::SpecialList, as([](CIcomObject& o) { dynamic_cast<CSpecialList&>(o).members.SetAt(3, true); })},
        {ItemKind::GPIOutput, as([](CIcomObject& o) { dynamic_cast<CRelay&>(o).scrollFlags = 0; })},
        {ItemKind::ISO, as([](CIcomObject& o) { dynamic_cast<CISO&>(o).scrollFlags = 0x01; })},
        {ItemKind::UPLResource, as([](CIcomObject& o) { dynamic_cast<CUPLResource&>(o).scrollFlags = 0x02; })},
        {ItemKind::AssignmentGroup, as([](CIcomObject& o) {
             dynamic_cast<CAsgnGroup&>(o).AddMember(KeyAssn{0, 5, 0}, 1);
         })},
        {ItemKind::IFBSpecialList, as([](CIcomObject& o) { dynamic_cast<CIFBSpecialList&>(o).SetMember(2, 1, 1); })},
        {ItemKind::InterPanelDim, as([](CIcomObject& o) { dynamic_cast<CDimTable&>(o).SetMember(8, 1, 1); })},
        {ItemKind::GPIInput, as([](CIcomObject& o) { dynamic_cast<CDigitalInput&>(o).port = 6; })},
        {ItemKind::ForcesInhibits, as([](CIcomObject& o) { dynamic_cast<CXptFIMap&>(o).SetForced(9, 1); })},
        {ItemKind::Keypanel, as([](CIcomObject& o) {
             dynamic_cast<CKeypanel&>(o).SetKeyAssn(1, 1, 1, KeyAssn{0, 3, 0}, 2, 0);
         })},
        {ItemKind::InputOutputGains, as([](CIcomObject& o) { dynamic_cast<CTrim&>(o).inputGain = 170; })},
        {ItemKind::CrosspointGains, as([](CIcomObject& o) { dynamic_cast<CPortVolumeArray&>(o).SetLevel(3, 20, 1); })},
        {ItemKind::PartyLineGains, as([](CIcomObject& o) { dynamic_cast<CPortVolumeArray&>(o).SetLevel(2, 21, 1); })},
        {ItemKind::VoxSettings, as([](CIcomObject& o) { dynamic_cast<CVoxSettings&>(o).threshold = 100; })},
        {ItemKind::DMT102, as([](CIcomObject& o) {
             CDMT102& d = dynamic_cast<CDMT102&>(o);
             d.SetModeEnabled(1, !d.IsModeEnabled(1), 1);
         })},
        {ItemKind::UPLStatement,
         as([](CIcomObject& o) { dynamic_cast<CUPLStatement&>(o).SetOutputType(UPLOutputType::AssertGPIOutput); })},
        {ItemKind::KeypanelType,
         as([](CIcomObject& o) { dynamic_cast<CKeypanelConfiguration&>(o).SetPanelTypes(0x0203, 1); })},
        {ItemKind::SpecialListFunction, as([](CIcomObject& o) {
             dynamic_cast<CSLFunction&>(o).SetAssignment(0, KeyAssn{4, 2, 0}, 1);
         })},
        {ItemKind::KeypanelScreenSaver,
         as([](CIcomObject& o) { dynamic_cast<CKPScreenSaver&>(o).SetText("HELLO", 1, 1); })},
        {ItemKind::KeypanelPasswords, as([](CIcomObject& o) { dynamic_cast<CKPPassword&>(o).SetPassword("1234", 1); })},
        {ItemKind::RWS32, as([](CIcomObject& o) {
             CRWS32& p = dynamic_cast<CRWS32&>(o);
             auto bytes = RecordOf(p);
             // Flips one bit in the middle byte of the object's own record and decodes it back. An
             // XOR with 1 cannot leave the byte as it was, so the change needs no knowledge of the
             // layout or the start values.
             bytes[bytes.size() / 2] ^= 0x01;
             p.Decode(bytes, 0, ItemKind::RWS32, 1, 0, 0, CIntercom::Current());
         })},
        {ItemKind::MFL32, as([](CIcomObject& o) {
             CMFL32& p = dynamic_cast<CMFL32&>(o);
             auto bytes = RecordOf(p);
             bytes[bytes.size() / 2] ^= 0x01;
             p.Decode(bytes, 0, ItemKind::MFL32, 1, 0, 0, CIntercom::Current());
         })},
        {ItemKind::DalvexPasswords,
         as([](CIcomObject& o) { dynamic_cast<CDalvexPassword&>(o).SetPassword("abc", 1); })},
        {ItemKind::PXB16, as([](CIcomObject& o) { dynamic_cast<CPXB16&>(o).address = 0x0A000005; })},
        {ItemKind::PGMListenSources, as([](CIcomObject& o) { dynamic_cast<CPgmLstnSrc&>(o).source = 17; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind);
        CIcomObject* item = Object(c.kind, 1);
        ASSERT_NE(item, nullptr);
        const std::vector<uint8_t> before = RecordOf(*item);
        // Taken before the change, as the second snapshot is taken after it, so that the two
        // restores go both ways, like an undo and a redo.
        std::unique_ptr<CItemSnapshot> clean = doc.CloneItem(Spec(0, c.kind, 1));
        ASSERT_NE(clean, nullptr);

        c.change(*item);
        // Some of the changes write a plain field and set no mark, so the mark is set here for all
        // kinds. The clean snapshot must then take it away and the edited one bring it back.
        item->SetModified();
        const std::vector<uint8_t> changed = RecordOf(*item);
        // Guards the table: a change that the record did not carry would leave the bytes equal,
        // and the restore checks below would pass without proving anything.
        EXPECT_NE(changed, before);
        std::unique_ptr<CItemSnapshot> edited = doc.CloneItem(Spec(0, c.kind, 1));
        ASSERT_NE(edited, nullptr);

        doc.CopyItemInto(*clean, Spec(0, c.kind, 1));
        EXPECT_EQ(RecordOf(*item), before);
        EXPECT_EQ(item->IsModified(1), 0);

        doc.CopyItemInto(*edited, Spec(0, c.kind, 1));
        EXPECT_EQ(RecordOf(*item), changed);
        EXPECT_NE(item->IsModified(1), 0);
        // The document's object stays the one in the array.
        EXPECT_EQ(Object(c.kind, 1), item);
    }
}

TEST_F(DocumentClone, PortCloneOwnsNoLinkedObjects)
{
    Rebuild();
    auto snapshot = doc.CloneItem(Spec(0, ItemKind::Port, 4));
    auto* copy = dynamic_cast<CItemCopy*>(snapshot.get());
    ASSERT_NE(copy, nullptr);
    auto* port = dynamic_cast<CPort*>(copy->object.get());
    ASSERT_NE(port, nullptr);
    // The copy's links are null, so it cannot reach or free the document's keypanel, which stays
    // with its own array.
    EXPECT_EQ(port->GetKeypanel(), nullptr);
    EXPECT_EQ(port->GetVoxSettings(), nullptr);
    // Restoring the port leaves its keypanel as it is.
    Get<CKeypanel>(ItemKind::Keypanel, 4).SetKeyAssn(0, 1, 1, KeyAssn{0, 9, 0}, 0, 0);
    doc.CopyItemInto(*snapshot, Spec(0, ItemKind::Port, 4));
    EXPECT_EQ(doc.GetPortKeyAssn(4, 1, 0, 0, 0), (KeyAssn{0, 9, 0}));
    // The null links of the copy must not be written over those of the document's port.
    EXPECT_EQ(Get<CPort>(ItemKind::Port, 4).GetKeypanel(), Object(ItemKind::Keypanel, 4));
}

TEST_F(DocumentClone, AlphasAndDescriptions)
{
    Rebuild();
    for (const CItemSpec& spec : {Spec(1, ItemKind::Port, 3, 0, 1), Spec(1, ItemKind::IFB, 2),
                                  Spec(1, ItemKind::SpecialFunction, 1), Spec(1, ItemKind::MTX, 1)}) {
        SCOPED_TRACE(::testing::Message() << spec.kind << "/" << spec.variant);
        auto* alpha = dynamic_cast<CSystemAlpha*>(doc.FindItem(spec));
        ASSERT_NE(alpha, nullptr);
        const std::string before = alpha->GetText(4, 0).RawBytes();
        auto snapshot = doc.CloneItem(spec);
        ASSERT_NE(snapshot, nullptr);
        alpha->SetText("ZZZZ", 4, 0, 1);
        doc.CopyItemInto(*snapshot, spec);
        EXPECT_EQ(alpha->GetText(4, 0), before);
        EXPECT_EQ(alpha->IsModified(0), 0);
    }
    const CItemSpec descSpec = Spec(2, ItemKind::IOCard, 2);
    auto* desc = dynamic_cast<CSystemDesc*>(doc.FindItem(descSpec));
    ASSERT_NE(desc, nullptr);
    desc->SetText("Rack A");
    desc->SetModified();
    auto snapshot = doc.CloneItem(descSpec);
    // The other direction from the alphas above: this snapshot holds a pending change, and text
    // and mark are altered after it. The restore must bring back Rack A and also the mark that
    // ClearChanges removed.
    desc->SetText("Rack B");
    desc->ClearChanges();
    doc.CopyItemInto(*snapshot, descSpec);
    // Compares the first six bytes alone, as the stored text may go on with padding after them.
    EXPECT_EQ(desc->GetText().RawBytes().substr(0, 6), "Rack A");
    EXPECT_NE(desc->IsModified(0), 0);

    // A copy of one kind given back under another kind changes nothing.
    auto ifbAlpha = doc.CloneItem(Spec(1, ItemKind::IFB, 2));
    // The alpha in class 1 and the IFB in class 0 share kind and number, so these cannot tell them
    // apart. The type of the snapshot has to be checked against the object before anything is
    // copied.
    doc.CopyItemInto(*ifbAlpha, Spec(0, ItemKind::IFB, 2));
    EXPECT_EQ(doc.CloneItem(Spec(0, ItemKind::SpecialFunction, 1)), nullptr);
    EXPECT_EQ(doc.CloneItem(Spec(3, ItemKind::Port, 1)), nullptr);
}

TEST_F(DocumentClone, ColumnSnapshots)
{
    // Distinct values and pending marks on a few ports, all columns at once.
    const auto prepare = [this] {
        Rebuild();
        // Steps of 37 give the ports 1, 38, 75, 112, 149, 186 and 223. For 38 the gains are 150 +
        // 38 = 188 and 200 - 38 = 162, the destination is 257 - 38 = 219 and the priority 38 % 3 +
        // 1 = 3. Just some of the values get a mark, so a restore that marked everything or
        // nothing would not pass.
        for (int n = 1; n <= kPorts; n += 37) {
            doc.SetTrimIn(n, 150 + n % 50, 1, 1);
            doc.SetTrimOut(n, 200 - n % 40, 0, 0);
            CVoxSettings& vox = Get<CVoxSettings>(ItemKind::VoxSettings, n);
            vox.threshold = uint8_t(n);
            vox.holdTime = uint8_t(n % 100);
            vox.enabled = n % 2;
            vox.thresholdChanged = 1;
            vox.SetModified();
            CPort& port = Get<CPort>(ItemKind::Port, n);
            port.listenDestination = uint16_t(kPorts + 1 - n);
            port.listenDestinationChanged = 1;
            port.ifbPriority = uint8_t(n % 3 + 1);
            port.ifbPriorityChanged = n % 2;
            CPgmLstnSrc& source = Get<CPgmLstnSrc>(ItemKind::PGMListenSources, n + 1);
            source.source = uint16_t(n);
            source.sourceChanged = 1;
            source.SetModified();
        }
        Get<CPort>(ItemKind::Port, 2).listenDestination = 0; // snapshots as its own number
    };
    const auto alter = [this] {
        // The marks go first, so that a restore has to set them again and cannot just leave them.
        // enabledChanged is then set on all ports, a mark that the snapshot does not have and the
        // restore must take away.
        doc.ClearAllChanges();
        for (int n = 1; n <= kPorts; ++n) {
            doc.SetTrimIn(n, 190, 1, 1);
            Get<CVoxSettings>(ItemKind::VoxSettings, n).threshold = 7;
            Get<CVoxSettings>(ItemKind::VoxSettings, n).enabledChanged = 1;
            Get<CPort>(ItemKind::Port, n).listenDestination = 3;
            Get<CPort>(ItemKind::Port, n).ifbPriority = 2;
            Get<CPgmLstnSrc>(ItemKind::PGMListenSources, n).source = 1;
        }
    };

    struct Column {
        int kind;
        std::function<std::vector<int>()> state;
    };
    // Builds one flat vector from what fn appends per item, so that two whole columns can be
    // compared with a single ==.
    const auto each = [](int count, auto fn) {
        std::vector<int> out;
        for (int n = 1; n <= count; ++n)
            fn(n, out);
        return out;
    };
    const Column columns[] = {
        {ItemKind::InputOutputGains,
         [&] {
             return each(kPorts, [this](int n, std::vector<int>& o) {
                 o.push_back(doc.GetTrimIn(n));
                 o.push_back(doc.GetTrimOut(n));
                 o.push_back(doc.IsTrimModified(n));
             });
         }},
        {ItemKind::VoxSettings,
         [&] {
             return each(kPorts, [this](int n, std::vector<int>& o) {
                 o.push_back(doc.GetVoxEnabled(n));
                 o.push_back(doc.GetVoxThreshold(n));
                 o.push_back(doc.GetVoxHoldTime(n));
                 o.push_back(doc.IsVoxEnabledChanged(n));
                 o.push_back(doc.IsVoxThresholdChanged(n));
                 o.push_back(doc.IsVoxHoldTimeChanged(n));
                 o.push_back(doc.IsVoxModified(n));
             });
         }},
        {ItemKind::IFBListenDestinations,
         [&] {
             return each(kPorts, [this](int n, std::vector<int>& o) {
                 o.push_back(doc.GetPortIFBListenDestination(n));
                 o.push_back(doc.IsIFBListenDestinationPending(n));
             });
         }},
        {ItemKind::IFBPriorities,
         [&] {
             return each(kPorts, [this](int n, std::vector<int>& o) {
                 o.push_back(doc.GetPortIFBPriority(n));
                 o.push_back(doc.IsIFBPriorityPending(n));
             });
         }},
        {ItemKind::PGMListenSources,
         [&] {
             // One further than the ports, as this array is longer by one; a loop to kPorts would
             // not notice a difference in the last element.
             return each(kPorts + 1, [this](int n, std::vector<int>& o) {
                 o.push_back(doc.GetPgmListenSource(n));
                 o.push_back(doc.IsPgmListenSourceChanged(n));
                 o.push_back(Object(ItemKind::PGMListenSources, n)->IsModified(0));
             });
         }},
    };
    for (const Column& c : columns) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind);
        // Done anew for each column, because restoring one column leaves the alterations of the
        // others in place.
        prepare();
        const std::vector<int> before = c.state();
        // A column snapshot covers all its ports at once, so the item number has no part in it and
        // 0 is passed.
        auto snapshot = doc.CloneItem(Spec(3, c.kind, 0));
        ASSERT_NE(snapshot, nullptr);
        alter();
        // Shows that alter reaches this column; without that, the comparison after the restore
        // would hold by itself.
        EXPECT_NE(c.state(), before);
        doc.CopyItemInto(*snapshot, Spec(3, c.kind, 0));
        EXPECT_EQ(c.state(), before);
        if (c.kind == ItemKind::IFBListenDestinations) {
            // The field was 0 at the snapshot and comes back as 2, the port's own number, while
            // the state read through the getters is the same before and after.
            EXPECT_EQ(Get<CPort>(ItemKind::Port, 2).listenDestination, 2);
        }
    }
}

TEST_F(DocumentClone, ColumnSnapshotOfAnotherSizeIsBounded)
{
    Rebuild();
    auto snapshot = doc.CloneItem(Spec(3, ItemKind::InputOutputGains, 0));
    // With 8 ports the copy has to stop at the end of the document. With 300 it has to stop at the
    // end of the snapshot, and ports 257 to 300 keep what the rebuild gave them. The bound is thus
    // the smaller of the two counts.
    Icom().SetPortCount(8);
    Rebuild();
    doc.CopyItemInto(*snapshot, Spec(3, ItemKind::InputOutputGains, 0)); // 256 values onto 8 ports
    EXPECT_EQ(doc.GetTrimIn(8), Icom().unityInputTrim);
    Icom().SetPortCount(300);
    Rebuild();
    doc.CopyItemInto(*snapshot, Spec(3, ItemKind::InputOutputGains, 0)); // 256 values onto 300 ports
    EXPECT_EQ(doc.GetTrimIn(300), Icom().unityInputTrim);
}

TEST_F(DocumentClone, ForcesAndInhibitsOfOnePortAsOutput)
{
    Rebuild();
    // Output 5: forced from input 2, inhibited from input 7 (pending), input 9 pending release.
    doc.SetXptForced(0, 5, 2);
    // The arguments are the pending mark, the output and the input. Input 9 is forced without a
    // mark and then released with one, which leaves a mark with neither state behind it.
    doc.SetXptInhibited(1, 5, 7);
    doc.SetXptForced(0, 5, 9);
    doc.ReleaseXpt(1, 5, 9);
    doc.SetXptForced(1, 6, 2); // another output stays out of it

    auto snapshot = doc.CloneItem(Spec(0, ItemKind::ForcesInhibitsOfOutput, 5));
    auto* copy = dynamic_cast<CItemCopy*>(snapshot.get());
    ASSERT_NE(copy, nullptr);
    auto* map = dynamic_cast<CXptFIMap*>(copy->object.get());
    ASSERT_NE(map, nullptr);
    // One less than the kPorts + 1 of the maps in the document's array: the snapshot is a map of
    // its own, gathered for this output, and not a copy of one of those.
    EXPECT_EQ(map->GetSize(), kPorts);
    EXPECT_TRUE(map->IsForced(2));
    EXPECT_FALSE(map->IsChanged(2));
    EXPECT_TRUE(map->IsInhibited(7));
    EXPECT_TRUE(map->IsChanged(7));
    EXPECT_FALSE(map->IsForced(9));
    EXPECT_TRUE(map->IsChanged(9));

    // Change everything on output 5, then restore.
    doc.ReleaseXpt(1, 5, 2);
    // Input 7 goes from inhibited to forced, 9 loses its mark, and 11, untouched at the snapshot,
    // gains a force and a mark. The restore therefore has to clear as well as set, and to do so
    // for inputs that the snapshot holds nothing for.
    doc.SetXptForced(1, 5, 7);
    doc.ClearXptChanged(5, 9);
    doc.SetXptForced(1, 5, 11);
    doc.CopyItemInto(*snapshot, Spec(0, ItemKind::ForcesInhibitsOfOutput, 5));
    EXPECT_TRUE(doc.IsXptForced(5, 2));
    EXPECT_FALSE(doc.IsXptChanged(5, 2));
    EXPECT_TRUE(doc.IsXptInhibited(5, 7));
    EXPECT_TRUE(doc.IsXptChanged(5, 7));
    EXPECT_TRUE(doc.IsXptChanged(5, 9));
    EXPECT_FALSE(doc.IsXptForced(5, 11));
    EXPECT_FALSE(doc.IsXptChanged(5, 11));
    // Output 6 has the same input 2 forced, with a mark, and must come through the restore of
    // output 5 unchanged.
    EXPECT_TRUE(doc.IsXptForced(6, 2));
    EXPECT_TRUE(doc.IsXptChanged(6, 2));
    EXPECT_EQ(doc.CloneItem(Spec(0, ItemKind::ForcesInhibitsOfOutput, kPorts + 1)), nullptr);
}

TEST_F(DocumentClone, RestoringADuplicateUPLStatementWarnsOnce)
{
    Rebuild();
    auto& first = Get<CUPLStatement>(ItemKind::UPLStatement, 1);
    first.SetOutputType(UPLOutputType::AssertGPIOutput);
    first.SetOutputWord(0, 4);
    auto& second = Get<CUPLStatement>(ItemKind::UPLStatement, 2);
    // Taken before statement 2 gets the same output type and word as statement 1; the snapshot
    // named duplicate is taken after. Giving back one or the other makes or breaks the pair.
    auto clean = doc.CloneItem(Spec(0, ItemKind::UPLStatement, 2));
    second.SetOutputType(UPLOutputType::AssertGPIOutput);
    second.SetOutputWord(0, 4);
    auto duplicate = doc.CloneItem(Spec(0, ItemKind::UPLStatement, 2));

    // An armed warning is left for the next decode: the restore warns on
    // its own, once.
    doc.ArmUPLDuplicateWarning();
    doc.CopyItemInto(*duplicate, Spec(0, ItemKind::UPLStatement, 2));
    const auto messages = shell.mainWindow.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // One message although two statements are involved. It is posted, not sent, so the restore
    // does not wait for the window to handle it.
    EXPECT_EQ(messages[0].msg, 0x841Eu);
    EXPECT_EQ(messages[0].wParam, 1u);
    EXPECT_FALSE(messages[0].sent);
    EXPECT_EQ(doc.IsUPLStatementBitSet(2), 1);
    EXPECT_EQ(doc.IsUPLStatementBitSet(1), 1) << "both of the pair";
    EXPECT_TRUE(doc.IsUPLDuplicateWarningArmed());

    shell.mainWindow.Clear();
    doc.CopyItemInto(*clean, Spec(0, ItemKind::UPLStatement, 2));
    EXPECT_TRUE(shell.mainWindow.Messages().empty());
    // Taking statement 2 back also clears the bit of statement 1, which has not changed but no
    // longer has a twin. The bits must be worked out for the pair, not just for the statement
    // restored.
    EXPECT_EQ(doc.IsUPLStatementBitSet(2), 0);
    EXPECT_EQ(doc.IsUPLStatementBitSet(1), 0);
}

TEST_F(DocumentClone, UndoRecordsGoThroughTheDocument)
{
    Rebuild();
    CResSpec spec;
    spec.kind = ItemKind::InputOutputGains;
    spec.number = 3;
    // The record takes its snapshot on construction, so it has to be made before the edit. Restore
    // then gives back both the unity gain of the rebuild and the state without a pending mark.
    CUndoObject record(doc, spec, nullptr, nullptr);
    doc.SetTrimIn(3, 160, 1, 1);
    record.Restore(doc, nullptr, 0);
    EXPECT_EQ(doc.GetTrimIn(3), Icom().unityInputTrim);
    EXPECT_EQ(doc.IsTrimModified(3), 0);
    std::string text;
    record.GetDescription(doc, text);
    EXPECT_NE(text.find("Input/Output Gains"), std::string::npos) << text;
}
