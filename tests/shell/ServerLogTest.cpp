#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "LocalTime.h"
#include "TempDir.h"
#include "comm/IntercomLog.h"
#include "shell/ServerLog.h"

TEST(ServerLog, LinesAreAlwaysSeventyTwoBytes)
{
    const std::tm when = LocalTimeAt(2026, 3, 9, 7, 5, 4);
    const std::string longText = "3,Request for non-existent file: " + std::string(60, 'x');
    struct Case { const char* name; std::string text; std::string body; };
    const Case cases[] = {
        {"short, padded", "1,Entering SERVER mode.", "1,Entering SERVER mode."},
        {"longer than 56, cut", longText, longText.substr(0, 56)},
        {"exactly 56", std::string(56, 'y'), std::string(56, 'y')},
        {"control characters left out", "3,Request for non-existent file: a\r\nb\x1b.mro",
         "3,Request for non-existent file: ab.mro"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = FormatServerLogLine(c.text, when);
        ASSERT_EQ(line.size(), kServerLogLineSize);
        EXPECT_EQ(line.substr(0, 14), "260309,070504,");
        std::string body = c.body;
        body.resize(56, ' ');
        EXPECT_EQ(line.substr(14, 56), body);
        EXPECT_EQ(line.substr(70), "\r\n");
    }
}

TEST(ServerLog, DayFileFromTheLineOrToday)
{
    const std::tm today = LocalTimeAt(2031, 12, 24, 0, 0, 0);
    struct Case { const char* name; std::string line; const char* file; };
    const Case cases[] = {
        {"dated line", FormatServerLogLine("1,x", LocalTimeAt(2026, 1, 2, 3, 4, 5)), "20260102.srv"},
        {"not digits", "2601a2,000000,1,x", "20311224.srv"},
        {"too short", "2601", "20311224.srv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServerLogFileName(c.line, today), c.file);
    }
}

TEST(ServerLog, ServerAndIntercomLinesShareTheDayFileWriter)
{
    TempDir dir;
    CIntercomLog server(dir.Path(), kServerLogExtension);
    const std::tm today = LocalTimeAt(2026, 5, 6, 1, 2, 3);
    const std::string a = FormatServerLogLine("0,Application was launched.", today);
    const std::string b = FormatServerLogLine("1,Entering SERVER mode.", today);
    for (const std::string& line : {a, b})
        EXPECT_TRUE(server.Append(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()), line.size()),
                                  today));
    EXPECT_EQ(server.CurrentFile(), dir.File("20260506.srv"));
    std::ifstream in(dir.File("20260506.srv"), std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, a + b);
    EXPECT_FALSE(std::filesystem::exists(dir.File("20260506.log")));
}

TEST(ServerLog, FolderCheckAndFallback)
{
    TempDir dir;
    EXPECT_TRUE(IsLogFolderUsable(dir.Path()));
    EXPECT_FALSE(std::filesystem::exists(dir.File(kLogProbeFileName))) << "the probe is removed";
    EXPECT_FALSE(IsLogFolderUsable(dir.File("missing")));
    // A probe name taken by a link is not followed.
    std::filesystem::create_symlink(dir.File("elsewhere"), dir.File(kLogProbeFileName));
    EXPECT_FALSE(IsLogFolderUsable(dir.Path()));
    EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere")));
    EXPECT_EQ(LogFolderOrCurrent(""), ".");
    EXPECT_EQ(LogFolderOrCurrent(dir.Path()), dir.Path());
}
