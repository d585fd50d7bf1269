/*
 * Tests how day logs are named, read and shown. A log is a sequence of 72-byte records, and a mask
 * picks the characters of each record that make up its line. The mask comes from the settings or
 * from a default chosen by the size of the alphas. Reading applies it to a range of records, and
 * the line cache holds such a range and moves it as the list scrolls. Several tests use the log
 * writers' own output, so a change of record layout on either side is noticed.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "LocalTime.h"
#include "TempDir.h"
#include "TextBytes.h"
#include "comm/IntercomLog.h"
#include "diagnostics/LogRecords.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/ServerLog.h"

namespace {

// An intercom line with 8-character alphas, fields where the masks pick them.
constexpr const char* kIntercomLine8 =
    "250314 14250133 KEY ALPHA678 01 02 003 BETA5678 07 rest-not-shown-here-x";
// The same event with 4-character alphas.
constexpr const char* kIntercomLine4 =
    "250314 14250133 KEY ALPH 01 02 003 BETA 07 rest-not-shown-here-xxxxxxxxx";

} // namespace

// The viewer must find the file the writer made, so both have to derive the same name. The writer
// takes the day from the line's own date, 250314, and not from the clock time passed with it,
// which lies in 2026.
TEST(LogRecords, FileNames)
{
    EXPECT_EQ(LogFileName(LogKind::Intercom, 2025, 3, 4), "20250304.log");
    EXPECT_EQ(LogFileName(LogKind::Server, 2025, 12, 31), "20251231.srv");
    EXPECT_EQ(LogFilePath("/var/log", LogKind::Server, 2025, 3, 4), "/var/log/20250304.srv");
    EXPECT_EQ(LogFilePath("/var/log/", LogKind::Intercom, 2025, 3, 4), "/var/log/20250304.log");
    EXPECT_EQ(LogFilePath("", LogKind::Intercom, 2025, 3, 4), "20250304.log");
    // The intercom log's writer and the viewer agree on the day file.
    EXPECT_EQ(CIntercomLog::FileNameForLine(TextBytes(kIntercomLine8), LocalTimeAt(2026, 1, 1, 0, 0, 0)),
              LogFileName(LogKind::Intercom, 2025, 3, 14));
}

TEST(LogRecords, MaskLanguage)
{
    // The masks pick bytes by position, so both sample lines have to be exactly one record long.
    ASSERT_EQ(std::string_view(kIntercomLine8).size(), kLogRecordSize);
    ASSERT_EQ(std::string_view(kIntercomLine4).size(), kLogRecordSize);
    const std::string server = FormatServerLogLine("1,Entering SERVER mode.", LocalTimeAt(2025, 3, 14, 14, 25, 1));
    const std::string all72(72, 'x');
    struct Case {
        const char* name;
        std::string record;
        std::string mask;
        std::string shown;
    };
    // In a mask, x shows the next byte of the record, y skips one, and a backslash shows the
    // character after it without using a byte. Any other character is copied. So \\y\yx on AB
    // gives a backslash, skips A, then gives y and B. Past the end of the record x adds nothing,
    // but literals still appear.
    const Case cases[] = {
        {"server default", server, LogMask::kServerDefault, "[14:25:01] [1] - Entering SERVER mode."},
        {"intercom, 4-character alphas", kIntercomLine4, LogMask::kIntercomDefault,
         "[14:25:01.33] [KEY-ALPH] [01-02-003-BETA] [07]"},
        {"8-character alphas, size 4", kIntercomLine8, LogMask::kIntercom4Default,
         "[14:25:01.33] [KEY-ALPH] [01-02-003-BETA] [07]"},
        {"8-character alphas, size 6", kIntercomLine8, LogMask::kIntercom6Default,
         "[14:25:01.33] [KEY-ALPHA6] [01-02-003-BETA56] [07]"},
        {"8-character alphas, size 8", kIntercomLine8, LogMask::kIntercom8Default,
         "[14:25:01.33] [KEY-ALPHA678] [01-02-003-BETA5678] [07]"},
        {"escaped x uses no byte", "AB", "\\xx", "xA"},
        {"escaped backslash and y", "AB", "\\\\y\\yx", "\\yB"},
        {"other characters are literal", "AB", "<x>", "<A>"},
        {"trailing blanks removed", "A  B", "xxx   ", "A"},
        {"mask beyond 72 bytes stops at the record's end", all72.substr(0, 71) + "Z", std::string(71, 'y') + "xxxx]",
         "Z]"},
        {"skips beyond the end take nothing", "AB", "yyyyyx-", "-"},
        {"lone trailing backslash outputs nothing", "AB", "x\\", "A"},
        {"empty mask", "AB", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeLogRecord(TextBytes(c.record), c.mask), c.shown);
    }
}

TEST(LogRecords, DisplayTextIsPlain)
{
    struct Case {
        std::string decoded, shown;
    };
    // Zero bytes at the end disappear and control characters turn into blanks. Each byte outside
    // ASCII becomes its own question mark, so a two-byte UTF-8 letter gives two. The first case
    // passes its length because the literal would otherwise end at the first zero.
    const Case cases[] = {
        {std::string("AB\0\0\0", 5), "AB"},   // zero padding of the intercom log
        {"A\tB\rC\nD\x1b[2J", "A B C D [2J"}, // no control character reaches the list
        {"caf\xc3\xa9", "caf??"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogDisplayText(c.decoded), c.shown);
}

TEST(LogRecords, MaskChoice)
{
    struct Size {
        bool userChooses;
        int stored, intercom, size;
    };
    // A stored size counts only if the user may choose, and a value such as 9 or 16 then falls
    // back to 4. Without that choice the intercom's own size applies, whatever is stored.
    const Size sizes[] = {{true, 6, 8, 6}, {true, 9, 8, 4}, {true, 16, 8, 4}, {false, 9, 8, 8}, {false, 6, 4, 4}};
    for (const auto& c : sizes)
        EXPECT_EQ(LogAlphaSize(c.userChooses, c.stored, c.intercom), c.size) << c.stored;

    struct Choice {
        bool eight;
        int size;
        std::string name;
    };
    // Without 8-character alphas the size is ignored. With them, 16 shares the mask of 8, and
    // sizes that have no mask of their own, such as 5 and 10, use the one for 4.
    const Choice choices[] = {
        {false, 8, "DefaultLogMask"}, {true, 4, "DefaultLogMask4"},  {true, 5, "DefaultLogMask4"},
        {true, 6, "DefaultLogMask6"}, {true, 8, "DefaultLogMask8"},  {true, 16, "DefaultLogMask8"},
        {true, 10, "DefaultLogMask4"},
    };
    for (const auto& c : choices)
        EXPECT_EQ(IntercomLogMaskChoice(c.eight, c.size).name, c.name) << c.eight << "/" << c.size;
    EXPECT_EQ(std::string(ServerLogMaskChoice().name), "ServerLogMask");

    const LogMaskChoice choice = IntercomLogMaskChoice(true, 6);
    // 255 characters is the longest mask accepted; one more and the default belonging to the
    // choice replaces it.
    EXPECT_EQ(UsableLogMask(std::string(255, 'x'), choice), std::string(255, 'x'));
    EXPECT_EQ(UsableLogMask(std::string(256, 'x'), choice), LogMask::kIntercom6Default);
}

TEST(LogRecords, ReadingDayFiles)
{
    TempDir dir;
    const std::tm day = LocalTimeAt(2025, 3, 14, 9, 0, 0);

    // Written by the intercom log's own writer: zero-padded records.
    CIntercomLog log(dir.Path());
    ASSERT_TRUE(log.Append(TextBytes(kIntercomLine4), day));
    // This line is only 14 characters long, so the writer fills the rest of the record with zero
    // bytes.
    ASSERT_TRUE(log.Append(TextBytes("250314 1425013"), day));
    const std::string path = LogFilePath(dir.Path(), LogKind::Intercom, 2025, 3, 14);
    ASSERT_EQ(log.CurrentFile(), path);
    LogLines lines = ReadLogLines(path, LogMask::kIntercomDefault, 0, 257);
    EXPECT_TRUE(lines.opened);
    EXPECT_EQ(lines.lineCount, 2u);
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_EQ(lines.lines[0], "[14:25:01.33] [KEY-ALPH] [01-02-003-BETA] [07]");
    // The missing fields show as blanks between the mask's literal brackets, which keeps the
    // columns in place.
    EXPECT_EQ(LogDisplayText(lines.lines[1]), "[14:25:01.3 ] [   -    ] [  -  -   -    ] [  ]");

    // A window from line 1 on, and a window beyond the end.
    EXPECT_EQ(ReadLogLines(path, "x", 1, 10).lines, std::vector<std::string>{"2"});
    EXPECT_TRUE(ReadLogLines(path, "x", 5, 10).lines.empty());

    struct Case {
        const char* name;
        size_t bytes;
        size_t count;
    };
    // Only whole records count: 100 / 72 gives 1, 71 / 72 gives 0 and 144 / 72 gives 2.
    const Case sizes[] = {{"empty", 0, 0}, {"100 bytes: one line", 100, 1}, {"just short", 71, 0}, {"two", 144, 2}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(std::string(c.name) + ".log");
        std::ofstream(file, std::ios::binary) << std::string(c.bytes, 'a');
        const LogLines read = ReadLogLines(file, "x", 0, 257);
        EXPECT_EQ(read.lineCount, c.count);
        EXPECT_EQ(read.lines.size(), c.count);
        EXPECT_EQ(CountLogRecords(file), c.count);
    }

    const std::string missing = dir.File("20250315.srv");
    const LogLines none = ReadLogLines(missing, LogMask::kServerDefault, 0, 257);
    EXPECT_FALSE(none.opened);
    // The two placeholder lines count as lines for the list, while CountLogRecords still reports 0
    // for the same path. Only the opened flag tells them from real entries.
    EXPECT_EQ(none.lineCount, 2u);
    EXPECT_EQ(none.lines, (std::vector<std::string>{"< -- >", "  No log entries in " + missing}));
    EXPECT_EQ(CountLogRecords(missing), 0u);
    EXPECT_FALSE(ReadLogLines(dir.Path(), "x", 0, 257).opened) << "a folder is no log file";
}

TEST(LogRecords, LineCacheFollowsTheList)
{
    TempDir dir;
    const std::string path = dir.File("20250314.log");
    {
        // The stream lives in an inner block so that it is closed, and all records are on disk,
        // before the cache reads the file.
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 5000; ++i) {
            std::string record = std::to_string(10000 + i).substr(1);
            record.resize(kLogRecordSize - 2, ' ');
            out << record << "\r\n";
        }
    }
    CLogLineCache cache;
    cache.Open(path, "xxxx");
    EXPECT_EQ(cache.LineCount(), 5000u);
    EXPECT_EQ(cache.Cached(), CLogLineCache::kLoadLines);
    EXPECT_EQ(cache.Line(255), "0255");
    EXPECT_EQ(cache.Base(), 0u) << "inside the window: no reload";

    struct Step {
        const char* name;
        size_t hintFrom, hintTo, line, base;
    };
    // The steps build on one another, as each starts from the window the last one left. A line
    // beyond the window is loaded with 128 lines before it: 1000 - 128 = 872 and 4999 - 128 =
    // 4871. A line before the window becomes its first line.
    const Step steps[] = {
        {"jump to line 1000: reloaded around it", 0, 0, 1000, 872},
        {"a hint inside the window keeps it", 900, 950, 950, 872},
        {"a hint beyond centres the window", 1200, 1240, 1240, 1180},
        {"a line before the window starts it", 1180, 1180, 100, 100},
        {"the last line", 100, 100, 4999, 4871},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        cache.Hint(s.hintFrom, s.hintTo);
        EXPECT_EQ(cache.Line(s.line), std::to_string(10000 + s.line).substr(1));
        EXPECT_EQ(cache.Base(), s.base);
    }
    EXPECT_EQ(cache.Line(5000), "") << "beyond the file";

    EXPECT_FALSE(cache.CountChanged());
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the next check.
        std::ofstream(path, std::ios::binary | std::ios::app) << std::string(71, 'a');
    }
    EXPECT_FALSE(cache.CountChanged()) << "a partial record is not a line yet";
    {
        // This byte completes the 72 and makes record 5001.
        std::ofstream(path, std::ios::binary | std::ios::app) << 'a';
    }
    EXPECT_TRUE(cache.CountChanged());
    // The cache takes over the new count when it loads again.
    cache.Load();
    EXPECT_EQ(cache.LineCount(), 5001u);

    // A missing day shows its two lines; its file appearing is a change.
    const std::string next = dir.File("20250315.log");
    cache.Open(next, "xxxx");
    EXPECT_EQ(cache.LineCount(), 2u);
    EXPECT_EQ(cache.Line(1), "  No log entries in " + next);
    // The list has two lines and the file no records, yet this is no change: the placeholder lines
    // must not be compared with the record count.
    EXPECT_FALSE(cache.CountChanged());
    std::ofstream(next, std::ios::binary) << std::string(72, 'b');
    EXPECT_TRUE(cache.CountChanged());
}

TEST(LogRecords, MaskFromTheIntercomSettings)
{
    TempDir dir;
    Registry registry(dir.File("settings.reg"));
    // The profile functions work on the registry set here, so the test uses its own settings file.
    SetProfileRegistry(&registry);
    const LogMaskChoice choice = IntercomLogMaskChoice(true, 8);
    const std::string section = IntercomSection(kLogMaskSection);
    // Nothing is stored yet, so loading returns the default and also saves it, which the next line
    // reads back.
    EXPECT_EQ(LoadLogMask(choice), LogMask::kIntercom8Default);
    EXPECT_EQ(ReadProfileString(section, choice.name, ""), LogMask::kIntercom8Default) << "default written back";
    WriteProfileString(section, choice.name, "x\\y");
    EXPECT_EQ(LoadLogMask(choice), "x\\y");
    // 300 characters exceed the limit of 255, so the stored text is passed over in favour of the
    // default.
    WriteProfileString(section, choice.name, std::string(300, 'x'));
    EXPECT_EQ(LoadLogMask(choice), LogMask::kIntercom8Default);
    // The registry is a local object; the pointer has to be cleared before it is destroyed, or
    // later profile calls would use a dead object.
    SetProfileRegistry(nullptr);
}
