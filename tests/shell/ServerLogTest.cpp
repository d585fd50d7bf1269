/*
 * Checks the server's log, from the text of one line to the file it ends up in.
 * FormatServerLogLine builds a record of fixed length, ServerLogFileName picks the day file from
 * the date at its start, and CIntercomLog, given the .srv extension, appends it. IsLogFolderUsable
 * tries a folder by creating and removing a probe file. The last test runs both kinds of log line
 * and the probe against pipes and links at the file's name, where the writers must fail at once
 * and leave things as they were.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "LocalTime.h"
#include "PipeReaderWatch.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "comm/IntercomLog.h"
#include "shell/ServerLog.h"

// A line is 72 bytes: 14 for date and time with their commas, 56 for the text, 2 for the line end.
// Readers can count on this only if long texts are cut and short ones padded.
TEST(ServerLog, LinesAreAlwaysSeventyTwoBytes)
{
    const std::tm when = LocalTimeAt(2026, 3, 9, 7, 5, 4);
    // The fixed part has 33 characters and the tail 60, so of these 93 the line keeps the first
    // 56, which leaves 23 of the x.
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
        // Short bodies are filled with blanks up to 56, so the line end is at offset 70 whatever
        // the text.
        body.resize(56, ' ');
        EXPECT_EQ(line.substr(14, 56), body);
        EXPECT_EQ(line.substr(70), "\r\n");
    }
}

TEST(ServerLog, DayFileFromTheLineOrToday)
{
    const std::tm today = LocalTimeAt(2031, 12, 24, 0, 0, 0);
    struct Case { const char* name; std::string line; const char* file; };
    // The first six characters give the day when all of them are digits: 260102 becomes 20260102.
    // If one is not a digit or the line is too short, the date passed as today is used, so such a
    // line is still logged somewhere.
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
    // The second Append has to add to the day file and not start it over, which the comparison
    // with a + b below shows.
    for (const std::string& line : {a, b})
        EXPECT_TRUE(server.Append(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()), line.size()),
                                  today));
    EXPECT_EQ(server.CurrentFile(), dir.File("20260506.srv"));
    std::ifstream in(dir.File("20260506.srv"), std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    // The file holds the two lines with nothing between them, so a 72-byte server line must go in
    // without further padding.
    EXPECT_EQ(all, a + b);
    EXPECT_FALSE(std::filesystem::exists(dir.File("20260506.log")));
}

TEST(ServerLog, FolderCheckAndFallback)
{
    TempDir dir;
    // The check writes a probe file into the folder, so a folder that cannot be written to does
    // not pass; the probe must not stay behind.
    EXPECT_TRUE(IsLogFolderUsable(dir.Path()));
    EXPECT_FALSE(std::filesystem::exists(dir.File(kLogProbeFileName))) << "the probe is removed";
    // A folder that does not exist is reported as unusable.
    EXPECT_FALSE(IsLogFolderUsable(dir.File("missing")));
    // A probe name taken by a link is not followed.
    std::filesystem::create_symlink(dir.File("elsewhere"), dir.File(kLogProbeFileName));
    // The link points to a name that does not exist yet. An open that followed it would create
    // "elsewhere", and the next check would find it.
    EXPECT_FALSE(IsLogFolderUsable(dir.Path()));
    EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere")));
    EXPECT_EQ(LogFolderOrCurrent(""), ".");
    EXPECT_EQ(LogFolderOrCurrent(dir.Path()), dir.Path());
}

// The three log writers (an intercom log line, a server log line, the log
// folder check's probe) with a named pipe, a link to a named pipe, a link to
// another file and nothing at their file's name: the first three fail at
// once and are left as they were (the other file too), the last is created
// and written. A refused log line is told once, with the day file's path.
TEST(ServerLog, LogWritersNeverWaitOnWhatTheirNameHolds)
{
    const std::tm today = LocalTimeAt(2026, 5, 6, 1, 2, 3);
    struct Writer {
        const char* name;
        std::string fileName;
        const char* extension; // nullptr: the folder check
        std::string line;      // the intercom dates its own lines
    };
    // The file names and the lines carry the same day as today. CIntercomLog forms the day file's
    // name itself, so if the dates drift apart, the obstacle sits at a name that is not opened and
    // the test proves nothing.
    const Writer writers[] = {
        {"intercom log line", "20260506.log", CIntercomLog::kExtension, "260506,010203,1,Port 12 key 3"},
        {"server log line", "20260506.srv", kServerLogExtension,
         FormatServerLogLine("1,Entering SERVER mode.", today)},
        {"log folder check", kLogProbeFileName, nullptr, ""},
    };
    enum class Holds { Pipe, LinkToPipe, LinkToFile, Nothing };
    const std::pair<const char*, Holds> holdings[] = {{"named pipe", Holds::Pipe},
                                                      {"link to a named pipe", Holds::LinkToPipe},
                                                      {"link to a file elsewhere", Holds::LinkToFile},
                                                      {"nothing yet", Holds::Nothing}};
    const std::string othersLines = "lines of another file\n";

    for (const Writer& writer : writers) {
        for (const auto& [holdsName, holds] : holdings) {
            SCOPED_TRACE(std::string(writer.name) + ", " + holdsName);
            TempDir dir;
            TempDir elsewhere;
            const std::string path = dir.File(writer.fileName);
            // For the plain pipe case the pipe sits at the log file's own name; otherwise it is a
            // separate "fifo" in the folder. It is made in all four cases, so the watch below has
            // a pipe to look at.
            const std::string pipe = holds == Holds::Pipe ? path : dir.File("fifo");
            const std::string other = elsewhere.File("other.txt");
            ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
            if (holds == Holds::LinkToPipe) {
                ASSERT_EQ(::symlink(pipe.c_str(), path.c_str()), 0);
            }
            if (holds == Holds::LinkToFile) {
                ASSERT_TRUE(std::ofstream(other, std::ios::binary) << othersLines);
                ASSERT_EQ(::symlink(other.c_str(), path.c_str()), 0);
            }
            // Lets a writer that waits in open() go, so the test fails, not hangs.
            const PipeWriterWatch watch(pipe);
            // Has to exist before the first Append, because the message about a refused line is
            // expected in its asked list.
            ScriptedPrompt prompt;

            bool written = false;
            if (writer.extension) {
                CIntercomLog log(dir.Path(), writer.extension);
                const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(writer.line.data()),
                                                     writer.line.size());
                written = log.Append(bytes, today);
                // The second line serves both outcomes: on failure it must not raise a second
                // message, and on success it must be added after the first.
                EXPECT_EQ(log.Append(bytes, today), written) << "a second line fares as the first";
                // The path is known even when the write failed, since the message to the user
                // names it.
                EXPECT_EQ(log.CurrentFile(), path);
            } else {
                written = IsLogFolderUsable(dir.Path());
            }
            EXPECT_FALSE(watch.WriterSeen()) << "the pipe was opened to write and waited on";

            struct stat st {};
            // lstat looks at the name itself. stat would follow a link and report the pipe or the
            // file behind it, so a replaced link could go unnoticed.
            const bool there = ::lstat(path.c_str(), &st) == 0;
            if (holds != Holds::Nothing) {
                EXPECT_FALSE(written);
                ASSERT_TRUE(there) << "what held the name is left there";
                // The entry must be of the same kind as before: still a pipe, or still a link in
                // the two link cases.
                EXPECT_EQ(holds == Holds::Pipe ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode), true);
                if (holds == Holds::LinkToFile) {
                    std::ifstream in(other, std::ios::binary);
                    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), othersLines)
                        << "written through the link";
                }
                if (writer.extension) {
                    // Two lines were refused but one message is expected, so the log remembers
                    // that it has already told of the failure.
                    ASSERT_EQ(prompt.asked.size(), 1u);
                    EXPECT_EQ(prompt.asked[0].text, "Could not write to log file:\n" + path);
                }
                // The checks below are for the case where the name was free and the writer had to
                // succeed.
                continue;
            }
            EXPECT_TRUE(written);
            EXPECT_TRUE(prompt.asked.empty());
            if (!writer.extension) {
                EXPECT_FALSE(there) << "the probe is removed";
                continue;
            }
            // The intercom line is shorter than a record, so the expected text is filled up with
            // the log's pad byte. Both Append calls succeeded, hence the record twice.
            std::string record = writer.line;
            record.resize(CIntercomLog::kRecordSize, char(CIntercomLog::kPadByte));
            std::ifstream in(path, std::ios::binary);
            EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), record + record);
        }
    }
}
