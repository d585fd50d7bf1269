// Setup files made to make the program build huge documents or saves that
// cannot be written back, and saves that are killed midway: the file code is
// driven as Open and Save drive it, on real files.

#include "SetupFileFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PipeReaderWatch.h"
#include "icom/IntercomLimits.h"
#include "setup/BlockFile.h"
#include "model/Port.h"
#include "platform/TextFormat.h"

namespace {

namespace fs = std::filesystem;

class HostileFiles : public SetupFileFixture {
protected:
    HostileFiles()
    {
        doc.m_ports.Get(3)->ifbPriority = 2;
        good = SaveComplete(dir.File("good.mro"));
        description = CIntercom::Current();
    }

    // The open document and description are still those of good.mro.
    void ExpectNothingChanged()
    {
        EXPECT_EQ(SaveComplete(dir.File("after.mro")), good);
        EXPECT_TRUE(CIntercom::IsSameAs(CIntercom::Current(), description));
        EXPECT_EQ(doc.m_dmt102s.GetSize(), description.numPanels + 1);
    }

    // The file's names in the folder, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<uint8_t> good;
    CIntercom description;
};

std::vector<uint8_t> WithBlock(std::vector<uint8_t> file, uint16_t sig, uint16_t count)
{
    const uint8_t head[] = {'X', 'X', 'X', 'X', uint8_t(sig >> 8), uint8_t(sig), uint8_t(count >> 8), uint8_t(count),
                            0, 8};
    file.insert(file.end(), std::begin(head), std::end(head));
    file.resize(file.size() + BitmapBytes(count), 0); // no item present
    return file;
}

void PutWord(std::vector<uint8_t>& f, size_t at, uint16_t v)
{
    f[at] = uint8_t(v >> 8);
    f[at + 1] = uint8_t(v);
}

// A header and one block of 65535 panels (8.5 KB) once made Open build
// 65535 items of each panel family. Counts beyond what the description may
// hold are refused by the scan, with the read error, before anything is built.
TEST_F(HostileFiles, BlockCountsBeyondTheLimitsAreRefusedByTheScan)
{
    const std::vector<uint8_t> header(good.begin(), good.begin() + ptrdiff_t(ListBlocks(good).front().offset));
    struct Case { const char* name; uint16_t sig; uint16_t count; bool taken; };
    const Case cases[] = {
        {"DMT-102s at the limit", 33, uint16_t(IcomLimits::kMaxPanels), true},
        {"DMT-102s, 65535", 33, 0xFFFF, false},
        {"RWS-32s, 65535", 79, 0xFFFF, false},
        {"RWS and DMT descriptions, 65535", 86, 0xFFFF, false},
        {"MFL-32s, 65535", 89, 0xFFFF, false},
        {"MFL-32s, one beyond", 89, uint16_t(IcomLimits::kMaxPanels + 1), false},
        {"party lines at the limit", 6, uint16_t(IcomLimits::kMaxItems), true},
        {"party lines, one beyond", 6, uint16_t(IcomLimits::kMaxItems + 1), false},
        {"ports, one beyond", 5, uint16_t(kMaxPorts + 1), false},
        {"PGM listen sources, 65535", 91, 0xFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("hostile.mro");
        PutBytes(path, WithBlock(header, c.sig, c.count));
        prompt.asked.clear();
        CFileContents contents(CIntercom::Current());
        SetupFileError error;
        const int scanned = ScanSetupFile(path, contents, &error);
        if (c.taken) {
            EXPECT_EQ(scanned, kSetupFileDone) << error.detail;
            continue;
        }
        EXPECT_EQ(scanned, kSetupFileError);
        EXPECT_EQ(error.kind, SetupFileErrorKind::Read);
        EXPECT_NE(error.detail.find(std::to_string(c.count)), std::string::npos) << error.detail;
        EXPECT_EQ(Read(path, 1), kSetupFileError);
        ExpectNothingChanged();
    }
}

// Sizing values a save cannot write back (a keypanel record or a port's key
// labels longer than a block record, a dimension beyond its byte) are
// refused at Open; what is accepted at the limits saves and opens again.
TEST_F(HostileFiles, WhateverOpenAcceptsSaveWrites)
{
    const FileBlock sizing = [&] {
        for (const FileBlock& b : ListBlocks(good))
            if (b.signature == 84)
                return b;
        return FileBlock{};
    }();
    ASSERT_EQ(sizing.signature, 84);
    // The record follows the block header and its presence byte.
    const size_t record = sizing.offset + kSetupBlockHeaderSize + 1;
    constexpr size_t kPanelsPerPort = 56, kPagesPerPort = 58, kKeysPerPage = 60, kTalk = 62, kListen = 64;
    constexpr size_t kSLFunctions = 38;
    struct Case {
        const char* name;
        std::vector<std::pair<size_t, uint16_t>> words;
        bool taken;
    };
    const Case cases[] = {
        {"keys and pages at the limit", {{kKeysPerPage, 255}, {kPagesPerPort, 20}, {kTalk, 1}, {kListen, 1}}, true},
        {"panels per port at the limit", {{kPanelsPerPort, 255}}, true},
        {"functions per list at the limit", {{kSLFunctions, 255}}, true},
        {"pages and keys of 65535", {{kKeysPerPage, 0xFFFF}, {kPagesPerPort, 0xFFFF}}, false},
        {"keys per page beyond a byte", {{kKeysPerPage, 256}}, false},
        {"panels per port beyond a byte", {{kPanelsPerPort, 256}}, false},
        {"talk levels beyond a byte", {{kTalk, 300}}, false},
        {"keypanel record beyond a block", {{kKeysPerPage, 200}, {kPagesPerPort, 40}}, false},
        {"functions per list beyond", {{kSLFunctions, 256}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> f = good;
        for (const auto& [offset, value] : c.words)
            PutWord(f, record + offset, value);
        const std::string path = dir.File("sized.mro");
        PutBytes(path, f);
        prompt.asked.clear();
        if (!c.taken) {
            EXPECT_EQ(Read(path, 1), kSetupFileError);
            ASSERT_EQ(prompt.asked.size(), 1u);
            EXPECT_NE(prompt.asked[0].text.find("beyond what the program can hold"), std::string::npos)
                << prompt.asked[0].text;
            ExpectNothingChanged();
            continue;
        }
        ASSERT_EQ(Read(path, 1), kSetupFileDone);
        const std::vector<uint8_t> saved = SaveComplete(dir.File("resaved.mro"));
        ASSERT_EQ(Read(dir.File("resaved.mro"), 1), kSetupFileDone);
        EXPECT_EQ(SaveComplete(dir.File("again.mro")), saved);
        EXPECT_TRUE(prompt.asked.empty());
        // Back to the starting point for the next row.
        ASSERT_EQ(Read(dir.File("good.mro"), 1), kSetupFileDone);
    }
}

TEST_F(HostileFiles, NewFilesArePrivateAndExistingOnesKeepTheirMode)
{
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    const std::string fresh = dir.File("fresh.mro");
    ASSERT_EQ(BackupAndWriteSetupFile(fresh, 0, 0, doc, true), kSetupFileDone);
    struct stat st {};
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    const std::string shared = dir.File("shared.mro");
    PutBytes(shared, good);
    ASSERT_EQ(chmod(shared.c_str(), 0640), 0);
    ASSERT_EQ(BackupAndWriteSetupFile(shared, 0, 0, doc, true), kSetupFileDone);
    ASSERT_EQ(stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The backup is the previous file itself, with its mode.
    ASSERT_EQ(stat(dir.File("shared.BAK").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FileBytes(dir.File("shared.BAK")), good);
}

// Temporary files of killed saves of the same target go at the next save;
// one a running save holds, names of other files and other targets stay.
TEST_F(HostileFiles, StaleTemporaryFilesGoAtTheNextSave)
{
    const std::string path = dir.File("show.mro");
    PutBytes(path, good);
    const std::vector<std::string> stale = {".show.mro.AbC123", ".show.mro.zz9ZZ9", ".show.BAK.Q1w2E3"};
    const std::vector<std::string> kept = {".show.mro.held01", ".show.mro.notours", ".other.mro.AbC123",
                                           "show.mro.AbC123"};
    for (const auto& n : stale)
        PutBytes(dir.File(n), std::vector<uint8_t>(100, 7));
    for (const auto& n : kept)
        PutBytes(dir.File(n), std::vector<uint8_t>(100, 7));
    fs::create_directory(dir.File(".show.mro.folder"));
    // A save in progress holds its temporary file locked.
    const int held = open(dir.File(".show.mro.held01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    doc.SetFlagsOnAllItems(1, kStatusArchived);
    ASSERT_EQ(BackupAndWriteSetupFile(path, 0, 0, doc, true), kSetupFileDone);
    close(held);
    for (const auto& n : stale)
        EXPECT_FALSE(fs::exists(dir.File(n))) << n;
    for (const auto& n : kept)
        EXPECT_TRUE(fs::exists(dir.File(n))) << n;
    EXPECT_TRUE(fs::is_directory(dir.File(".show.mro.folder")));
    EXPECT_EQ(FileBytes(dir.File("show.BAK")), good);
}

// A child process saves the same document in a loop, with backups, and is
// killed at a random moment, a fixed number of times: the target and the
// backup are always complete, and the next save leaves no temporary file.
TEST_F(HostileFiles, SaveKilledAtRandomMomentsLeavesCompleteFiles)
{
    constexpr int kTrials = 24;
    const std::string path = dir.File("probe.mro");
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    ASSERT_EQ(BackupAndWriteSetupFile(path, 0, 0, doc, true), kSetupFileDone);
    const std::vector<uint8_t> reference = FileBytes(path);
    // How long one save takes here decides how far apart the kills land.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(BackupAndWriteSetupFile(path, 0, 0, doc, true), kSetupFileDone);
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    std::mt19937 random(12345);
    std::uniform_int_distribution<long long> delay(0, 3 * std::max<long long>(saveTime.count(), 1000));

    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            bool told = false;
            for (;;) {
                if (BackupAndWriteSetupFile(path, 0, 0, doc, true) != kSetupFileDone)
                    _exit(3);
                if (!told) {
                    told = write(ready[1], "r", 1) == 1;
                    // Saves from here on are the ones the kill lands in.
                }
            }
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";

        EXPECT_EQ(FileBytes(path), reference);
        EXPECT_EQ(FileBytes(dir.File("probe.BAK")), reference);
    }

    // Whatever the kills left behind, the next save takes it away.
    ASSERT_EQ(BackupAndWriteSetupFile(path, 0, 0, doc, true), kSetupFileDone);
    std::vector<std::string> names = Names();
    std::erase_if(names, [](const std::string& n) { return n == "good.mro"; });
    EXPECT_EQ(names, (std::vector<std::string>{"probe.BAK", "probe.mro"}));
    EXPECT_EQ(FileBytes(path), reference);
}

// What is no file under a setup or block file's name is refused at once
// with the reader's own words, never waited on: a pipe would hold open()
// until a writer came.
TEST_F(HostileFiles, ReadersRefuseWhatIsNoFileAtOnce)
{
    const std::string pipe = dir.File("pipe.mro");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir.File("folder.mro");
    ASSERT_TRUE(fs::create_directory(folder));
    const PipeReaderWatch watch(pipe);
    struct Case {
        std::string path;
        const char* detail;
    };
    const Case cases[] = {
        {pipe, "Not a regular file."},
        {"/dev/null", "Not a regular file."},
        {folder, "The name is a folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SetupFileReader reader;
        EXPECT_FALSE(reader.Open(c.path));
        EXPECT_EQ(reader.Error().kind, SetupFileErrorKind::Open);
        EXPECT_EQ(reader.Error().detail, c.detail);
        std::vector<uint8_t> data;
        std::string error;
        EXPECT_FALSE(ReadBlockFile(c.path, "MEROedit", 1, 1024, data, error));
        EXPECT_EQ(error, FormatText(kBlockFileWrongType, {c.path}));
    }
    EXPECT_FALSE(watch.ReaderSeen()) << "a pipe was opened and waited on";
}

} // namespace
