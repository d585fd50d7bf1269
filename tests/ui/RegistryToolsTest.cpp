/*
 * Checks copying, moving and listing of registry keys, each test on a Registry of its own.
 * CopyRegistryKey copies a profile to a new name under the same parent and can delete the source
 * afterwards, CopyRegistryTree copies to a given parent and name, and CopyRegistryValue copies a
 * single value. Where a refusal must change nothing, the tests compare the Serialize text from
 * before and after. The last tests fill a CRegistryEnumerator with subkey names, or with user
 * names that a restrictions reader supplies.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "platform/Registry.h"
#include "ui/RegistryTools.h"

namespace {

const std::string kIcoms = "Software\\Varnu\\QorvixV3\\Intercoms";

// An intercom profile with values, a user and a nested key.
void MakeProfile(Registry& reg, const std::string& name)
{
    const std::string key = kIcoms + "\\" + name;
    // Writing a value creates the keys on its path, so Users and Ann need no step of their own.
    // Text, number and binary values are all present, so a copy that lost a type would show.
    reg.SetString(key + "\\qorvix", "Port", "COM1");
    reg.SetInt(key + "\\qorvix", "Baud", 38400);
    reg.SetBinary(key + "\\Users\\Ann\\Preferences", "(DIALOG ID 497)(order)", std::vector<uint8_t>{1, 0, 0, 0});
    reg.SetString(key + "\\Users\\Ann\\startup", "ShowWelcome", "Y");
}

} // namespace

TEST(RegistryTools, CopyKeyCopiesValuesAndSubkeys)
{
    Registry reg;
    MakeProfile(reg, "Main");
    // The new name comes before the source name, then the common parent; the last argument asks
    // for a move.
    ASSERT_EQ(CopyRegistryKey(reg, "Spare", "Main", kIcoms, false), RegistryResult::Ok);
    const std::string spare = kIcoms + "\\Spare";
    EXPECT_EQ(reg.GetString(spare + "\\qorvix", "Port"), "COM1");
    EXPECT_EQ(reg.GetInt(spare + "\\qorvix", "Baud"), 38400);
    EXPECT_EQ(reg.GetBinary(spare + "\\Users\\Ann\\Preferences", "(DIALOG ID 497)(order)"),
              (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(reg.GetString(spare + "\\Users\\Ann\\startup", "ShowWelcome"), "Y");
    EXPECT_TRUE(reg.KeyExists(kIcoms + "\\Main"));
    // Copied beside its source, the copy holds no copy of itself.
    EXPECT_EQ(reg.SubKeys(spare), (std::vector<std::string>{"qorvix", "Users"}));
}

TEST(RegistryTools, MoveDeletesTheSourceAfterTheCopy)
{
    Registry reg;
    MakeProfile(reg, "Main");
    ASSERT_EQ(CopyRegistryKey(reg, "Studio", "Main", kIcoms, true), RegistryResult::Ok);
    EXPECT_FALSE(reg.KeyExists(kIcoms + "\\Main"));
    EXPECT_EQ(reg.GetString(kIcoms + "\\Studio\\qorvix", "Port"), "COM1");
}

TEST(RegistryTools, ExistingTargetIsRefusedAndNothingChanges)
{
    // Both modes are tried because a move that went on to delete its source after a refused copy
    // would lose the profile.
    for (bool move : {false, true}) {
        SCOPED_TRACE(move);
        Registry reg;
        MakeProfile(reg, "Main");
        reg.SetString(kIcoms + "\\Spare\\qorvix", "Port", "COM7");
        const std::string before = reg.Serialize();
        EXPECT_EQ(CopyRegistryKey(reg, "Spare", "Main", kIcoms, move), RegistryResult::CannotCopy);
        // Key names ignore letter case, so MAIN is the source itself and counts as an existing
        // target.
        EXPECT_EQ(CopyRegistryKey(reg, "MAIN", "Main", kIcoms, move), RegistryResult::CannotCopy);
        // A missing source gives CannotCopy here, while CopyRegistryTree reports NotFound for one.
        EXPECT_EQ(CopyRegistryKey(reg, "New", "Missing", kIcoms, move), RegistryResult::CannotCopy);
        EXPECT_EQ(reg.Serialize(), before);
    }
}

TEST(RegistryTools, NamesThatWouldNestAreRefused)
{
    Registry reg;
    MakeProfile(reg, "Main");
    // A backslash separates key levels, so this name would place the copy inside its own source.
    EXPECT_EQ(CopyRegistryKey(reg, "Main\\Inner", "Main", kIcoms, false), RegistryResult::BadName);
    EXPECT_EQ(CopyRegistryKey(reg, "", "Main", kIcoms, false), RegistryResult::BadName);
    EXPECT_EQ(CopyRegistryKey(reg, "Bad\nName", "Main", kIcoms, false), RegistryResult::BadName);
    EXPECT_EQ(reg.SubKeys(kIcoms), std::vector<std::string>{"Main"});
}

TEST(RegistryTools, MoveWhoseCopyFailedKeepsTheSource)
{
    TempDir dir;
    // A file where the settings folder should be: nothing can be written.
    { std::ofstream(dir.File("blocker")) << "x"; }
    // The settings path leads through a plain file, so no folder can be created there and saving
    // fails.
    Registry reg(dir.File("blocker") + "/settings.reg");
    // The values are still held in memory although they cannot be saved; the checks at the end
    // rely on that.
    MakeProfile(reg, "Main");
    // The source may be deleted only after the copy has succeeded. Whether a partial Studio key
    // remains in memory is not checked.
    EXPECT_EQ(CopyRegistryKey(reg, "Studio", "Main", kIcoms, true), RegistryResult::CantWrite);
    EXPECT_TRUE(reg.KeyExists(kIcoms + "\\Main"));
    EXPECT_EQ(reg.GetString(kIcoms + "\\Main\\qorvix", "Port"), "COM1");
}

TEST(RegistryTools, TreeCopyKeepsExistingValuesWhenAsked)
{
    Registry reg;
    MakeProfile(reg, "Main");
    const std::string target = kIcoms + "\\Other\\qorvix";
    reg.SetString(target, "Port", "COM9");
    // Unlike CopyRegistryKey, this accepts an existing target and merges into it. With true as the
    // last argument Port keeps COM9 and just the absent Baud is added; with false, below, Port is
    // overwritten with COM1.
    EXPECT_EQ(CopyRegistryTree(reg, kIcoms + "\\Main\\qorvix", kIcoms + "\\Other", "qorvix", true), RegistryResult::Ok);
    EXPECT_EQ(reg.GetString(target, "Port"), "COM9");
    EXPECT_EQ(reg.GetInt(target, "Baud"), 38400);
    EXPECT_EQ(CopyRegistryTree(reg, kIcoms + "\\Main\\qorvix", kIcoms + "\\Other", "qorvix", false), RegistryResult::Ok);
    EXPECT_EQ(reg.GetString(target, "Port"), "COM1");
}

TEST(RegistryTools, TreeCopyIntoItsOwnSubtreeIsRefused)
{
    Registry reg;
    MakeProfile(reg, "Main");
    const std::string main = kIcoms + "\\Main";
    const std::string before = reg.Serialize();
    struct Case { std::string parent, name; };
    // Each target is the source or lies below it, where the copy would become part of what is
    // being copied.
    const Case cases[] = {
        {main, "Copy"},                      // a child of the source
        {main + "\\Users\\Ann", "Copy"},     // deeper below it
        {kIcoms, "Main"},                    // the source itself
        {kIcoms + "\\MAIN\\users", "Copy"},  // names compare without letter case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent + " / " + c.name);
        EXPECT_EQ(CopyRegistryTree(reg, main, c.parent, c.name, true), RegistryResult::CannotCopy);
    }
    EXPECT_EQ(reg.Serialize(), before);
    EXPECT_EQ(CopyRegistryTree(reg, kIcoms + "\\Nowhere", kIcoms, "X", true), RegistryResult::NotFound);
    // A sibling whose name merely begins like the source is no part of it.
    EXPECT_EQ(CopyRegistryTree(reg, main, kIcoms, "Main2", true), RegistryResult::Ok);
}

TEST(RegistryTools, CopyValue)
{
    Registry reg;
    MakeProfile(reg, "Main");
    const std::string from = kIcoms + "\\Main\\qorvix";
    const std::string to = kIcoms + "\\Main\\Users\\Ann\\startup";
    // The arguments are source key, target key and value name; startup has no Baud before this
    // call.
    EXPECT_EQ(CopyRegistryValue(reg, from, to, "Baud"), RegistryResult::Ok);
    EXPECT_EQ(reg.GetInt(to, "Baud"), 38400); // the type travels with the value
    EXPECT_EQ(CopyRegistryValue(reg, from, to, "Missing"), RegistryResult::CannotCopy);
    // The target key must already exist: unlike SetString, this call does not create it.
    EXPECT_EQ(CopyRegistryValue(reg, from, to + "\\none", "Baud"), RegistryResult::CannotCopy);
    EXPECT_EQ(CopyRegistryValue(reg, from + "\\none", to, "Baud"), RegistryResult::CannotCopy);
}

TEST(RegistryTools, EnumerateSubkeys)
{
    Registry reg;
    MakeProfile(reg, "Main");
    MakeProfile(reg, "Annex");
    CRegistryEnumerator list;
    // The stale entry shows that enumerating replaces the list and does not append to it.
    list.Names() = {"stale"};
    list.EnumerateSubkeys(reg, kIcoms);
    // Annex was created second but is listed first, so the order is not that of creation.
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"Annex", "Main"}));
    // A missing parent empties the list, so names from the previous call cannot be taken for its
    // subkeys.
    list.EnumerateSubkeys(reg, kIcoms + "\\Missing");
    EXPECT_TRUE(list.Names().empty());
}

namespace {

// A restrictions file reader that hands out a fixed user list.
class FakeRestrictions : public RestrictionsUserSource {
public:
    bool ReadFile(const std::string& path) override
    {
        // Recording the path lets a test see which file was asked for, and an empty readPath means
        // that no read took place.
        readPath = path;
        return parses;
    }
    void EnumerateUsers(CUserListEnumerator& names) override
    {
        // Names are handed over unfiltered, so dropping the unusable ones is up to the receiving
        // side.
        for (const std::string& u : users)
            names.AddName(u);
    }
    bool parses = true;
    std::vector<std::string> users;
    std::string readPath;
};

} // namespace

TEST(RegistryTools, UserNamesThatCannotBeKeysAreSkipped)
{
    TempDir dir;
    // The file has to exist because Enumerate does not call the reader for a missing one. Its
    // content does not matter here, as the fake never opens it.
    const std::string file = dir.File("Main.res");
    { std::ofstream(file) << "[DEVICE Main]\n"; }
    FakeRestrictions rights;
    // A backslash would split a name into two keys, an empty name is no key, and control
    // characters are refused: "Tab\there" holds a tab before "here", and \x7f is the delete
    // character. A blank inside a name is fine.
    rights.users = {"Ann", "Bob\\Admin", "", "Tab\there", "Carl Smith", "Del\x7f", "Eve"};
    CRegistryEnumerator holder;
    holder.Names() = {"old"};
    CUserListEnumerator::Enumerate(holder, file, rights);
    EXPECT_EQ(rights.readPath, file);
    EXPECT_EQ(holder.Names(), (std::vector<std::string>{"Ann", "Carl Smith", "Eve"}));

    // The reader still has its users, but a failed read must leave the list empty, without the
    // names of the call before.
    rights.parses = false;
    CUserListEnumerator::Enumerate(holder, file, rights);
    EXPECT_TRUE(holder.Names().empty());

    rights.parses = true;
    // The earlier calls left a path here; without clearing it the last check could not tell
    // whether the reader was called.
    rights.readPath.clear();
    CUserListEnumerator::Enumerate(holder, dir.File("missing.res"), rights);
    EXPECT_TRUE(holder.Names().empty());
    EXPECT_TRUE(rights.readPath.empty()); // a missing file is not read at all
}
