/*
 * Checks that SNMP settings survive a save and a load, and that a failure on either side loses
 * nothing. Each test starts from the same sample settings, encodes them to one fixed-size block,
 * and compares blocks instead of single fields. Reader tests assemble files by hand from a header
 * plus blocks, so they can bend one byte or length at a time. The fixture gives each test its own
 * folder, target path and error string. Change marks are followed throughout, because they decide
 * what still counts as unsaved.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "BlockFileBytes.h"
#include "TempDir.h"
#include "setup/SNMPFile.h"

// Community strings are secrets: these tests compare them without printing
// them (EXPECT_TRUE rather than EXPECT_EQ).

namespace {

// The result already carries change marks: m_bChanged is true before any write. The writer and
// reader error tests depend on that, since they check that a failure leaves it set.
CSNMPSettings Sample()
{
    CSNMPSettings s;
    s.SetName("studio", true);
    s.SetLocation("rack 3", true);
    s.SetContact("ops", true);
    s.SetReadCommunity("r-comm", true);
    s.SetWriteCommunity("w-comm", true);
    s.SetTrapCommunity("t-comm", true);
    s.m_bUseValidHosts = 1;
    s.AddValidHost(0xC0A80001, true);
    s.AddTrapTarget(0x0A000001, true);
    s.AddTrapTarget(0x0A000002, true);
    return s;
}

// Takes its argument by value, so encoding works on a copy and cannot disturb the marks or data of
// the object a test is still checking.
std::vector<uint8_t> Encoded(CSNMPSettings s)
{
    std::vector<uint8_t> out(CSNMPSettings::kBlockSize);
    s.Encode(out, false);
    return out;
}

std::vector<uint8_t> SNMPHeader()
{
    const auto h = BuildBlockFileHeader(kSNMPFileTitle);
    return std::vector<uint8_t>(h.begin(), h.end());
}

class SNMPFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // Initialised from dir, so dir must stay declared before it.
    std::string path = dir.File("studio.qxs");
    std::string error;
};

TEST_F(SNMPFileTest, RoundTripOf1268Bytes)
{
    CSNMPSettings saved = Sample();
    ASSERT_TRUE(WriteSNMPFile(path, saved, true, error)) << error;
    EXPECT_FALSE(saved.m_bChanged);
    EXPECT_FALSE(saved.m_bReadCommunityChanged);

    const std::vector<uint8_t> bytes = FileBytes(path);
    // 256 header bytes, 6 bytes of block header and 1006 bytes of settings: 256 + 6 + 1006 = 1268.
    ASSERT_EQ(bytes.size(), 1268u);
    const std::string text(bytes.begin(), bytes.begin() + 256);
    EXPECT_EQ(text.rfind("SNMP Configuration file\r\nCreated with ", 0), 0u);
    EXPECT_NE(text.find("\r\nBuild Date:  "), std::string::npos);
    EXPECT_EQ(text.substr(250), "-F-EOH");
    // Block header in little-endian order: a 16-bit kind of 1, then a 32-bit length, where EE 03
    // 00 00 is 0x03EE = 1006.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 256, bytes.begin() + 262)),
              (std::vector<uint8_t>{1, 0, 0xEE, 0x03, 0, 0}));
    EXPECT_TRUE(std::vector<uint8_t>(bytes.begin() + 262, bytes.end()) == Encoded(saved));

    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Owner-only access, because the file holds the community strings.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    for (bool changed : {true, false}) {
        SCOPED_TRACE(changed);
        CSNMPSettings loaded;
        ASSERT_TRUE(ReadSNMPFile(path, loaded, changed, error)) << error;
        // Must hold for both values of changed: the marks are not part of the encoded block.
        EXPECT_TRUE(Encoded(loaded) == Encoded(saved));
        EXPECT_EQ(bool(loaded.m_bChanged), changed);
        EXPECT_EQ(bool(loaded.m_bWriteCommunityChanged), changed);
        ASSERT_EQ(loaded.GetTrapTargetCount(), 2);
        EXPECT_EQ(loaded.GetTrapTarget(1), 0x0A000002u);
    }

    // Saved in ONLINE mode the marks stay for Apply.
    CSNMPSettings pending = Sample();
    ASSERT_TRUE(WriteSNMPFile(path, pending, false, error)) << error;
    EXPECT_TRUE(pending.m_bChanged);
    EXPECT_TRUE(pending.m_bTrapCommunityChanged);
}

TEST_F(SNMPFileTest, AcceptedLayouts)
{
    CSNMPSettings sample = Sample();
    const std::vector<uint8_t> block = Encoded(sample);
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    std::vector<uint8_t> p = SNMPHeader();
    p[251] = 'P';
    PutBlock(p, 1, 1006, block);
    std::vector<uint8_t> skipped = SNMPHeader();
    PutBlock(skipped, 2, 5, {9, 9, 9, 9, 9});
    PutBlock(skipped, 1, 1006, block);
    // The first 1006 bytes count and the 94 bytes of 0xAB after them are ignored. The 3-byte kind
    // 1 block that follows would be too short by itself, so this also shows that reading ends with
    // the first kind 1 block.
    std::vector<uint8_t> longer = SNMPHeader();
    std::vector<uint8_t> padded = block;
    padded.resize(1100, 0xAB);
    PutBlock(longer, 1, 1100, padded);
    PutBlock(longer, 1, 3, {1, 2, 3});
    const Case cases[] = {{"P at byte 251", p}, {"a kind-2 block skipped", skipped}, {"a longer block", longer}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutBytes(path, c.bytes);
        CSNMPSettings loaded;
        ASSERT_TRUE(ReadSNMPFile(path, loaded, false, error)) << error;
        EXPECT_TRUE(Encoded(loaded) == block);
    }
    // The old extension is read the same way.
    const std::string old = dir.File("studio.vnx");
    PutBytes(old, skipped);
    CSNMPSettings loaded;
    EXPECT_TRUE(ReadSNMPFile(old, loaded, false, error)) << error;
}

TEST_F(SNMPFileTest, ReaderErrorsChangeNothing)
{
    CSNMPSettings sample = Sample();
    const std::vector<uint8_t> block = Encoded(sample);
    std::vector<uint8_t> good = SNMPHeader();
    PutBlock(good, 1, 1006, block);

    std::vector<uint8_t> badCrc = good;
    badCrc[262 + 10] ^= 0xFF;
    std::vector<uint8_t> shortBlock = SNMPHeader();
    PutBlock(shortBlock, 1, 1005, std::vector<uint8_t>(block.begin(), block.end() - 1));
    std::vector<uint8_t> noKind1 = SNMPHeader();
    PutBlock(noKind1, 2, 4, {1, 2, 3, 4});
    std::vector<uint8_t> overlong = SNMPHeader();
    // A 32-bit sum would wrap here: 262 + 0xFFFFFFF0 gives 246, which looks like a position inside
    // this 264-byte file. The length has to be compared with the bytes that remain.
    PutBlock(overlong, 2, 0xFFFFFFF0u, {1, 2});
    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[0] = 'A';
    std::vector<uint8_t> wrongMark = good;
    wrongMark[251] = 'X';
    std::vector<uint8_t> wrongEnd = good;
    wrongEnd[255] = 'X';

    const std::string corrupted = "This file contains errors or is corrupted.";
    const std::string wrongType = path + " is not the correct file type.";
    struct Case { const char* name; std::vector<uint8_t> bytes; std::string error; };
    // The header decides the message: a file whose header is cut or wrong is the wrong type, while
    // one with a good header and bad or absent blocks is corrupted.
    const Case cases[] = {
        {"CRC fails", badCrc, corrupted},
        {"kind 1 block shorter than 1006", shortBlock, corrupted},
        {"end of file before kind 1", noKind1, corrupted},
        {"length past the end", overlong, corrupted},
        {"cut inside the block", std::vector<uint8_t>(good.begin(), good.end() - 1), corrupted},
        {"only the header", SNMPHeader(), corrupted},
        {"not SNMP", wrongMagic, wrongType},
        {"byte 251", wrongMark, wrongType},
        {"-EOH", wrongEnd, wrongType},
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 100), wrongType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutBytes(path, c.bytes);
        // Starts out marked as changed while the read asks for unmarked settings, so a reader that
        // touched the marks before failing would be caught.
        CSNMPSettings held = Sample();
        EXPECT_FALSE(ReadSNMPFile(path, held, false, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(Encoded(held) == block) << "nothing changed";
        EXPECT_TRUE(held.m_bChanged);
    }

    CSNMPSettings held;
    EXPECT_FALSE(ReadSNMPFile("", held, false, error));
    EXPECT_EQ(error, "No filename specified.");
    EXPECT_FALSE(ReadSNMPFile(dir.File("missing.qxs"), held, false, error));
    EXPECT_EQ(error, "File '" + dir.File("missing.qxs") + "' not found.");
}

TEST_F(SNMPFileTest, WriterErrorsKeepTheMarksAndTheOldFile)
{
    CSNMPSettings settings = Sample();
    EXPECT_FALSE(WriteSNMPFile("", settings, true, error));
    EXPECT_EQ(error, "No filename specified.");

    const std::string missing = dir.File("missing/studio.qxs");
    EXPECT_FALSE(WriteSNMPFile(missing, settings, true, error));
    EXPECT_EQ(error, "Could not open/create file '" + missing + "' for writing.");
    EXPECT_TRUE(settings.m_bChanged);

    // A folder in the target's place: the rename fails, nothing is left.
    std::filesystem::create_directory(path);
    EXPECT_FALSE(WriteSNMPFile(path, settings, true, error));
    EXPECT_EQ(error, "Could not open/create file '" + path + "' for writing.");
    EXPECT_TRUE(settings.m_bChanged);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    // The one entry is the folder at path. A leftover temporary file, or a "missing" folder
    // created by the earlier attempt, would raise the count.
    EXPECT_EQ(entries, 1u);
}

} // namespace
