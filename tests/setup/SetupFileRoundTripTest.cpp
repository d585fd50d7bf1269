// Setup files written and read back through the real file code.

#include "SetupFileFixture.h"

#include <algorithm>

#include "FakeRights.h"
#include "icom/KeyAssn.h"
#include "model/Keypanel.h"
#include "model/Port.h"
#include "icom/SystemAlpha.h"
#include "icom/Rights.h"
#include "setup/FileSigTable.h"

namespace {

constexpr int kCapKeyLabels = 77;

class SetupFileRoundTrip : public SetupFileFixture {
protected:
    // Values that differ from a fresh document, so a read shows it took them.
    void Customise()
    {
        CPort* p3 = doc.m_ports.Get(3);
        p3->ifbPriority = 2;
        p3->listenDestination = 7;
        doc.m_ifbAlphas.Get(1)->SetText("CUE1", 4, 0, 0);
        CKeypanel* kp = doc.m_keypanels.Get(2);
        kp->EnableKeyLabels(1, 0);
        kp->SetKeyLabel("LBL2", 0, 3, 0, 0);
    }
};

TEST_F(SetupFileRoundTrip, CompleteSaveWritesEveryBlockInTableOrder)
{
    struct Case { const char* name; bool allCapabilities; };
    for (const Case c : {Case{"default capabilities", false}, Case{"every capability", true}}) {
        SCOPED_TRACE(c.name);
        CIntercom::Current() = CIntercom();
        for (int bit = 0; c.allCapabilities && bit < kCapabilityCount; ++bit)
            CIntercom::Current().SetCapability(bit, true);
        doc.CreateDocumentData(1);
        const CIntercom& icom = CIntercom::Current();
        if (icom.HasCapability(kCapKeyLabels)) {
            doc.m_keypanels.Get(5)->EnableKeyLabels(1, 0);
            doc.m_keypanels.Get(5)->SetKeyLabel("FIVE", 0, 0, 0, 0);
            doc.m_keypanels.Get(6)->EnableKeyLabels(1, 0); // enabled, but without labels
        }
        const std::vector<FileBlock> blocks = ListBlocks(SaveComplete(dir.File("full.mro")));

        std::vector<uint16_t> expected;
        for (const FileSigEntry& e : CFileSigTable::Global().Entries()) {
            if (e.codec == BlockCodec::KeyLabels) {
                if (icom.HasCapability(kCapKeyLabels)) {
                    expected.push_back(e.signature); // port 5
                    expected.push_back(e.signature); // port 6: enabled, no labels
                }
                continue;
            }
            if (e.writtenOnlyWithCapability && !e.IsCapable(icom))
                continue;
            expected.push_back(e.signature);
        }
        std::vector<uint16_t> written;
        for (const FileBlock& b : blocks)
            written.push_back(b.signature);
        EXPECT_EQ(written, expected);
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks.front().signature, 0);

        for (const FileBlock& b : blocks) {
            const FileSigEntry* e = CFileSigTable::Global().EntryForSignature(b.signature);
            ASSERT_NE(e, nullptr);
            if (e->codec == BlockCodec::Object || e->codec == BlockCodec::Description ||
                e->codec == BlockCodec::Gains) {
                SCOPED_TRACE(e->name);
                EXPECT_EQ(b.bitmapAllZero, !e->IsCapable(icom) || b.recordSize == 0);
            }
        }
    }
}

TEST_F(SetupFileRoundTrip, KeyLabelBlockOnlyForPortsWithLabelsEnabled)
{
    CIntercom::Current().SetCapability(kCapKeyLabels, true);
    doc.CreateDocumentData(1);
    doc.m_keypanels.Get(4)->SetKeyLabel("NOPE", 0, 1, 0, 0); // labels not enabled: not written
    doc.m_keypanels.Get(9)->EnableKeyLabels(1, 0);
    doc.m_keypanels.Get(9)->SetKeyLabel("NINE", 1, 2, 0, 0);
    const std::vector<uint8_t> file = SaveComplete(dir.File("labels.mro"));
    int labelBlocks = 0;
    for (const FileBlock& b : ListBlocks(file)) {
        if (b.signature != 80)
            continue;
        ++labelBlocks;
        const size_t record = b.offset + kSetupBlockHeaderSize + 1;
        EXPECT_EQ(file[record] << 8 | file[record + 1], 9);
        EXPECT_EQ(b.recordSize, doc.m_keypanels.Get(9)->Labels().RecordSize(CIntercom::Current()));
    }
    EXPECT_EQ(labelBlocks, 1);
}

TEST_F(SetupFileRoundTrip, WriteReadWriteIsByteIdentical)
{
    CIntercom::Current().SetCapability(kCapKeyLabels, true);
    doc.CreateDocumentData(1);
    Customise();
    const std::vector<uint8_t> first = SaveComplete(dir.File("a.mro"));

    doc.CreateDocumentData(1); // forget everything
    ASSERT_EQ(Read(dir.File("a.mro"), 1), kSetupFileDone);
    EXPECT_EQ(doc.m_ports.Get(3)->ifbPriority, 2);
    EXPECT_EQ(doc.m_ifbAlphas.Get(1)->GetText(4, 0), "CUE1");
    std::string label;
    EXPECT_TRUE(doc.m_keypanels.Get(2)->GetKeyLabel(0, 3, label));
    EXPECT_EQ(label, "LBL2    ");

    const std::vector<uint8_t> second = SaveComplete(dir.File("b.mro"));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(SetupFileRoundTrip, ReadGivesPortsWithoutListenDestinationTheirOwnNumber)
{
    Customise();
    SaveComplete(dir.File("a.mro"));
    doc.CreateDocumentData(1);
    ASSERT_EQ(Read(dir.File("a.mro"), 1), kSetupFileDone);
    for (int n = 1; n <= CIntercom::Current().numPorts; ++n)
        EXPECT_EQ(doc.m_ports.Get(n)->listenDestination, n == 3 ? 7 : n) << "port " << n;
}

TEST_F(SetupFileRoundTrip, CompleteReadClearsArchivedPartialReadKeepsItOnTheFilesItems)
{
    SaveComplete(dir.File("full.mro"));
    doc.SetFlagsOnAllItems(0, kStatusArchived);
    doc.m_ports.Get(3)->SetFlags(kStatusArchived, 1);
    doc.m_ports.Get(4)->SetFlags(kStatusArchived, 1);
    ASSERT_EQ(WriteSetupFileWithProgress(dir.File("part.mro"), 1, doc, 0), kSetupFileDone);
    EXPECT_EQ(FileBytes(dir.File("part.mro"))[kPartialMarkOffset], 'P');

    doc.SetFlagsOnAllItems(1, kStatusArchived);
    ASSERT_EQ(Read(dir.File("full.mro"), 1), kSetupFileDone);
    EXPECT_EQ(doc.m_partialFile, 0);
    for (int n : {1, 3, 4, 136})
        EXPECT_EQ(doc.m_ports.Get(n)->TestFlags(kStatusArchived), 0) << n;
    EXPECT_EQ(doc.m_ifbAlphas.Get(1)->TestFlags(kStatusArchived), 0);

    ASSERT_EQ(Read(dir.File("part.mro"), 1), kSetupFileDone);
    EXPECT_EQ(doc.m_partialFile, 1);
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(doc.m_ports.Get(n)->TestFlags(kStatusArchived) != 0, n == 3 || n == 4) << n;
    EXPECT_EQ(doc.m_ifbAlphas.Get(1)->TestFlags(kStatusArchived), 0);
}

TEST_F(SetupFileRoundTrip, MergeMakesPendingEditsAndLeavesRestrictedItemsAlone)
{
    doc.m_ports.Get(3)->ifbPriority = 2;
    doc.m_ports.Get(5)->ifbPriority = 3;
    SaveComplete(dir.File("a.mro"));
    doc.CreateDocumentData(1);

    FakeRights rights;
    rights.RestrictItem(EditRightOfTable(ResourceTypeToRestrictionTable(0)), 5);
    UserRights* previous = SetCurrentRights(&rights);
    const int result = Read(dir.File("a.mro"), 0);
    SetCurrentRights(previous);
    ASSERT_EQ(result, kSetupFileDone);

    EXPECT_EQ(doc.m_ports.Get(3)->ifbPriority, 2);
    EXPECT_NE(doc.m_ports.Get(3)->IsModified(0), 0);
    EXPECT_EQ(doc.m_ports.Get(5)->ifbPriority, 1);
    EXPECT_EQ(doc.m_ports.Get(5)->IsModified(0), 0);
}

TEST_F(SetupFileRoundTrip, MergeIgnoresTheSizingBlockOpenAppliesIt)
{
    CIntercom::Current().SetPortCount(48);
    CIntercom::Current().RecalcSlotLayout();
    doc.CreateDocumentData(1);
    doc.m_ports.Get(2)->ifbPriority = 3;
    SaveComplete(dir.File("small.mro"));

    CIntercom::Current() = CIntercom();
    CIntercom::Current().RecalcSlotLayout();
    doc.CreateDocumentData(1);
    const CIntercom before = CIntercom::Current();
    ASSERT_EQ(Read(dir.File("small.mro"), 0), kSetupFileDone);
    EXPECT_TRUE(CIntercom::IsSameAs(CIntercom::Current(), before));
    EXPECT_EQ(CIntercom::Current().numPorts, 136);
    EXPECT_EQ(doc.m_ports.Get(2)->ifbPriority, 3);

    ASSERT_EQ(Read(dir.File("small.mro"), 1), kSetupFileDone);
    EXPECT_EQ(CIntercom::Current().numPorts, 48);
    EXPECT_EQ(doc.m_ports.GetSize(), 49);
    EXPECT_EQ(doc.m_ports.Get(2)->ifbPriority, 3);
}

TEST_F(SetupFileRoundTrip, LaterOfTwoBlocksOfOneKindWins)
{
    doc.m_ports.Get(3)->ifbPriority = 2;
    const std::vector<uint8_t> a = SaveComplete(dir.File("a.mro"));
    doc.m_ports.Get(3)->ifbPriority = 3;
    const std::vector<uint8_t> b = SaveComplete(dir.File("b.mro"));

    std::vector<uint8_t> both = a;
    for (const FileBlock& block : ListBlocks(b))
        if (block.signature == 5)
            both.insert(both.end(), b.begin() + long(block.offset), b.begin() + long(block.offset + block.size));
    PutBytes(dir.File("both.mro"), both);

    for (int openFlag : {1, 0}) {
        SCOPED_TRACE(openFlag);
        doc.CreateDocumentData(1);
        ASSERT_EQ(Read(dir.File("both.mro"), openFlag), kSetupFileDone);
        EXPECT_EQ(doc.m_ports.Get(3)->ifbPriority, 3);
    }
}

} // namespace

namespace {

TEST_F(SetupFileRoundTrip, KatakanaFileWarnsAndConvertsDuringThatReadOnly)
{
    std::vector<uint8_t> f = SaveComplete(dir.File("a.mro"));
    EXPECT_NE(f[kKatakanaMarkOffset], kKatakanaMark);
    f[kKatakanaMarkOffset] = kKatakanaMark;
    PutBytes(dir.File("k.mro"), f);
    ASSERT_EQ(Read(dir.File("k.mro"), 1), kSetupFileDone);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, kKatakanaWarningText);
    EXPECT_FALSE(OlderClassNumbering());
}

} // namespace
