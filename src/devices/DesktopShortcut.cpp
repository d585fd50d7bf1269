#include "devices/DesktopShortcut.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/TextFormat.h"

namespace {
constexpr const char* kProductName = "Qorvix";
constexpr const char* kNameErrorHead = "The shorcut name cannot contain any of the following characters:";
} // namespace

std::string ShortcutDefaultName(const ShortcutSettings& s)
{
    if (s.withIntercom && s.withUser)
        return std::string(kProductName) + " (" + s.intercom + "-" + s.user + ")";
    if (s.withIntercom)
        return std::string(kProductName) + " (" + s.intercom + ")";
    if (s.withUser)
        return std::string(kProductName) + " (" + s.user + ")";
    return kProductName;
}

std::string ShortcutDefaultDescription(const ShortcutSettings& s)
{
    if (s.withIntercom && s.withUser)
        return FormatText("Connect to %1 as %2", {s.intercom, s.user});
    if (s.withIntercom)
        return FormatText("Connect to %1", {s.intercom});
    if (s.withUser)
        return FormatText("Connect as %1", {s.user});
    return {};
}

bool HasForbiddenShortcutChar(std::string_view name)
{
    for (char c : name)
        if (kShortcutForbiddenChars.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20 ||
            c == 0x7F)
            return true;
    return false;
}

std::string ShortcutNameErrorText()
{
    std::string text = std::string(kNameErrorHead) + "\n\n";
    for (size_t i = 0; i < kShortcutForbiddenChars.size(); ++i) {
        if (i)
            text += ' ';
        text += kShortcutForbiddenChars[i];
    }
    return text;
}

std::vector<std::string> ShortcutArguments(const ShortcutSettings& s)
{
    std::vector<std::string> args;
    if (s.withIntercom) {
        args.push_back("-i");
        args.push_back(s.intercom);
    }
    if (s.withUser) {
        args.push_back("-u");
        args.push_back(s.user);
    }
    return args;
}

std::string QuoteExecArgument(std::string_view arg)
{
    // Always quoted; inside the quotes ", `, $ and \ take a backslash, and
    // a percent sign is doubled so it is never read as a field code.
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    out += '"';
    return out;
}

std::string EscapeDesktopValue(std::string_view value)
{
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            // Other control characters have no escape; a value is one line.
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
                out += c;
        }
    }
    return out;
}

std::string DesktopEntryText(const DesktopEntry& entry)
{
    std::string exec = QuoteExecArgument(entry.program);
    for (const std::string& arg : entry.args)
        exec += " " + QuoteExecArgument(arg);
    std::string text = "[Desktop Entry]\n";
    text += "Version=1.0\n";
    text += "Type=Application\n";
    text += "Name=" + EscapeDesktopValue(entry.name) + "\n";
    if (!entry.description.empty())
        text += "Comment=" + EscapeDesktopValue(entry.description) + "\n";
    text += "Exec=" + EscapeDesktopValue(exec) + "\n";
    if (!entry.workingDirectory.empty())
        text += "Path=" + EscapeDesktopValue(entry.workingDirectory) + "\n";
    text += "Terminal=false\n";
    return text;
}

std::string DesktopFolder()
{
    if (const char* dir = std::getenv("XDG_DESKTOP_DIR"); dir && *dir)
        return dir;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h)
        home = h;
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    return home + "/Desktop";
}

std::string ShortcutPath(const std::string& folder, std::string_view name)
{
    return folder + "/" + std::string(name) + kShortcutSuffix;
}

bool PathExists(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string temp = folder + "/.shortcut.XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    ok = ok && fchmod(fd, 0755) == 0 && fsync(fd) == 0;
    if (!ok)
        error = std::strerror(errno);
    if (close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        unlink(temp.c_str());
    return ok;
}
