/*
 * Names a day's log file, decodes its records through a display mask and keeps a window of the
 * lines in memory. CLogLineCache holds path and mask; Line and Hint move the window base and call
 * Load, which replaces the lines through ReadLogLines. Decoded lines can still hold raw control
 * bytes, which LogDisplayText replaces as a separate step. Open must come first, as it supplies
 * the path and mask.
 */
#include "diagnostics/LogRecords.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Profile.h"
#include "platform/ReadableFile.h"


std::string LogDayName(int year, int month, int day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%4.4d%2.2d%2.2d", year, month, day);
    return text;
}

std::string LogFileName(LogKind kind, int year, int month, int day)
{
    return LogDayName(year, month, day) + (kind == LogKind::Server ? ".srv" : ".log");
}

std::string LogFilePath(const std::string& folder, LogKind kind, int year, int month, int day)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\' && path.back() != ':')
        path += '/';
    return path + LogFileName(kind, year, month, day);
}

namespace {

void TrimTrailingBlanks(std::string& text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
}

} // namespace

std::string DecodeLogRecord(std::span<const uint8_t> record, std::string_view mask)
{
    // Mask "yy[xx:xx]" on a record starting "AB1234" skips "AB" and gives "[12:34]".
    std::string out;
    size_t at = 0;
    for (size_t i = 0; i < mask.size() && i < kLogMaskMaxLength; ++i) {
        const char m = mask[i];
        if (m == 'x') {
            if (at < record.size())
                out += char(record[at]);
            // The position moves on even past the end of the record, so each later "x" also yields
            // nothing.
            ++at;
        } else if (m == 'y') {
            ++at;
        } else if (m == '\\') {
            // Stepping over the escaped character keeps the loop from reading it as a command:
            // "\x" gives the letter x and takes no record byte.
            if (++i < mask.size())
                out += mask[i];
        } else {
            out += m;
        }
    }
    TrimTrailingBlanks(out);
    return out;
}

std::string LogDisplayText(std::string_view decoded)
{
    std::string out;
    out.reserve(decoded.size());
    for (const char c : decoded) {
        // Plain char may be signed, and a byte such as 0xE9 would then be negative and pass for a
        // control character.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            out += ' ';
        else if (b >= 0x80)
            out += '?';
        else
            out += c;
    }
    // Zero padding has only now become blanks, so the trimming done while decoding could not
    // remove it.
    TrimTrailingBlanks(out);
    return out;
}

int LogAlphaSize(bool userChoosesSize, int storedPreference, int intercomSize)
{
    if (!userChoosesSize)
        return intercomSize;
    return storedPreference >= 9 ? 4 : storedPreference;
}

LogMaskChoice IntercomLogMaskChoice(bool eightCharacterAlphas, int alphaSize)
{
    if (!eightCharacterAlphas)
        return {LogMask::kIntercomName, LogMask::kIntercomDefault};
    switch (alphaSize) {
    case 6:
        return {LogMask::kIntercom6Name, LogMask::kIntercom6Default};
    case 8:
    case 16:
        return {LogMask::kIntercom8Name, LogMask::kIntercom8Default};
    default:
        return {LogMask::kIntercom4Name, LogMask::kIntercom4Default};
    }
}

LogMaskChoice ServerLogMaskChoice()
{
    return {LogMask::kServerName, LogMask::kServerDefault};
}

std::string UsableLogMask(const std::string& stored, const LogMaskChoice& choice)
{
    return stored.size() > kLogMaskMaxLength ? std::string(choice.deflt) : stored;
}

std::string LoadLogMask(const LogMaskChoice& choice)
{
    return UsableLogMask(GetProfileString(IntercomSection(kLogMaskSection), choice.name, choice.deflt), choice);
}

size_t CountLogRecords(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    // 200 bytes hold two whole records; the 56 bytes left over are ignored.
    return size_t(info.st_size) / kLogRecordSize;
}

LogLines ReadLogLines(const std::string& path, std::string_view mask, size_t first, size_t count)
{
    LogLines out;
    struct stat info {};
    const int fd = OpenReadableFile(path, &info);
    if (fd < 0) {
        // Both message lines are returned whatever first and count ask for, and the line count is
        // set to match them.
        out.lineCount = 2;
        out.lines = {kLogNoFileMark, std::string(kLogNoEntries) + path};
        return out;
    }
    out.opened = true;
    out.lineCount = size_t(info.st_size) / kLogRecordSize;
    uint8_t record[kLogRecordSize];
    if (first < out.lineCount && ::lseek(fd, off_t(first * kLogRecordSize), SEEK_SET) >= 0)
        for (size_t line = first; line < out.lineCount && out.lines.size() < count; ++line) {
            if (!ReadAllFromFd(fd, record, kLogRecordSize))
                break;
            out.lines.push_back(DecodeLogRecord(record, mask));
        }
    ::close(fd);
    return out;
}

void CLogLineCache::Open(std::string path, std::string mask)
{
    m_path = std::move(path);
    m_mask = std::move(mask);
    m_base = 0;
    Load();
}

void CLogLineCache::Load()
{
    LogLines read = ReadLogLines(m_path, m_mask, m_base, kLoadLines);
    m_opened = read.opened;
    m_lineCount = read.lineCount;
    m_lines = std::move(read.lines);
}

void CLogLineCache::Hint(size_t from, size_t to)
{
    if (to < from)
        return;
    if (from >= m_base && to < m_base + kWindow)
        return;
    const size_t half = (to - from) / 2;
    m_base = from > half ? from - half : 0;
    Load();
}

const std::string& CLogLineCache::Line(size_t line)
{
    // Static because the function returns a reference. A reference into m_lines lasts only until
    // the next Load.
    static const std::string kNone;
    if (line < m_base || line >= m_base + kWindow) {
        m_base = line < m_base ? line : (line > kWindow / 2 ? line - kWindow / 2 : 0);
        Load();
    }
    const size_t index = line - m_base;
    return index < m_lines.size() ? m_lines[index] : kNone;
}

bool CLogLineCache::CountChanged() const
{
    const size_t now = CountLogRecords(m_path);
    // Without a file m_lineCount is 2 for the message lines and says nothing about records, so
    // here one whole record is enough to count as a change.
    return m_opened ? now != m_lineCount : now != 0;
}
