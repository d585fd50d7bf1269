// Files whose intercom configuration disagrees with their blocks: an Open
// sizes every array from the configuration the file ends with, or refuses
// the file and keeps everything as it was.

#include "SetupFileFixture.h"

#include "icom/SystemAlpha.h"
#include "model/Keypanel.h"
#include "model/PortVolumeArray.h"
#include "platform/TextFormat.h"
#include "setup/FileSigTable.h"

namespace {

// Byte offsets of words in the intercom configuration record.
constexpr size_t kPortsWord = 6;
constexpr size_t kPartyLinesWord = 8;
constexpr size_t kIFBsWord = 10;
constexpr size_t kSLFunctionsWord = 38;
constexpr size_t kPagesWord = 58;
constexpr size_t kKeysWord = 60;
constexpr size_t kTalkLevelsWord = 62;

// The constructor saves one complete file and copies the description that goes with it. Each test
// then patches words of that saved file, so its input differs from the saved one only in the
// configuration it is about.
class SetupFileSizing : public SetupFileFixture {
protected:
    SetupFileSizing()
    {
        // This text marks IFB 1. It has to be set before the save so that good carries it, since
        // the first test looks for it after the sizes have changed.
        doc.m_ifbAlphas.Get(1)->SetText("CUE1", 4, 0, 0);
        good = SaveComplete(dir.File("good.mro"));
        description = CIntercom::Current();
    }

    // Finds the record by its signature, because blocks before it may move it. A missing block is
    // reported with ADD_FAILURE, as an ASSERT cannot be used in a function that returns a value;
    // the 0 only lets the caller run on in a test that has already failed.
    static size_t SizingRecord(const std::vector<uint8_t>& f)
    {
        for (const FileBlock& b : ListBlocks(f))
            if (b.signature == 84)
                return b.offset + kSetupBlockHeaderSize + 1; // after the presence byte
        ADD_FAILURE() << "no configuration block";
        return 0;
    }
    // Words are stored high byte first: the bytes 0x01 0x2C read as 300.
    static uint16_t Word(const std::vector<uint8_t>& f, size_t offset)
    {
        const size_t at = SizingRecord(f) + offset;
        return uint16_t(f[at] << 8 | f[at + 1]);
    }
    // Patches a copy, so good stays as saved for the next case. Only the two bytes of the word
    // change; the other blocks keep their old counts and record sizes, and that is what makes the
    // configuration disagree with them.
    std::vector<uint8_t> WithWord(size_t offset, uint16_t value) const
    {
        std::vector<uint8_t> f = good;
        const size_t at = SizingRecord(f) + offset;
        f[at] = uint8_t(value >> 8);
        f[at + 1] = uint8_t(value);
        return f;
    }
    // A complete save of the document: every block the intercom can hold
    // counts what the description says and holds an item for every number.
    void ExpectEveryCountHasItsObjects(const std::vector<uint8_t>& f)
    {
        const CIntercom& icom = CIntercom::Current();
        for (const FileBlock& b : ListBlocks(f)) {
            const FileSigEntry* e = CFileSigTable::Global().EntryForSignature(b.signature);
            // A failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_NE(e, nullptr);
            if (e->codec == BlockCodec::KeyLabels || e->codec == BlockCodec::BlockNames ||
                e->codec == BlockCodec::Sizing || !e->IsCapable(icom))
                continue;
            SCOPED_TRACE(e->name);
            EXPECT_EQ(b.count, e->CountIn(icom));
            EXPECT_EQ(b.present, int(b.count));
            EXPECT_EQ(b.recordSize, e->RecordSizeIn(icom));
        }
        // The array has one slot more than the configured count, so 50 party lines give 51, while
        // the gains checked next match the count itself.
        EXPECT_EQ(doc.m_partyLines.GetSize(), icom.numPartyLines + 1);
        EXPECT_EQ(doc.m_partyLineGains.Get(1)->GetSize(), icom.numPartyLines);
        EXPECT_EQ(doc.m_ifbs.GetSize(), icom.numIFBs + 1);
        EXPECT_EQ(doc.m_keypanels.Get(1)->GetPageCount(), icom.pagesPerPort);
    }

    std::vector<uint8_t> good;
    CIntercom description;
};

TEST_F(SetupFileSizing, OpenSizesFromTheConfigurationOrRefusesTheFile)
{
    struct Case {
        const char* name;
        size_t offset;
        uint16_t value;
        bool opens;
    };
    // Each row changes one word. The refused values lie past a limit: 300 does not fit in a byte,
    // which ends at 255, and 1025 is the first port count above 1024.
    const Case cases[] = {
        {"more party lines than the blocks hold", kPartyLinesWord, 200, true},
        {"fewer party lines than the blocks hold", kPartyLinesWord, 50, true},
        {"more IFBs", kIFBsWord, 100, true},
        {"fewer IFBs", kIFBsWord, 8, true},
        {"more keys per page", kKeysWord, 32, true},
        {"fewer keys per page", kKeysWord, 8, true},
        {"more setup pages", kPagesWord, 6, true},
        {"more functions per special list", kSLFunctionsWord, 8, true},
        {"keys per page beyond the keypanel record's byte", kKeysWord, 300, false},
        {"special list records beyond a block's record size", kSLFunctionsWord, 20000, false},
        {"keypanel records beyond a block's record size", kTalkLevelsWord, 255, false},
        {"ports beyond 1024", kPortsWord, 1025, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The description is global and the case before may have left it changed, for example with
        // 200 party lines. It goes back first, so that the new document is created under the
        // original description.
        CIntercom::Current() = description;
        doc.CreateDocumentData(1);
        // Saved after the reset and before the read, so a refused file must leave a document that
        // saves to these same bytes.
        const std::vector<uint8_t> held = SaveComplete(dir.File("held.mro"));
        // Questions add up over the cases, and a refused file must have asked exactly one.
        prompt.asked.clear();
        const std::string path = dir.File("sized.mro");
        PutBytes(path, WithWord(c.offset, c.value));

        const int result = Read(path, 1);
        if (!c.opens) {
            EXPECT_EQ(result, kSetupFileError);
            ASSERT_EQ(prompt.asked.size(), 1u);
            // rfind with position 0 tests for a prefix: the message must begin with the read error
            // for this path and may go on with a reason.
            EXPECT_EQ(prompt.asked[0].text.rfind(FormatText(kReadFileErrorText, {path}), 0), 0u)
                << prompt.asked[0].text;
            EXPECT_TRUE(CIntercom::IsSameAs(CIntercom::Current(), description));
            EXPECT_EQ(SaveComplete(dir.File("after.mro")), held);
            continue;
        }
        ASSERT_EQ(result, kSetupFileDone);
        EXPECT_TRUE(prompt.asked.empty());
        // What the blocks held stays where the new sizes have room for it.
        EXPECT_EQ(doc.m_ifbAlphas.Get(1)->GetText(4, 0), "CUE1");

        const std::vector<uint8_t> first = SaveComplete(dir.File("first.mro"));
        EXPECT_EQ(Word(first, c.offset), c.value);
        ExpectEveryCountHasItsObjects(first);
        // Reading back what was just saved and saving again must give the same bytes, which shows
        // that the new sizes survive a round trip.
        ASSERT_EQ(Read(dir.File("first.mro"), 1), kSetupFileDone);
        EXPECT_EQ(SaveComplete(dir.File("second.mro")), first);
    }
}

TEST_F(SetupFileSizing, TwoConfigurationsThatDisagreeAreRefused)
{
    // The file with its configuration block followed by that of another.
    const auto withSecond = [this](const std::vector<uint8_t>& other) {
        // The first configuration says 48 party lines. The loop appends the configuration block of
        // the other file, so its offsets count in that file and not in f.
        std::vector<uint8_t> f = WithWord(kPartyLinesWord, 48);
        for (const FileBlock& b : ListBlocks(other))
            if (b.signature == 84)
                f.insert(f.end(), other.begin() + long(b.offset), other.begin() + long(b.offset + b.size));
        return f;
    };
    // 48 against 64: the two blocks differ in this one word.
    PutBytes(dir.File("twice.mro"), withSecond(WithWord(kPartyLinesWord, 64)));
    const std::vector<uint8_t> held = SaveComplete(dir.File("held.mro"));
    EXPECT_EQ(Read(dir.File("twice.mro"), 1), kSetupFileError);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].text.find("twice"), std::string::npos) << prompt.asked[0].text;
    EXPECT_TRUE(CIntercom::IsSameAs(CIntercom::Current(), description));
    EXPECT_EQ(SaveComplete(dir.File("after.mro")), held);

    // The same configuration twice is one configuration.
    PutBytes(dir.File("same.mro"), withSecond(WithWord(kPartyLinesWord, 48)));
    ASSERT_EQ(Read(dir.File("same.mro"), 1), kSetupFileDone);
    EXPECT_EQ(CIntercom::Current().numPartyLines, 48);
    // 48 party lines and the extra slot.
    EXPECT_EQ(doc.m_partyLines.GetSize(), 49);
}

} // namespace
