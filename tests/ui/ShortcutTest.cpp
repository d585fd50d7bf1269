/*
 * Checks that CShellLink turns a CShellLinkInfo into a desktop entry that a desktop reads back as
 * the same arguments, and that it saves the entry in the user's desktop folder. The helpers play
 * the reading side: Key picks one line of the entry, and SplitExec undoes escapes, quotes and
 * doubled percent signs, so most checks compare plain arguments. BuildEntry gives an empty result
 * for input it refuses, and Save returns false. The folder tests set HOME and the XDG variables
 * through ScopedEnv and work in a TempDir.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>

#include "FileBytes.h"
#include "ScopedRestore.h"
#include "TempDir.h"
#include "ui/DesktopShortcut.h"

namespace {

// A value of the entry file as a desktop reads it: "\\", "\s" ... undone.
std::string UnescapeValue(const std::string& v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char e = v[++i];
            // Other escaped characters stand for themselves, which also turns a doubled backslash
            // into one.
            out += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        } else {
            out += v[i];
        }
    }
    return out;
}

// The Exec line split into arguments by the desktop entry rules.
std::vector<std::string> SplitExec(const std::string& line)
{
    // The two layers must be undone in this order: first the escapes of the file value, then the
    // quoting of the arguments. From "\\$x" in the file the first step makes "\$x", and the second
    // $x.
    const std::string v = UnescapeValue(line);
    std::vector<std::string> args;
    size_t i = 0;
    while (i < v.size()) {
        if (v[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (v[i] == '"') {
            // Inside quotes a backslash makes the next character literal, so an escaped quote does
            // not end the argument.
            for (++i; i < v.size() && v[i] != '"'; ++i) {
                if (v[i] == '\\' && i + 1 < v.size())
                    ++i;
                arg += v[i];
            }
            // Steps over the closing quote. If it is missing, i ends up past the size and the
            // outer loop stops.
            ++i;
        } else {
            while (i < v.size() && v[i] != ' ')
                arg += v[i++];
        }
        std::string plain; // "%%" is a literal percent sign
        for (size_t k = 0; k < arg.size(); ++k) {
            // Keeps the first percent sign and skips the second, so "%%%%" gives "%%".
            plain += arg[k];
            if (arg[k] == '%' && k + 1 < arg.size() && arg[k + 1] == '%')
                ++k;
        }
        args.push_back(plain);
    }
    return args;
}

std::string Key(const std::string& entry, const std::string& key)
{
    std::istringstream in(entry);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "<none>";
}

CShellLinkInfo Info(const std::string& intercom, const std::string& user)
{
    CShellLinkInfo info;
    // The blank in the paths makes each Exec line depend on quoting. The intercom and user names
    // go into both the arguments and the description.
    info.targetPath = "/opt/mero edit/bin/meroedit";
    info.arguments = {"-i", intercom, "-u", user};
    info.description = "Connect to " + intercom + " as " + user;
    info.iconPath = "/opt/mero edit/share/meroedit.png";
    info.workingDirectory = "/opt/mero edit/bin";
    return info;
}

} // namespace

TEST(DesktopShortcut, ExecArgumentsSurviveTheQuotingRules)
{
    struct Case { const char* intercom; const char* user; };
    // These characters mean something to a shell or to the Exec rules; $HOME, for one, must arrive
    // as text and not as a folder.
    const Case cases[] = {
        {"A B", "x"}, {"A $B", "x$"}, {"A `B`", "`x`"}, {"A %B", "x%u"}, {"$HOME", "%%"},
        {"a\"b", "back\\slash"}, {"semi;colon", "'quote'"}, {"tab-free ~ & | < > * ? # ( )", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.intercom) + " / " + c.user);
        const auto entry = CShellLink::BuildEntry(Info(c.intercom, c.user), "Qorvix");
        ASSERT_TRUE(entry);
        EXPECT_EQ(SplitExec(Key(*entry, "Exec")),
                  (std::vector<std::string>{"/opt/mero edit/bin/meroedit", "-i", c.intercom, "-u", c.user}));
    }
    // Quoting doubles the backslash and escaping the value doubles both again, which makes four.
    // The dollar sign below gets one backslash from quoting, which escaping turns into two.
    EXPECT_EQ(CShellLink::QuoteExecArgument("a\\b"), "\"a\\\\\\\\b\"");
    EXPECT_EQ(CShellLink::QuoteExecArgument("$x"), "\"\\\\$x\"");
}

TEST(DesktopShortcut, EntryFields)
{
    const auto entry = CShellLink::BuildEntry(Info("Main", "Ann"), " Qorvix (Main-Ann)");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(Key(*entry, "Type"), "Application");
    // Compared after unescaping, so the leading blank may be written as \s.
    EXPECT_EQ(UnescapeValue(Key(*entry, "Name")), " Qorvix (Main-Ann)");
    EXPECT_EQ(Key(*entry, "Comment"), "Connect to Main as Ann");
    EXPECT_EQ(Key(*entry, "Path"), "/opt/mero edit/bin");
    EXPECT_EQ(Key(*entry, "Icon"), "/opt/mero edit/share/meroedit.png");

    CShellLinkInfo bare;
    bare.targetPath = "/usr/bin/meroedit";
    const auto plain = CShellLink::BuildEntry(bare, "Qorvix");
    ASSERT_TRUE(plain);
    EXPECT_EQ(SplitExec(Key(*plain, "Exec")), std::vector<std::string>{"/usr/bin/meroedit"});
    // An empty description leaves out the whole line instead of writing an empty Comment.
    EXPECT_EQ(Key(*plain, "Comment"), "<none>");
}

TEST(DesktopShortcut, ControlCharactersAreRefused)
{
    struct Case { const char* name; std::string intercom, user, shortcut; };
    // A line feed would end the line in the entry, so the first case would add an Exec line of its
    // own. In the last case the hex escape ends before the n, which is no hex digit.
    const Case cases[] = {
        {"line feed in a name", "Main\nExec=/bin/sh", "Ann", "Qorvix"},
        {"carriage return in the user", "Main", "Ann\r", "Qorvix"},
        {"tab in the shortcut name", "Main", "Ann", "Qor\tvix"},
        {"delete character", "Main", "A\x7fnn", "Qorvix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CShellLink::BuildEntry(Info(c.intercom, c.user), c.shortcut));
    }
    CShellLinkInfo info = Info("Main", "Ann");
    info.description = "two\nlines";
    EXPECT_FALSE(CShellLink::BuildEntry(info, "Qorvix"));
    info = Info("Main", "Ann");
    info.targetPath.clear();
    EXPECT_FALSE(CShellLink::BuildEntry(info, "Qorvix"));
}

TEST(DesktopShortcut, SaveWritesAStartableFile)
{
    TempDir dir;
    CShellLink link;
    link.info = Info("Main", "Ann");
    const std::string path = dir.File("Qorvix (Main-Ann).desktop");
    ASSERT_TRUE(link.Save(path));
    const std::string entry = FileText(path);
    // Save takes the shortcut's name from the file name without .desktop.
    EXPECT_EQ(Key(entry, "Name"), "Qorvix (Main-Ann)");
    EXPECT_EQ(SplitExec(Key(entry, "Exec"))[2], "Main");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the file must be executable.
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    link.info.arguments = {"-i", "Spare"};
    ASSERT_TRUE(link.Save(path)); // replaces the file
    EXPECT_EQ(SplitExec(Key(FileText(path), "Exec")).size(), 3u);

    // Refused shortcuts and unwritable places leave nothing behind.
    link.info.arguments = {"-i", "Bad\nName"};
    EXPECT_FALSE(link.Save(dir.File("Other.desktop")));
    // Valid arguments again, so that the next failure comes from the missing folder alone.
    link.info.arguments = {};
    std::string error;
    EXPECT_FALSE(link.Save(dir.File("missing/Qorvix.desktop"), error));
    EXPECT_EQ(error, dir.File("missing/Qorvix.desktop") + ": No such file or directory");
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        files.push_back(e.path().filename().string());
    // Only the first shortcut may remain: neither failed call may leave a partial or temporary
    // file.
    EXPECT_EQ(files, std::vector<std::string>{"Qorvix (Main-Ann).desktop"});
}

TEST(DesktopShortcut, DesktopFolderOfTheUser)
{
    TempDir home;
    ScopedEnv env;
    env.Set("HOME", home.Path());
    // Unset so that the settings of whoever runs the test do not decide the result.
    env.Unset("XDG_DESKTOP_DIR");
    env.Unset("XDG_CONFIG_HOME");
    EXPECT_EQ(CShellLink::DesktopFolder(), home.File("Desktop"));

    std::filesystem::create_directories(home.File(".config"));
    struct Case { const char* line; std::string folder; };
    // $HOME is expanded, an absolute folder is taken as it is, and a relative or commented-out one
    // falls back to Desktop in the home folder.
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", home.File("Schreibtisch")},
        {"XDG_DESKTOP_DIR=\"/srv/desk\"", "/srv/desk"},
        {"XDG_DESKTOP_DIR=\"relative\"", home.File("Desktop")},
        {"# XDG_DESKTOP_DIR=\"/srv/desk\"", home.File("Desktop")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The unnamed stream replaces the old content and closes at the end of the statement, so
        // the file is complete before DesktopFolder reads it.
        std::ofstream(home.File(".config/user-dirs.dirs")) << "XDG_MUSIC_DIR=\"$HOME/Music\"\n" << c.line << "\n";
        EXPECT_EQ(CShellLink::DesktopFolder(), c.folder);
    }
    // No such folder was created, so there is no user-dirs.dirs to read and the default applies.
    // The variable set next takes precedence over it.
    env.Set("XDG_CONFIG_HOME", home.File("elsewhere"));
    EXPECT_EQ(CShellLink::DesktopFolder(), home.File("Desktop"));
    env.Set("XDG_DESKTOP_DIR", "/tmp/desk");
    EXPECT_EQ(CShellLink::DesktopFolder(), "/tmp/desk");
    EXPECT_EQ(CShellLink::DesktopPath("Qorvix (A)"), "/tmp/desk/Qorvix (A).desktop");
}

TEST(DesktopShortcut, AFreshHomeGetsItsDesktopFolder)
{
    TempDir home;
    ScopedEnv env;
    env.Set("HOME", home.Path());
    env.Unset("XDG_DESKTOP_DIR");
    env.Unset("XDG_CONFIG_HOME");
    std::string error;
    // Has to come before Save, which fails when the folder is missing.
    ASSERT_TRUE(CShellLink::MakeDesktopFolder(error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(home.File("Desktop")));
    CShellLink link;
    link.info = Info("Main", "Ann");
    ASSERT_TRUE(link.Save(CShellLink::DesktopPath("Qorvix"), error)) << error;
    EXPECT_TRUE(CShellLink::MakeDesktopFolder(error)) << "an existing folder is fine";

    // A file where the folder should be: the failure names the path.
    std::ofstream(home.File("plain")) << "x";
    // The parent of this folder is a plain file, so the folder cannot be created.
    env.Set("XDG_DESKTOP_DIR", home.File("plain/Desktop"));
    EXPECT_FALSE(CShellLink::MakeDesktopFolder(error));
    EXPECT_EQ(error.rfind(home.File("plain"), 0), 0u) << error;
}
