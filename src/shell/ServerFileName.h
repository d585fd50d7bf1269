#pragma once
// The setup file the intercom asks for in SERVER mode. The name comes from
// the intercom, so it is taken only as a file inside the setup-files folder:
// relative, no "..", "\" read as a folder separator (the intercom writes
// them so), no control characters, bounded length; and the file is opened
// without following a symbolic link anywhere below that folder.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The longest name taken from the intercom.
constexpr size_t kMaxServerFileNameLength = 255;

// The name as a path relative to the setup-files folder, components joined
// by "/"; nullopt when the name is refused.
std::optional<std::string> CheckServerFileName(std::string_view name);

// The text with every control character shown as its two hex digits in
// angle brackets ("SETUP1.mro<0D>"): for log lines and message boxes that
// show a name from outside, so that the operator sees the name as it came
// and a log record is never split by a line break inside it.
std::string ShowControlCharacters(std::string_view text);

// The name to show for a file that was found: its last path component.
std::string ServerFileShownName(const std::string& relative);

// An open setup file of a request; closes itself.
class ServerFileHandle {
public:
    ServerFileHandle() = default;
    ~ServerFileHandle();
    ServerFileHandle(ServerFileHandle&& other) noexcept;
    ServerFileHandle& operator=(ServerFileHandle&& other) noexcept;
    ServerFileHandle(const ServerFileHandle&) = delete;
    ServerFileHandle& operator=(const ServerFileHandle&) = delete;

    // Opens folder/relative (relative from CheckServerFileName) read-only,
    // refusing a symbolic link in any component below the folder and
    // anything but a regular file.
    bool Open(const std::string& folder, const std::string& relative);
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // A path that names exactly the open file, for the file passes that
    // open by path.
    std::string PathOfOpenFile() const;

private:
    int m_fd = -1;
};
