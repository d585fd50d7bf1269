// Setup files written and read back through the real file code.

#include "SetupFileFixture.h"

#include <unistd.h>

#include <algorithm>

#include "FakeRights.h"
#include "icom/ItemKind.h"
#include "icom/KeyAssn.h"
#include "model/Keypanel.h"
#include "model/Matrix.h"
#include "panels/MFL32.h"
#include "resources/DigitalInput.h"
#include "platform/TextFormat.h"
#include "resources/KPScreenSaver.h"
#include "resources/SLFunction.h"
#include "resources/VoxSettings.h"
#include "model/PgmLstnSrc.h"
#include "model/Port.h"
#include "icom/SystemAlpha.h"
#include "icom/Rights.h"
#include "setup/FileSigTable.h"

namespace {

// Number of the capability that gates the key-label block. Tests that need the block set it before
// CreateDocumentData, and the block-order test also reads it to decide how many such blocks to
// expect.
constexpr int kCapKeyLabels = 77;

// The tests share the fixture's document and the global CIntercom::Current(). One that changes the
// description calls CreateDocumentData(1) afterwards, so that the document is built to match
// before it is filled and saved. The second argument of Read picks the mode: 1 opens the file, 0
// merges it into the document.
class SetupFileRoundTrip : public SetupFileFixture {
protected:
    // Values that differ from a fresh document, so a read shows it took them.
    void Customise()
    {
        // Port 3 is the only port given a listen destination, and 7 is not its own number, so a
        // value taken from the file can be told from one filled in on reading.
        CPort* p3 = doc.m_ports.Get(3);
        p3->ifbPriority = 2;
        p3->listenDestination = 7;
        doc.m_ifbAlphas.Get(1)->SetText("CUE1", 4, 0, 0);
        CKeypanel* kp = doc.m_keypanels.Get(2);
        // Without this call the label below would stay in memory only: a port whose labels are not
        // enabled gets no label block.
        kp->EnableKeyLabels(1, 0);
        kp->SetKeyLabel("LBL2", 0, 3, 0, 0);
    }
};

// Builds the list of expected signatures from the global signature table and compares it with the
// blocks found in the saved file, so both a missing block and a misplaced one fail.
TEST_F(SetupFileRoundTrip, CompleteSaveWritesEveryBlockInTableOrder)
{
    struct Case { const char* name; bool allCapabilities; };
    for (const Case c : {Case{"default capabilities", false}, Case{"every capability", true}}) {
        SCOPED_TRACE(c.name);
        // The description is global, so each case starts again from a default one and inherits no
        // capability from an earlier case or test.
        CIntercom::Current() = CIntercom();
        // With allCapabilities false the condition fails at once and no bit is set.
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
            // One table entry stands for several blocks here: one for each port with labels
            // enabled. That makes two with the capability, ports 5 and 6, and none without it.
            if (e.codec == BlockCodec::KeyLabels) {
                if (icom.HasCapability(kCapKeyLabels)) {
                    expected.push_back(e.signature); // port 5
                    expected.push_back(e.signature); // port 6: enabled, no labels
                }
                continue;
            }
            // Only entries marked this way are left out for a missing capability. The others are
            // written even then, and the bitmap check further down expects theirs to be all zero.
            if (e.writtenOnlyWithCapability && !e.IsCapable(icom))
                continue;
            expected.push_back(e.signature);
        }
        std::vector<uint16_t> written;
        for (const FileBlock& b : blocks)
            written.push_back(b.signature);
        EXPECT_EQ(written, expected);
        // Stops the test before front() is called on an empty vector.
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks.front().signature, 0);

        for (const FileBlock& b : blocks) {
            const FileSigEntry* e = CFileSigTable::Global().EntryForSignature(b.signature);
            ASSERT_NE(e, nullptr);
            if (e->codec == BlockCodec::Object || e->codec == BlockCodec::Description ||
                e->codec == BlockCodec::Gains) {
                SCOPED_TRACE(e->name);
                // The bitmap must be empty exactly when the intercom lacks the capability or the
                // record has no bytes. A capable intercom with a non-empty record must show at
                // least one set bit.
                EXPECT_EQ(b.bitmapAllZero, !e->IsCapable(icom) || b.recordSize == 0);
            }
        }
    }
}

TEST_F(SetupFileRoundTrip, KeyLabelBlockOnlyForPortsWithLabelsEnabled)
{
    // Set so that the enabled flag of each port is the only thing left to decide whether its block
    // is written.
    CIntercom::Current().SetCapability(kCapKeyLabels, true);
    doc.CreateDocumentData(1);
    doc.m_keypanels.Get(4)->SetKeyLabel("NOPE", 0, 1, 0, 0); // labels not enabled: not written
    doc.m_keypanels.Get(9)->EnableKeyLabels(1, 0);
    doc.m_keypanels.Get(9)->SetKeyLabel("NINE", 1, 2, 0, 0);
    const std::vector<uint8_t> file = SaveComplete(dir.File("labels.mro"));
    int labelBlocks = 0;
    for (const FileBlock& b : ListBlocks(file)) {
        // 80 is the signature under which the label block is saved.
        if (b.signature != 80)
            continue;
        ++labelBlocks;
        // The record begins one byte after the block header. Its first two bytes hold the port
        // number, high byte first, so 0x00 0x09 reads as 9.
        const size_t record = b.offset + kSetupBlockHeaderSize + 1;
        EXPECT_EQ(file[record] << 8 | file[record + 1], 9);
        EXPECT_EQ(b.recordSize, doc.m_keypanels.Get(9)->Labels().RecordSize(CIntercom::Current()));
    }
    // Port 4 has a label and port 9 has a label with labels enabled, so a count of 2 would mean
    // that the enabled flag was ignored.
    EXPECT_EQ(labelBlocks, 1);
}

TEST_F(SetupFileRoundTrip, WriteReadWriteIsByteIdentical)
{
    CIntercom::Current().SetCapability(kCapKeyLabels, true);
    doc.CreateDocumentData(1);
    Customise();
    const std::vector<uint8_t> first = SaveComplete(dir.File("a.mro"));

    // A fresh document makes sure that the values checked below can come only from the file.
    doc.CreateDocumentData(1); // forget everything
    ASSERT_EQ(Read(dir.File("a.mro"), 1), kSetupFileDone);
    EXPECT_EQ(doc.m_ports.Get(3)->ifbPriority, 2);
    EXPECT_EQ(doc.m_ifbAlphas.Get(1)->GetText(4, 0), "CUE1");
    std::string label;
    EXPECT_TRUE(doc.m_keypanels.Get(2)->GetKeyLabel(0, 3, label));
    // The four characters saved come back padded with blanks to eight.
    EXPECT_EQ(label, "LBL2    ");

    const std::vector<uint8_t> second = SaveComplete(dir.File("b.mro"));
    // Comparing whole files also covers fields that the checks above do not name: anything lost or
    // altered by the read would change the second file.
    EXPECT_EQ(first, second);
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(SetupFileRoundTrip, ReadGivesPortsWithoutListenDestinationTheirOwnNumber)
{
    Customise();
    SaveComplete(dir.File("a.mro"));
    doc.CreateDocumentData(1);
    ASSERT_EQ(Read(dir.File("a.mro"), 1), kSetupFileDone);
    // Port 3 keeps the 7 that was saved. Any other port, for instance port 4, had no destination
    // set and must read its own number, 4.
    for (int n = 1; n <= CIntercom::Current().numPorts; ++n)
        EXPECT_EQ(doc.m_ports.Get(n)->listenDestination, n == 3 ? 7 : n) << "port " << n;
}

TEST_F(SetupFileRoundTrip, CompleteReadClearsArchivedPartialReadKeepsItOnTheFilesItems)
{
    // Saved before any flag is touched, so this file holds the whole document and not just
    // archived items.
    SaveComplete(dir.File("full.mro"));
    // Here the value comes first and the flag second; SetFlags on an item takes them the other way
    // round. This clears the flag everywhere, leaving ports 3 and 4 as the only archived items for
    // the partial file.
    doc.SetFlagsOnAllItems(0, kStatusArchived);
    doc.m_ports.Get(3)->SetFlags(kStatusArchived, 1);
    doc.m_ports.Get(4)->SetFlags(kStatusArchived, 1);
    ASSERT_EQ(WriteSetupFileWithProgress(dir.File("part.mro"), 1, doc, 0), kSetupFileDone);
    EXPECT_EQ(FileBytes(dir.File("part.mro"))[kPartialMarkOffset], 'P');

    // Sets the flag on every item, so that a clear flag after the complete read must be the work
    // of that read.
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    ASSERT_EQ(Read(dir.File("full.mro"), 1), kSetupFileDone);
    EXPECT_EQ(doc.m_partialFile, 0);
    for (int n : {1, 3, 4, 136})
        EXPECT_EQ(doc.m_ports.Get(n)->TestFlags(kStatusArchived), 0) << n;
    EXPECT_EQ(doc.m_ifbAlphas.Get(1)->TestFlags(kStatusArchived), 0);

    // The complete read has just cleared every flag checked above, so ports 3 and 4 can only be
    // marked again by this partial read.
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
    // Restricts item 5 in the table that goes with resource type 0; port 3 in the same file stays
    // editable for comparison.
    rights.RestrictItem(EditRightOfTable(ResourceTypeToRestrictionTable(0)), 5);
    UserRights* previous = SetCurrentRights(&rights);
    const int result = Read(dir.File("a.mro"), 0);
    // Restored before the result is asserted: a failing ASSERT leaves the function at once, and
    // the current rights would then point to a local object that is gone.
    SetCurrentRights(previous);
    ASSERT_EQ(result, kSetupFileDone);

    EXPECT_EQ(doc.m_ports.Get(3)->ifbPriority, 2);
    // A merged value counts as an edit of the user's that is still pending, so the port must
    // report itself modified.
    EXPECT_NE(doc.m_ports.Get(3)->IsModified(0), 0);
    // The file holds 3 for port 5, but the value of the fresh document, 1, must remain, and
    // without a pending edit.
    EXPECT_EQ(doc.m_ports.Get(5)->ifbPriority, 1);
    EXPECT_EQ(doc.m_ports.Get(5)->IsModified(0), 0);
}

TEST_F(SetupFileRoundTrip, MergeIgnoresTheSizingBlockOpenAppliesIt)
{
    CIntercom::Current().SetPortCount(48);
    // Run after the port count changes and before the document is created, so that the slot layout
    // fits 48 ports.
    CIntercom::Current().RecalcSlotLayout();
    doc.CreateDocumentData(1);
    doc.m_ports.Get(2)->ifbPriority = 3;
    SaveComplete(dir.File("small.mro"));

    CIntercom::Current() = CIntercom();
    CIntercom::Current().RecalcSlotLayout();
    doc.CreateDocumentData(1);
    // A copy, not a reference, since Current() itself is what the merge might change.
    const CIntercom before = CIntercom::Current();
    ASSERT_EQ(Read(dir.File("small.mro"), 0), kSetupFileDone);
    EXPECT_TRUE(CIntercom::IsSameAs(CIntercom::Current(), before));
    EXPECT_EQ(CIntercom::Current().numPorts, 136);
    // The port record is still merged although the file was sized for 48 ports and the document
    // has 136.
    EXPECT_EQ(doc.m_ports.Get(2)->ifbPriority, 3);

    ASSERT_EQ(Read(dir.File("small.mro"), 1), kSetupFileDone);
    EXPECT_EQ(CIntercom::Current().numPorts, 48);
    // Ports are numbered from 1 and entry 0 takes a place too, so 48 ports give a size of 49.
    EXPECT_EQ(doc.m_ports.GetSize(), 49);
    EXPECT_EQ(doc.m_ports.Get(2)->ifbPriority, 3);
}

// A GPI input may name any key of any panel its port chains, as its edit
// dialog allows; Open keeps such a key and drops only one beyond the chain.
// Intercoms with fewer keys still keep the key numbers up to 64.
TEST_F(SetupFileRoundTrip, GpiInputKeysUpToThePortsLastChainedKeySurviveOpen)
{
    // The highest key kept is panels times keys, but at least 64. 8 x 16 gives 128, so 129 is read
    // as 0. 4 x 16 gives 64, so 65 is dropped. 4 x 8 gives only 32, yet 64 is still kept and 65 is
    // not.
    struct Case {
        const char* name;
        uint16_t panelsPerPort, keysPerPage;
        std::vector<std::pair<int, int>> writtenRead; // key number saved, key number opened
    } const cases[] = {
        {"eight panels of sixteen keys", 8, 16, {{64, 64}, {100, 100}, {128, 128}, {129, 0}}},
        {"four panels of sixteen keys", 4, 16, {{64, 64}, {65, 0}}},
        {"four panels of eight keys", 4, 8, {{32, 32}, {64, 64}, {65, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom& icom = CIntercom::Current();
        icom = CIntercom();
        icom.panelsPerPort = c.panelsPerPort;
        icom.keysPerPage = c.keysPerPage;
        icom.RecalcSlotLayout();
        doc.CreateDocumentData(1);
        int n = 0;
        // Each pair uses the next input, counted from 1, and the reading loop restarts the count
        // to meet the same inputs in the same order.
        for (const auto& [written, read] : c.writtenRead) {
            CDigitalInput* input = doc.m_gpiInputs.Get(++n);
            input->port = 5;
            input->keyNumber = written;
            input->keyType = 1;
        }
        SaveComplete(dir.File("gpi.mro"));

        // Back to the default description, so that the panel and key counts asserted after the
        // Open must have come from the file.
        CIntercom::Current() = CIntercom();
        CIntercom::Current().RecalcSlotLayout();
        doc.CreateDocumentData(1);
        ASSERT_EQ(Read(dir.File("gpi.mro"), 1), kSetupFileDone);
        ASSERT_EQ(CIntercom::Current().panelsPerPort, c.panelsPerPort);
        ASSERT_EQ(CIntercom::Current().keysPerPage, c.keysPerPage);
        n = 0;
        for (const auto& [written, read] : c.writtenRead) {
            SCOPED_TRACE(written);
            const CDigitalInput* input = doc.m_gpiInputs.Get(++n);
            EXPECT_EQ(input->keyNumber, read);
            // Dropping a key that is out of range clears the key number alone; the input keeps its
            // port and key type.
            EXPECT_EQ(input->port, 5);
            EXPECT_EQ(input->keyType, 1);
        }
    }
}

// A programmed listen source holds 0 for none and 0xFFFF for no change, as
// the view's buttons set them; a file keeps each apart on Open and on Merge.
TEST_F(SetupFileRoundTrip, ListenSourcesKeepNoneAndNoChangeApart)
{
    constexpr int kCapListenSources = 100;
    CIntercom::Current().SetCapability(kCapListenSources, true);
    doc.CreateDocumentData(1);
    // Covers both special values, an ordinary source, and the first and last entries: a size of
    // 138 with entry 0 unused by the loops makes 137 the last.
    struct Case { int entry; uint16_t value; } const cases[] = {
        {1, 0}, {2, 0xFFFF}, {3, 0}, {4, 7}, {137, 0xFFFF},
    };
    ASSERT_EQ(doc.m_pgmListenSources.GetSize(), 138);
    for (const Case& c : cases)
        doc.m_pgmListenSources.Get(c.entry)->source = c.value;
    SaveComplete(dir.File("sources.mro"));

    for (int openFlag : {1, 0}) {
        SCOPED_TRACE(openFlag ? "open" : "merge");
        doc.CreateDocumentData(1);
        // Values unlike any saved one, so that each read value shows.
        for (int n = 1; n < doc.m_pgmListenSources.GetSize(); ++n)
            doc.m_pgmListenSources.Get(n)->source = 9;
        ASSERT_EQ(Read(dir.File("sources.mro"), openFlag), kSetupFileDone);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.entry);
            const CPgmLstnSrc* source = doc.m_pgmListenSources.Get(c.entry);
            EXPECT_EQ(source->source, c.value);
            // A merge marks the entry as changed even where the value is 0 or 0xFFFF; an Open
            // leaves nothing pending.
            EXPECT_EQ(source->sourceChanged, openFlag ? 0 : 1);
        }
    }
}

TEST_F(SetupFileRoundTrip, LaterOfTwoBlocksOfOneKindWins)
{
    doc.m_ports.Get(3)->ifbPriority = 2;
    const std::vector<uint8_t> a = SaveComplete(dir.File("a.mro"));
    doc.m_ports.Get(3)->ifbPriority = 3;
    const std::vector<uint8_t> b = SaveComplete(dir.File("b.mro"));

    std::vector<uint8_t> both = a;
    // Appends the whole port block of the second file, header included, behind all blocks of the
    // first. The result holds priority 2 for port 3 early on and 3 at its end.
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

// Watches a read: how many questions were asked when the first block was
// reached, and what a panel record decoded for the current description
// (as the link decodes what the intercom sends) read at that moment.
class ReadWatch : public SetupFileProgress {
public:
    // Keeps a reference to the prompt, which must outlive the watch, and takes over the record
    // bytes.
    ReadWatch(const ScriptedPrompt& prompt, std::vector<uint8_t> panelRecord)
        : m_prompt(prompt), m_panelRecord(std::move(panelRecord))
    {
    }
    // The read pass names each block it reads by its table position.
    void ShowProgress(long long position, long long) override
    {
        // Acts once, on the first report of position -1. From then on askedAtFirstBlock is 0 or
        // more, so later reports return here.
        if (askedAtFirstBlock >= 0 || position != -1)
            return;
        askedAtFirstBlock = int(m_prompt.asked.size());
        CMFL32 panel;
        // Uses the description current at this moment, in the middle of the read, so a class
        // number converted by mistake would show in panelKey.
        panel.Decode(m_panelRecord, 0, ItemKind::MFL32, 1, 0, 0, CIntercom::Current());
        panel.GetKeyAssn(panelKey, 0, 0, 1);
    }
    void SetText(const std::string&) override {}

    // Stays -1 if no block is ever reported, which keeps that case apart from a block reached with
    // no question asked.
    int askedAtFirstBlock = -1;
    KeyAssn panelKey;

private:
    const ScriptedPrompt& m_prompt;
    std::vector<uint8_t> m_panelRecord;
};

// Every walk over a file tells its progress where it is, from its first block
// to the file's last stretch, so that the window answers throughout each: the
// scan, Open's sizing walk and read, Merge's read. The file is a header and 1
// MB of zero bytes, 100,000 empty blocks.
TEST_F(SetupFileRoundTrip, EveryWalkTellsItsProgressWhereItIs)
{
    const std::string path = dir.File("zeros.mro");
    {
        SetupFileWriter file;
        // The inner scope ends the writer before the file is lengthened below.
        ASSERT_TRUE(file.Open(path) && WriteSetupFileHeader(file, false) && file.Close());
    }
    const uint64_t size = kSetupFileHeaderSize + 1'000'000;
    // Lengthening a file this way fills it with zero bytes, ten for each of the 100,000 blocks.
    ASSERT_EQ(truncate(path.c_str(), off_t(size)), 0);
    // The places within the blocks reported, cut into the walks that made
    // them: a walk starts again from the file's start.
    class Walks : public SetupFileProgress {
    public:
        explicit Walks(uint64_t size) : m_size(size) {}
        void ShowProgress(long long position, long long) override
        {
            // Negative positions, such as the -1 that ReadWatch waits for, are dropped here as
            // well.
            if (position <= 0 || uint64_t(position) >= m_size)
                return; // the header's step and the end
            // Reports of 10, 500, 10 become two walks, {10, 500} and {10}. A new walk gets its
            // first position just below, so back().back() never meets an empty one.
            if (walks.empty() || position < walks.back().back())
                walks.emplace_back();
            walks.back().push_back(position);
        }
        void SetText(const std::string&) override {}
        std::vector<std::vector<long long>> walks;

    private:
        uint64_t m_size;
    };
    Walks scan(size), open(size), merge(size);
    // Filled by the scan and then handed to both reads.
    CFileContents contents(CIntercom::Current());
    {
        SetupFileReader file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_EQ(ScanSetupFile(file, contents, &scan), kSetupFileDone);
    }
    ASSERT_EQ(ReadSetupFileWithProgress(path, 1, doc, contents, &open), kSetupFileDone);
    ASSERT_EQ(ReadSetupFileWithProgress(path, 0, doc, contents, &merge), kSetupFileDone);
    struct Case {
        const char* name;
        const Walks& seen;
        size_t walks;
    };
    const Case cases[] = {{"scan", scan, 1}, {"open", open, 2}, {"merge", merge, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.seen.walks.size(), c.walks);
        for (const std::vector<long long>& walk : c.seen.walks) {
            // These bounds allow for blocks not ending exactly on a step: the first report comes
            // within one step of the start, the last within two steps of the end, and at least
            // half as many reports as there are steps lie between.
            EXPECT_LT(walk.front(), (long long)WalkProgress::kStep);
            EXPECT_GT(walk.back(), (long long)(size - 2 * WalkProgress::kStep));
            EXPECT_GE(walk.size(), size / WalkProgress::kStep / 2) << "a steady stream of reports";
        }
    }
}

TEST_F(SetupFileRoundTrip, KatakanaFileWarnsFirstAndConvertsOnlyItsOwnRecords)
{
    // On a trunked intercom every class is a valid assignment. A file of the
    // older numbering stores classes 6, 7, 8 as 7, 8, 6.
    const KeyAssn stored[] = {{7, 3, 1}, {8, 4, 1}, {6, 5, 1}};
    // Same keys as above by index, with only the class renumbered: 7 becomes 6, 8 becomes 7 and 6
    // becomes 8.
    const KeyAssn meant[] = {{6, 3, 1}, {7, 4, 1}, {8, 5, 1}};
    CSLFunction* function = doc.m_slFunctions.Get(2);
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_TRUE(function->SetAssignment(slot, stored[slot], 0));
    std::vector<uint8_t> f = SaveComplete(dir.File("a.mro"));
    // Shows that a normal save does not carry the mark, so the byte set next is the only
    // difference between the two files.
    ASSERT_NE(f[kKatakanaMarkOffset], kKatakanaMark);
    f[kKatakanaMarkOffset] = kKatakanaMark;
    PutBytes(dir.File("k.mro"), f);

    CMFL32 panel;
    // This panel is never put in the file. Its record stands for data from the link and holds
    // class 7, which must still be 7 when it is decoded during the read.
    panel.SetKeyAssn(0, stored[0], 0, 0, 1);
    std::vector<uint8_t> panelRecord(CMFL32::kRecordSize);
    ASSERT_TRUE(panel.Encode(panelRecord, 0, 0, CIntercom::Current()));

    for (int openFlag : {1, 0}) {
        SCOPED_TRACE(openFlag ? "open" : "merge");
        doc.CreateDocumentData(1);
        // Cleared on each pass, so that the count of one question below belongs to this read
        // alone.
        prompt.asked.clear();
        CFileContents contents(CIntercom::Current());
        ASSERT_EQ(ScanSetupFile(dir.File("k.mro"), contents), kSetupFileDone);
        ReadWatch watch(prompt, panelRecord);
        ASSERT_EQ(ReadSetupFileWithProgress(dir.File("k.mro"), openFlag, doc, contents, &watch), kSetupFileDone);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, kKatakanaWarningText);
        EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
        EXPECT_EQ(watch.askedAtFirstBlock, 1); // the warning came before any block
        EXPECT_EQ(watch.panelKey, stored[0]);  // the link's record kept its class
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(doc.m_slFunctions.Get(2)->slots[size_t(slot)], meant[slot]) << "slot " << slot;
        // The older numbering applies to the file being read and must not remain in the
        // description afterwards.
        EXPECT_EQ(CIntercom::Current().olderKeyClassNumbering, 0u);
    }

    // A read that then fails has warned first all the same.
    f.pop_back();
    PutBytes(dir.File("cut.mro"), f);
    prompt.asked.clear();
    // Not scanned first here, so the warning has to come from the read itself.
    CFileContents contents(CIntercom::Current());
    EXPECT_EQ(ReadSetupFileWithProgress(dir.File("cut.mro"), 1, doc, contents), kSetupFileError);
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, kKatakanaWarningText);
    // rfind with start 0 returns 0 only if the text begins with the message, so whatever detail
    // follows it is left open.
    EXPECT_EQ(prompt.asked[1].text.rfind(FormatText(kReadFileErrorText, {dir.File("cut.mro")}), 0), 0u);
}

TEST_F(SetupFileRoundTrip, OpenKeepsTheTrunkedMatricesOfTheEarlierSetup)
{
    const std::string plain = dir.File("plain.mro");
    SaveComplete(plain); // a setup file holds no trunked matrix
    struct Matrix {
        int number;
        const char* name;
        const char* portAlpha;
    };
    // Numbers 1 and 3 lie on either side of the limit of 2 set later, so one must survive that
    // Open and the other must go.
    const Matrix matrices[] = {{1, "NYC1", "CAM2"}, {3, "LAX3", "MIC2"}};
    for (const Matrix& m : matrices) {
        doc.m_definedMatrices.SetAt(m.number, true);
        // The name of matrix n is kept at entry n + 1, so matrix 3 uses entry 4.
        doc.m_matrixAlphas.Get(m.number + 1)->SetText(m.name, 4, 0, 0);
        CMatrix* matrix = doc.GetMatrix(m.number);
        matrix->SetCount(ItemKind::Port, 10);
        matrix->CreateAlpha(2, ItemKind::Port);
        matrix->GetAlpha(ItemKind::Port, 2)->SetText(m.portAlpha, 4, 0, 0);
    }
    const auto expectKept = [this](const Matrix& m) {
        SCOPED_TRACE(m.name);
        EXPECT_TRUE(doc.IsMatrixDefined(m.number));
        EXPECT_EQ(doc.m_matrixAlphas.Get(m.number + 1)->GetText(4, 0), m.name);
        const CMatrix* matrix = doc.GetMatrix(m.number);
        // A failed ASSERT leaves only this lambda; the test itself goes on with the next matrix.
        ASSERT_NE(matrix, nullptr);
        EXPECT_EQ(matrix->GetCount(ItemKind::Port), 10);
        ASSERT_NE(matrix->GetAlpha(ItemKind::Port, 2), nullptr);
        EXPECT_EQ(matrix->GetAlpha(ItemKind::Port, 2)->GetText(4, 0), m.portAlpha);
    };
    // The document is not recreated between passes, so the matrices set up once above must outlive
    // both an Open and a Merge.
    for (int openFlag : {1, 0}) {
        SCOPED_TRACE(openFlag ? "open" : "merge");
        ASSERT_EQ(Read(plain, openFlag), kSetupFileDone);
        for (const Matrix& m : matrices)
            expectKept(m);
    }

    // A file made for fewer trunked matrices keeps those it still numbers.
    std::vector<uint8_t> f = FileBytes(plain);
    for (const FileBlock& b : ListBlocks(f)) {
        if (b.signature == 84) {
            // The count lies 80 bytes into the record of block 84 and is stored high byte first,
            // so the bytes 0 and 2 make it 2.
            const size_t maxMatrices = b.offset + kSetupBlockHeaderSize + 1 + 80;
            f[maxMatrices] = 0;
            f[maxMatrices + 1] = 2;
        }
    }
    PutBytes(dir.File("two.mro"), f);
    ASSERT_EQ(Read(dir.File("two.mro"), 1), kSetupFileDone);
    EXPECT_EQ(CIntercom::Current().maxMatrices, 2);
    expectKept(matrices[0]);
    EXPECT_EQ(doc.GetMatrix(3), nullptr);
    // Entries run from 0 to the matrix limit plus one, so a limit of 2 gives four in each of these
    // arrays.
    EXPECT_EQ(doc.m_matrices.size(), 4u);
    EXPECT_EQ(doc.m_matrixAlphas.GetSize(), 4);
    EXPECT_EQ(doc.m_definedMatrices.GetSize(), 4);
}

TEST_F(SetupFileRoundTrip, BlocksTheIntercomCannotHoldAreDroppedAndListed)
{
    constexpr int kCapScreenSaver = 50, kCapVox = 83;
    CIntercom::Current().SetCapability(kCapScreenSaver, true);
    CIntercom::Current().SetCapability(kCapVox, true);
    doc.CreateDocumentData(1);
    // Both items get values unlike those of a fresh document, so a block that was read by mistake
    // would show.
    doc.m_voxSettings.Get(4)->threshold = 100;
    doc.m_screenSavers.Get(1)->SetText("NIGHT", 0, 0);
    SaveComplete(dir.File("capable.mro"));

    for (int openFlag : {0, 1}) {
        SCOPED_TRACE(openFlag ? "open" : "merge");
        // Switched off again on each pass, because the description is shared by both and an Open
        // turns the capabilities on.
        CIntercom::Current().SetCapability(kCapScreenSaver, false);
        CIntercom::Current().SetCapability(kCapVox, false);
        doc.CreateDocumentData(1);
        // Taken from the fresh document, so the check does not depend on what its default text is.
        const std::string saverBefore = doc.m_screenSavers.Get(1)->GetText(0);
        CFileContents contents(CIntercom::Current());
        ASSERT_EQ(ScanSetupFile(dir.File("capable.mro"), contents), kSetupFileDone);
        SetupReadReport report;
        ASSERT_EQ(ReadSetupFileWithProgress(dir.File("capable.mro"), openFlag, doc, contents, nullptr, &report),
                  kSetupFileDone);
        // Both blocks come before the file's configuration, so even an Open
        // tests them against the capabilities the intercom had.
        EXPECT_EQ(doc.m_voxSettings.Get(4)->threshold, CVoxSettings::kDefaultThreshold);
        EXPECT_EQ(doc.m_screenSavers.Get(1)->GetText(0), saverBefore);
        // The two dropped blocks are listed by name under a single heading that gives the reason.
        EXPECT_EQ(BuildUnknownContentsLines(doc, report),
                  (std::vector<std::string>{"-- Intercom does not have capability --", "Keypanel Screen Saver",
                                            "Vox Settings"}));
        // Only an Open takes over the file's configuration, so the capability is present
        // afterwards although its own block was dropped; after a merge it stays off.
        EXPECT_EQ(CIntercom::Current().HasCapability(kCapVox), openFlag == 1);
    }
}

} // namespace
