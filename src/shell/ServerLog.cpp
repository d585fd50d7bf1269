/*
 * Builds the fixed-size lines of the server log, names the day file for a line, tests whether a
 * log folder can be written, and words the message for a request that has to wait.
 * FormatServerLogLine makes the line first, and ServerLogFileName takes that finished line to find
 * its file.
 */
#include "shell/ServerLog.h"

#include <cstdio>
#include <span>
#include <unistd.h>

#include "comm/IntercomLog.h"
#include "platform/TextFormat.h"
#include "platform/WritableFile.h"

std::string FormatServerLogLine(std::string_view levelAndText, const std::tm& when)
{
    // Two digits each, whatever the fields hold.
    const auto two = [](int value) { return static_cast<unsigned char>((value % 100 + 100) % 100); };
    char head[kServerLogHeadSize + 1];
    // tm_year counts from 1900 and tm_mon from 0: year 126, month 0, day 5 gives "260105". As
    // two() keeps every field within 0 to 99 (-1 becomes 99), the head is exactly 14 characters
    // and the buffer needs one more for the terminator.
    std::snprintf(head, sizeof head, "%02u%02u%02u,%02u%02u%02u,", unsigned(two(when.tm_year)),
                  unsigned(two(when.tm_mon + 1)), unsigned(two(when.tm_mday)), unsigned(two(when.tm_hour)),
                  unsigned(two(when.tm_min)), unsigned(two(when.tm_sec)));
    std::string line(head, kServerLogHeadSize);
    // Text stops at 70 bytes, which leaves room for CR LF. The cast keeps bytes from 0x80 up from
    // counting as negative and being dropped as control characters.
    for (const char c : levelAndText) {
        if (line.size() == kServerLogLineSize - 2)
            break;
        // A line break or other control character would split the record.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            continue;
        line += c;
    }
    // "0,Application was launched." has 27 bytes: with the head that is 41, so 29 blanks follow
    // before CR LF completes the 72.
    line.resize(kServerLogLineSize - 2, ' ');
    line += "\r\n";
    return line;
}

std::string ServerLogFileName(std::string_view line, const std::tm& today)
{
    return CIntercomLog::FileNameForLine(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()), line.size()), today,
        kServerLogExtension);
}

std::string LogFolderOrCurrent(const std::string& configured)
{
    return configured.empty() ? std::string(".") : configured;
}

bool IsLogFolderUsable(const std::string& folder)
{
    const std::string probe = LogFolderOrCurrent(folder) + "/" + kLogProbeFileName;
    // Whatever already holds the name (a pipe, a device, a link) fails the
    // check at once and is left where it is.
    const int fd = OpenWritableFile(probe, WriteOpening::Truncate, kLogProbeFileMode);
    if (fd < 0)
        return false;
    ::close(fd);
    // A folder where the probe can be created but not deleted again is not usable either.
    return ::unlink(probe.c_str()) == 0;
}

std::string QueuedRequestMessage(const std::string& shownName, const std::string& setupFolder,
                                 const QueuedRequestFacts& facts)
{
    std::string text = FormatText("The intercom has requested a file named: %1\n", {shownName});
    // A restriction ends the message here, as none of the steps below would help the user.
    if (facts.serverModeRestricted)
        return text + "\nHowever, server mode is restricted, so this request cannot be completed.\n";
    if (facts.fileMissing)
        text += FormatText("\nHowever, this file is not in: %1\n", {setupFolder});
    text += "\nIn order to service this request you will have to:\n";
    if (facts.fileMissing)
        text += "\n- locate or create the file and place it in the directory,";
    if (facts.pendingChanges)
        text += "\n- save or abort your current changes, and";
    if (!facts.online)
        text += "\n- connect to the intercom, and";
    text += "\n- enter SERVER mode.";
    return text;
}
