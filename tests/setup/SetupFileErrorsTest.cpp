// Malformed setup files and failing saves: the documented result and message,
// and nothing already held is lost.

#include "SetupFileFixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "FileSizeLimit.h"
#include "ScopedRestore.h"
#include "icom/SystemAlpha.h"
#include "model/Port.h"
#include "platform/TextFormat.h"

namespace {

class SetupFileErrors : public SetupFileFixture {
protected:
    SetupFileErrors()
    {
        doc.m_ports.Get(3)->ifbPriority = 2;
        good = SaveComplete(dir.File("good.mro"));
        blocks = ListBlocks(good);
        // The document as it stands, to compare with after a failed read.
        held = SaveComplete(dir.File("held.mro"));
        description = CIntercom::Current();
    }

    const FileBlock& Block(uint16_t signature) const
    {
        if (const FileBlock* b = FindBlock(blocks, signature))
            return *b;
        throw std::runtime_error("no such block");
    }

    void ExpectNothingChanged()
    {
        EXPECT_EQ(SaveComplete(dir.File("after.mro")), held);
        EXPECT_TRUE(CIntercom::IsSameAs(CIntercom::Current(), description));
        EXPECT_EQ(CIntercom::Current().numPorts, description.numPorts);
        EXPECT_EQ(doc.m_ports.Get(3)->IsModified(0), 0);
    }

    std::vector<uint8_t> good, held;
    std::vector<FileBlock> blocks;
    CIntercom description;
};

TEST_F(SetupFileErrors, MalformedFilesGiveFileErrorAndLeaveEverythingAsItWas)
{
    const FileBlock ports = Block(5);
    const FileBlock ifbs = Block(2);
    const FileBlock sizing = Block(84);
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>(std::vector<uint8_t>)> make;
        uint64_t zerosUpTo = 0; // the file then grows to this length with zero bytes
    };
    const auto same = [](auto f) { return f; };
    const Case cases[] = {
        {"longer than any file written, by empty blocks after the good ones", same, kMaxSetupFileBytes + 1},
        {"cut inside a bitmap", [&](auto f) { f.resize(ports.offset + kSetupBlockHeaderSize + 3); return f; }},
        {"cut inside the records", [&](auto f) { f.resize(ports.offset + ports.size - 5); return f; }},
        {"last byte missing", [](auto f) { f.pop_back(); return f; }},
        {"records shorter than an item",
         [&](auto f) {
             f[ifbs.offset + 9] = 10; // 14-byte IFB records declared as 10
             return f;
         }},
        {"count larger than the data",
         [&](auto f) {
             f[ports.offset + 6] = 0x10; // 4096 + ports: bitmap and records run past the end
             return f;
         }},
        {"sizing record of the wrong size",
         [&](auto f) {
             f[sizing.offset + 9] = uint8_t(f[sizing.offset + 9] - 1);
             return f;
         }},
        {"key-label record shorter than its labels",
         [](auto f) {
             // port 1, 3 labels declared, room for none
             const uint8_t block[] = {'X', 'X', 'X', 'X', 0, 80, 0, 1, 0, 4, 1, 0, 1, 0, 3};
             f.insert(f.end(), std::begin(block), std::end(block));
             return f;
         }},
        {"key-label record shorter than its port and count",
         [](auto f) {
             const uint8_t block[] = {'X', 'X', 'X', 'X', 0, 80, 0, 1, 0, 2, 1, 0, 1};
             f.insert(f.end(), std::begin(block), std::end(block));
             return f;
         }},
    };
    for (int openFlag : {1, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (openFlag ? " (open)" : " (merge)"));
            const std::string path = dir.File("bad.mro");
            PutBytes(path, c.make(good));
            if (c.zerosUpTo) {
                ASSERT_EQ(truncate(path.c_str(), off_t(c.zerosUpTo)), 0);
            }
            prompt.asked.clear();
            // Straight into the read pass: it must hold even for a file the
            // scan did not see.
            CFileContents contents(CIntercom::Current());
            EXPECT_EQ(ReadSetupFileWithProgress(path, openFlag, doc, contents), kSetupFileError);
            ASSERT_EQ(prompt.asked.size(), 1u);
            EXPECT_EQ(prompt.asked[0].text.rfind(FormatText(kReadFileErrorText, {path}), 0), 0u)
                << prompt.asked[0].text;
            ExpectNothingChanged();
        }
    }
}

TEST_F(SetupFileErrors, DirectoryIsAFileError)
{
    CFileContents contents(CIntercom::Current());
    EXPECT_EQ(ReadSetupFileWithProgress(dir.Path(), 1, doc, contents), kSetupFileError);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind(FormatText(kReadFileErrorText, {dir.Path()}), 0), 0u);
    ExpectNothingChanged();
}

TEST_F(SetupFileErrors, ShortOrForeignFilesAreNotSetupFilesWithoutMessage)
{
    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[0] = 'm'; // "mEROedit"
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"one byte short of a header", std::vector<uint8_t>(good.begin(), good.begin() + 255)},
        {"wrong magic", wrongMagic},
    };
    for (int openFlag : {1, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (openFlag ? " (open)" : " (merge)"));
            const std::string path = dir.File("other.mro");
            PutBytes(path, c.bytes);
            prompt.asked.clear();
            // The scan and the read pass both say so; the caller speaks.
            CFileContents contents(CIntercom::Current());
            EXPECT_EQ(ScanSetupFile(path, contents), kSetupFileNotSetupFile);
            EXPECT_EQ(ReadSetupFileWithProgress(path, openFlag, doc, contents), kSetupFileNotSetupFile);
            EXPECT_TRUE(prompt.asked.empty());
            ExpectNothingChanged();
        }
    }
}

TEST_F(SetupFileErrors, UnknownBlocksAreSkippedAndListed)
{
    std::vector<uint8_t> f = good;
    const uint8_t unknown[] = {'X', 'X', 'X', 'X', 0, 95, 0, 3, 0, 2, 0x07, 1, 2, 3, 4, 5, 6};
    f.insert(f.begin() + long(kSetupFileHeaderSize), std::begin(unknown), std::end(unknown));
    PutBytes(dir.File("unknown.mro"), f);
    doc.CreateDocumentData(1);
    CFileContents contents(CIntercom::Current());
    SetupReadReport report;
    ASSERT_EQ(ReadSetupFileWithProgress(dir.File("unknown.mro"), 1, doc, contents, nullptr, &report),
              kSetupFileDone);
    EXPECT_EQ(doc.m_ports.Get(3)->ifbPriority, 2); // the rest was read
    EXPECT_TRUE(report.dataSkipped);
    EXPECT_TRUE(report.skippedSignatures.GetAt(95));
    const std::vector<std::string> lines = BuildUnknownContentsLines(doc, report);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "-- Unknown file signature --");
}

TEST_F(SetupFileErrors, SaveOverReadOnlyFileIsRefusedAndLeavesItIntact)
{
    const std::string path = dir.File("locked.mro");
    PutBytes(path, good);
    chmod(path.c_str(), 0444);
    doc.m_ports.Get(3)->ifbPriority = 3;
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    EXPECT_EQ(BackupAndWriteSetupFile(path, 0, 0, doc, true), kSetupFileError);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind(FormatText(kWriteFileErrorText, {path}), 0), 0u);
    EXPECT_EQ(FileBytes(path), good);
    // Neither a backup nor a temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"good.mro", "held.mro", "locked.mro"}));
}

TEST_F(SetupFileErrors, SaveKeepsThePreviousFileAsBackup)
{
    const std::string path = dir.File("setup.mro");
    PutBytes(path, good);
    doc.m_ports.Get(3)->ifbPriority = 3;
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    ASSERT_EQ(BackupAndWriteSetupFile(path, 0, 0, doc, true), kSetupFileDone);
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(FileBytes(dir.File("setup.BAK")), good);
    EXPECT_NE(FileBytes(path), good);
    EXPECT_EQ(FileBytes(path).size(), good.size());

    // Without the preference no backup is touched.
    PutBytes(dir.File("plain.mro"), good);
    ASSERT_EQ(BackupAndWriteSetupFile(dir.File("plain.mro"), 0, 0, doc, false), kSetupFileDone);
    EXPECT_FALSE(std::filesystem::exists(dir.File("plain.BAK")));
}

TEST_F(SetupFileErrors, BackupQuestions)
{
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    struct Case { const char* name; int answer; bool written; };
    for (const Case c : {Case{"no", AnswerNo, false}, Case{"yes", AnswerYes, true}}) {
        SCOPED_TRACE(c.name);
        // A name that already ends in ".BAK" (any case) cannot have a backup.
        const std::string path = dir.File("old.bak");
        PutBytes(path, std::vector<uint8_t>{1, 2, 3});
        prompt.asked.clear();
        prompt.Answer(c.answer);
        EXPECT_EQ(BackupAndWriteSetupFile(path, 0, 0, doc, true), c.written ? kSetupFileDone : 0);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, std::string(kBackupOfBackupText) + "\n" + kSaveAnywayText);
        EXPECT_EQ(FileBytes(path).size() == 3, !c.written);

        // A backup that cannot be made: its name is taken by a non-empty folder.
        const std::string target = dir.File("blocked.mro");
        PutBytes(target, std::vector<uint8_t>{1, 2, 3});
        std::filesystem::create_directories(dir.File("blocked.BAK/x"));
        prompt.asked.clear();
        prompt.Answer(c.answer);
        EXPECT_EQ(BackupAndWriteSetupFile(target, 0, 0, doc, true), c.written ? kSetupFileDone : 0);
        ASSERT_EQ(prompt.asked.size(), 1u);
        const std::string& q = prompt.asked[0].text;
        EXPECT_EQ(q.rfind(FormatText(kBackupFileErrorText, {dir.File("blocked.BAK")}), 0), 0u) << q;
        EXPECT_TRUE(q.ends_with(std::string("\n") + kSaveAnywayText)) << q;
        EXPECT_EQ(FileBytes(target).size() == 3, !c.written);
    }
}

// Runs a step once, when a pass reports where it is as when says: the
// moment the pass lets events through.
class AtProgress : public SetupFileProgress {
public:
    using When = std::function<bool(long long position, long long total)>;
    AtProgress(When when, std::function<void()> step) : m_when(std::move(when)), m_step(std::move(step)) {}
    void ShowProgress(long long position, long long total) override
    {
        if (m_step && m_when(position, total))
            std::exchange(m_step, nullptr)();
    }
    void SetText(const std::string&) override {}

private:
    When m_when;
    std::function<void()> m_step;
};

// The write pass reaches the last block of the table: the moment before the
// file is closed and renamed into place.
bool AtLastBlock(long long position, long long total) { return total > 0 && position == total - 1; }
// A read names the first block it reads.
bool AtFirstBlockName(long long position, long long) { return position == -1; }

// A save whose file does not reach its place clears no change, wherever it
// fails: the disk filling up after records were encoded and written, or the
// rename over the target. Only a file in place clears the changes it holds.
TEST_F(SetupFileErrors, OnlyASaveInPlaceClearsTheChanges)
{
    CSystemAlpha& ifbAlpha = *doc.FindAlphaObject(2, 2, 0, 0);   // block 10
    CSystemAlpha& portAlpha = *doc.FindAlphaObject(0, 1, 0, 0);  // block 18
    CPort& port = *doc.m_ports.Get(3);                           // block 5
    auto edit = [&](const char* ifbText, const char* portText) {
        ifbAlpha.SetText(ifbText, 4, 0, 1);
        portAlpha.SetText(portText, 4, 0, 1);
        port.ifbPriority = 4;
        port.ifbPriorityChanged = 1;
    };
    auto marked = [&] {
        return std::vector<bool>{ifbAlpha.IsModified(0) != 0, portAlpha.IsModified(0) != 0,
                                 port.IsModified(0) != 0};
    };
    const std::string path = dir.File("show.mro");
    const FileBlock& portAlphas = Block(18);
    ASSERT_GT(good.size(), portAlphas.offset + portAlphas.size + kSetupBlockHeaderSize) << "blocks follow";

    struct Case {
        const char* name;
        rlim_t limit;              // largest file the disk takes; 0: no limit
        bool targetBecomesFolder;  // at the last block, so the rename fails
        const char* cause;
    };
    const Case cases[] = {
        {"disk full after the port alphas", portAlphas.offset + portAlphas.size + 3, false, "File too large"},
        {"disk full at the last byte", good.size() - 1, false, "File too large"},
        {"rename over the target fails", 0, true, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path);
        PutBytes(path, good);
        edit("IFB2", "P001");
        prompt.asked.clear();
        AtProgress progress(AtLastBlock, [&] {
            if (c.targetBecomesFolder) {
                std::filesystem::remove(path);
                std::filesystem::create_directories(path + "/kept");
            }
        });
        doc.SetFlagsOnAllItems(1, kStatusArchived);
        int result;
        {
            std::optional<FileSizeLimit> disk;
            if (c.limit) {
                disk.emplace(c.limit);
                ASSERT_TRUE(disk->Armed());
            }
            result = WriteSetupFileWithProgress(path, 0, doc, 1, &progress);
        }
        doc.SetFlagsOnAllItems(0, kStatusArchived);
        EXPECT_EQ(result, kSetupFileError);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, FormatText(kWriteFileErrorText, {path}) + "\n" + c.cause);
        EXPECT_EQ(marked(), (std::vector<bool>{true, true, true}));
        EXPECT_TRUE(doc.HasPendingChanges());
        if (!c.targetBecomesFolder) {
            EXPECT_EQ(FileBytes(path), good);
        }
        // No temporary file is left beside it.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }

    // The same changes saved: the bytes are those of a save that clears
    // nothing, and every change is cleared.
    std::filesystem::remove_all(path);
    const std::vector<uint8_t> unchanged = SaveComplete(dir.File("keep.mro"), 0);
    EXPECT_EQ(marked(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(SaveComplete(path, 1), unchanged);
    EXPECT_EQ(marked(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(doc.HasPendingChanges());

    // A partial save clears the changes of the items it wrote, and only those.
    edit("IFB3", "P002");
    doc.SetFlagsOnAllItems(0, kStatusArchived);
    portAlpha.SetFlags(kStatusArchived, 1);
    ASSERT_EQ(WriteSetupFileWithProgress(dir.File("part.mro"), 1, doc, 1), kSetupFileDone);
    EXPECT_EQ(marked(), (std::vector<bool>{true, false, true}));
}

// The write lets events through between blocks, and the link or a timer may
// change the setup then. A change made after its block was written is not
// in the file: it stays to be saved, and so does every other change of that
// save, rather than one counting as saved that the file lacks. The next save
// writes it and clears them all.
TEST_F(SetupFileErrors, AChangeMadeWhileTheFileIsWrittenStaysToBeSaved)
{
    CSystemAlpha& ifbAlpha = *doc.FindAlphaObject(2, 2, 0, 0);  // block 10
    CSystemAlpha& portAlpha = *doc.FindAlphaObject(0, 1, 0, 0); // block 18
    ifbAlpha.SetText("IFB2", 4, 0, 1);
    portAlpha.SetText("P001", 4, 0, 1);
    const std::vector<uint8_t> beforeLateEdit = SaveComplete(dir.File("before.mro"), 0);
    const std::string path = dir.File("show.mro");

    AtProgress progress(AtLastBlock, [&] { ifbAlpha.SetText("LATE", 4, 0, 1); });
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    EXPECT_EQ(WriteSetupFileWithProgress(path, 0, doc, 1, &progress), kSetupFileDone);
    doc.SetFlagsOnAllItems(0, kStatusArchived);
    EXPECT_EQ(FileBytes(path), beforeLateEdit) << "the late edit reached the file";
    EXPECT_EQ(ifbAlpha.GetText(4, 0).RawBytes(), "LATE");
    EXPECT_NE(ifbAlpha.IsModified(0), 0) << "the late edit counts as saved";
    EXPECT_NE(portAlpha.IsModified(0), 0);
    EXPECT_TRUE(doc.HasPendingChanges());

    const std::vector<uint8_t> saved = SaveComplete(path, 1);
    EXPECT_NE(saved, beforeLateEdit);
    EXPECT_EQ(ifbAlpha.IsModified(0), 0);
    EXPECT_EQ(portAlpha.IsModified(0), 0);
    EXPECT_FALSE(doc.HasPendingChanges());
}

// A pass lets events through between blocks; one that finds the setup it
// walks replaced as a whole meanwhile (the arrays rebuilt, the description
// changed) has walked two setups. A write then leaves the previous file in
// place and says so, a merge changes nothing and says so. A write's blocks
// follow the description's figures, family and capabilities; a merge's copy
// of the arrays only its figures and family. The status word, which every
// hello of the link brings up to date, and the profile's link settings,
// which the link rewrites when it comes back through the other controller,
// replace nothing.
TEST_F(SetupFileErrors, APassOverASetupReplacedUnderItFails)
{
    const AtScopeEnd descriptionBack([this] { CIntercom::Current() = description; });
    const auto ifbAlpha = [this] { return doc.FindAlphaObject(2, 2, 0, 0); };
    ifbAlpha()->SetText("MERG", 4, 0, 1);
    const std::string merged = dir.File("merged.mro");
    SaveComplete(merged);
    const std::string path = dir.File("show.mro");

    struct Case {
        const char* name;
        bool write;
        std::function<void()> meanwhile;
        bool replaced;
    };
    constexpr int kCapDescriptions = 13;
    const auto linkThroughPartner = [this] {
        SetString("qorvix", "NetAddress", "10.0.0.2");
        SetString("qorvix", "PartnerAddress", "10.0.0.1");
        SetString("qorvix", "ConnectToPartner", "Y");
    };
    const auto otherCapabilities = [] {
        CIntercom& icom = CIntercom::Current();
        icom.SetCapability(kCapDescriptions, !icom.HasCapability(kCapDescriptions));
    };
    const auto otherFamily = [] {
        CIntercom& icom = CIntercom::Current();
        icom.isMero = icom.isMero ? 0 : 1;
    };
    const Case cases[] = {
        {"write, the document rebuilt", true, [&] { doc.CreateDocumentData(0); }, true},
        {"write, the description resized", true, [] { ++CIntercom::Current().numPartyLines; }, true},
        {"write, other capabilities", true, otherCapabilities, true},
        {"write, another family", true, otherFamily, true},
        {"write, the status word changed", true, [] { CIntercom::Current().statusFlags ^= 0x02; }, false},
        {"write, the link settings rewritten", true, linkThroughPartner, false},
        {"merge, the document rebuilt", false, [&] { doc.CreateDocumentData(0); }, true},
        {"merge, the description resized", false, [] { CIntercom::Current().SetPortCount(8); }, true},
        {"merge, another family", false, otherFamily, true},
        {"merge, the status word changed", false, [] { CIntercom::Current().statusFlags ^= 0x02; }, false},
        {"merge, other capabilities", false, otherCapabilities, false},
        {"merge, the link settings rewritten", false, linkThroughPartner, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom::Current() = description;
        Reg().DeleteKey(Path("qorvix"));
        ASSERT_EQ(doc.CreateDocumentData(1), 1);
        PutBytes(path, good);
        prompt.asked.clear();
        int result;
        if (c.write) {
            AtProgress progress(AtLastBlock, c.meanwhile);
            doc.SetFlagsOnAllItems(1, kStatusArchived);
            result = WriteSetupFileWithProgress(path, 0, doc, 1, &progress);
            doc.SetFlagsOnAllItems(0, kStatusArchived);
        } else {
            CFileContents contents(CIntercom::Current());
            ASSERT_EQ(ScanSetupFile(merged, contents), kSetupFileDone);
            AtProgress progress(AtFirstBlockName, c.meanwhile);
            result = ReadSetupFileWithProgress(merged, 0, doc, contents, &progress);
        }
        ASSERT_NE(ifbAlpha(), nullptr);
        if (!c.replaced) {
            EXPECT_EQ(result, kSetupFileDone);
            EXPECT_TRUE(prompt.asked.empty());
            if (!c.write) {
                EXPECT_EQ(ifbAlpha()->GetText(4, 0).RawBytes(), "MERG");
                EXPECT_NE(ifbAlpha()->IsModified(0), 0) << "a merged item is a pending edit";
            }
            continue;
        }
        EXPECT_EQ(result, kSetupFileError);
        ASSERT_EQ(prompt.asked.size(), 1u);
        if (c.write) {
            EXPECT_EQ(prompt.asked[0].text, FormatText(kWriteFileErrorText, {path}) + "\n" +
                                                 kSetupReplacedWhileWrittenText);
            EXPECT_EQ(FileBytes(path), good) << "the previous file was replaced";
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
                EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        } else {
            EXPECT_EQ(prompt.asked[0].text, FormatText(kReadFileErrorText, {merged}) + "\n" +
                                                 kSetupReplacedWhileReadText);
            EXPECT_NE(ifbAlpha()->GetText(4, 0).RawBytes(), "MERG") << "the merge reached the replaced setup";
            EXPECT_FALSE(doc.HasPendingChanges());
        }
    }
}

TEST(SetupFileBackupName, ReplacesTheExtension)
{
    struct Case { const char* path; const char* backup; };
    const Case cases[] = {
        {"/d/setup.mro", "/d/setup.BAK"},
        {"/d/setup", "/d/setup.BAK"},
        {"/d.x/setup", "/d.x/setup.BAK"},
        {"/d/.hidden", "/d/.hidden.BAK"},
        {"/d/a.b.mro", "/d/a.b.BAK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(BackupFileName(c.path), c.backup);
    }
}

} // namespace
