#include "ui/DesktopShortcut.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shortcut files may be started by the desktop: readable by all, executable.
constexpr mode_t kShortcutMode = 0755;

bool HasControl(std::string_view s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// A value of string type: backslashes doubled, a leading blank kept as "\s".
std::string EscapeValue(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\')
            out += "\\\\";
        else if (s[i] == ' ' && i == 0)
            out += "\\s";
        else
            out += s[i];
    }
    return out;
}

bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

std::string CShellLink::QuoteExecArgument(std::string_view argument)
{
    // Inside the quotes, '"', '`', '$' and '\' take a backslash; then the
    // string escapes of the file double every backslash, and '%' is doubled
    // so that it is no field code.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> CShellLink::BuildEntry(const CShellLinkInfo& info, std::string_view name)
{
    if (name.empty() || info.targetPath.empty())
        return std::nullopt;
    if (HasControl(name) || HasControl(info.targetPath) || HasControl(info.description) ||
        HasControl(info.iconPath) || HasControl(info.workingDirectory))
        return std::nullopt;
    for (const std::string& a : info.arguments)
        if (HasControl(a))
            return std::nullopt;

    std::string exec = QuoteExecArgument(info.targetPath);
    for (const std::string& a : info.arguments)
        exec += " " + QuoteExecArgument(a);

    std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    entry += "Name=" + EscapeValue(name) + "\n";
    if (!info.description.empty())
        entry += "Comment=" + EscapeValue(info.description) + "\n";
    entry += "Exec=" + exec + "\n";
    if (!info.workingDirectory.empty())
        entry += "Path=" + EscapeValue(info.workingDirectory) + "\n";
    if (!info.iconPath.empty())
        entry += "Icon=" + EscapeValue(info.iconPath) + "\n";
    entry += "Terminal=false\n";
    return entry;
}

bool CShellLink::Save(const std::string& filePath) const
{
    const std::filesystem::path path(filePath);
    const auto entry = BuildEntry(info, path.stem().string());
    if (!entry || HasControl(filePath))
        return false;

    // Written beside the target and renamed over it, so a shortcut is never
    // left half written.
    std::string temp = filePath + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, *entry) && ::fchmod(fd, kShortcutMode) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), filePath.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}
