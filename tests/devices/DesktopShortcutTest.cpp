#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "TempDir.h"
#include "devices/DesktopShortcut.h"
#include "devices/OnlineUserText.h"

namespace {
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The words a POSIX shell makes of a quoted argument list: the desktop
// entry's quoting is the shell's double-quote form, so an independent
// parser checks that every name arrives intact.
std::vector<std::string> ShellWords(const std::string& quoted)
{
    TempDir dir;
    const std::string script = dir.File("args.sh");
    std::ofstream(script) << "for a in " << quoted << "; do printf '%s\\0' \"$a\"; done\n";
    std::vector<std::string> words;
    FILE* p = popen(("sh " + script).c_str(), "r");
    if (!p)
        return words;
    std::string word;
    for (int c; (c = fgetc(p)) != EOF;) {
        if (c == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += char(c);
        }
    }
    pclose(p);
    return words;
}

// The Exec value as the desktop reads it: the string escapes undone and
// doubled percent signs made single.
std::string UnescapeExec(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\')
            out += value[++i];
        else if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%')
            out += value[++i];
        else
            out += value[i];
    }
    return out;
}

std::string Line(const std::string& text, const std::string& key)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}
} // namespace

TEST(DesktopShortcut, NamesDescriptionsAndArguments)
{
    struct Case {
        bool intercom, user;
        const char* name;
        const char* description;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {true, true, "Qorvix (Studio 1-Anna Lee)", "Connect to Studio 1 as Anna Lee",
         {"-i", "Studio 1", "-u", "Anna Lee"}},
        {true, false, "Qorvix (Studio 1)", "Connect to Studio 1", {"-i", "Studio 1"}},
        {false, true, "Qorvix (Anna Lee)", "Connect as Anna Lee", {"-u", "Anna Lee"}},
        {false, false, "Qorvix", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShortcutSettings s{"Studio 1", "Anna Lee", c.intercom, c.user};
        EXPECT_EQ(ShortcutDefaultName(s), c.name);
        EXPECT_EQ(ShortcutDefaultDescription(s), c.description);
        EXPECT_EQ(ShortcutArguments(s), c.args);
    }
    EXPECT_EQ(ShortcutNameErrorText(),
              "The shorcut name cannot contain any of the following characters:\n\n: \\ / * ? \" < > |");
    for (const char* bad : {"a:b", "a\\b", "a/b", "a*", "a?", "a\"b", "<a", "a>", "a|b", "a\nb"})
        EXPECT_TRUE(HasForbiddenShortcutChar(bad)) << bad;
    EXPECT_FALSE(HasForbiddenShortcutChar("Qorvix (Studio-1 $x 'y' %z)"));
}

TEST(DesktopShortcut, ExecArgumentsSurviveQuoting)
{
    const std::vector<std::string> args = {"/opt/mero edit/meroedit", "-i", "Studio \"A\" $HOME `id`", "-u",
                                           "50% Anna\\Lee 'x'"};
    DesktopEntry entry{"Qorvix (x)", "Connect", args[0], {args.begin() + 1, args.end()}, "/opt/mero edit"};
    const std::string text = DesktopEntryText(entry);
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(Line(text, "Type"), "Application");
    EXPECT_EQ(Line(text, "Name"), "Qorvix (x)");
    EXPECT_EQ(Line(text, "Path"), "/opt/mero edit");
    EXPECT_EQ(ShellWords(UnescapeExec(Line(text, "Exec"))), args);
    EXPECT_EQ(Line(text, "Comment"), "Connect");

    // A value is one line whatever it holds.
    entry.description = "two\nlines\\";
    EXPECT_EQ(Line(DesktopEntryText(entry), "Comment"), "two\\nlines\\\\");
}

TEST(DesktopShortcut, WritesWholeFilesOnly)
{
    TempDir dir;
    const std::string path = ShortcutPath(dir.Path(), "Qorvix");
    EXPECT_EQ(path, dir.Path() + "/Qorvix.desktop");
    EXPECT_FALSE(PathExists(path));
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "first\n", error)) << error;
    ASSERT_TRUE(WriteFileAtomically(path, "second\n", error)) << error;
    EXPECT_EQ(ReadFile(path), "second\n");
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    // A missing folder fails with a reason and leaves nothing behind.
    EXPECT_FALSE(WriteFileAtomically(dir.File("missing/Qorvix.desktop"), "x", error));
    EXPECT_FALSE(error.empty());
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(DesktopShortcut, DesktopFolderFromTheEnvironment)
{
    const char* savedDesktop = getenv("XDG_DESKTOP_DIR");
    const std::string saved = savedDesktop ? savedDesktop : "";
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_DESKTOP_DIR", "/tmp/desk", 1);
    EXPECT_EQ(DesktopFolder(), "/tmp/desk");
    unsetenv("XDG_DESKTOP_DIR");
    setenv("HOME", "/home/op", 1);
    EXPECT_EQ(DesktopFolder(), "/home/op/Desktop");
    setenv("HOME", home.c_str(), 1);
    if (savedDesktop)
        setenv("XDG_DESKTOP_DIR", saved.c_str(), 1);
}

TEST(OnlineUserText, ConnectionByFirstFlag)
{
    struct Case {
        uint16_t flags;
        uint32_t address;
        const char* text;
    };
    const Case cases[] = {
        {0x0002 | 0x0020, 0, "J1"},
        {0x0004 | 0x0008, 0, "J9"},
        {0x0008, 0, "J10"},
        {0x0010 | 0x0020, 0, "USB"},
        {0x0020, 0xC0A80A05, "IP:192.168.10.5"},
        {0x8000, 0, "-"},
        {0, 0, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        COnlineUserList::Entry e{"Anna", c.flags, c.address};
        EXPECT_EQ(OnlineUserConnectionText(e), c.text);
    }
}
