#include "comm/IntercomLog.h"

#include <array>

#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "platform/WritableFile.h"

std::string CIntercomLog::FileNameForLine(std::span<const uint8_t> line, const std::tm& today,
                                          const std::string& extension)
{
    bool dated = line.size() >= 6;
    for (size_t i = 0; dated && i < 6; ++i)
        dated = line[i] >= '0' && line[i] <= '9';
    if (dated)
        return "20" + std::string(reinterpret_cast<const char*>(line.data()), 6) + extension;
    return LogDayName(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday) + extension;
}

bool CIntercomLog::Append(std::span<const uint8_t> line, const std::tm& today)
{
    // The line ends at its first zero byte and never runs past one record.
    size_t length = 0;
    while (length < line.size() && length < kRecordSize && line[length] != 0)
        ++length;
    std::array<uint8_t, kRecordSize> record;
    record.fill(kPadByte);
    for (size_t i = 0; i < length; ++i)
        record[i] = line[i];

    m_currentFile = m_folder + "/" + FileNameForLine(line.first(length), today, m_extension);
    // The log folder is the operator's: a pipe, device or link under the
    // day's name is refused at once rather than waited on or written.
    bool ok = false;
    const int fd = OpenWritableFile(m_currentFile, WriteOpening::Append, kFileMode);
    if (fd >= 0) {
        ok = WriteAllToFd(fd, record.data(), record.size());
        ok = (::close(fd) == 0) && ok;
    }
    if (!ok && !m_failureReported) {
        m_failureReported = true;
        ShowMessage(FormatText(kWriteFailedText, {m_currentFile}), PromptButtons::Ok, PromptIcon::Error);
    }
    return ok;
}

bool CIntercomLog::Append(std::span<const uint8_t> line)
{
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    return Append(line, today);
}
