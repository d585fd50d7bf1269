/*
 * Tests the settings registry: a tree of keys holding text, number and binary values, kept in
 * memory and, when given a path, in a text file. Many tests write through one Registry and load a
 * second one from the same path, which proves what reached the disk rather than what is in memory.
 * Others cover the in-memory tree alone, the handling of damaged or unsuitable files, and the
 * choice and protection of the settings folder. Outside a batch each change is saved at once, so
 * file checks can follow directly after a set.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "FileBytes.h"
#include "PipeReaderWatch.h"
#include "ScopedRestore.h"
#include "TempDir.h"
#include "platform/Registry.h"

namespace {

const char* kApp = "Software\\Varnu\\QorvixV3";

} // namespace

TEST(Registry, RoundTripThroughTheFile)
{
    TempDir dir;
    const std::string file = dir.File("settings.reg");
    // A zero byte, 0xFF, a quote and a backslash would each be altered by storage that treated the
    // blob as plain text.
    const std::vector<uint8_t> blob = {0x00, 0xFF, 0x10, '"', '\\'};
    {
        Registry reg(file);
        // The text mixes quotes, a backslash, a control character and a two-byte UTF-8 letter.
        // Control characters are allowed in a value's text, though not in key or value names.
        EXPECT_TRUE(reg.SetString(kApp, "Name", "Studio \"A\" \\ 1\x01\xC3\xA9"));
        EXPECT_TRUE(reg.SetInt(std::string(kApp) + "\\Intercoms\\Main", "Ports", -136));
        EXPECT_TRUE(reg.SetBinary(kApp, "Blob", blob));
        // The empty name is a valid value name and holds the key's default value.
        EXPECT_TRUE(reg.SetString(kApp, "", "default value"));
        EXPECT_TRUE(reg.CreateKey(std::string(kApp) + "\\Users"));
    }
    Registry reg(file);
    EXPECT_EQ(reg.LoadError(), "");
    EXPECT_EQ(reg.GetString(kApp, "Name"), "Studio \"A\" \\ 1\x01\xC3\xA9");
    EXPECT_EQ(reg.GetString(kApp, ""), "default value");
    // Reads back with different letter case in both key and name.
    EXPECT_EQ(reg.GetInt(std::string(kApp) + "\\intercoms\\MAIN", "ports"), -136);
    EXPECT_EQ(reg.GetBinary(kApp, "BLOB"), blob);
    EXPECT_TRUE(reg.KeyExists(std::string(kApp) + "\\users"));
    // A value of another type answers nothing from the typed getters.
    EXPECT_FALSE(reg.GetInt(kApp, "Name").has_value());
    // Only direct children are listed, so Main does not appear. Intercoms was never created
    // explicitly; setting a value below it made it.
    EXPECT_EQ(reg.SubKeys(kApp), (std::vector<std::string>{"Intercoms", "Users"}));
}

TEST(Registry, NamesCompareWithoutLetterCaseAndKeepTheirSpelling)
{
    Registry reg;
    reg.SetInt("A\\Intercoms\\Studio", "Count", 1);
    reg.SetInt("a\\INTERCOMS\\studio", "COUNT", 2);
    // Both writes reached one entry. The key keeps the spelling it was created with, while the
    // value name takes the spelling of the latest write.
    EXPECT_EQ(reg.SubKeys("a\\intercoms"), std::vector<std::string>{"Studio"});
    EXPECT_EQ(reg.ValueNames("A\\Intercoms\\Studio"), std::vector<std::string>{"COUNT"});
    EXPECT_EQ(reg.GetInt("A\\Intercoms\\Studio", "count"), 2);
}

TEST(Registry, RefusesControlCharactersAndEmptySegments)
{
    Registry reg;
    struct Case { std::string key; std::string name; bool ok; };
    // A doubled, trailing or leading backslash leaves an empty segment in the path, which is
    // refused just like a control character.
    const Case cases[] = {
        {"A\\B", "Value", true},
        {"A\\B", std::string("Va\nlue"), false},
        {std::string("A\\B\x07"), "Value", false},
        {"A\\\\B", "Value", false},
        {"A\\B\\", "Value", false},
        {"\\A\\B", "Value", false},
        {"A\\B", std::string("x\x7F"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + "/" + c.name);
        EXPECT_EQ(reg.SetString(c.key, c.name, "v"), c.ok);
        // Reads take the same paths: a refused one finds nothing and
        // writes nothing back.
        EXPECT_EQ(reg.GetString(c.key, c.name).has_value(), c.ok);
        EXPECT_EQ(reg.ReadString(c.key, c.name, "d"), c.ok ? "v" : "d");
    }
    // The refused paths left no stray keys behind: B, from the one valid case, is the sole child.
    EXPECT_EQ(reg.SubKeys("A"), std::vector<std::string>{"B"});
}

// A run of reads and writes in one key walks its path once; a key deleted
// or replaced since is never answered from that.
TEST(Registry, LookupsAfterTheTreeChanges)
{
    Registry reg;
    reg.SetInt("A\\B\\C", "x", 1);
    EXPECT_EQ(reg.GetInt("A\\B\\C", "x"), 1);
    // Asks for the same key in other letters, then for a child that does not exist, right after a
    // successful lookup; neither may be confused with the key found before.
    EXPECT_EQ(reg.GetInt("a\\b\\c", "X"), 1);
    EXPECT_FALSE(reg.GetInt("A\\B\\C\\D", "x").has_value());
    // Deletes the parent of the key just used, so a remembered position would now point into a
    // removed subtree.
    EXPECT_TRUE(reg.DeleteKey("a\\B"));
    EXPECT_FALSE(reg.GetInt("A\\B\\C", "x").has_value());
    EXPECT_FALSE(reg.KeyExists("A\\B\\C"));
    // The default read creates the missing path again, which is why B is listed once more below.
    EXPECT_EQ(reg.ReadInt("A\\B\\C", "x", 5), 5);
    EXPECT_EQ(reg.SubKeys("A"), std::vector<std::string>{"B"});
    // A value of the other type is replaced by the default read.
    reg.SetString("A\\B\\C", "y", "text");
    EXPECT_EQ(reg.ReadInt("A\\B\\C", "y", 7), 7);
    EXPECT_EQ(reg.GetInt("A\\B\\C", "y"), 7);
    // Loading a text replaces the whole tree instead of merging into it. In the text, K opens a
    // key, V gives it a value with a type letter and END closes the file; A\B\C is not in it and
    // must be gone.
    ASSERT_TRUE(reg.Deserialize("MEROedit settings 1\nK \"A\"\nV \"z\" i 3\nEND\n"));
    EXPECT_FALSE(reg.GetInt("A\\B\\C", "x").has_value());
    EXPECT_EQ(reg.GetInt("A", "z"), 3);
}

TEST(Registry, DeleteKeyRemovesTheSubtree)
{
    Registry reg;
    reg.SetInt("R\\Intercoms\\One\\Users\\Ann", "x", 1);
    reg.SetInt("R\\Intercoms\\Two", "x", 2);
    // The subtree goes with its key, in whatever letter case the key is named, while the sibling
    // Two stays.
    EXPECT_TRUE(reg.DeleteKey("r\\intercoms\\one"));
    EXPECT_FALSE(reg.KeyExists("R\\Intercoms\\One\\Users\\Ann"));
    EXPECT_TRUE(reg.KeyExists("R\\Intercoms\\Two"));
    // Deleting a key that is already gone reports false.
    EXPECT_FALSE(reg.DeleteKey("R\\Intercoms\\One"));
    EXPECT_TRUE(reg.DeleteValue("R\\Intercoms\\Two", "X"));
    EXPECT_FALSE(reg.GetInt("R\\Intercoms\\Two", "x").has_value());
}

TEST(Registry, ReadWithDefaultWritesTheDefaultBack)
{
    TempDir dir;
    {
        Registry reg(dir.File("s.reg"));
        EXPECT_EQ(reg.ReadString("App\\alphas", "SuppressDefaultAlphas", "N"), "N");
        EXPECT_EQ(reg.ReadInt("App\\alphas", "PreferredAlphaSize", 4), 4);
        reg.SetInt("App\\alphas", "PreferredAlphaSize", 8);
        // The stored 8 wins over the default 4, and the reload below shows that it was not
        // overwritten.
        EXPECT_EQ(reg.ReadInt("App\\alphas", "PreferredAlphaSize", 4), 8);
    }
    Registry reg(dir.File("s.reg"));
    EXPECT_EQ(reg.GetString("App\\alphas", "SuppressDefaultAlphas"), "N");
    EXPECT_EQ(reg.GetInt("App\\alphas", "PreferredAlphaSize"), 8);
}

TEST(Registry, FileIsPrivateAndReplacedAtomically)
{
    TempDir dir;
    // The folder "sub" does not exist yet; the registry has to create it.
    const std::string file = dir.File("sub/settings.reg");
    Registry reg(file);
    reg.SetString("K", "v", "1");
    struct stat st{};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A new file moved over the old name has another inode number, whereas rewriting in place
    // would keep the same one.
    const ino_t before = st.st_ino;
    reg.SetString("K", "v", "2");
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before) << "the file is replaced, not rewritten in place";
    // No temporary file is left beside it.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path() + "/sub")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(Registry, BatchWritesOnceAtTheEnd)
{
    TempDir dir;
    const std::string file = dir.File("s.reg");
    Registry reg(file);
    reg.BeginBatch();
    for (int i = 0; i < 50; ++i)
        reg.SetInt("Gains", "Entry" + std::to_string(i), i);
    // Fifty changes have been made, yet no file exists until EndBatch writes them together and
    // returns whether that worked.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(reg.EndBatch());
    Registry again(file);
    EXPECT_EQ(again.GetInt("Gains", "Entry49"), 49);
}

TEST(Registry, DamagedFileIsKeptAsideAndNeverOverwritten)
{
    TempDir dir;
    const std::string file = dir.File("s.reg");
    std::string good;
    {
        Registry reg(file);
        reg.SetString("A\\B", "Name", "value");
        reg.SetInt("A\\B", "N", 5);
        // Taken while the registry is still open, as both values are already saved. The first two
        // cases below cut this valid text short.
        good = FileText(file);
    }
    struct Case { const char* name; std::string text; };
    // Each text breaks one rule of the format: header, end mark, digits, number range, hex digits
    // or names. The doubled backslash in the name case puts an escape in the file, so the control
    // character appears only once the name is decoded. An existing file with no content counts as
    // damaged too.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"no end mark", good.substr(0, good.rfind("END"))},
        {"wrong header", "something else\nEND\n"},
        {"bad number", "MEROedit settings 1\nK \"A\"\nV \"n\" i 12x\nEND\n"},
        {"number out of range", "MEROedit settings 1\nK \"A\"\nV \"n\" i 99999999999\nEND\n"},
        {"bad hex", "MEROedit settings 1\nK \"A\"\nV \"n\" b 0g\nEND\n"},
        {"control in name", "MEROedit settings 1\nK \"A\\x01\"\nEND\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the folder so that a file put aside in the previous round is not mistaken for
        // this round's.
        for (auto& e : std::filesystem::directory_iterator(dir.Path()))
            std::filesystem::remove(e.path());
        std::ofstream(file, std::ios::binary) << c.text;
        Registry reg(file);
        EXPECT_NE(reg.LoadError(), "");
        // Nothing is taken over from a damaged file, not even the keys that stand before the
        // damage.
        EXPECT_FALSE(reg.KeyExists("A\\B"));
        // The damaged file is kept under another name with its bytes intact.
        std::string aside;
        for (auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().filename().string().find(".damaged-") != std::string::npos)
                aside = e.path().string();
        ASSERT_NE(aside, "");
        EXPECT_EQ(FileText(aside), c.text);
        // The message names the kept file, so a user can find the old settings.
        EXPECT_NE(reg.LoadError().find(aside), std::string::npos);
        // New settings go to a fresh file.
        EXPECT_TRUE(reg.SetInt("A", "fresh", 1));
        EXPECT_EQ(Registry(file).GetInt("A", "fresh"), 1);
    }
}

// A pipe or a folder under the settings file's name neither stalls the
// start nor is written over: it is put aside like a damaged file.
TEST(Registry, WhatIsNoFileIsPutAsideWithoutWaiting)
{
    TempDir dir;
    const std::string file = dir.File("settings.reg");
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        ASSERT_EQ(pipe ? ::mkfifo(file.c_str(), 0600) : ::mkdir(file.c_str(), 0700), 0);
        // The watch has to be in place before the registry looks at the path, or a blocking open
        // of the pipe would hang the test.
        const PipeReaderWatch watch(file);
        Registry reg(file);
        EXPECT_FALSE(watch.ReaderSeen()) << "the pipe was opened and waited on";
        EXPECT_NE(reg.LoadError().find("could not be read"), std::string::npos) << reg.LoadError();
        // With the pipe or folder moved away its name is free again, so a normal file can be saved
        // there and loaded.
        EXPECT_TRUE(reg.SetInt("A", "fresh", 1));
        EXPECT_EQ(Registry(file).GetInt("A", "fresh"), 1);
        // Empties the folder, including what was put aside, so the next round can create its own
        // entry under the same name.
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directory(dir.Path());
    }
}

TEST(Registry, ConfigDirectoryFollowsTheEnvironment)
{
    ScopedEnv env;
    // The steps go from the strongest setting to the weakest, and each is unset before the next is
    // tried. This one is used exactly as given; the later ones get a program folder added.
    env.Set("MEROEDIT_CONFIG_DIR", "/some/where");
    EXPECT_EQ(Registry::ConfigDirectory(), "/some/where");
    env.Unset("MEROEDIT_CONFIG_DIR");
    env.Set("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(Registry::ConfigDirectory(), "/xdg/meroedit");
    env.Unset("XDG_CONFIG_HOME");
    env.Set("HOME", "/home/ann");
    EXPECT_EQ(Registry::ConfigDirectory(), "/home/ann/.config/meroedit");
    // Without a home: the program's own folder in the shared temporary folder.
    const std::string own = "meroedit-" + std::to_string(::geteuid());
    env.Unset("HOME");
    env.Set("TMPDIR", "/scratch");
    EXPECT_EQ(Registry::ConfigDirectory(), "/scratch/" + own);
    env.Unset("TMPDIR");
    EXPECT_EQ(Registry::ConfigDirectory(), "/tmp/" + own);
}

// The settings folder of the program's own making is looked at again before
// every write: it may have gone (a cleaner of the temporary folder) and
// something another user made have taken its name since the settings were
// read. Such a folder, or where a link at its name leads, gets nothing.
TEST(Registry, TheProgramsOwnSettingsFolderIsLookedAtBeforeEveryWrite)
{
    TempDir shared;
    TempDir theirs;
    // Mode 01777 is what a shared temporary folder such as /tmp usually has: everyone may create
    // entries, and the sticky bit limits who may remove them.
    ASSERT_EQ(::chmod(shared.Path().c_str(), 01777), 0);
    ScopedEnv env;
    // With these three unset, the settings folder falls back to the one below TMPDIR.
    for (const char* name : {"MEROEDIT_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME"})
        env.Unset(name);
    env.Set("TMPDIR", shared.Path());
    const std::string own = shared.File("meroedit-" + std::to_string(::geteuid()));
    const std::string file = own + "/" + Registry::kFileName;

    struct Case {
        const char* name;
        // For the link case this is where the link leads; for the other it is the folder's own
        // path, which also selects the branch below.
        std::string takes; // what is at the folder's name afterwards
        std::string cause;
    };
    const Case cases[] = {
        {"a link", theirs.Path(), "a link is at its name"},
        {"a folder others may write to", own, "other users may write to it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(own);
        const std::unique_ptr<Registry> settings = Registry::OpenSettings();
        struct stat st {};
        // Uses lstat so that a link at the name would be seen as a link and not as the folder it
        // leads to. The mask 07777 also covers the special mode bits.
        ASSERT_EQ(::lstat(own.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        ASSERT_TRUE(settings->SetString("A", "v", "1")) << settings->LastError();
        // The first write has to succeed, so that the later refusal can be put down to the swapped
        // folder alone.
        EXPECT_EQ(Registry(file).GetString("A", "v"), "1");

        // Swaps the folder while the settings object is still open, so a check made just once at
        // opening would miss it.
        std::filesystem::remove_all(own);
        if (c.takes == own) {
            ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
            // The mode is set separately because the process's umask would take bits away from the
            // one given to mkdir.
            ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
        } else {
            ASSERT_EQ(::symlink(c.takes.c_str(), own.c_str()), 0);
        }
        EXPECT_FALSE(settings->SetString("A", "v", "2"));
        EXPECT_EQ(settings->LastError(), "Could not use the settings folder " + own + ": " + c.cause);
        // The refusal must come before anything is created, so not even a temporary file may lie
        // in the folder or at the link's target.
        EXPECT_TRUE(std::filesystem::is_empty(c.takes)) << "written into " << c.takes;
    }
}
