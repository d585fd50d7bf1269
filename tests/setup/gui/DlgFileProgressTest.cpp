// The read and write progress dialogs and the unknown-contents dialog,
// over real setup files, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <memory>

#include <sys/stat.h>

#include "../SetupFileFixture.h"
#include "gui/Screenshot.h"
#include "model/Port.h"
#include "setup/gui/DlgFileReadProgress.h"
#include "setup/gui/DlgFileWriteProgress.h"
#include "setup/gui/DlgUnknownSig.h"
#include "ui/AppState.h"

namespace {

// Collects what the dialogs would have shown, so that reads can run unattended. The fixture clears
// the record and installs two recording functions in place of the unknown-contents dialog and the
// restricted list. A test then builds a setup file, often by patching the bytes of a good one,
// scans it, runs the read dialog on it and compares the record. Write dialogs run directly against
// the document and are checked through their text, bar, result and the bytes on disk.
struct Seen {
    int unknownSig = 0;
    int restrictedList = 0;
    std::vector<std::string> lines;
    QString header;
    QString progressText;
};
Seen g_seen;

int RecordUnknownSig(CDlgUnknownSig& dialog)
{
    ++g_seen.unknownSig;
    // The texts are copied here because the dialog is only lent to the runner for this call.
    g_seen.lines = dialog.Lines();
    g_seen.header = dialog.HeaderText();
    // The cast gives null if the parent is not a progress dialog, and progressText then stays
    // empty.
    if (auto* progress = qobject_cast<CDlgFileProgress*>(dialog.parentWidget())) {
        g_seen.progressText = progress->Text();
        SaveScreenshot(*progress, QStringLiteral("file-read-progress"));
    }
    // Shown without a modal loop, just for the picture. The return value 1 stands for the user's
    // answer.
    dialog.show();
    SaveScreenshot(dialog, QStringLiteral("unknown-file-contents"));
    return 1;
}

void RecordRestrictedList(QWidget*) { ++g_seen.restrictedList; }

// Makes the program look like a server for as long as the object lives. The constructor keeps the
// source it replaces and the destructor puts it back, so nested objects must end in reverse order.
class ServerState : public AppStateSource {
public:
    ServerState() { m_previous = SetAppStateSource(this); }
    ~ServerState() override { SetAppStateSource(m_previous); }
    bool IsViewState() const override { return false; }
    bool IsServerState() const override { return true; }
    void CancelAssignmentStamp() override {}

private:
    AppStateSource* m_previous;
};

} // namespace

class DlgFileProgressTest : public SetupFileFixture {
protected:
    DlgFileProgressTest()
    {
        // The record is a global and outlives a test, so counts from the previous one must be
        // dropped here.
        g_seen = Seen();
        CDlgFileReadProgress::SetUnknownSigRunner(RecordUnknownSig);
        CDlgFileReadProgress::SetRestrictedListDialog(RecordRestrictedList);
    }
    ~DlgFileProgressTest() override
    {
        CDlgFileReadProgress::SetUnknownSigRunner(nullptr);
        CDlgFileReadProgress::SetRestrictedListDialog(nullptr);
    }

    // A complete file with one block of an unknown signature inserted
    // after the header, holding three items.
    std::string FileWithUnknownBlock(uint8_t signatureHigh, uint8_t signatureLow)
    {
        std::vector<uint8_t> f = SaveComplete(dir.File("good.mro"));
        // The signature is stored high byte first: 0, 95 gives 95, and 0x07, 0xD0 gives 7 * 256 +
        // 208 = 2000. The six bytes at the end are the data of the three items, two bytes for
        // each.
        const uint8_t unknown[] = {'X', 'X', 'X', 'X', signatureHigh, signatureLow, 0, 3, 0, 2, 0x07, 1, 2, 3, 4, 5, 6};
        // Inserting moves the rest of the file back unchanged, so the blocks that follow can still
        // be read.
        f.insert(f.begin() + long(kSetupFileHeaderSize), std::begin(unknown), std::end(unknown));
        // A control character in the header text is shown replaced.
        f[20] = 0x07;
        PutBytes(dir.File("unknown.mro"), f);
        return dir.File("unknown.mro");
    }

    // Scans before reading, because Run takes the contents that the scan filled in. A failed scan
    // returns its own code and no dialog is started. An openFlag of 1 is an open, 0 a merge.
    int ReadWithDialog(const std::string& path, int openFlag)
    {
        CFileContents contents(CIntercom::Current());
        const int scanned = ScanSetupFile(path, contents);
        if (scanned != kSetupFileDone)
            return scanned;
        return CDlgFileReadProgress::Run(path, openFlag, doc, contents);
    }
};

TEST_F(DlgFileProgressTest, UnknownBlockIsListedByTheFilesBlockName)
{
    const std::string path = FileWithUnknownBlock(0, 95);
    doc.m_ports.Get(3)->ifbPriority = 2;
    ASSERT_EQ(ReadWithDialog(path, 1), kSetupFileDone);
    EXPECT_EQ(g_seen.unknownSig, 1);
    // The name is the one the file's own block-name table gives.
    ASSERT_GT(doc.m_blockNames.size(), size_t(95));
    EXPECT_EQ(g_seen.lines,
              (std::vector<std::string>{"-- Unknown file signature --", DisplayTextFromFile(doc.m_blockNames[95])}));
    EXPECT_TRUE(g_seen.header.startsWith(QStringLiteral("MEROedit")));
    // The control character 7 patched into the header must come out as a question mark.
    EXPECT_TRUE(g_seen.header.contains(QLatin1Char('?')));
    EXPECT_FALSE(g_seen.header.contains(QChar(7)));
    EXPECT_EQ(g_seen.restrictedList, 0); // an open, not a merge
}

TEST_F(DlgFileProgressTest, WhatIsShownAfterAReadDependsOnModeAndContents)
{
    struct Case {
        const char* name;
        uint8_t high, low; // signature of the extra block (0xFFFF: none)
        int openFlag;
        bool server;
        int unknownSig, restrictedList;
    };
    // A merge brings up the restricted list and an open does not. The last row would give both an
    // unknown-contents dialog and a restricted list, but the server state suppresses them.
    const Case cases[] = {
        {"clean open", 0xFF, 0xFF, 1, false, 0, 0},
        {"clean merge", 0xFF, 0xFF, 0, false, 0, 1},
        {"signature above the names", 0x07, 0xD0, 1, false, 1, 0},
        {"server, skipped data, merge", 0, 95, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture clears the record once per test, while the expected counts are per row.
        g_seen = Seen();
        // Declared inside the loop so that the server state ends with its row and cannot leak into
        // the next.
        std::unique_ptr<ServerState> server;
        if (c.server)
            server = std::make_unique<ServerState>();
        std::string path = dir.File("clean.mro");
        // Only the high byte is compared, so a signature whose high byte is 0xFF cannot be tested
        // with this table.
        if (c.high == 0xFF)
            SaveComplete(path);
        else
            path = FileWithUnknownBlock(c.high, c.low);
        ASSERT_EQ(ReadWithDialog(path, c.openFlag), kSetupFileDone);
        EXPECT_EQ(g_seen.unknownSig, c.unknownSig);
        EXPECT_EQ(g_seen.restrictedList, c.restrictedList);
        // Signature 2000 marks data skipped but names no signature.
        if (c.high == 0x07) {
            EXPECT_TRUE(g_seen.lines.empty());
        }
    }
}

TEST_F(DlgFileProgressTest, KatakanaFileWarnsAndNonSetupFileEndsWithFive)
{
    std::vector<uint8_t> f = SaveComplete(dir.File("k.mro"));
    // This single byte is the only change to a good file. It brings up the warning, yet the read
    // still finishes as done.
    f[49] = 'k';
    PutBytes(dir.File("k.mro"), f);
    ASSERT_EQ(ReadWithDialog(dir.File("k.mro"), 1), kSetupFileDone);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, kKatakanaWarningText);

    PutBytes(dir.File("other.mro"), std::vector<uint8_t>(300, 'x'));
    // These contents are left unscanned and Run is called directly. Going through ReadWithDialog
    // could return at the scan, and the dialog's own check would not be reached.
    CFileContents contents(CIntercom::Current());
    EXPECT_EQ(CDlgFileReadProgress::Run(dir.File("other.mro"), 1, doc, contents), kSetupFileNotSetupFile);
    EXPECT_EQ(g_seen.unknownSig, 0);
}

TEST_F(DlgFileProgressTest, WriteDialogWritesTheFileAndEndsDone)
{
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    // The second argument 1 asks for a partial file, which is why the mark 'P' is expected below.
    CDlgFileWriteProgress dialog(dir.File("w.mro"), 1, doc, 0, false);
    dialog.DoModal();
    EXPECT_EQ(dialog.Result(), kSetupFileDone);
    EXPECT_EQ(dialog.Text(), QStringLiteral("Done."));
    EXPECT_EQ(dialog.Bar().Percent(), 100);
    EXPECT_EQ(FileBytes(dir.File("w.mro"))[kPartialMarkOffset], 'P');
    dialog.show();
    SaveScreenshot(dialog, QStringLiteral("file-write-progress"));

    // A read-only target fails, reported, with result 2.
    chmod(dir.File("w.mro").c_str(), 0444);
    // The file exists from the write above, so this run meets a target it may not overwrite.
    EXPECT_EQ(CDlgFileWriteProgress::Run(dir.File("w.mro"), 0, doc, 0, false), kSetupFileError);
    EXPECT_FALSE(prompt.asked.empty());
}

TEST_F(DlgFileProgressTest, ShowProgressNamesTheBlockOrUnknownData)
{
    CDlgFileWriteProgress dialog(dir.File("x.mro"), 0, doc, 0, false);
    // The bar exists once the dialog ran; start it again from empty.
    ASSERT_EQ(dialog.DoModal(), kSetupFileDone);
    dialog.Bar().Clear();
    struct Case {
        long long total;
        QString text;
    };
    // With -1 as the first argument, the second is a block number and not a total. Number 0 has a
    // name in the table; 55 and -1 have none and give the general text.
    const Case cases[] = {
        {0, QStringLiteral("Writing ") + QString::fromLatin1(CFileSigTable::Global().NameAt(0)) + "..."},
        {55, QStringLiteral("Writing Unknown Data Type...")},
        {-1, QStringLiteral("Writing Unknown Data Type...")},
    };
    for (const Case& c : cases) {
        dialog.ShowProgress(-1, c.total);
        EXPECT_EQ(dialog.Text(), c.text) << c.total;
    }
    // The bar adds a two-hundredth of the total before dividing: 0 + 1000 / 200 = 5, and 5 of 1000
    // is half a percent, which is cut to 0.
    dialog.ShowProgress(0, 1000);
    EXPECT_EQ(dialog.Bar().Percent(), 0);
    dialog.ShowProgress(495, 1000); // 495 + 1000 / 200 = 500
    EXPECT_EQ(dialog.Bar().Percent(), 50);
}
