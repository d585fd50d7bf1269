// UPL statements that drive the same output, as a setup-file read finds
// them: both statements of a pair are marked and the frame is warned once;
// a clean file leaves the warning armed for the next batch, a received
// reply; a failed read neither marks nor warns.

#include "SetupFileFixture.h"

#include <algorithm>
#include <array>

#include "RecordingDocShell.h"
#include "comm/ReplyFamilies.h"
#include "icom/Capabilities.h"
#include "resources/UPLStatement.h"

namespace {

constexpr uint16_t kUplStatementsSignature = 34;

class SetupFileUplDuplicates : public SetupFileFixture {
protected:
    SetupFileUplDuplicates()
    {
        CIntercom::Current().SetCapability(Capability::UserProgrammableLogic, true);
        doc.CreateDocumentData(1);
        doc.SetShell(&shell);
    }

    CUPLStatement& Statement(int n) { return *doc.m_uplStatements.Get(n); }
    // Statement n closes the crosspoint from input + 1 to output + 1.
    void Close(int n, uint16_t input, uint16_t output, bool enabled = true)
    {
        CUPLStatement& s = Statement(n);
        s.enabled = enabled ? 1 : 0;
        s.SetOutputType(UPLOutputType::CloseCrosspoint);
        s.SetOutputWord(0, input);
        s.SetOutputWord(1, output);
    }
    std::vector<int> Marked() const { return MarkedUplStatements(doc); }
    size_t Warnings() const { return shell.UplWarnings(); }
    // A saved setup, then a fresh document as after New.
    std::string Saved(const char* name)
    {
        const std::string path = dir.File(name);
        SaveComplete(path);
        doc.CreateDocumentData(1);
        shell.mainWindow.Clear();
        return path;
    }
    // The intercom's reply to a read of statement n (code 129).
    void ReceiveStatement(int n, const CUPLStatement& statement)
    {
        std::array<uint8_t, CUPLStatement::kRecordSize> record{};
        CUPLStatement copy = statement;
        ASSERT_TRUE(copy.Encode(record, 0, 0, CIntercom::Current()));
        CMERODualMsg pair;
        pair.request.code = pair.reply.code = 129;
        const uint8_t request[] = {uint8_t((n - 1) >> 8), uint8_t(n - 1), 0, 1};
        std::copy(std::begin(request), std::end(request), pair.request.data.begin());
        pair.request.length = sizeof request;
        std::copy(record.begin(), record.end(), pair.reply.data.begin());
        pair.reply.length = uint32_t(record.size());
        ReplyContext context;
        context.doc = &doc;
        context.icom = &CIntercom::Current();
        EXPECT_TRUE(OnUplStatementsReply(pair, context, 0));
    }

    RecordingDocShell shell;
};

TEST_F(SetupFileUplDuplicates, APairOpensWithBothMarksAndOneWarning)
{
    Close(3, 1, 4);
    Close(7, 1, 4);
    Close(9, 1, 4, false); // disabled: never a conflict
    Close(12, 2, 4);       // another input into the same output: no conflict
    const std::string path = Saved("pair.mro");
    ASSERT_TRUE(Marked().empty());

    ASSERT_EQ(Read(path, 1), kSetupFileDone);
    EXPECT_EQ(Marked(), (std::vector<int>{3, 7}));
    EXPECT_EQ(Warnings(), 1u);

    // A merge of the same file is a new batch that warns once more and keeps
    // the marks.
    ASSERT_EQ(Read(path, 0), kSetupFileDone);
    EXPECT_EQ(Marked(), (std::vector<int>{3, 7}));
    EXPECT_EQ(Warnings(), 2u);
}

TEST_F(SetupFileUplDuplicates, ACleanFileLeavesTheWarningForAReply)
{
    Close(3, 1, 4);
    const std::string path = Saved("clean.mro");
    ASSERT_EQ(Read(path, 1), kSetupFileDone);
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(Warnings(), 0u);
    EXPECT_TRUE(doc.IsUPLDuplicateWarningArmed());

    // The intercom's statement 8 drives statement 3's output: the read's
    // arming warns now, and both are marked.
    CUPLStatement received = Statement(3);
    ReceiveStatement(8, received);
    EXPECT_EQ(Marked(), (std::vector<int>{3, 8}));
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_FALSE(doc.IsUPLDuplicateWarningArmed());

    // Disabling one of the pair clears both marks.
    received.enabled = 0;
    ReceiveStatement(8, received);
    EXPECT_TRUE(Marked().empty());
    // Enabled again without a new arming: marked, but no second warning.
    received.enabled = 1;
    ReceiveStatement(8, received);
    EXPECT_EQ(Marked(), (std::vector<int>{3, 8}));
    EXPECT_EQ(Warnings(), 1u);
}

TEST_F(SetupFileUplDuplicates, AFailedReadNeitherMarksNorWarns)
{
    Close(3, 1, 4);
    Close(7, 1, 4);
    const std::string path = Saved("cut.mro");
    // Cut the file inside the block after the statements, so that they are
    // decoded before the read fails.
    std::vector<uint8_t> bytes = FileBytes(path);
    const std::vector<FileBlock> blocks = ListBlocks(bytes);
    const auto upl = std::find_if(blocks.begin(), blocks.end(),
                                  [](const FileBlock& b) { return b.signature == kUplStatementsSignature; });
    ASSERT_NE(upl, blocks.end());
    ASSERT_NE(upl + 1, blocks.end());
    ASSERT_GT(upl->present, 0);
    bytes.resize((upl + 1)->offset + (upl + 1)->size / 2);
    PutBytes(path, bytes);

    // Read without the scan, which would refuse the file before a block is
    // decoded.
    for (int openFlag : {1, 0}) {
        CFileContents contents(CIntercom::Current());
        EXPECT_NE(ReadSetupFileWithProgress(path, openFlag, doc, contents), kSetupFileDone);
    }
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(Warnings(), 0u);
    EXPECT_FALSE(doc.IsUPLDuplicateWarningArmed());
}

} // namespace
