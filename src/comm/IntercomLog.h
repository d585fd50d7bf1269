#pragma once
// The intercom's own log, kept for this program: one file per day in the log
// folder, each line of the intercom one fixed 72-byte record appended to the
// file of the line's date. The log viewer reads the files as a row of 72-byte
// records, so every record is written whole. The program's own server log
// uses the same day files and records with its own extension.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>

#include "diagnostics/LogRecords.h"

class CIntercomLog {
public:
    // Bytes of one record; a line is at most this long.
    static constexpr size_t kRecordSize = kLogRecordSize;
    // What fills a record after a line that ends early (a reader that stops
    // at the first zero byte still sees the line unchanged).
    static constexpr uint8_t kPadByte = 0;
    static constexpr const char* kExtension = ".log";
    // The mode of a new day file, less the umask: that of any file created.
    static constexpr unsigned kFileMode = 0666;
    // Shown once per run when a line cannot be written (%1 the path).
    static constexpr const char* kWriteFailedText = "Could not write to log file:\n%1";

    explicit CIntercomLog(std::string folder, std::string extension = kExtension)
        : m_folder(std::move(folder)), m_extension(std::move(extension))
    {
    }

    // The file a line goes to: "20" and the line's first six characters when
    // all six are digits (the intercom starts its lines with its own date),
    // otherwise the given local date. extension includes its dot.
    static std::string FileNameForLine(std::span<const uint8_t> line, const std::tm& today,
                                       const std::string& extension = kExtension);

    // Appends one line (the bytes up to the first zero, at most 72), padded
    // to a whole record. Answers false when the file could not be written
    // (also when its name holds anything but a regular file, which is never
    // waited on); the first failure of the log's life is shown to the user, later ones
    // are silent. Only a line that was written counts as received.
    bool Append(std::span<const uint8_t> line, const std::tm& today);
    // Appends with the current local date.
    bool Append(std::span<const uint8_t> line);

    const std::string& Folder() const { return m_folder; }
    // The log folder may change during the run (a preference, a fallback).
    void SetFolder(std::string folder) { m_folder = std::move(folder); }
    // The file the last line went to; empty before the first line.
    const std::string& CurrentFile() const { return m_currentFile; }

private:
    std::string m_folder;
    std::string m_extension;
    std::string m_currentFile;
    bool m_failureReported = false;
};
