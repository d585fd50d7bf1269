/*
 * Builds desktop entry files and puts them, and the application picture, where a Linux desktop
 * looks for them. Save takes the shown name from the file path, lets BuildEntry check and escape
 * the fields, and replaces the target atomically with the result. The folder functions resolve
 * locations from the environment first and fall back to the home folder. Save does not create
 * folders, so MakeDesktopFolder has to come first when the desktop folder may be missing, whereas
 * SaveAppIcon makes its own.
 */
#include "ui/DesktopShortcut.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/ReadableFile.h"

namespace {

// Shortcut files may be started by the desktop: readable by all, executable.
constexpr mode_t kShortcutMode = 0755;
// A desktop folder made for the first shortcut: the desktop lists it to all.
constexpr mode_t kDesktopFolderMode = 0755;
// Where the application picture goes below the data home, and its file.
constexpr const char* kAppIconFolder = "icons/hicolor/scalable/apps";
constexpr const char* kAppIconFile = "meroedit.svg";
// The picture is only read, so unlike a shortcut it gets no execute permission.
constexpr mode_t kAppIconMode = 0644;

// An unset variable and an empty one both give an empty string, so callers need one test before
// taking their fallback.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? v : "";
}

std::string HomeFolder()
{
    if (std::string home = Env("HOME"); !home.empty())
        return home;
    // Without HOME, the account database supplies the folder; the result is empty when that has no
    // entry either.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// The XDG_DESKTOP_DIR line of user-dirs.dirs: "$HOME/..." or an absolute
// path in double quotes; anything else is ignored.
std::string DesktopFromUserDirs(const std::string& home)
{
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    // Stays empty when the file cannot be opened; the loop below then finds no line and the caller
    // uses its default.
    std::string text;
    if (std::FILE* file = OpenReadableFileStream(config + "/user-dirs.dirs")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
    }
    std::istringstream in(text);
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        // The key must stand at the very start of the line, so a line commented out with # is
        // passed over.
        if (line.rfind(kKey, 0) != 0)
            continue;
        const size_t end = line.find('"', kKey.size());
        if (end == std::string::npos)
            return {};
        const std::string value = line.substr(kKey.size(), end - kKey.size());
        // Dropping five characters removes $HOME but keeps the slash: with home /home/u,
        // "$HOME/Desk" becomes /home/u/Desk.
        if (value.rfind("$HOME/", 0) == 0)
            return home + value.substr(5);
        if (value.rfind('/', 0) == 0)
            return value;
        // The first line with the key decides: if its value has neither accepted form, later lines
        // are not tried.
        return {};
    }
    return {};
}

std::string Failure(const std::string& path, int err)
{
    return path + ": " + std::strerror(err);
}

// Entry files hold one key per line, so a line break inside a value would begin a new key. The
// unsigned type matters: with a signed char, UTF-8 bytes from 0x80 up would be negative and count
// as control characters.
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
    // Only the first blank is escaped; later ones are kept as they are.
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

// Makes folder and its parents as needed; false with error naming the
// part that could not be made or is no folder.
bool MakeFolders(const std::string& folder, std::string& error)
{
    std::string made;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading slash, so "/a/b" yields "/a" and then, when no
        // slash is left, the whole path.
        pos = folder.find('/', pos + 1);
        made = folder.substr(0, pos);
        if (made.empty())
            continue;
        // An existing name is accepted here even if it is a plain file; the stat below settles
        // that for the last part, and for an earlier part the next mkdir fails.
        if (::mkdir(made.c_str(), kDesktopFolderMode) != 0 && errno != EEXIST) {
            error = Failure(made, errno);
            return false;
        }
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        error = Failure(folder, errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = Failure(folder, ENOTDIR);
        return false;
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
    // This second pass works on the result of the first, so one backslash in the argument ends up
    // as four in the file. An argument 100% becomes "100%%", and $5 becomes "\\$5".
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
    // Refuses the whole entry instead of dropping characters, so a shortcut never starts something
    // other than what was asked for.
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
    // The command does not go through EscapeValue, because QuoteExecArgument has already doubled
    // its backslashes and a second doubling would change the arguments.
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
    std::string error;
    return Save(filePath, error);
}

bool CShellLink::Save(const std::string& filePath, std::string& error) const
{
    const std::filesystem::path path(filePath);
    // The stem drops the folder and the last extension: /x/Hall.desktop is shown as Hall.
    const auto entry = BuildEntry(info, path.stem().string());
    // BuildEntry sees only the stem, so the full path is checked for control characters here as
    // well. Both refusals are reported as EINVAL.
    if (!entry || HasControl(filePath)) {
        error = Failure(filePath, EINVAL);
        return false;
    }

    // Written beside the target and renamed over it, so a shortcut is never
    // left half written.
    const AtomicWriteResult written = ReplaceFileAtomically(
        filePath, filePath + ".XXXXXX", kShortcutMode,
        [&entry](int fd) { return WriteAllToFd(fd, entry->data(), entry->size()); });
    if (!written) {
        error = Failure(filePath, written.error);
        return false;
    }
    return true;
}

std::string CShellLink::DesktopFolder()
{
    if (std::string dir = Env("XDG_DESKTOP_DIR"); !dir.empty())
        return dir;
    const std::string home = HomeFolder();
    if (std::string dir = DesktopFromUserDirs(home); !dir.empty())
        return dir;
    return home + "/Desktop";
}

std::string CShellLink::DesktopPath(std::string_view name)
{
    return DesktopFolder() + "/" + std::string(name) + kShortcutExtension;
}

bool CShellLink::MakeDesktopFolder(std::string& error) { return MakeFolders(DesktopFolder(), error); }

std::string CShellLink::AppIconPath()
{
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty())
        data = HomeFolder() + "/.local/share";
    return data + "/" + kAppIconFolder + "/" + kAppIconFile;
}

bool CShellLink::SaveAppIcon(std::string& error)
{
    const std::string path = AppIconPath();
    // AppIconPath puts slashes before the icon folder and the file name, so rfind always finds one
    // and the part before it is the folder to make.
    if (!MakeFolders(path.substr(0, path.rfind('/')), error))
        return false;
    const AtomicWriteResult written = ReplaceFileAtomically(path, path + ".XXXXXX", kAppIconMode, [](int fd) {
        return WriteAllToFd(fd, kAppPictureSvg.data(), kAppPictureSvg.size());
    });
    if (!written) {
        error = Failure(path, written.error);
        return false;
    }
    return true;
}

// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would be private to this file.
const std::string_view kAppPictureSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\" fill=\"none\" "
    "stroke=\"#2f3b45\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
    "<rect x=\"4\" y=\"8\" width=\"40\" height=\"32\" rx=\"4\" fill=\"#dbe7f3\"/>"
    "<rect x=\"9\" y=\"13\" width=\"30\" height=\"8\" rx=\"1.5\" fill=\"#3d7fc4\"/>"
    "<rect x=\"9\" y=\"26\" width=\"6\" height=\"8\" rx=\"1\" fill=\"#f2c230\"/>"
    "<rect x=\"17\" y=\"26\" width=\"6\" height=\"8\" rx=\"1\" fill=\"#ffffff\"/>"
    "<rect x=\"25\" y=\"26\" width=\"6\" height=\"8\" rx=\"1\" fill=\"#f2c230\"/>"
    "<rect x=\"33\" y=\"26\" width=\"6\" height=\"8\" rx=\"1\" fill=\"#ffffff\"/>"
    "<path d=\"M13 17h10M27 17h8\" stroke=\"#ffffff\"/>"
    "</svg>\n";
