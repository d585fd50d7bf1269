#pragma once
// The rules of the log viewer: the day file of a log kind, its fixed 72-byte
// records, the display masks that turn a record into a line, and reading a
// window of lines from a file that may be growing or may come from anywhere.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Bytes of one log record (both the intercom log and the server log).
constexpr size_t kLogRecordSize = 72;
// The longest display mask, and so the longest decoded line.
constexpr size_t kLogMaskMaxLength = 255;

enum class LogKind { Intercom = 0, Server = 1 };

// "YYYYMMDD", the day part of the log files' names.
std::string LogDayName(int year, int month, int day);
// "YYYYMMDD.log" (intercom log) or "YYYYMMDD.srv" (server log) in folder; the
// folder and the name are joined with "/" unless the folder is empty or
// already ends in a separator.
std::string LogFileName(LogKind kind, int year, int month, int day);
std::string LogFilePath(const std::string& folder, LogKind kind, int year, int month, int day);

// Applies a display mask to one record: "x" outputs the next record byte,
// "y" skips it, "\" outputs the mask character after it literally, any other
// character outputs itself. A mask asking for more bytes than the record
// holds stops taking bytes at its end (literal characters still show), and a
// lone "\" at the end of the mask outputs nothing. Trailing blanks removed.
std::string DecodeLogRecord(std::span<const uint8_t> record, std::string_view mask);

// The decoded line made safe to show: record bytes may be anything (the
// intercom log pads with zero bytes), so control characters become blanks
// and bytes outside printable ASCII become "?"; trailing blanks removed.
std::string LogDisplayText(std::string_view decoded);

// The mask values under "Settings" of the intercom key and their defaults.
namespace LogMask {
constexpr const char* kServerName = "ServerLogMask";
constexpr const char* kServerDefault =
    "yyyyyyy[xx:xx:xxy] [xy] - xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
constexpr const char* kIntercomName = "DefaultLogMask";
constexpr const char* kIntercomDefault = "yyyyyyy[xx:xx:xx.xxy] [xxxy-xxxxy] [xxy-xxy-xxxy-xxxxy] [xxy]";
constexpr const char* kIntercom4Name = "DefaultLogMask4";
constexpr const char* kIntercom4Default = "yyyyyyy[xx:xx:xx.xxy] [xxxy-xxxxyyyyy] [xxy-xxy-xxxy-xxxxyyyyy] [xxy]";
constexpr const char* kIntercom6Name = "DefaultLogMask6";
constexpr const char* kIntercom6Default = "yyyyyyy[xx:xx:xx.xxy] [xxxy-xxxxxxyyy] [xxy-xxy-xxxy-xxxxxxyyy] [xxy]";
constexpr const char* kIntercom8Name = "DefaultLogMask8";
constexpr const char* kIntercom8Default = "yyyyyyy[xx:xx:xx.xxy] [xxxy-xxxxxxxxy] [xxy-xxy-xxxy-xxxxxxxxy] [xxy]";
} // namespace LogMask

struct LogMaskChoice {
    const char* name;
    const char* deflt;
};

// The alpha size the intercom log mask follows: the user's preference where
// the intercom offers several sizes (capability 57; a stored size of 9 or
// more is taken as 4), else the intercom's own size.
int LogAlphaSize(bool userChoosesSize, int storedPreference, int intercomSize);
// The mask of the intercom log: without capability 67 the intercom sends
// 4-character alphas ("DefaultLogMask"); with it the mask for the alpha size
// (6; 8 or 16; any other size 4).
LogMaskChoice IntercomLogMaskChoice(bool eightCharacterAlphas, int alphaSize);
LogMaskChoice ServerLogMaskChoice();
// A stored mask of 256 characters or more is replaced by the default.
std::string UsableLogMask(const std::string& stored, const LogMaskChoice& choice);
// The mask under "Settings" of the current intercom's key; the value read
// (or the default, when there is none) is written back.
constexpr const char* kLogMaskSection = "Settings";
std::string LoadLogMask(const LogMaskChoice& choice);

// The two lines shown for a day without a readable file.
constexpr const char* kLogNoFileMark = "< -- >";
constexpr const char* kLogNoEntries = "  No log entries in ";

// A window of decoded lines of one day file.
struct LogLines {
    bool opened = false;
    size_t lineCount = 0;           // whole records in the file (2 when not opened)
    std::vector<std::string> lines; // decoded lines from the first asked for
};

// Reads up to `count` records from line `first` on and decodes each with
// mask. Reading stops at the first short record. A file that cannot be
// opened gives the two lines "< -- >" and "  No log entries in " + path.
LogLines ReadLogLines(const std::string& path, std::string_view mask, size_t first, size_t count);
// The lines of one day file the list shows: a window of at most
// kWindow decoded lines around what the list asks for, reloaded when
// it asks outside it, so that days of many thousands of lines cost little.
class CLogLineCache {
public:
    static constexpr size_t kWindow = 256;
    static constexpr size_t kLoadLines = kWindow + 1;

    // A new file or mask: the window goes back to the first line.
    void Open(std::string path, std::string mask);
    // Reads the window from base on again (the file may have grown).
    void Load();
    // The list is about to show lines from to to: when they are not all in
    // the window, it is loaded with them in its middle.
    void Hint(size_t from, size_t to);
    // The decoded line (empty beyond the lines read); loads the window from
    // the line (or 128 before it) when the line lies outside it.
    const std::string& Line(size_t line);
    // True when the number of whole records changed since the last load.
    bool CountChanged() const;

    const std::string& Path() const { return m_path; }
    size_t LineCount() const { return m_lineCount; }
    size_t Base() const { return m_base; }
    size_t Cached() const { return m_lines.size(); }
    // False while the day has no readable file (the two message lines show).
    bool Opened() const { return m_opened; }

private:
    std::string m_path;
    std::string m_mask;
    size_t m_lineCount = 0;
    size_t m_base = 0;
    bool m_opened = false;
    std::vector<std::string> m_lines;
};

// Whole records in the file now (a partial record at the end not counted);
// 0 when it cannot be read.
size_t CountLogRecords(const std::string& path);
